/*
 * Settles which GnuPG program the shared state's command prefix names. The constructor looks both
 * programs up unless the state is marked as probed, sets a first prefix, and builds the entry
 * labels and the preselection. on_pick replaces an entry whose program was not found, and on_ok
 * stores the prefix of the final entry and returns the result code.
 */
#include "gnupg/gnupg_select_logic.h"

#include <wx/intl.h>

#include "common/report.h"
#include "gnupg/gpg_version.h"

namespace {
constexpr int no_gpg_seconds = 20;
constexpr int not_accessible_seconds = 1;
}  // namespace

gnupg_select_logic::gnupg_select_logic(gpg_env& env) : env_(env) {
  gnupg_state& st = env_.state;
  // The flag keeps a later dialog from repeating the lookups and from overwriting a prefix chosen
  // in the meantime. The version queries further down run for each dialog.
  if (!st.gpg_probed) {
    st.gpg1_ok = which_prog(env_, "gpg");
    if (st.gpg1_ok) st.gpg_prefix = wxGetTranslation("gpg ");
    st.gpg2_ok = which_prog(env_, "gpg2");
    // gpg goes first: with both programs found the prefix stays at gpg, and gpg2 is taken when it
    // is the sole one.
    if (st.gpg2_ok && !st.gpg1_ok) st.gpg_prefix = wxGetTranslation("gpg2 ");
    st.gpg_probed = true;
    if (!st.gpg1_ok && !st.gpg2_ok)
      throw_msg(wxGetTranslation("Weird! no GnuPG in Path!\ncannot access gpg!\nis there such "
                                 "thing as Linux without gpg???\nif gpg was installed -> update "
                                 "Path-variable"),
                no_gpg_seconds);
  }
  labels_[entry_disable] = wxGetTranslation("disable GnuPG");
  wxString version;
  if (st.gpg1_ok) {
    gpg1_present(env_, version);
    labels_[entry_gpg] = wxGetTranslation("GnuPG 1: ") + version;
  } else {
    labels_[entry_gpg] = wxGetTranslation("GnuPG 1 not present");
  }
  if (st.gpg2_ok) {
    gpg2_present(env_, version);
    labels_[entry_gpg2] = wxGetTranslation("GnuPG 2: ") + version;
  } else {
    labels_[entry_gpg2] = wxGetTranslation("GnuPG 2 not present");
  }
  if (st.gpg_prefix == wxGetTranslation("gpg ")) {
    preselected_ = entry_gpg;
  } else if (st.gpg_prefix == wxGetTranslation("gpg2 ")) {
    preselected_ = entry_gpg2;
  }
}

wxString gnupg_select_logic::label(int entry) const {
  return entry >= 0 && entry < entry_count ? labels_[entry] : wxString();
}

int gnupg_select_logic::on_pick(int entry) {
  const gnupg_state& st = env_.state;
  // With gpg missing and gpg2 found, picking gpg gives back entry_gpg2; with neither found it
  // gives entry_disable. The prefix stays untouched until on_ok.
  if (entry == entry_gpg && !st.gpg1_ok) {
    throw_msg(wxGetTranslation("gpg not accressible"), not_accessible_seconds);
    return st.gpg2_ok ? entry_gpg2 : entry_disable;
  }
  if (entry == entry_gpg2 && !st.gpg2_ok) {
    throw_msg(wxGetTranslation("gpg2 not accressible"), not_accessible_seconds);
    return st.gpg1_ok ? entry_gpg : entry_disable;
  }
  return entry;
}

int gnupg_select_logic::on_ok(int entry) {
  gnupg_state& st = env_.state;
  switch (entry) {
    case entry_gpg2:
      st.gpg_prefix = wxGetTranslation("gpg2 ");
      return chose_gpg2;
    case entry_gpg:
      st.gpg_prefix = wxGetTranslation("gpg ");
      return chose_gpg;
    case entry_disable:
      st.gpg_prefix = wxGetTranslation(gpg_prefix_initial);
      return chose_none;
    default:
      return chose_nothing;
  }
}
