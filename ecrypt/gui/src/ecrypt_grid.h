// The three-column grid the ecrypt layouts fill row by row: each control in
// "Sans" at its own size, each cell with proportion 1 and a 5-pixel border.
// Private to the layouts.
#pragma once

#include <cstddef>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/fit_controls.h"
#include "common/layout_font.h"

namespace grid_align {
constexpr int centred = wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int right_middle = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL;
constexpr int left_middle = wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL;
constexpr int left_top = wxALIGN_LEFT | wxALIGN_TOP;
constexpr int left_bottom = wxALIGN_LEFT | wxALIGN_BOTTOM;
constexpr int right_bottom = wxALIGN_RIGHT | wxALIGN_BOTTOM;
constexpr int centre_top = wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP;
constexpr int centre_bottom = wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM;
}  // namespace grid_align

class ecrypt_grid {
public:
  ecrypt_grid(wxDialog* d, wxWindow* parent, wxWindowID id) : d_(d) {
    d->Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_DIALOG_STYLE, "id");
    grid_ = new wxFlexGridSizer(columns, 0, 0);
  }

  // Adds the next cell and hands the control back.
  template <typename W>
  W* put(W* w, int align) {
    grid_->Add(w, 1, wxALL | align, cell_border);
    return w;
  }
  void spacer(int w = -1, int h = -1) {
    grid_->Add(w, h, 1, wxALL | grid_align::centred, cell_border);
  }

  wxButton* button(long id, const char* text, const char* name, int points,
                   const wxSize& size = wxDefaultSize) {
    return layout::styled(
        new wxButton(d_, id, _(text), wxDefaultPosition, size, 0, wxDefaultValidator, name),
        points);
  }
  wxStaticText* label(long id, const char* text, const char* name, int points,
                      const wxSize& size = wxDefaultSize, long style = 0) {
    return layout::styled(new wxStaticText(d_, id, _(text), wxDefaultPosition, size, style, name),
                          points);
  }
  wxTextCtrl* field(long id, const char* name, const wxSize& size, int points,
                    const wxString& text, long style = 0) {
    return layout::styled(
        new wxTextCtrl(d_, id, text, wxDefaultPosition, size, style, wxDefaultValidator, name),
        points);
  }
  // Every box starts unticked.
  wxCheckBox* box(long id, const char* text, const char* name,
                  const wxSize& size = wxDefaultSize, int points = 8) {
    auto* b = layout::styled(
        new wxCheckBox(d_, id, _(text), wxDefaultPosition, size, 0, wxDefaultValidator, name),
        points);
    b->SetValue(false);
    return b;
  }
  template <std::size_t n>
  wxChoice* choice(long id, const char* name, const wxSize& size,
                   const char* const (&labels)[n], int selected) {
    auto* c = layout::styled(new wxChoice(d_, id, wxDefaultPosition, size, 0, nullptr, 0,
                                          wxDefaultValidator, name),
                             8);
    for (const char* l : labels) c->Append(_(l));
    c->SetSelection(selected);
    return c;
  }

  void finish() {
    d_->SetSizer(grid_);
    grid_->Fit(d_);
    grid_->SetSizeHints(d_);
    fit_controls_to_content(d_);
  }

private:
  static constexpr int columns = 3;
  static constexpr int cell_border = 5;
  wxDialog* d_;
  wxFlexGridSizer* grid_;
};
