/*
 * Creates the windows and controls of the private-key, public-key and key-generation dialogs in
 * two-column grids. The caller supplies the window ids, which lets it bind handlers by id after
 * build returns, and the control pointers are left in the layout's members. Cells fill left to
 * right, so the order of the Add calls is the arrangement on screen. Each build creates the dialog
 * window first, since the controls need it as parent, and ends with finish, which sizes the window
 * to the grid.
 */
#include "gnupg/key_manager_layout.h"

#include <wx/font.h>
#include <wx/intl.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include "common/fit_controls.h"
#include "gnupg/gpg_new_key_logic.h"

namespace {
constexpr int columns = 2;
constexpr int cell_border = 5;
constexpr int centred = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_CENTER_VERTICAL;
constexpr int bottom_left = wxALL | wxALIGN_LEFT | wxALIGN_BOTTOM;
constexpr int bottom_right = wxALL | wxALIGN_RIGHT | wxALIGN_BOTTOM;
constexpr int bottom_centred = wxALL | wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM;
constexpr int vertically_centred = wxALL | wxALIGN_CENTER_VERTICAL;

// The key-generation dialog passes an empty face and lets wxWidgets pick one from the family; the
// two managers name "Sans" through sans().
wxFont swiss(int points, const wxString& face) {
  return wxFont(points, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, face,
                wxFONTENCODING_DEFAULT);
}
wxFont sans(int points) { return swiss(points, "Sans"); }

wxButton* button(wxDialog* d, long id, const wxString& label, const char* name, int points) {
  auto* b = new wxButton(d, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                         name);
  // A size of 0 leaves the font alone: the sign button keeps the default, and the cancel button
  // gets its font from the caller, without the "Sans" face.
  if (points > 0) b->SetFont(sans(points));
  return b;
}

wxStaticText* static_text(wxDialog* d, long id, const wxString& label, const char* name,
                   const wxFont& font) {
  auto* t = new wxStaticText(d, id, label, wxDefaultPosition, wxDefaultSize, 0, name);
  t->SetFont(font);
  return t;
}

// Starts empty; the dialog fills it later from its logic. Single selection matters, because the
// handlers rely on GetSelection giving one index or -1.
wxListBox* key_list(wxDialog* d, long id, const wxSize& size, int points) {
  auto* l = new wxListBox(d, id, wxDefaultPosition, size, 0, nullptr, wxLB_SINGLE,
                          wxDefaultValidator, "ID_LISTBOX1");
  l->SetFont(sans(points));
  return l;
}

// Must follow the last Add. Fit overrides whatever size was given to Create, and SetSizeHints
// stops the user from shrinking the dialog below it.
void finish(wxDialog* d, wxFlexGridSizer* grid) {
  d->SetSizer(grid);
  grid->Fit(d);
  grid->SetSizeHints(d);
  fit_controls_to_content(d);
}

const wxColour priv_exit_back(253, 173, 133);
const wxColour pub_exit_back(240, 162, 133);
const wxColour cancel_back(246, 181, 150);
const wxColour make_back(157, 241, 192);
const wxSize priv_list_size(515, 186);
const wxSize pub_list_size(635, 218);
const wxSize pub_text_size(634, 127);
const wxSize key_field_size(375, 22);
const wxSize algorithm_size(220, 29);
const wxSize length_size(219, 29);
const wxSize validity_size(173, 51);
const wxSize passphrase_size(361, 22);
const wxSize repeat_size(358, 22);
}  // namespace

// Expects a dialog constructed without a window, as Create is called here. The result is four rows
// of two cells: exit and heading, export and list, select and delete, import and make new.
void gpg_manag_priv_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id,
                                  const wxPoint& pos, const wxSize& size, const ids& n) {
  d->Create(parent, id, wxEmptyString, pos, size, wxDEFAULT_DIALOG_STYLE, "id");
  auto* grid = new wxFlexGridSizer(columns, 0, 0);

  exit = button(d, n.button1, _("Exit"), "ID_BUTTON1", 11);
  exit->SetBackgroundColour(priv_exit_back);
  grid->Add(exit, 1, bottom_left, cell_border);
  heading = static_text(d, n.text1, _("Manage GnuPG private Keys\nSelect key and action."),
                 "ID_STATICTEXT1", sans(13));
  grid->Add(heading, 1, bottom_centred, cell_border);

  export_key = button(d, n.button5, _("Export\nprivate key"), "ID_BUTTON5", 8);
  grid->Add(export_key, 1, vertically_centred, cell_border);
  list = key_list(d, n.list1, priv_list_size, 8);
  grid->Add(list, 1, bottom_left, cell_border);

  select_sign = button(d, n.button4, _("Select for\nsigning"), "ID_BUTTON4", 8);
  grid->Add(select_sign, 1, bottom_left, cell_border);
  delete_key = button(d, n.button3, _("Delete private\nkey"), "ID_BUTTON3", 8);
  // The list above makes this column at least 515 + 10 = 525 pixels wide, so bottom_right puts the
  // delete button under the list's right end, well away from the select button.
  grid->Add(delete_key, 1, bottom_right, cell_border);

  import_key = button(d, n.button6, _("Import\n key"), "ID_BUTTON6", 8);
  grid->Add(import_key, 1, bottom_left, cell_border);
  make_new = button(d, n.button2, _("Make new"), "ID_BUTTON2", 8);
  grid->Add(make_new, 1, bottom_right, cell_border);

  finish(d, grid);
}

// Takes no position or size, so the platform places the dialog and finish determines its extent.
// Five rows of two cells follow, with the action buttons mainly on the left and the list and the
// text field on the right.
void gpg_add_pub_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const ids& n) {
  d->Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE,
            "id");
  auto* grid = new wxFlexGridSizer(columns, 0, 0);

  exit = button(d, n.button1, _("Exit\nUse sel. key"), "ID_BUTTON1", 10);
  exit->SetBackgroundColour(pub_exit_back);
  // The text colour is set explicitly to the system's button text colour alongside the custom
  // background, instead of being left to inheritance.
  exit->SetForegroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
  grid->Add(exit, 1, centred, cell_border);
  heading = static_text(d, n.text1, _("Select Key or Import GnuPG public key into GnuPG"),
                 "ID_STATICTEXT1", sans(12));
  grid->Add(heading, 1, centred, cell_border);

  export_key = button(d, n.button5, _("Export selected\npublic key"), "ID_BUTTON5", 8);
  grid->Add(export_key, 1, centred, cell_border);
  list = key_list(d, n.list1, pub_list_size, 7);
  grid->Add(list, 1, centred, cell_border);

  delete_key = button(d, n.button4, _("Delete\nselected key"), "ID_BUTTON4", 8);
  grid->Add(delete_key, 1, bottom_centred, cell_border);
  load_file = button(d, n.button2, _("Load key\nfrom file"), "ID_BUTTON2", 8);
  grid->Add(load_file, 1, centred, cell_border);

  load_text = button(d, n.button3, _("Load from \ntext field"), "ID_BUTTON3", 8);
  grid->Add(load_text, 1, vertically_centred, cell_border);
  // Multi-line, because an armored key spans many lines; the import handler reads it back line by
  // line.
  text = new wxTextCtrl(d, n.textctrl2, wxEmptyString, wxDefaultPosition, pub_text_size,
                        wxTE_MULTILINE, wxDefaultValidator, "ID_TEXTCTRL2");
  text->SetFont(sans(6));
  grid->Add(text, 1, centred, cell_border);

  sign_key = button(d, n.button6, _("Sign selected key"), "ID_BUTTON6", 0);
  grid->Add(sign_key, 1, vertically_centred, cell_border);
  // The hint speaks of the field above, so it has to stay in the row right after the text field
  // and in the same column.
  hint = static_text(d, n.text3, _("Insert armored asc above"), "ID_STATICTEXT3", sans(8));
  grid->Add(hint, 1, centred, cell_border);

  finish(d, grid);
}

// Nine rows of two cells are filled and the tenth holds just the make button. The controls are
// created in the order they appear, which also gives the keyboard's tab order, so moving a
// creation changes both.
void gpg_new_key_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                               const wxSize& size, const ids& n) {
  d->Create(parent, id, wxEmptyString, pos, size, wxDEFAULT_DIALOG_STYLE, "id");
  auto* grid = new wxFlexGridSizer(columns, 0, 0);
  const wxFont label_font = swiss(10, wxEmptyString);

  cancel = button(d, n.button1, _("Cancel/Exit"), "ID_BUTTON1", 0);
  cancel->SetFont(swiss(11, wxEmptyString));
  cancel->SetBackgroundColour(cancel_back);
  grid->Add(cancel, 1, centred, cell_border);
  heading =
      static_text(d, n.text1, _("GnuPG make new key"), "ID_STATICTEXT1", swiss(13, wxEmptyString));
  grid->Add(heading, 1, centred, cell_border);

  // Adds the caption and then the control, which makes one complete row. The control must already
  // exist, so it is created first and passed in; it may be any window, which lets text fields,
  // choices and the slider share this helper.
  const auto labelled = [&](const wxString& label, const char* label_name, wxWindow* control) {
    grid->Add(static_text(d, wxID_ANY, label, label_name, label_font), 1, centred, cell_border);
    grid->Add(control, 1, centred, cell_border);
  };
  // Only creates the field; it enters the grid through the labelled call that follows.
  const auto field_ctrl = [&](long cid, const wxSize& sz, long style, const char* name,
                              int points) {
    auto* t = new wxTextCtrl(d, cid, wxEmptyString, wxDefaultPosition, sz, style,
                             wxDefaultValidator, name);
    t->SetFont(swiss(points, wxEmptyString));
    return t;
  };

  name = field_ctrl(n.name, key_field_size, 0, "ID_TEXTCTRL1", 8);
  labelled(_("Your Name:"), "ID_STATICTEXT2", name);
  comment = field_ctrl(n.comment, key_field_size, 0, "ID_TEXTCTRL2", 10);
  labelled(_("Add comment:"), "ID_STATICTEXT3", comment);
  email = field_ctrl(n.email, key_field_size, 0, "ID_TEXTCTRL3", 10);
  labelled(_("Your email:"), "ID_STATICTEXT4", email);

  algorithm = new wxChoice(d, n.algorithm, wxDefaultPosition, algorithm_size, 0, nullptr, 0,
                           wxDefaultValidator, "ID_CHOICE1");
  // Entries are added in array order and the choice does not sort them, so the selected index
  // equals the position in gpg_new_key_logic::algorithms. The dialog hands on that index, and
  // translating the text therefore changes nothing in the logic.
  for (const char* a : gpg_new_key_logic::algorithms) algorithm->Append(_(a));
  algorithm->SetSelection(gpg_new_key_logic::algorithm_default);
  algorithm->SetFont(label_font);
  labelled(_("asymm.Algorithm:"), "ID_STATICTEXT5", algorithm);

  length = new wxChoice(d, n.length, wxDefaultPosition, length_size, 0, nullptr, 0,
                        wxDefaultValidator, "ID_CHOICE2");
  for (const char* l : gpg_new_key_logic::lengths) length->Append(l);
  // Comes after the appends, because a selection needs an existing entry. With a default chosen,
  // the user can press the make button without opening either list.
  length->SetSelection(gpg_new_key_logic::length_default);
  length->SetFont(label_font);
  labelled(_("Keylength:"), "ID_STATICTEXT6", length);

  // The arguments run value, minimum, maximum. The slider holds its value within those limits, so
  // the number read from it later needs no parsing from text.
  validity = new wxSlider(d, n.validity, gpg_new_key_logic::validity_default,
                          gpg_new_key_logic::validity_min, gpg_new_key_logic::validity_max,
                          wxDefaultPosition, validity_size,
                          wxSL_HORIZONTAL | wxSL_AUTOTICKS | wxSL_LABELS | wxSL_MIN_MAX_LABELS |
                              wxSL_VALUE_LABEL,
                          wxDefaultValidator, "ID_SLIDER1");
  validity->SetFont(swiss(8, wxEmptyString));
  labelled(_("validity[years]:"), "ID_STATICTEXT7", validity);

  // wxTE_PASSWORD hides what is typed, here and in the repeat field; it is the logic, not the
  // controls, that receives both texts.
  passphrase = field_ctrl(n.passphrase, passphrase_size, wxTE_PASSWORD, "ID_TEXTCTRL4", 7);
  labelled(_("Passphrase:"), "ID_STATICTEXT8", passphrase);
  repeat = field_ctrl(n.repeat, repeat_size, wxTE_PASSWORD, "ID_TEXTCTRL5", 7);
  labelled(_("Passphrase again:"), "ID_STATICTEXT9", repeat);

  make = button(d, n.button2, _("Go'n make\nkey"), "ID_BUTTON2", 11);
  make->SetBackgroundColour(make_back);
  // The last cell of this row stays empty. No spacer is needed, as nothing follows that could slip
  // into the wrong column.
  grid->Add(make, 1, centred, cell_border);

  finish(d, grid);
}
