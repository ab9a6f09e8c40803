#include "gnupg/gpg_new_key_logic.h"

#include <wx/intl.h>

#include "common/report.h"
#include "gnupg/gpg_key_ops.h"
#include "login/mylogin_env.h"

namespace {
constexpr int mismatch_seconds = 2;
constexpr int failed_seconds = 12;
constexpr int length_count = 4;
constexpr int no_choice_length = 1;  // "2048"
}  // namespace

new_key_action gpg_new_key_logic::on_go(new_key_fields& f) {
  if (f.passphrase != f.repeat) {
    wipe_text(f.passphrase);
    wipe_text(f.repeat);
    throw_msg(wxGetTranslation("Passphrases don't match!\n enter anew."), mismatch_seconds);
    return {false, not_made, true};
  }
  gpg_key_params p;
  p.name = f.name;
  p.comment = f.comment;
  p.email = f.email;
  p.algorithm = f.algorithm == 1 ? algorithms[1] : algorithms[0];
  p.length = f.length >= 0 && f.length < length_count ? lengths[f.length]
                                                      : lengths[no_choice_length];
  p.validity = wxString::Format("%dy", f.validity);
  // The only copy outside the fields; the block itself lives in secure
  // memory inside gpg_make_key.
  p.passphrase = f.passphrase;
  wipe_text(f.passphrase);
  wipe_text(f.repeat);
  wxString report;
  const bool ok = gpg_make_key(env_, p, report);
  wipe_text(p.passphrase);
  // A refused parameter block (gpg 2.2 refuses an empty "Passphrase:"
  // line) would otherwise end the dialog without a word.
  if (!ok) throw_msg(wxGetTranslation("No GnuPG key made!\n\n") + report, failed_seconds);
  return {true, ok ? made : not_made, false};
}
