/*
 * Carries values between the controls of the four file dialogs and their logic. An event that
 * works on the fields copies the controls into a fresh fields struct, lets the logic change it and
 * writes it back; the controls thus hold the state between events. Where the logic also returns an
 * action, it is applied last, because it may end the dialog. Three of the dialogs also ask their
 * logic once a second whether to go on. Each constructor builds the controls before anything that
 * uses them.
 */
#include "gnupg/gpg_file_dialogs.h"

#include "common/file_drop.h"
#include "common/end_dialog.h"
#include "gnupg/gpg_key_dialogs.h"

namespace {

constexpr int tick_ms = 1000;

// gpg_verify::read recognises a verdict by comparing the background with these values, so the
// three must stay distinct.
const wxColour bad_colour(255, 120, 120);
const wxColour good_colour(120, 255, 120);
const wxColour neutral_colour(200, 200, 200);

// Takes the first line only; the key info and the verdict are read with GetValue instead, which
// keeps all their lines.
wxString text_of(const wxTextCtrl* t) { return t->GetLineText(0); }

// An action that is neither end nor close leaves the dialog open, which is what handlers rely on
// when they return an empty tool_action.
void apply_to(wxDialog* d, const tool_action& a) {
  if (a.what == tool_action::end) end_dialog(d, a.code);
  if (a.what == tool_action::close) d->Close();
}

// The manager a dialog opens for its key, unless the env brings one.
gpg_tool_env with_manager(gpg_tool_env env, std::function<int()> manager) {
  if (!env.pick_key) env.pick_key = std::move(manager);
  return env;
}

// Makes the dialog the receiver of the timer's events and applies what each tick returns. The
// handler keeps its own copy of tick, and the timer repeats until it is stopped.
template <class dialog_t>
void start_timer(dialog_t* d, wxTimer& timer, std::function<tool_action()> tick) {
  timer.SetOwner(d);
  d->Bind(wxEVT_TIMER, [d, tick](wxTimerEvent&) { apply_to(d, tick()); });
  timer.Start(tick_ms);
}

}  // namespace

// ---- signing

gnupg_sign::gnupg_sign(gpg_tool_env env, key_manager_env keys, wxWindow* parent, wxWindowID id,
                       const wxPoint& pos, const wxSize& size)
    : gpg_timed_dialog(with_manager(env, [this, keys] {
        // Runs only when the logic asks for a key. The manager lives on the stack for one modal
        // run and its return code is passed on.
        gpg_manag_priv manager(keys, this);
        return manager.ShowModal();
      })) {
  layout_.build(this, parent, id, pos, size);
  start_timer(this, timer_, [this] { return logic_.on_tick(); });
  // For buttons whose logic returns nothing: read, run, show. The button press cannot end the
  // dialog by an action.
  auto handle = [this](wxButton* b, std::function<void(sign_fields&)> fn) {
    b->Bind(wxEVT_BUTTON, [this, fn](wxCommandEvent&) {
      sign_fields f;
      read(f);
      fn(f);
      show(f);
    });
  };
  layout_.exit->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { apply(logic_.on_exit()); });
  handle(layout_.pick_key, [this](sign_fields& f) { logic_.on_pick_key(f); });
  handle(layout_.pick_file, [this](sign_fields& f) { logic_.on_pick_file(f); });
  // Bound by hand because on_go returns an action. The fields are shown before it is applied, so
  // the controls are up to date when the dialog ends.
  layout_.sign->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
    sign_fields f;
    read(f);
    const tool_action a = logic_.on_go(f);
    show(f);
    apply(a);
  });
  // The control takes ownership of the drop target, so nothing here deletes it.
  layout_.document->SetDropTarget(new single_file_drop_target([this](const wxString& path) {
    sign_fields f;
    read(f);
    logic_.on_drop(path, f);
    show(f);
  }));
  // The first fill starts from default fields, not from the controls, so whatever open() leaves
  // alone shows its default.
  sign_fields f;
  logic_.open(f);
  show(f);
}

void gnupg_sign::read(sign_fields& f) const {
  f.key_id = text_of(layout_.key_id);
  f.key_info = layout_.key_info->GetValue();
  f.document = text_of(layout_.document);
  f.signature = text_of(layout_.signature);
}

void gnupg_sign::show(const sign_fields& f) {
  // ChangeValue, unlike SetValue, sends no text event, so writing the fields back cannot set off a
  // handler.
  layout_.key_id->ChangeValue(f.key_id);
  layout_.key_info->ChangeValue(f.key_info);
  layout_.document->ChangeValue(f.document);
  layout_.signature->ChangeValue(f.signature);
}

void gnupg_sign::apply(const tool_action& a) { apply_to(this, a); }

// ---- encipherment

gpg_enc_dialog::gpg_enc_dialog(gpg_tool_env env, key_manager_env keys, wxWindow* parent,
                               wxWindowID id, const wxPoint& pos, const wxSize& size)
    : gpg_timed_dialog(with_manager(env, [this, keys] {
        gpg_add_pub manager(keys, this);
        return manager.ShowModal();
      })) {
  layout_.build(this, parent, id, pos, size);
  start_timer(this, timer_, [this] { return logic_.on_tick(); });
  // Here the wrapped function returns an action, because picking a key may end this dialog; the
  // others return an empty one.
  auto handle = [this](wxButton* b, std::function<tool_action(enc_fields&)> fn) {
    b->Bind(wxEVT_BUTTON, [this, fn](wxCommandEvent&) {
      enc_fields f;
      read(f);
      const tool_action a = fn(f);
      show(f);
      apply(a);
    });
  };
  layout_.exit->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { apply(logic_.on_exit()); });
  handle(layout_.pick_file, [this](enc_fields& f) {
    logic_.on_pick_file(f);
    return tool_action{};
  });
  handle(layout_.pick_key, [this](enc_fields& f) { return logic_.on_pick_key(f); });
  handle(layout_.make, [this](enc_fields& f) {
    logic_.on_go(f);
    return tool_action{};
  });
  layout_.document->SetDropTarget(new single_file_drop_target([this](const wxString& path) {
    enc_fields f;
    read(f);
    logic_.on_drop(path, f);
    show(f);
  }));
  enc_fields f;
  // Runs after the timer is started, but ticks arrive through the event loop, so none comes before
  // the constructor is done.
  logic_.open(f);
  show(f);
}

void gpg_enc_dialog::read(enc_fields& f) const {
  f.document = text_of(layout_.document);
  f.cipher = text_of(layout_.cipher);
  f.recipient_id = text_of(layout_.recipient_id);
  f.recipient_line = text_of(layout_.recipient_line);
}

void gpg_enc_dialog::show(const enc_fields& f) {
  layout_.document->ChangeValue(f.document);
  layout_.cipher->ChangeValue(f.cipher);
  layout_.recipient_id->ChangeValue(f.recipient_id);
  layout_.recipient_line->ChangeValue(f.recipient_line);
}

void gpg_enc_dialog::apply(const tool_action& a) { apply_to(this, a); }

// ---- decipherment

gpg_dec_dialog::gpg_dec_dialog(gpg_tool_env env, wxWindow* parent, wxWindowID id,
                               const wxPoint& pos, const wxSize& size)
    : gpg_file_dialog(env) {
  layout_.build(this, parent, id, pos, size);
  // No action is needed here: only the exit button yields one, and it is applied directly. This
  // dialog has no timer and picks no key.
  auto handle = [this](wxButton* b, std::function<void(dec_fields&)> fn) {
    b->Bind(wxEVT_BUTTON, [this, fn](wxCommandEvent&) {
      dec_fields f;
      read(f);
      fn(f);
      show(f);
    });
  };
  layout_.exit->Bind(wxEVT_BUTTON,
                     [this](wxCommandEvent&) { apply_to(this, logic_.on_exit()); });
  handle(layout_.pick_file, [this](dec_fields& f) { logic_.on_pick_file(f); });
  handle(layout_.decipher, [this](dec_fields& f) { logic_.on_go(f); });
  layout_.cipher->SetDropTarget(new single_file_drop_target([this](const wxString& path) {
    dec_fields f;
    read(f);
    logic_.on_drop(path, f);
    show(f);
  }));
}

void gpg_dec_dialog::read(dec_fields& f) const {
  f.cipher = text_of(layout_.cipher);
  f.plain = text_of(layout_.plain);
}

void gpg_dec_dialog::show(const dec_fields& f) {
  layout_.cipher->ChangeValue(f.cipher);
  layout_.plain->ChangeValue(f.plain);
}

// ---- verification

gpg_verify::gpg_verify(gpg_tool_env env, key_manager_env keys, wxWindow* parent, wxWindowID id,
                       const wxPoint& pos, const wxSize& size)
    : gpg_timed_dialog(with_manager(env, [this, keys] {
        gpg_add_pub manager(keys, this);
        return manager.ShowModal();
      })) {
  layout_.build(this, parent, id, pos, size);
  start_timer(this, timer_, [this] { return logic_.on_tick(); });
  // Same round trip as in encipherment: show comes before apply, and only the key choice and the
  // exit button can yield a real action.
  auto handle = [this](wxButton* b, std::function<tool_action(verify_fields&)> fn) {
    b->Bind(wxEVT_BUTTON, [this, fn](wxCommandEvent&) {
      verify_fields f;
      read(f);
      const tool_action a = fn(f);
      show(f);
      apply(a);
    });
  };
  layout_.exit->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { apply(logic_.on_exit()); });
  handle(layout_.pick_doc, [this](verify_fields& f) {
    logic_.on_pick_doc(f);
    return tool_action{};
  });
  handle(layout_.pick_sig, [this](verify_fields& f) {
    logic_.on_pick_sig(f);
    return tool_action{};
  });
  handle(layout_.pick_key, [this](verify_fields& f) { return logic_.on_pick_key(f); });
  handle(layout_.verify, [this](verify_fields& f) {
    logic_.on_verify(f);
    return tool_action{};
  });
  layout_.document->SetDropTarget(new single_file_drop_target([this](const wxString& path) {
    verify_fields f;
    read(f);
    logic_.on_drop(path, f);
    show(f);
  }));
  verify_fields f;
  logic_.open(f);
  show(f);
}

void gpg_verify::read(verify_fields& f) const {
  f.document = text_of(layout_.document);
  f.signature = text_of(layout_.signature);
  f.key_id = text_of(layout_.key_id);
  f.key_line = text_of(layout_.key_line);
  f.verdict = layout_.verdict->GetValue();
  // The verdict's colour is kept nowhere but in the control, so it is translated back: (120, 255,
  // 120) reads as good, (255, 120, 120) as bad, and any other background, such as the one before
  // the first show(), as neutral. Without this, a file pick that leaves the verdict alone would
  // lose its colour in show().
  const wxColour now = layout_.verdict->GetBackgroundColour();
  f.colour = now == good_colour  ? verdict_colour::good
             : now == bad_colour ? verdict_colour::bad
                                 : verdict_colour::neutral;
}

void gpg_verify::show(const verify_fields& f) {
  layout_.document->ChangeValue(f.document);
  layout_.signature->ChangeValue(f.signature);
  layout_.key_id->ChangeValue(f.key_id);
  layout_.key_line->ChangeValue(f.key_line);
  layout_.verdict->SetBackgroundColour(f.colour == verdict_colour::good  ? good_colour
                                       : f.colour == verdict_colour::bad ? bad_colour
                                                                         : neutral_colour);
  layout_.verdict->ChangeValue(f.verdict);
  // Asks for a repaint so that a new background appears even when the text stays the same.
  layout_.verdict->Refresh();
}

void gpg_verify::apply(const tool_action& a) { apply_to(this, a); }
