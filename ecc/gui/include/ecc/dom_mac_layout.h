// Builds the controls of the dom_mac question; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

struct dom_mac_layout {
  wxStaticText* alert = nullptr;     // "ID_STATICTEXT2"
  wxStaticText* altered = nullptr;   // "ID_STATICTEXT1"
  wxStaticText* proceed = nullptr;   // "ID_STATICTEXT3"
  wxButton* accept = nullptr;        // "ID_BUTTON1"
  wxButton* check_all = nullptr;     // "ID_BUTTON2"
  wxButton* minilist = nullptr;      // "ID_BUTTON3", the default button

  struct ids {
    long text1, text2, text3, button1, button2, button3;
  };
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxPoint& pos,
             const wxSize& size, const ids& ids);
};
