#include "ecrypt/elliptic_encipher.h"

#include <wx/filedlg.h>
#include <wx/intl.h>

#include "common/end_dialog.h"
#include "common/file_drop.h"
#include "keys/load_ell_key.h"

elliptic_encipher::elliptic_encipher(wxWindow* parent, elliptic_encipher_env& env, wxWindowID id)
    : encipher_window(env) {
  opened_ = logic_.open(fields_);
  layout_.build(this, parent, id, ids_);
  links_.link(layout_.file, fields_.file);
  links_.link(layout_.key_id, fields_.key_id);
  links_.link(layout_.holder, fields_.holder);
  links_.link(layout_.domain, fields_.domain);
  links_.link(layout_.ax, fields_.ax);
  links_.link(layout_.ay, fields_.ay);
  links_.link(layout_.cap, fields_.cap);
  links_.link(layout_.cipher_name, fields_.cipher_name);
  links_.link(layout_.cipher, fields_.choice);
  // on_exit_ee
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Close(false); }, ids_.button4);
  // sel_ee_file
  on_button(ids_.button1, [this] {
    return logic_.on_select_file(fields_, [](const wxString& folder) {
      return wxFileSelector(_(encipher_text::select_title), folder, wxEmptyString, wxEmptyString,
                            "*", wxFD_OPEN, nullptr);
    });
  });
  // sel_recip_key_store
  on_button(ids_.button2, [this] {
    return logic_.on_store_key(fields_, [this](ell_pubkey& target) {
      LoadEllKey chooser(this, env_.keys, &target, env_.guard);
      chooser.ShowModal();
    });
  });
  // choose_pubky_file
  on_button(ids_.button3, [this] {
    return logic_.on_pell_key(fields_, [this] {
      return wxFileSelector(_(encipher_text::pell_title), env_.keys.key_tray_dir, wxEmptyString,
                            "pell", "*.pell", wxFD_OPEN, nullptr);
    });
  });
  // raru_info_ee
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { logic_.raru_info(); }, ids_.button6);
  // ell_encipher
  on_button(ids_.button5, [this] { return logic_.on_encipher(fields_); });
  // drop_ee_file
  layout_.file->SetDropTarget(
      new single_file_drop_target([this](const wxString& name) { take_drop(name); }));
  show();
}

elliptic_encipher::~elliptic_encipher() = default;

// "Do Encipher" keeps the dialog open; every end is wxID_CANCEL.
void elliptic_encipher::finish(std::optional<int> code) {
  show();
  if (code) Close(false);
}
