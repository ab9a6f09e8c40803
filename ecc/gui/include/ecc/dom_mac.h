// The question asked when the domain list is guarded neither by its MAC nor
// by the maintainer's signature. ShowModal() answers 2 (accept the list and
// renew its MAC), 1 (check every domain first), 0 (run on the minimal list)
// or wxID_CANCEL (the close box). Main thread only.
//
// show_dom_mac(parent) builds it with id -1 at the default place and size,
// shows it modally, destroys it and returns its answer: the dom_mac_asker
// the application hands to load_domain_list.
#pragma once

#include <wx/dialog.h>

#include "ecc/dom_mac_layout.h"
#include "ecc/dom_mac_logic.h"

class dom_mac : public wxDialog {
public:
  dom_mac(wxWindow* parent, wxWindowID id = -1, const wxPoint& pos = wxDefaultPosition,
          const wxSize& size = wxDefaultSize);
  ~dom_mac() override;

  static const long ID_STATICTEXT2;
  static const long ID_STATICTEXT1;
  static const long ID_STATICTEXT3;
  static const long ID_BUTTON1;
  static const long ID_BUTTON2;
  static const long ID_BUTTON3;

  void on_accept(wxCommandEvent& event);
  void on_check_all(wxCommandEvent& event);
  void on_minilist(wxCommandEvent& event);

private:
  void on_close(wxCloseEvent& event);
  void finish(std::optional<int> code);

  dom_mac_layout layout_;
  dom_mac_logic logic_;
};

int show_dom_mac(wxWindow* parent);
