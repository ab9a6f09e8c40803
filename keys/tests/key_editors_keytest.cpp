// The key pair editor and the two list editors and the keyboard, through the
// X server: an Enter where the focus is when they open, or in a text field
// that has no Enter rule, ends none of them and keeps what was typed; typing
// in the key pair editor counts as activity for its idle timer.
#include <gtest/gtest.h>

#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "../../common/tests/gui_keys.h"
#include "keys/del_imp_priv.h"
#include "keys/delete_pub.h"
#include "keys/ellip_ky_sav.h"
#include "own_store_util.h"

using namespace gui_test;
using namespace keys_test;

namespace {

class editor_keys : public own_store::own_store_case {
protected:
  void SetUp() override {
    own_store_case::SetUp();
    put_store({key_on(cur, 2, "alice", "Alice A"), key_on(cur, 4, "carol", "Carol C")});
    const auto a = own("alice", "Alice A", 1), b = own("bob", "Bob", 2);
    put_own({a, b}, {a, b});
    make_startup_placeholder(cur_privkey, cur);
    rep.clear();
  }
  void TearDown() override {
    pending_timers().clear();
    own_store_case::TearDown();
    msg_dialog_on = true;
  }
  ellip_ky_sav_env editor_env() {
    return ellip_ky_sav_env{env, tray, [] { return true; },
                            [this](longnumber* x, int n) {
                              x->resize(std::uint32_t(n), false);
                              pool.get_bytes(x->buf, n);
                              x->counted = 0;
                              return 1;
                            },
                            [](wxWindow*) { return -1; }};
  }
  static wxTextCtrl* text(wxWindow* top, const char* name) {
    return dynamic_cast<wxTextCtrl*>(named(top, name));
  }
};

// Keys to the dialog wherever its focus is, as a user types them.
void keys_to(wxDialog* d, const wxString& typed, bool enter) {
  d->Raise();
  wxUIActionSimulator().MouseMove(d->GetScreenRect().GetPosition() + wxPoint(30, 30));
  wxTheApp->Yield(true);
  keyboard_grab grab(d);
  EXPECT_TRUE(grab.held()) << "the keyboard stayed with another test";
  wxUIActionSimulator sim;
  if (!typed.empty()) sim.Text(typed.utf8_str());
  wxTheApp->Yield(true);
  if (enter) sim.Char(WXK_RETURN);
  wxTheApp->Yield(true);
}

void tick(ellip_ky_sav& dialog) {
  wxTimerEvent t(dialog.idle_timer());
  dialog.GetEventHandler()->ProcessEvent(t);
}

TEST_F(editor_keys, the_key_pair_editor_keeps_its_typing_through_enter_and_counts_it_as_activity) {
  ellip_ky_sav dialog(nullptr, editor_env());
  EXPECT_EQ(dialog.GetDefaultItem(), nullptr);
  bool open_after_enter = false, typing_reset = false, closed_by_timer_later = false;
  wxString id_seen, holder_seen;
  after(500, [&] {
    // The focus as the editor opens: not on "Cancel/Exit".
    EXPECT_NE(wxWindow::FindFocus(), named(&dialog, "ID_BUTTON1"));
    keys_to(&dialog, wxString(), true);
    text(&dialog, "ID_TEXTCTRL1")->SetFocus();
    text(&dialog, "ID_TEXTCTRL1")->SelectAll();
    keys_to(&dialog, "myid", true);
    text(&dialog, "ID_TEXTCTRL2")->SetFocus();
    text(&dialog, "ID_TEXTCTRL2")->SelectAll();
    keys_to(&dialog, "My Name", true);
    after(800, [&] {
      open_after_enter = dialog.IsModal();
      id_seen = text(&dialog, "ID_TEXTCTRL1")->GetValue();
      holder_seen = text(&dialog, "ID_TEXTCTRL2")->GetValue();
      // 30 idle ticks, then a typed character: the count starts again.
      for (int i = 0; i < 30; ++i) tick(dialog);
      text(&dialog, "ID_TEXTCTRL2")->SetFocus();
      text(&dialog, "ID_TEXTCTRL2")->SetInsertionPointEnd();
      keys_to(&dialog, "x", false);
      typing_reset = dialog.logic().tick_count() == 0;
      tick(dialog);
      EXPECT_TRUE(dialog.IsModal());
      for (int i = 0; i < 30 && dialog.IsModal(); ++i) tick(dialog);
      closed_by_timer_later = !dialog.IsModal();
      if (dialog.IsModal()) dialog.EndModal(wxID_ABORT);
    });
  });
  after(12000, [&] {
    if (dialog.IsModal()) dialog.EndModal(wxID_ABORT);
  });
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_TRUE(open_after_enter);
  EXPECT_EQ(id_seen, "myid");
  EXPECT_EQ(holder_seen, "My Name");
  EXPECT_TRUE(typing_reset);
  EXPECT_TRUE(closed_by_timer_later);
}

// Enter as a list editor opens ends neither.
template <class Editor>
void enter_at_open_ends_nothing(Editor& dialog) {
  EXPECT_EQ(dialog.GetDefaultItem(), nullptr);
  bool open = false;
  after(500, [&] {
    EXPECT_NE(wxWindow::FindFocus(), named(&dialog, "ID_BUTTON2"));  // "Exit"
    keys_to(&dialog, wxString(), true);
    after(800, [&] {
      open = dialog.IsModal();
      click(&dialog, "ID_BUTTON2");
    });
  });
  after(8000, [&] {
    if (dialog.IsModal()) dialog.EndModal(wxID_ABORT);
  });
  EXPECT_EQ(dialog.ShowModal(), 0);
  EXPECT_TRUE(open);
}

TEST_F(editor_keys, enter_as_the_private_list_editor_opens_ends_nothing) {
  Del_imp_priv dialog(nullptr, env, [] { return true; });
  enter_at_open_ends_nothing(dialog);
}

TEST_F(editor_keys, enter_as_the_public_list_editor_opens_ends_nothing) {
  DeletePubEllky dialog(nullptr, env, [] { return true; });
  enter_at_open_ends_nothing(dialog);
}

}  // namespace
