// The domain list dialog: shows the program's domain list with the size of
// each group order, lets the user pick one and edit the list in memory, and
// writes it to its protected file on request.
//
// DomainSelector(parent, env, ask_dom_mac): built with its rows (no row
// selected); the caller shows it modally, reads the result and destroys it.
// Results: the chosen index (0..count-1), -1 no choice, -2 reordered or
// enlarged (open it again to show the list), wxID_CANCEL the close box.
// The actions are those of domain_selector_logic
// (ecc/domain_selector_logic.h); ask_dom_mac shows the dom_mac question with
// the given parent when "Exit\ndiscard sessions\nchanges" finds the list's
// MAC wrong, and returns its result. Main thread only.
#pragma once

#include <functional>
#include <optional>

#include <wx/dialog.h>

#include "ecc/domain_selector_layout.h"
#include "ecc/domain_selector_logic.h"

class DomainSelector : public wxDialog {
public:
  using dom_mac_shower = std::function<int(wxWindow* parent)>;

  DomainSelector(wxWindow* parent, domain_selector_env env, dom_mac_shower ask_dom_mac);
  ~DomainSelector() override;

  static const long ID_BUTTON1;
  static const long ID_TEXTCTRL1;
  static const long ID_BUTTON2;
  static const long ID_STATICTEXT1;
  static const long ID_LISTBOX1;
  static const long ID_BUTTON9;
  static const long ID_BUTTON3;
  static const long ID_BUTTON4;
  static const long ID_BUTTON5;
  static const long ID_BUTTON7;
  static const long ID_BUTTON6;
  static const long ID_BUTTON8;
  static const long ID_BUTTON10;
  static const long ID_BUTTON11;
  static const long ID_BUTTON12;
  static const long ID_BUTTON13;

private:
  void on_ok(wxCommandEvent& event);
  void on_discard(wxCommandEvent& event);
  void on_set_default(wxCommandEvent& event);
  void on_delete(wxCommandEvent& event);
  void on_sort_asc(wxCommandEvent& event);
  void on_sort_desc(wxCommandEvent& event);
  void on_import(wxCommandEvent& event);
  void on_move_top(wxCommandEvent& event);
  void on_move_bottom(wxCommandEvent& event);
  void on_export(wxCommandEvent& event);
  void on_analyze(wxCommandEvent& event);
  void on_make_permanent(wxCommandEvent& event);
  void on_show_params(wxCommandEvent& event);

  int selection() const;
  void finish(std::optional<int> code);

  domain_selector_layout layout_;
  domain_selector_logic logic_;
  dom_mac_shower ask_dom_mac_;
};
