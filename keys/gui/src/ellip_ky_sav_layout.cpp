/*
 * Creates the controls of the key pair dialog and arranges them in a two-column grid. The grid
 * fills from left to right and then downwards, so the order of the add calls is the arrangement
 * itself: 30 controls make 15 rows. Small helpers give labels, text fields and tick boxes their
 * shared form, and the pointers are kept in members through which the dialog later reads and
 * writes. No events are bound here.
 */
#include "keys/ellip_ky_sav_layout.h"

#include <wx/intl.h>
#include <wx/sizer.h>

#include "keys/keys_layout_util.h"

using keys_layout::button;
using keys_layout::sans;

namespace {
// The sizer is given 0 rows and this column count, so rows appear as controls are added.
constexpr int columns = 2;
constexpr int cell_border = 5;
const wxColour foreground(126, 5, 5);
const wxColour background(255, 227, 227);

// Placements within a cell; add joins one of them with the border flag.
constexpr int left_mid = wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL;
constexpr int right_mid = wxALIGN_RIGHT | wxALIGN_CENTER_VERTICAL;
constexpr int centred = wxALIGN_CENTER;
constexpr int mid_bottom = wxALIGN_CENTER_HORIZONTAL | wxALIGN_BOTTOM;
constexpr int mid_top = wxALIGN_CENTER_HORIZONTAL | wxALIGN_TOP;

// The new control is a child of d, which deletes it; the returned pointer must not be deleted by
// the caller.
wxStaticText* label(wxDialog* d, long id, const wxString& text, const char* name, int points) {
  auto* t = new wxStaticText(d, id, text, wxDefaultPosition, wxDefaultSize, 0, name);
  t->SetFont(sans(points));
  return t;
}

// A field shows a dash until the dialog pushes its first values.
wxTextCtrl* field(wxDialog* d, long id, const wxSize& size, long style, const char* name,
                  int points) {
  auto* t = new wxTextCtrl(d, id, "-", wxDefaultPosition, size, style, wxDefaultValidator, name);
  t->SetFont(sans(points));
  return t;
}

// ticked is the state the user finds when the dialog appears.
wxCheckBox* check(wxDialog* d, long id, const wxString& text, const char* name, bool ticked) {
  auto* c = new wxCheckBox(d, id, text, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                           name);
  c->SetValue(ticked);
  c->SetFont(sans(8));
  return c;
}

}  // namespace

// d must be constructed but not yet created, since Create makes the window here, and it has to
// come before the first child. The parameters d and id hide the members of the same names, hence
// the this-> on those two text fields below.
void ellip_ky_sav_layout::build(wxDialog* d, wxWindow* parent, wxWindowID id, const ids& ids) {
  d->Create(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize,
            wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRAISED_BORDER, "id");
  d->SetForegroundColour(foreground);
  d->SetBackgroundColour(background);
  auto* grid = new wxFlexGridSizer(0, columns, 0, 0);
  // Each call takes the next free cell, so inserting or dropping a single call shifts the controls
  // after it into the other column.
  auto add = [grid](wxWindow* w, int placement) { grid->Add(w, 1, wxALL | placement, cell_border); };

  cancel_exit = button(d, ids.button1, _("Cancel/Exit"), "ID_BUTTON1", 10);
  cancel_exit->SetBackgroundColour(wxColour(250, 175, 211));
  add(cancel_exit, left_mid);
  title = label(d, ids.text1, _("Make/Load/Save private elliptic key"), "ID_STATICTEXT1", 14);
  title->SetForegroundColour(wxColour(172, 9, 9));
  add(title, centred);

  acronym = label(d, ids.text11, _("Add your \nacronym to ID"), "ID_STATICTEXT11", 8);
  add(acronym, mid_bottom);
  // The three minutes are plain text. The closing itself is decided by the logic's tick, so a
  // change of that time needs a change of this wording too.
  privacy = label(d, ids.text10,
                  _("This dialog demands privacy! Do not show it to the world!\nClosing after 3 "
                    "minutes of inactivity for security reasons!"),
                  "ID_STATICTEXT10", 8);
  add(privacy, mid_top);

  id_label = label(d, ids.text2, _("Key_ID"), "ID_STATICTEXT2", 8);
  add(id_label, right_mid);
  this->id = field(d, ids.ctrl1, wxSize(207, 23), 0, "ID_TEXTCTRL1", 8);
  add(this->id, left_mid);

  name_label = label(d, ids.text3, _("Full Name"), "ID_STATICTEXT3", 8);
  add(name_label, right_mid);
  holder = field(d, ids.ctrl2, wxSize(391, 23), 0, "ID_TEXTCTRL2", 8);
  add(holder, left_mid);

  domain_label = label(d, ids.text4, _("Key Domain: "), "ID_STATICTEXT4", 7);
  add(domain_label, right_mid);
  // Read-only bars typing but not ChangeValue, so the dialog can still fill it.
  key_domain = field(d, ids.ctrl3, wxSize(250, 23), wxTE_READONLY, "ID_TEXTCTRL3", 6);
  add(key_domain, left_mid);

  default_label = label(d, ids.text9, _("Default Domain:"), "ID_STATICTEXT9", 7);
  add(default_label, right_mid);
  default_domain = field(d, ids.ctrl7, wxSize(247, 22), wxTE_READONLY, "ID_TEXTCTRL7", 6);
  add(default_domain, left_mid);

  d_label = label(d, ids.text5, _("Secret Key(hex): "), "ID_STATICTEXT5", 8);
  add(d_label, right_mid);
  // wxTE_PASSWORD masks the characters, though GetValue still returns the real text.
  // wxTE_PROCESS_ENTER is what makes the control send the Enter event the dialog binds; without it
  // that key would not start the refresh.
  this->d = field(d, ids.ctrl4, wxSize(511, 19), wxTE_PASSWORD | wxTE_PROCESS_ENTER,
                  "ID_TEXTCTRL4", 6);
  this->d->SetForegroundColour(wxColour(210, 8, 8));
  this->d->SetBackgroundColour(wxColour(250, 219, 219));
  add(this->d, left_mid);

  // The 30 seconds are fixed text as well; the display that this button opens keeps its own
  // countdown.
  show_d = button(d, ids.button9, _("show priv key \nfor 30 sec"), "ID_BUTTON9", 7);
  show_d->SetForegroundColour(wxColour(140, 16, 16));
  show_d->SetBackgroundColour(wxColour(247, 202, 202));
  add(show_d, mid_bottom);
  load = button(d, ids.button6, _("Load stored Key"), "ID_BUTTON6", 8);
  add(load, centred);

  refresh = button(d, ids.button4, _("Refresh_A"), "ID_BUTTON4", 8);
  add(refresh, centred);
  public_label =
      label(d, ids.text6, _("Public Key(not stored in private set):"), "ID_STATICTEXT6", 8);
  add(public_label, centred);

  ax_label = label(d, ids.text7, _("A_X:"), "ID_STATICTEXT7", 7);
  add(ax_label, right_mid);
  // Multi-line with a scroll bar, because a long hex value can wrap to more lines than this low
  // box shows.
  ax = field(d, ids.ctrl5, wxSize(509, 23), wxTE_READONLY | wxTE_MULTILINE | wxVSCROLL,
             "ID_TEXTCTRL5", 7);
  ax->SetForegroundColour(wxColour(10, 144, 49));
  add(ax, left_mid);

  ay_label = label(d, ids.text8, _("A_Y:"), "ID_STATICTEXT8", 7);
  add(ay_label, right_mid);
  ay = field(d, ids.ctrl6, wxSize(509, 24), wxTE_READONLY | wxTE_MULTILINE | wxVSCROLL,
             "ID_TEXTCTRL6", 7);
  ay->SetForegroundColour(wxColour(7, 136, 11));
  add(ay, left_mid);

  make = button(d, ids.button5, _("Make New Key"), "ID_BUTTON5", 8, wxSize(117, 28));
  add(make, right_mid);
  // New keys keep to the narrower choice unless the user ticks this, whereas the public part below
  // is stored along by default.
  other_domains =
      check(d, ids.check1, _("allow other domains for new key"), "ID_CHECKBOX1", false);
  add(other_domains, wxALIGN_LEFT | wxALIGN_BOTTOM);

  store = button(d, ids.button2, _("Store internally"), "ID_BUTTON2", 8, wxSize(119, 23));
  store->SetBackgroundColour(wxColour(195, 221, 244));
  add(store, right_mid);
  store_public = check(d, ids.check2, _("Store Public part also"), "ID_CHECKBOX2", true);
  add(store_public, left_mid);

  export_pub = button(d, ids.button3, _("Export Publ. Part"), "ID_BUTTON3", 8, wxSize(121, 24));
  // Set after the button is made, so this is the font that stays.
  export_pub->SetFont(wxFont(8, wxFONTFAMILY_SWISS, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL,
                             false, "Arial", wxFONTENCODING_DEFAULT));
  export_pub->SetBackgroundColour(wxColour(164, 250, 171));
  add(export_pub, right_mid);
  import_secret = button(d, ids.button8, _("Import Secret Key from File"), "ID_BUTTON8", 8,
                         wxSize(248, 25));
  import_secret->SetBackgroundColour(wxColour(251, 252, 184));
  add(import_secret, right_mid);

  store_pub_entry =
      button(d, ids.button10, _("produce internal\nPublic Key entry"), "ID_BUTTON10", 7);
  store_pub_entry->SetBackgroundColour(wxColour(192, 226, 243));
  add(store_pub_entry, right_mid);
  // Made directly instead of through button, with a themed border, so its font has to be set here
  // too.
  export_secret = new wxButton(d, ids.button7, _("Export Secret Key to File"), wxDefaultPosition,
                               wxSize(247, 27), wxBORDER_THEME, wxDefaultValidator, "ID_BUTTON7");
  export_secret->SetFont(sans(8));
  export_secret->SetBackgroundColour(wxColour(249, 233, 233));
  // With no vertical flag the button sits at the top of its cell.
  add(export_secret, wxALIGN_RIGHT);

  // No default button, and the focus in the id field rather than on
  // "Cancel/Exit": an Enter there (meant for a box that had already closed
  // itself) does nothing, and only the d field acts on Enter.
  this->id->SetFocus();

  // The dialog takes ownership of the grid. Fit must follow the last add, because it sizes the
  // window from the controls present, and SetSizeHints then makes that size the minimum.
  d->SetSizer(grid);
  grid->Fit(d);
  grid->SetSizeHints(d);
}
