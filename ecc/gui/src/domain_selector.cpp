/*
 * Passes the user's actions on the domain list to domain_selector_logic, mostly with the selected
 * row as the index. Handlers whose action can end the dialog hand the logic's optional code to
 * finish, which does nothing when it is empty. The list box is filled once, in the constructor;
 * after that only a deletion changes its rows, so sorting, moving and importing rely on the dialog
 * being closed and opened again to show their effect.
 */
#include "ecc/domain_selector.h"

#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/msgdlg.h>

#include "common/ask_dialog.h"

const long DomainSelector::ID_BUTTON1 = wxNewId();
const long DomainSelector::ID_TEXTCTRL1 = wxNewId();
const long DomainSelector::ID_BUTTON2 = wxNewId();
const long DomainSelector::ID_STATICTEXT1 = wxNewId();
const long DomainSelector::ID_LISTBOX1 = wxNewId();
const long DomainSelector::ID_BUTTON9 = wxNewId();
const long DomainSelector::ID_BUTTON3 = wxNewId();
const long DomainSelector::ID_BUTTON4 = wxNewId();
const long DomainSelector::ID_BUTTON5 = wxNewId();
const long DomainSelector::ID_BUTTON7 = wxNewId();
const long DomainSelector::ID_BUTTON6 = wxNewId();
const long DomainSelector::ID_BUTTON8 = wxNewId();
const long DomainSelector::ID_BUTTON10 = wxNewId();
const long DomainSelector::ID_BUTTON11 = wxNewId();
const long DomainSelector::ID_BUTTON12 = wxNewId();
const long DomainSelector::ID_BUTTON13 = wxNewId();

DomainSelector::DomainSelector(wxWindow* parent, domain_selector_env env,
                               dom_mac_shower ask_dom_mac)
    : logic_(env), ask_dom_mac_(std::move(ask_dom_mac)) {
  // The ids are matched by position with the ids struct, which follows the order of the controls
  // and not the button numbers: button9 comes before button3. The call also creates the list box
  // that the rows are put into below.
  layout_.build(this, parent,
                {ID_BUTTON1, ID_TEXTCTRL1, ID_BUTTON2, ID_STATICTEXT1, ID_LISTBOX1, ID_BUTTON9,
                 ID_BUTTON3, ID_BUTTON4, ID_BUTTON5, ID_BUTTON7, ID_BUTTON6, ID_BUTTON8,
                 ID_BUTTON10, ID_BUTTON11, ID_BUTTON12, ID_BUTTON13});
  Bind(wxEVT_BUTTON, &DomainSelector::on_ok, this, ID_BUTTON1);
  // A double click on a row does the same as the OK button.
  Bind(wxEVT_LISTBOX_DCLICK, &DomainSelector::on_ok, this, ID_LISTBOX1);
  Bind(wxEVT_BUTTON, &DomainSelector::on_discard, this, ID_BUTTON2);
  Bind(wxEVT_BUTTON, &DomainSelector::on_set_default, this, ID_BUTTON9);
  Bind(wxEVT_BUTTON, &DomainSelector::on_delete, this, ID_BUTTON3);
  Bind(wxEVT_BUTTON, &DomainSelector::on_sort_asc, this, ID_BUTTON4);
  Bind(wxEVT_BUTTON, &DomainSelector::on_sort_desc, this, ID_BUTTON5);
  Bind(wxEVT_BUTTON, &DomainSelector::on_import, this, ID_BUTTON7);
  Bind(wxEVT_BUTTON, &DomainSelector::on_move_top, this, ID_BUTTON6);
  Bind(wxEVT_BUTTON, &DomainSelector::on_move_bottom, this, ID_BUTTON8);
  Bind(wxEVT_BUTTON, &DomainSelector::on_export, this, ID_BUTTON10);
  Bind(wxEVT_BUTTON, &DomainSelector::on_analyze, this, ID_BUTTON11);
  Bind(wxEVT_BUTTON, &DomainSelector::on_make_permanent, this, ID_BUTTON12);
  Bind(wxEVT_BUTTON, &DomainSelector::on_show_params, this, ID_BUTTON13);

  const wxArrayString rows = logic_.rows();
  if (!rows.empty()) layout_.list->InsertItems(rows, 0);
}

DomainSelector::~DomainSelector() = default;

// Gives wxNOT_FOUND (-1) when no row is selected; the handlers pass that on unchecked, so the
// logic has to deal with it.
int DomainSelector::selection() const { return layout_.list->GetSelection(); }

void DomainSelector::finish(std::optional<int> code) {
  // No code means the dialog stays open.
  if (!code) return;
  if (IsModal()) {
    EndModal(*code);
  } else {
    SetReturnCode(*code);
    Hide();
  }
}

void DomainSelector::on_ok(wxCommandEvent&) { finish(logic_.on_ok(selection())); }

void DomainSelector::on_discard(wxCommandEvent&) {
  // The question is handed over as a callback, so it appears only if the logic calls it. With no
  // function set, the answer is the same as for the close box.
  finish(logic_.on_discard([this] { return ask_dom_mac_ ? ask_dom_mac_(this) : wxID_CANCEL; }));
}

void DomainSelector::on_set_default(wxCommandEvent&) { logic_.on_set_default(selection()); }

void DomainSelector::on_delete(wxCommandEvent&) {
  const int sel = selection();
  // The row goes only when the logic reports success, which keeps row numbers and domain indices
  // in step: after deleting row 1 of 4, the old row 2 is row 1 in both.
  if (logic_.on_delete(sel)) layout_.list->Delete(unsigned(sel));
}

void DomainSelector::on_sort_asc(wxCommandEvent&) { finish(logic_.on_sort_asc()); }
void DomainSelector::on_sort_desc(wxCommandEvent&) { finish(logic_.on_sort_desc()); }

void DomainSelector::on_import(wxCommandEvent&) {
  // wxFileSelector returns an empty string when the user cancels, and that too is passed to
  // on_import.
  const wxString path =
      wxFileSelector(_("Choose a domain-file to load"), logic_.key_tray_dir(), wxEmptyString,
                     "els|*", "dom_files(*.els)|*.els|all_files(*.*)|*", wxFD_OPEN, nullptr);
  finish(logic_.on_import(path));
}

void DomainSelector::on_move_top(wxCommandEvent&) { finish(logic_.on_move_top(selection())); }
void DomainSelector::on_move_bottom(wxCommandEvent&) {
  finish(logic_.on_move_bottom(selection()));
}

void DomainSelector::on_export(wxCommandEvent&) {
  logic_.on_export(selection(), [this](const wxString& file_name) {
    AskDialog ask(this, _("A domain file named ") + file_name +
                            _("\nis already in the keytray directory.\nReplace it?"));
    // Only the answer 1 permits replacing the file; every other result, closing the question
    // included, counts as no.
    return ask.ShowModal() == 1;
  });
}

void DomainSelector::on_analyze(wxCommandEvent&) { logic_.on_analyze(selection()); }

void DomainSelector::on_make_permanent(wxCommandEvent&) { logic_.on_make_permanent(); }

void DomainSelector::on_show_params(wxCommandEvent&) {
  const wxString text = logic_.params_text(selection());
  // An empty text means there is nothing to show, so no message box appears.
  if (text.empty()) return;
  wxMessageBox(text, wxGetTranslation(domain_params_caption), wxOK | wxCENTRE, nullptr);
}
