#include "keys/delete_pub.h"
#include "common/end_dialog.h"

#include <wx/filedlg.h>
#include <wx/intl.h>

const long DeletePubEllky::ID_BUTTON2 = wxNewId();
const long DeletePubEllky::ID_STATICTEXT1 = wxNewId();
const long DeletePubEllky::ID_STATICTEXT3 = wxNewId();
const long DeletePubEllky::ID_EXP_BUTTON = wxNewId();
const long DeletePubEllky::ID_BUTTON3 = wxNewId();
const long DeletePubEllky::ID_BUTTON5 = wxNewId();
const long DeletePubEllky::ID_BUTTON4 = wxNewId();
const long DeletePubEllky::ID_BUTTON6 = wxNewId();
const long DeletePubEllky::ID_BUTTON7 = wxNewId();
const long DeletePubEllky::ID_BUTTON1 = wxNewId();
const long DeletePubEllky::ID_LISTBOX1 = wxNewId();
const long DeletePubEllky::ID_TIMER1 = wxNewId();

DeletePubEllky::DeletePubEllky(wxWindow* parent, keys_env& env,
                               std::function<bool()> check_armed, wxWindowID id, const wxPoint&,
                               const wxSize&)
    : env_(env), logic_(env, std::move(check_armed)) {
  opened_ = logic_.open();
  layout_.build(this, parent, id,
                {ID_BUTTON2, ID_STATICTEXT1, ID_STATICTEXT3, ID_EXP_BUTTON, ID_BUTTON3,
                 ID_BUTTON5, ID_BUTTON4, ID_BUTTON6, ID_BUTTON7, ID_BUTTON1, ID_LISTBOX1});
  Bind(wxEVT_BUTTON, &DeletePubEllky::on_exit, this, ID_BUTTON2);
  Bind(wxEVT_BUTTON, &DeletePubEllky::on_export_pell, this, ID_EXP_BUTTON);
  Bind(wxEVT_BUTTON, &DeletePubEllky::on_import_pell, this, ID_BUTTON3);
  Bind(wxEVT_BUTTON, &DeletePubEllky::on_move_down, this, ID_BUTTON5);
  Bind(wxEVT_BUTTON, &DeletePubEllky::on_move_up, this, ID_BUTTON4);
  Bind(wxEVT_BUTTON, &DeletePubEllky::on_move_bottom, this, ID_BUTTON6);
  Bind(wxEVT_BUTTON, &DeletePubEllky::on_move_top, this, ID_BUTTON7);
  Bind(wxEVT_BUTTON, &DeletePubEllky::on_delete, this, ID_BUTTON1);
  Bind(wxEVT_TIMER, &DeletePubEllky::on_timer, this, ID_TIMER1);
  if (!logic_.rows().empty()) layout_.list->InsertItems(logic_.rows(), 0);
  timer_.SetOwner(this, ID_TIMER1);
  if (opened_) timer_.Start(delete_pub_logic::timer_ms, wxTIMER_CONTINUOUS);
}

DeletePubEllky::~DeletePubEllky() { timer_.Stop(); }

int DeletePubEllky::ShowModal() {
  if (!opened_) return wxID_CANCEL;
  return wxDialog::ShowModal();
}

void DeletePubEllky::finish(std::optional<int> code) {
  if (!code) return;
  timer_.Stop();
  end_dialog(this, *code);
}

void DeletePubEllky::on_exit(wxCommandEvent&) { finish(logic_.on_exit()); }

void DeletePubEllky::on_import_pell(wxCommandEvent&) {
  finish(logic_.on_import([this] {
    return wxFileSelector(_("Choose a file to import"), env_.key_tray_dir, wxEmptyString,
                          "pell|", "regular pell|*.pell|anyfile|*", wxFD_OPEN, this);
  }));
}

void DeletePubEllky::on_delete(wxCommandEvent&) { finish(logic_.on_delete(selection())); }

void DeletePubEllky::on_export_pell(wxCommandEvent&) {
  finish(logic_.on_export(selection(), [this](const wxString& proposed) {
    return wxFileSelector(_("Filename for export, please leave \".pell\" extension."),
                          env_.key_tray_dir, proposed, ".pell", "*.pell",
                          wxFD_SAVE | wxFD_OVERWRITE_PROMPT, this);
  }));
}

void DeletePubEllky::on_move_up(wxCommandEvent&) { finish(logic_.on_move_up(selection())); }
void DeletePubEllky::on_move_down(wxCommandEvent&) { finish(logic_.on_move_down(selection())); }
void DeletePubEllky::on_move_top(wxCommandEvent&) { finish(logic_.on_move_top(selection())); }
void DeletePubEllky::on_move_bottom(wxCommandEvent&) {
  finish(logic_.on_move_bottom(selection()));
}
void DeletePubEllky::on_timer(wxTimerEvent&) { finish(logic_.on_timer()); }
