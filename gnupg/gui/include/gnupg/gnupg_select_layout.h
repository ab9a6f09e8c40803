// Builds the controls of the version choice; nothing else.
#pragma once

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/stattext.h>

struct gnupg_select_layout {
  wxStaticText* heading = nullptr;  // "ID_STATICTEXT1"
  wxChoice* choice = nullptr;       // "ID_CHOICE1"
  wxButton* ok = nullptr;           // "ID_BUTTON1"
  wxButton* cancel = nullptr;       // "ID_BUTTON2"

  struct ids {
    long text1, choice1, button1, button2;
  };
  // Creates `dialog` and its controls, sets the sizer and fits the dialog.
  void build(wxDialog* dialog, wxWindow* parent, wxWindowID id, const wxPoint& pos,
             const wxSize& size, const ids& ids);
};
