// Ties a dialog's controls to the fields its logic works on: take() copies
// every control into its field before a handler, show() every field back
// after it, in the order they were linked. A choice's negative index shows
// as no selection. Main thread.
#pragma once

#include <vector>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/string.h>
#include <wx/textctrl.h>

class control_links {
public:
  void link(wxTextCtrl* control, wxString& field) { links_.push_back({control, &field}); }
  void link(wxCheckBox* control, bool& field) { links_.push_back({control, &field}); }
  void link(wxChoice* control, int& field) { links_.push_back({control, &field}); }

  void take() const {
    for (const link_t& l : links_) {
      if (l.text) *l.text = l.text_control->GetValue();
      if (l.flag) *l.flag = l.box->GetValue();
      if (l.index) *l.index = l.choice->GetSelection();
    }
  }
  void show() const {
    for (const link_t& l : links_) {
      if (l.text) l.text_control->ChangeValue(*l.text);
      if (l.flag) l.box->SetValue(*l.flag);
      if (l.index) l.choice->SetSelection(*l.index < 0 ? wxNOT_FOUND : *l.index);
    }
  }

private:
  struct link_t {
    link_t(wxTextCtrl* c, wxString* f) : text_control(c), text(f) {}
    link_t(wxCheckBox* c, bool* f) : box(c), flag(f) {}
    link_t(wxChoice* c, int* f) : choice(c), index(f) {}
    wxTextCtrl* text_control = nullptr;
    wxString* text = nullptr;
    wxCheckBox* box = nullptr;
    bool* flag = nullptr;
    wxChoice* choice = nullptr;
    int* index = nullptr;
  };
  std::vector<link_t> links_;
};
