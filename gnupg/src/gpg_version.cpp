/*
 * Probes programs by running them and searching their output: `which` for a path, `--version` for
 * GnuPG and its version line. The versions land in the shared state, where gpg_run_pw finds them.
 */
#include "gnupg/gpg_version.h"

#include <wx/intl.h>

#include "gnupg/command_line.h"

bool which_prog(gpg_env& env, const wxString& name) {
  wxArrayString out, err;
  return gpg_run_line(env, wxGetTranslation("which ") + name + " \n", wxArrayString(), out, err,
                      name)
      .found;
}

bool gpg_present(gpg_env& env, const wxString& program, wxString& version) {
  wxArrayString out, err;
  // The program name is one word whatever it holds.
  const bool found = gpg_run_line(env, escape_argument(program) + wxGetTranslation(" --version"),
                                  wxArrayString(), out, err, wxGetTranslation("Copyright"))
                         .found;
  // The search also covers standard error, so a match does not prove that `out` has a line.
  version = found && !out.empty() ? out[0] : wxGetTranslation("not present");
  return found;
}

bool gpg1_present(gpg_env& env, wxString& version) {
  const bool found = gpg_present(env, "gpg", version);
  // Stored on failure too, replacing an older version with "not present".
  env.state.gpg1_version = version;
  return found;
}

bool gpg2_present(gpg_env& env, wxString& version) {
  const bool found = gpg_present(env, "gpg2", version);
  env.state.gpg2_version = version;
  return found;
}
