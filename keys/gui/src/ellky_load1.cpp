/*
 * Lets the user pick a stored private key from a list by button or double click, with a timer that
 * ticks the logic; the handlers' results go to the timed_list_dialog base.
 */
#include "keys/ellky_load1.h"

ellky_load1::ellky_load1(wxWindow* parent, keys_env& env, std::function<bool()> check_armed,
                         wxWindowID id)
    : timed_list_dialog(ellky_load1_logic::left_code), logic_(env, std::move(check_armed)) {
  const bool opened = logic_.open();
  layout_.build(this, parent, id,
                {ID_BUTTON1, ID_STATICTEXT1, ID_STATICTEXT2, ID_BUTTON2, ID_LISTBOX1});
  on(wxEVT_BUTTON, ID_BUTTON1, [this] { return logic_.on_exit(); });
  on(wxEVT_BUTTON, ID_BUTTON2, [this] { return logic_.on_load(layout_.list->GetSelection()); });
  on(wxEVT_LISTBOX_DCLICK, ID_LISTBOX1,
     [this] { return logic_.on_load(layout_.list->GetSelection()); });
  start(opened, layout_.list, logic_.rows(), ID_TIMER1, ellky_load1_logic::timer_ms,
        [this] { return logic_.on_tick(); });
  // Until an action sets another result, the dialog counts as left without a choice.
  SetReturnCode(ellky_load1_logic::left_code);
}
