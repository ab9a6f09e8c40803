// The cap key question on a real (virtual) display: its controls by name,
// the masked field with the preset, and how each way of ending it leaves
// the caller's text and flag.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "../../common/tests/gui_test_util.h"
#include "common/fit_controls.h"
#include "ecrypt/cap_questn.h"

using namespace gui_test;

namespace {
// Runs the cap question modally and checks both its return value and what it leaves in the
// caller's text and flag, which it receives as pointers. ShowModal blocks, so the steps that play
// the user are queued with after() beforehand and run inside the modal loop. Those steps drive the
// controls, and the expectations after ShowModal returns read the outcome. Accepting gives 1,
// Abort gives 0, and Escape or closing the box gives wxID_CANCEL.
class CapQuestn : public gui_case {};

wxTextCtrl* key_field(wxWindow* d) { return dynamic_cast<wxTextCtrl*>(named(d, "ID_TEXTCTRL1")); }
}  // namespace

TEST_F(CapQuestn, ControlsAndScreenshot) {
  wxString text = "intrinsic";
  bool legacy = false;
  Cap_Questn q(nullptr, &text, &legacy);
  EXPECT_TRUE(q.GetTitle().empty());
  const struct {
    const char* name;
    const char* label;
    int points;
  } rows[] = {{"ID_BUTTON1", "Abort", 9},
              {"ID_STATICTEXT1", "Replace \"intrinsic\" by Password for extrinsic Capping", 9},
              {"ID_BUTTON2", "Do Capped crypt", 9},
              {"ID_CHECKBOX1", "use legacy KDF", 7}};
  for (const auto& r : rows) {
    wxWindow* w = named(&q, r.name);
    ASSERT_TRUE(w) << r.name;
    EXPECT_EQ(w->GetLabel(), r.label);
    EXPECT_EQ(w->GetFont().GetPointSize(), r.points) << r.name;
  }
  wxTextCtrl* key = key_field(&q);
  ASSERT_TRUE(key);
  EXPECT_TRUE(key->HasFlag(wxTE_PASSWORD));
  EXPECT_TRUE(key->HasFlag(wxTE_PROCESS_ENTER));
  EXPECT_EQ(key->GetValue(), "intrinsic");
  // The field's size is checked as a minimum, so a theme may make it larger, while fonts and
  // colours must match exactly.
  EXPECT_GE(key->GetSize().x, 314);
  EXPECT_GE(key->GetSize().y, 20);
  EXPECT_TRUE(too_small_controls(&q).empty());
  EXPECT_EQ(named(&q, "ID_BUTTON1")->GetBackgroundColour(), wxColour(247, 112, 112));
  EXPECT_EQ(named(&q, "ID_BUTTON2")->GetBackgroundColour(), wxColour(137, 228, 252));
  EXPECT_EQ(key->GetBackgroundColour(), wxColour(247, 169, 143));
  EXPECT_FALSE(dynamic_cast<wxCheckBox*>(named(&q, "ID_CHECKBOX1"))->GetValue());

  after(400, [&] { q.Move(wxPoint(300, 420)); });
  // Fires 500 ms after the move, so the window is at (300, 420) before the screenshot is taken
  // there.
  after(900, [&] {
    EXPECT_TRUE(save_screenshot(&q, "cap_questn_dialog.png", wxPoint(300, 420)));
    key_field(&q)->ChangeValue("secret pw");
    dynamic_cast<wxCheckBox*>(named(&q, "ID_CHECKBOX1"))->SetValue(true);
    click(&q, "ID_BUTTON2");
  });
  EXPECT_EQ(q.ShowModal(), 1);
  EXPECT_EQ(text, "secret pw");
  EXPECT_TRUE(legacy);
}

TEST_F(CapQuestn, EndingsAndWhatTheyLeave) {
  // Abort empties the caller's text, while Escape and closing leave the preset. A caller can thus
  // tell the endings apart by result and by text.
  const struct {
    const char* how;
    int result;
    const char* text;
  } rows[] = {{"abort", 0, ""}, {"enter", 1, "typed"}, {"escape", wxID_CANCEL, "intrinsic"},
              {"close", wxID_CANCEL, "intrinsic"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.how);
    wxString text = "intrinsic";
    bool legacy = false;
    const std::string how = r.how;
    Cap_Questn q(nullptr, &text, &legacy);
    wxDialog* d = &q;
    after(300, [how, d] {
      if (how == "enter") {
        key_field(d)->ChangeValue("typed");
        // The Enter event is built by hand with the field's id and sent to the field's own
        // handler. Being a command event, it propagates up to the dialog if the field does not
        // handle it.
        wxCommandEvent ev(wxEVT_COMMAND_TEXT_ENTER, Cap_Questn::ID_TEXTCTRL1);
        ev.SetEventObject(key_field(d));
        key_field(d)->GetEventHandler()->ProcessEvent(ev);
      } else if (how == "abort") {
        click(d, "ID_BUTTON1");
      } else if (how == "escape") {
        // The field is edited first, so the unchanged "intrinsic" shows that Escape drops the
        // edit.
        key_field(d)->ChangeValue("not taken");
        press_escape(d);
      } else {
        close_box(d);
      }
    });
    EXPECT_EQ(q.ShowModal(), r.result);
    EXPECT_EQ(text, r.text);
    EXPECT_FALSE(legacy);
  }
}

// The user's keys as the display delivers them: the focus starts in the key
// field with its preset selected, so the typed password replaces it and
// Enter answers with it.
TEST_F(CapQuestn, TypedKeysAndEnterAnswerWithWhatWasTyped) {
  wxString text = "intrinsic";
  bool legacy = false;
  Cap_Questn q(nullptr, &text, &legacy);
  wxWindow* focused = nullptr;
  after(600, [&] {
    q.Raise();
    // The focus is read before the keys are sent, because Return ends the dialog. The comparison
    // waits until ShowModal is back.
    focused = wxWindow::FindFocus();
    wxUIActionSimulator sim;
    sim.Text("typed pw");
    sim.Char(WXK_RETURN);
  });
  // Should the keys not arrive, the question must still end.
  after(8000, [&] {
    // IsModal skips the call when Return has already ended the question. The value -1 matches no
    // normal ending, so lost keys fail the check for 1 and do not hang the run.
    if (q.IsModal()) q.EndModal(-1);
  });
  EXPECT_EQ(q.ShowModal(), 1);
  EXPECT_EQ(focused, key_field(&q));
  EXPECT_EQ(text, "typed pw");
  EXPECT_FALSE(legacy);
}
