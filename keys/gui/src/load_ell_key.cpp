/*
 * Lets the user pick a stored public key by button or double click and hands the caller's key
 * object to the logic as the target, while the timed base runs the list and the timer.
 */
#include "keys/load_ell_key.h"

// target is dereferenced at once, so it must not be null; the position and size arguments are
// ignored.
LoadEllKey::LoadEllKey(wxWindow* parent, keys_env& env, ell_pubkey* target,
                       std::function<bool()> check_armed, wxWindowID id, const wxPoint&,
                       const wxSize&)
    : timed_list_dialog(wxID_CANCEL), logic_(env, *target, std::move(check_armed)) {
  const bool opened = logic_.open();
  layout_.build(this, parent, id,
                {ID_BUTTON1, ID_STATICTEXT1, ID_STATICTEXT2, ID_BUTTON2, ID_LISTBOX1});
  on(wxEVT_BUTTON, ID_BUTTON1, [this] { return logic_.on_cancel(); });
  on(wxEVT_BUTTON, ID_BUTTON2, [this] { return logic_.on_load(layout_.list->GetSelection()); });
  on(wxEVT_LISTBOX_DCLICK, ID_LISTBOX1,
     [this] { return logic_.on_load(layout_.list->GetSelection()); });
  start(opened, layout_.list, logic_.rows(), ID_TIMER1, load_ell_key_logic::timer_ms,
        [this] { return logic_.on_tick(); });
}
