// What the domain list dialog does, apart from any window: one method per
// action, working on the program's domain list in memory.
//
// Selection. `sel` is the list control's selected row (-1 when none); row i
// shows list entry i. Actions that need a domain take it only when
// 0 <= sel < count.
//
// Results. Methods that end the dialog return its end code: an index, -1
// (no choice) or -2 (the list was reordered or enlarged: open the dialog
// again); std::nullopt means the dialog stays open.
//
// rows()                    one text per entry: name + "      %ld bit group
//                           order" (bit length of q).
// on_ok(sel)                sel (-1 when none).
// on_delete(sel)            removes the entry; true when removed (the caller
//                           deletes the row too).
// on_sort_asc/desc()        stable exchange sort by q's bit length; -2.
// on_move_top/bottom(sel)   domlist_to_front / domlist_to_end; -2 always.
// on_import(path)           appends the domains of a ".els" file; -2 when the
//                           list changed. "" (cancelled) does nothing; a path
//                           over 600 characters or one that names no file is
//                           refused with its message.
// on_set_default(sel)       cur_domain := a copy of the entry, its p's
//                           reduction tables prepared; says so (3 s).
// on_export(sel, confirm)   writes the entry as a one-domain ".els" file into
//                           the key folder. The file name is the domain's name
//                           with every character other than ASCII letters,
//                           digits, "_", "-" and "." replaced by "_", plus
//                           ".els" (export_file_name); never a path. An
//                           existing file is replaced only when confirm(file
//                           name) says yes; the new file is written beside it
//                           and renamed over it, so a failed write leaves the
//                           old file as it was.
// on_analyze(sel)           check_domain; when it fails, the base-point repair
//                           (find_prim_point) and check_domain again; then
//                           mov_test. Changes only the entry's G.
// on_make_permanent()       writes the list to secrets_dir +
//                           "/ellipse_list.els" and renews its MAC under the
//                           login key; the confirmation is shown only when
//                           both were written. True then.
// params_text(sel)          the seven lines of "show domain parameters"; an
//                           empty text (after "No domain selected!\nAborting",
//                           3 s) without a selection.
// on_discard(ask_dom_mac)   reloads the list from its file when its MAC holds;
//                           otherwise asks ask_dom_mac() (the dom_mac answer:
//                           2 accept and renew the MAC, 1 "not implemented
//                           yet", 0 minimal list, other: cur_domain and
//                           stretch_dom); then cur_domain := p256r1; -1.
//
// Everything runs on the GUI thread; messages go through common/report.h.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "bignum/longnumber.h"
#include "ecc/domain_list.h"
#include "ecc/ellpoint.h"

struct rand_pool;

// The program-wide objects the dialog works on; the application owns them.
struct domain_selector_env {
  dom_list& portfolio;
  ell_domain& cur_domain;
  ell_domain& stretch_dom;
  longnumber& login_key;
  const wxString& secrets_dir;   // data folder, no trailing separator
  const wxString& key_tray_dir;  // key folder, with its trailing separator
  rand_pool& pool;               // primality tests of the analysis
};

class domain_selector_logic {
public:
  static constexpr int reopen = -2;
  static constexpr int no_choice = -1;
  static constexpr std::size_t import_path_max_chars = 600;
  static constexpr int default_set_seconds = 3;
  static constexpr int path_too_long_seconds = 3;
  static constexpr int no_file_seconds = 4;
  static constexpr int exported_seconds = 4;
  static constexpr int unsound_seconds = 10;
  static constexpr int cannot_fix_seconds = 4;
  static constexpr int permanent_seconds = 2;
  static constexpr int no_selection_seconds = 3;

  // Answers whether the named file in the key folder may be replaced.
  using replace_question = std::function<bool(const wxString& file_name)>;
  // Shows the dom_mac question and returns its result.
  using dom_mac_question = std::function<int()>;

  explicit domain_selector_logic(domain_selector_env env) : env_(env) {}

  wxArrayString rows() const;
  bool valid(int sel) const;

  int on_ok(int sel) const { return sel < 0 ? no_choice : sel; }
  bool on_delete(int sel);
  int on_sort_asc() { return sort(true); }
  int on_sort_desc() { return sort(false); }
  int on_move_top(int sel);
  int on_move_bottom(int sel);
  std::optional<int> on_import(const wxString& path);
  void on_set_default(int sel);
  bool on_export(int sel, const replace_question& confirm);
  void on_analyze(int sel);
  bool on_make_permanent();
  wxString params_text(int sel);
  int on_discard(const dom_mac_question& ask_dom_mac);

  wxString list_path() const;
  const wxString& key_tray_dir() const { return env_.key_tray_dir; }
  static wxString export_file_name(const wxString& domain_name);

private:
  int sort(bool ascending);

  domain_selector_env env_;
};

// The caption of the parameter display.
constexpr const char* domain_params_caption = "The Parameters of the selected Domain are:";
