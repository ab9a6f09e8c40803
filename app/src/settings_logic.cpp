/*
 * Applies what the settings dialog decides to the shared program context and answers with a
 * dialog_step that closes the dialog or keeps it open. Accepting and both folder choices ask
 * check_armed_ first and change nothing in the context when it refuses. A folder choice writes the
 * context's path at once, while typed paths and selected algorithms wait for on_accept.
 */
#include "app/settings_logic.h"

#include <wx/intl.h>

#include "app/settings_file.h"
#include "common/report.h"

using namespace settings_codes;

// The unsigned casts make one comparison cover both ends: a stored -1 turns into the largest
// unsigned value, fails the test and selects the fallback.
settings_logic::settings_logic(program_context& ctx, std::function<bool()> check_armed)
    : ctx_(ctx),
      check_armed_(std::move(check_armed)),
      sign_field_(ctx.docpath),
      cipher_field_(ctx.cryptpath),
      cipher_sel_(unsigned(ctx.def_cip) < unsigned(cipher_count) ? ctx.def_cip
                                                                 : dialog_cipher_fallback),
      hash_sel_(unsigned(ctx.def_hash) < unsigned(hash_count) ? ctx.def_hash
                                                             : dialog_hash_fallback) {}

bool settings_logic::open() { return check_armed_(); }

dialog_step settings_logic::on_cancel() { return dialog_step::close; }

dialog_step settings_logic::on_accept(const wxString& sign_typed, const wxString& cipher_typed,
                                      int cipher_sel, int hash_sel) {
  if (!check_armed_()) return dialog_step::close;
  ctx_.cryptpath = cipher_typed;
  ctx_.docpath = sign_typed;
  ctx_.def_cip = cipher_sel;
  ctx_.def_hash = hash_sel;
  return dialog_step::close;
}

dialog_step settings_logic::select_dir(const folder_chooser& choose, const wxString& message,
                                       wxString& value, wxString& field) {
  if (!check_armed_()) return dialog_step::close;
  if (const std::optional<wxString> chosen = choose(message, value)) {
    value = *chosen;
  } else {
    throw_msg(_("cancelled, old value retained"), cancelled_seconds);
  }
  // Runs after a cancelled choice too, so the field then shows the retained path.
  field = value;
  return dialog_step::stay;
}

dialog_step settings_logic::on_select_sign_dir(const folder_chooser& choose) {
  return select_dir(choose, _("select the working directory for signing and proving"),
                    ctx_.docpath, sign_field_);
}

dialog_step settings_logic::on_select_ciph_dir(const folder_chooser& choose) {
  return select_dir(choose, _("select the working directory for enciphering or deciphering"),
                    ctx_.cryptpath, cipher_field_);
}
