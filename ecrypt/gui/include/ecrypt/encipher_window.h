// What the two encipher dialogs hold alike: the env, the layout with its
// window ids, the fields and the logic over them, the links between
// controls and fields, and whether open() let the dialog show at all. The
// cap question opens over the dialog unless the caller scripts it. Main
// thread.
#pragma once

#include <cstring>
#include <optional>
#include <type_traits>

#include <wx/dialog.h>
#include <wx/utils.h>

#include "ecrypt/cap_questn.h"
#include "ecrypt/control_links.h"

// A layout's ids (a struct of nothing but longs), each a fresh window id,
// handed out in the order the struct lists them.
template <class ids_t>
ids_t fresh_ids() {
  static_assert(std::is_trivially_copyable_v<ids_t> && std::is_standard_layout_v<ids_t> &&
                sizeof(ids_t) % sizeof(long) == 0);
  long raw[sizeof(ids_t) / sizeof(long)];
  for (long& r : raw) r = wxNewId();
  ids_t ids;
  std::memcpy(&ids, raw, sizeof ids);
  return ids;
}

template <class env_t, class layout_t, class fields_t, class logic_t>
class encipher_window : public wxDialog {
public:
  // When the guard refused at construction it returns at once.
  int ShowModal() override {
    if (!opened_) return wxID_CANCEL;
    return wxDialog::ShowModal();
  }
  logic_t& logic() { return logic_; }

protected:
  explicit encipher_window(env_t& env)
      : env_(env), ids_(fresh_ids<typename layout_t::ids>()), logic_(env) {
    logic_.set_cap_question(
        [this](wxString& text, bool& legacy) { return ask_cap_key(this, text, legacy); });
  }

  // Controls -> fields before a handler, fields -> controls after it.
  void take() { links_.take(); }
  void show() { links_.show(); }
  // What a handler's code means for the dialog (nothing: it stays open).
  virtual void finish(std::optional<int> code) = 0;

  // A button whose handler reads the controls, runs `step` and ends with
  // what it returns.
  template <class step_t>
  void on_button(long id, step_t step) {
    Bind(
        wxEVT_BUTTON,
        [this, step](wxCommandEvent&) {
          take();
          finish(step());
        },
        id);
  }
  // A dropped existing file (the adapter's rule) goes to the logic.
  void take_drop(const wxString& name) {
    take();
    logic_.take_dropped(fields_, name);
    show();
  }

  env_t& env_;
  const typename layout_t::ids ids_;
  layout_t layout_;
  fields_t fields_;
  logic_t logic_;
  control_links links_;
  bool opened_ = false;
};
