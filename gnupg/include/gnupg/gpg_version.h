// The probes of the version choice. Each names its executable directly (not
// through gpg_prefix) and is one gpg_run of a command line given as text.
//
// which_prog(env, name): "which " + name + " \n"; true when a line of the
//   answer contains the name.
// gpg_present(env, program, version): program + " --version"; true when
//   "Copyright" was seen. `version` becomes the first line of standard
//   output then, else "not present".
// gpg1_present / gpg2_present: gpg_present for "gpg" and "gpg2", kept in
//   state.gpg1_version / state.gpg2_version.
#pragma once

#include <wx/string.h>

#include "gnupg/gpg_run.h"

bool which_prog(gpg_env& env, const wxString& name);
bool gpg_present(gpg_env& env, const wxString& program, wxString& version);
bool gpg1_present(gpg_env& env, wxString& version);
bool gpg2_present(gpg_env& env, wxString& version);
