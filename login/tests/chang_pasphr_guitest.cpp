// The passphrase change under a real display: its controls, a new salt and
// a change made through it, and a guard that keeps it shut.
#include <gtest/gtest.h>

#include "../../common/tests/gui_keys.h"
#include "login/chang_pasphr.h"
#include "mylogin_gui_util.h"

namespace {

using namespace login_test;
using namespace gui_test;

constexpr const char* old_pw = "Hase und Igel";
constexpr const char* new_pw = "Fuchs und Rabe";

class ChangPasphrWindow : public login_gui_case {
protected:
  // Each test starts logged in: the login is set up with old_pw, then a login with it must end
  // with 1. ASSERT_EQ stops the set-up here, since a dialog opened without a login would prove
  // nothing.
  void SetUp() override {
    login_gui_case::SetUp();
    set_up_login(old_pw);
    mylogin_logic m(s->env);
    ASSERT_EQ(log_in(m, old_pw).end, std::optional<int>(1));
  }
};

TEST_F(ChangPasphrWindow, LayoutChangeAndScreenshot) {
  int guards = 0;
  // The guard counts its calls and always agrees (the first call gives 1 > 0), so the check below
  // shows that the constructor asks it exactly once.
  changPasphr d(nullptr, s->env, [&] { return ++guards > 0; });
  EXPECT_EQ(guards, 1);
  EXPECT_TRUE(d.opened());
  EXPECT_EQ(d.GetTitle(), "");
  EXPECT_EQ(d.GetBackgroundColour(), wxColour(221, 183, 183));
  expect_text(&d, "ID_BUTTON1", "Cancel/exit", 11);
  EXPECT_EQ(named(&d, "ID_BUTTON1")->GetBackgroundColour(), wxColour(249, 200, 200));
  expect_text(&d, "ID_STATICTEXT1", "Type old Passphrase:", 8);
  expect_text(&d, "ID_STATICTEXT2", "New Passphrase:", 8);
  expect_text(&d, "ID_STATICTEXT3", "Type Again:", 8);
  expect_text(&d, "ID_BUTTON2", "Do Change", 8);
  EXPECT_EQ(named(&d, "ID_BUTTON2")->GetBackgroundColour(), wxColour(121, 245, 165));
  expect_text(&d, "ID_BUTTON3", "Change Salt", 8);
  expect_text(&d, "ID_STATICTEXT5", "Salt:", 8);
  expect_text(&d, "ID_STATICTEXT4", "Stretch factor:", 9);
  for (const char* f : {"ID_TEXTCTRL1", "ID_TEXTCTRL2", "ID_TEXTCTRL3"}) {
    EXPECT_TRUE(control<wxTextCtrl>(&d, f)->HasFlag(wxTE_PASSWORD)) << f;
    EXPECT_EQ(named(&d, f)->GetFont().GetPointSize(), 7) << f;
  }
  // Without this style wxTextCtrl sends no text-enter event, and Enter in the repeat field could
  // not start the change.
  EXPECT_TRUE(control<wxTextCtrl>(&d, "ID_TEXTCTRL3")->HasFlag(wxTE_PROCESS_ENTER));
  // The salt can be read but not typed: the field is disabled and shows the current login salt in
  // hex.
  EXPECT_FALSE(named(&d, "ID_TEXTCTRL5")->IsEnabled());
  EXPECT_EQ(field(&d, "ID_TEXTCTRL5").ToStdString(), number_hex(s->state.login_salt));
  auto* spin = control<wxSpinCtrl>(&d, "ID_SPINCTRL1");
  ASSERT_NE(spin, nullptr);
  EXPECT_EQ(spin->GetMin(), 1);
  EXPECT_EQ(spin->GetMax(), 100);
  EXPECT_EQ(spin->GetValue(), 1);

  wxString new_salt;
  // ShowModal blocks until the dialog ends, so the user's steps are queued before it and run
  // inside its event loop. The lambda may hold d and new_salt by reference because both outlive
  // that loop.
  after(400, [&] {
    EXPECT_TRUE(save_screenshot(&d, "chang_pasphr.png", wxPoint(1010, 40)));
    click(&d, "ID_BUTTON3");
    // Kept now, because the change will make login_salt equal to it and the field may no longer be
    // readable once the dialog has ended.
    new_salt = field(&d, "ID_TEXTCTRL5");
    EXPECT_NE(new_salt.ToStdString(), number_hex(s->state.login_salt));
    type(&d, "ID_TEXTCTRL1", old_pw);
    type(&d, "ID_TEXTCTRL2", new_pw);
    type(&d, "ID_TEXTCTRL3", new_pw);
    press_enter(&d, "ID_TEXTCTRL3");
  });
  EXPECT_EQ(d.ShowModal(), 1) << rec.all();
  // Only a finished change moves the shown salt into the login state; the restart below then
  // proves that passphrase and salt on disk fit together.
  EXPECT_EQ(number_hex(s->state.login_salt), new_salt.ToStdString());
  EXPECT_EQ(login_at_restart(new_pw), 1);
}

// Neither button is clicked: the salt stays as it was, and Enter from the keyboard alone has to
// carry the change through to the end code 1.
TEST_F(ChangPasphrWindow, EnterOnTheKeyboardInTheRepeatFieldChanges) {
  changPasphr d(nullptr, s->env, [] { return true; });
  after(300, [&] {
    type(&d, "ID_TEXTCTRL1", old_pw);
    type(&d, "ID_TEXTCTRL2", new_pw);
    type(&d, "ID_TEXTCTRL3", new_pw);
    key_enter(&d, "ID_TEXTCTRL3");
  });
  EXPECT_EQ(d.ShowModal(), 1) << rec.all();
  EXPECT_EQ(login_at_restart(new_pw), 1);
}

// Each label sits in the row of its own field, to its left.
TEST_F(ChangPasphrWindow, EachLabelBesideItsField) {
  changPasphr d(nullptr, s->env, [] { return true; });
  const struct {
    const char* label;
    const char* field;
  } rows[] = {{"ID_STATICTEXT1", "ID_TEXTCTRL1"},
              {"ID_STATICTEXT2", "ID_TEXTCTRL2"},
              {"ID_STATICTEXT3", "ID_TEXTCTRL3"},
              {"ID_STATICTEXT5", "ID_TEXTCTRL5"},
              {"ID_STATICTEXT4", "ID_SPINCTRL1"}};
  for (const auto& r : rows) {
    const wxRect l = named(&d, r.label)->GetRect();
    const wxRect f = named(&d, r.field)->GetRect();
    EXPECT_LT(l.GetRight(), f.GetLeft()) << r.label;
    // The middle of the label must fall within the field's height, so different heights are
    // allowed. A label at y 100 with height 20 has its middle at 110, which fits a field from 104
    // to 127 but not one that starts at 111.
    const int l_mid = l.y + l.height / 2;
    EXPECT_TRUE(l_mid >= f.GetTop() && l_mid <= f.GetBottom()) << r.label << " beside " << r.field;
  }
  // The rows run top to bottom in this order.
  for (size_t i = 1; i < std::size(rows); ++i)
    EXPECT_GT(named(&d, rows[i].field)->GetRect().y, named(&d, rows[i - 1].field)->GetRect().y);
  // The positions above were read before the dialog was shown, so they come from the layout made
  // by the constructor. The modal run only takes the picture and then leaves by the cancel button.
  after(400, [&] {
    EXPECT_TRUE(save_screenshot(&d, "chang_pasphr_rows.png", wxPoint(1010, 300)));
    click(&d, "ID_BUTTON1");
  });
  EXPECT_EQ(d.ShowModal(), 0);
}

TEST_F(ChangPasphrWindow, ARefusingGuardShowsNothing) {
  changPasphr d(nullptr, s->env, [] { return false; });
  EXPECT_FALSE(d.opened());
  // No click is queued here, so ShowModal has to return 0 by itself; a dialog that opened all the
  // same would leave the test waiting.
  EXPECT_EQ(d.ShowModal(), 0);
  EXPECT_FALSE(d.IsShown());
}

TEST_F(ChangPasphrWindow, CancelExitEndsWithZero) {
  changPasphr d(nullptr, s->env, [] { return true; });
  // CallAfter holds the click back until an event loop runs, which is the one inside ShowModal; a
  // direct click would come before the dialog is modal.
  wxTheApp->CallAfter([&] { click(&d, "ID_BUTTON1"); });
  EXPECT_EQ(d.ShowModal(), 0);
  EXPECT_EQ(login_at_restart(old_pw), 1);
}

}  // namespace
