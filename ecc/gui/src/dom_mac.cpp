/*
 * Joins the controls of dom_mac_layout to dom_mac_logic: a button or the close box asks the logic
 * for a code, and finish ends the dialog with it. show_dom_mac wraps the whole exchange in one
 * modal call.
 */
#include "ecc/dom_mac.h"

const long dom_mac::ID_STATICTEXT2 = wxNewId();
const long dom_mac::ID_STATICTEXT1 = wxNewId();
const long dom_mac::ID_STATICTEXT3 = wxNewId();
const long dom_mac::ID_BUTTON1 = wxNewId();
const long dom_mac::ID_BUTTON2 = wxNewId();
const long dom_mac::ID_BUTTON3 = wxNewId();

dom_mac::dom_mac(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
  // The ids are matched by position, text1 before text2, though text2 belongs to the first
  // control; all are long, so a swap would still compile.
  layout_.build(this, parent, id, pos, size,
                {ID_STATICTEXT1, ID_STATICTEXT2, ID_STATICTEXT3, ID_BUTTON1, ID_BUTTON2,
                 ID_BUTTON3});
  Bind(wxEVT_BUTTON, &dom_mac::on_accept, this, ID_BUTTON1);
  Bind(wxEVT_BUTTON, &dom_mac::on_check_all, this, ID_BUTTON2);
  Bind(wxEVT_BUTTON, &dom_mac::on_minilist, this, ID_BUTTON3);
  Bind(wxEVT_CLOSE_WINDOW, &dom_mac::on_close, this);
}

dom_mac::~dom_mac() = default;

void dom_mac::finish(std::optional<int> code) {
  if (!code) return;
  // EndModal is valid only during ShowModal; otherwise the code is stored and the window hidden.
  if (IsModal()) {
    EndModal(*code);
  } else {
    SetReturnCode(*code);
    Hide();
  }
}

void dom_mac::on_accept(wxCommandEvent&) { finish(logic_.on_accept()); }
void dom_mac::on_check_all(wxCommandEvent&) { finish(logic_.on_check_all()); }
void dom_mac::on_minilist(wxCommandEvent&) { finish(logic_.on_minilist()); }
void dom_mac::on_close(wxCloseEvent&) { finish(logic_.on_close()); }

int show_dom_mac(wxWindow* parent) {
  dom_mac* d = new dom_mac(parent, -1);
  const int result = d->ShowModal();
  d->Destroy();
  return result;
}
