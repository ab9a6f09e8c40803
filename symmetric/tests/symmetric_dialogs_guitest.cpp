// The password tool and the hash tool on a real (virtual) display: controls
// by name with their texts and fonts, one path through each driven as the
// toolkit delivers it, and a screenshot of each.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/dnd.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "../../common/tests/gui_test_util.h"
#include "../../ecc/tests/ecc_dialog_test_util.h"
#include "symm_test_util.h"
#include "common/ask_input.h"
#include "common/fit_controls.h"
#include "symmetric/advancd_symm.h"
#include "symmetric/makehash.h"

using namespace gui_test;
using namespace symm_test;

namespace {

// Answers the masked repeat question with `text` once it is up.
void answer_repeat(const wxString& text, bool& done, int tries = 200) {
  // Looks for the question every 50 ms and, if it is not up, schedules itself again instead of
  // looping, so the event loop can go on and open it. Counting down from 200 tries gives it about
  // ten seconds before the test fails. `done` is held by reference and must outlive the last try;
  // the text is copied.
  after(50, [text, &done, tries] {
    for (auto n = wxTopLevelWindows.GetFirst(); n; n = n->GetNext()) {
      auto* q = dynamic_cast<AskInput*>(n->GetData());
      // Other top-level windows, such as the password dialog itself, fail the cast. A question
      // that exists but is not yet modal is left for a later try.
      if (q != nullptr && q->IsModal()) {
        dynamic_cast<wxTextCtrl*>(named(q, "ID_TEXTCTRL2"))->ChangeValue(text);
        // Set before the click, because the click ends the question and lets the waiting handler
        // go on to where the flag is read.
        done = true;
        click(q, "ID_BUTTON2");
        return;
      }
    }
    if (tries > 0) {
      answer_repeat(text, done, tries - 1);
    } else {
      ADD_FAILURE() << "the repeat question did not come";
    }
  });
}

struct label {
  const char* name;
  const char* text;
  int points;
};

// ASSERT_NE leaves just this helper, not the calling test: a missing control skips the remaining
// labels, is recorded as a failure, and the test continues.
void expect_labels(wxWindow* top, const std::vector<label>& labels) {
  for (const label& l : labels) {
    wxWindow* w = named(top, l.name);
    ASSERT_NE(w, nullptr) << l.name;
    EXPECT_EQ(w->GetLabel(), wxString::FromUTF8(l.text)) << l.name;
    EXPECT_EQ(w->GetFont().GetPointSize(), l.points) << l.name;
    EXPECT_EQ(w->GetFont().GetFamily(), wxFONTFAMILY_SWISS) << l.name;
  }
}

// Gives null when the control is absent or is no text control, so the pointers the tests keep are
// asserted before use.
wxTextCtrl* field(wxWindow* top, const char* name) {
  return dynamic_cast<wxTextCtrl*>(named(top, name));
}

class symm_dialog_case : public gui_case {
protected:
  // msg_dialog_on is global and outlives a test. Setting it back to true keeps a value left by one
  // case from reaching the next.
  void TearDown() override {
    gui_case::TearDown();
    msg_dialog_on = true;
  }
};

}  // namespace

class PasswordToolDialog : public symm_dialog_case {};
class HashToolDialog : public symm_dialog_case {};

TEST_F(PasswordToolDialog, EnterInThePasswordFieldEnciphersAndScreenshot) {
  dlg_test::answering_reporter r;
  symm_world w;
  w.def_cip = 4;
  advancd_symm dialog(nullptr, w.env());
  EXPECT_TRUE(dialog.GetTitle().empty());
  // The stretch factor's spin box shows both its buttons, the cipher choice
  // its longest entry: nothing is cut by the theme.
  EXPECT_TRUE(too_small_controls(&dialog).empty());
  expect_labels(&dialog, {{"ID_BUTTON1", "Abort/Exit", 11},
                          {"ID_STATICTEXT1", "Advanced(Salt+Stretch) symmetric en/deciphering", 13},
                          {"ID_STATICTEXT2", "File to\noperate on:", 7},
                          {"ID_BUTTON3", "Select File", 11},
                          {"ID_STATICTEXT7", "Password here:", 8},
                          {"ID_LEGACY_BOX", "legacy passwd\n KDF", 7},
                          {"ID_STATICTEXT8", "enhanced key\nmade by stretching\nand salting:", 7},
                          {"ID_BUTTON7", "preview\nKDF result", 8},
                          {"ID_STATICTEXT3", "Salt:", 8},
                          {"ID_BUTTON4", "New/other salt", 8},
                          {"ID_STATICTEXT4", "stretch\nfactor:", 7},
                          {"ID_STATICTEXT5", "cipher\nalgortihm", 7},
                          {"ID_STATICTEXT6", "stretch elliptic\ndomain name", 7},
                          {"ID_PLSC", "Payload size \ncamouflage", 7},
                          {"ID_BUTTON2", "Do symmetric", 10},
                          {"ID_BUTTON5", "Force\nENcipher", 8},
                          {"ID_BUTTON6", "Force\nDEcipher", 8}});
  EXPECT_EQ(named(&dialog, "ID_STATICTEXT3")->GetFont().GetFaceName(), "Liberation Sans");
  auto* choice = dynamic_cast<wxChoice*>(named(&dialog, "ID_CHOICE1"));
  auto* factor = dynamic_cast<wxSpinCtrl*>(named(&dialog, "ID_SPINCTRL1"));
  auto* camo = dynamic_cast<wxCheckBox*>(named(&dialog, "ID_PLSC"));
  wxTextCtrl* file = field(&dialog, "ID_TEXTCTRL1");
  wxTextCtrl* password = field(&dialog, "ID_TEXTCTRL4");
  wxTextCtrl* key = field(&dialog, "ID_TEXTCTRL5");
  wxTextCtrl* salt = field(&dialog, "ID_TEXTCTRL2");
  // Checks the casts together, since the lines below, and the timer callback later on, use these
  // pointers without a test of their own.
  ASSERT_TRUE(choice && factor && camo && file && password && key && salt);
  EXPECT_EQ(choice->GetCount(), 18u);
  EXPECT_EQ(choice->GetString(16), "flight_x");
  // With def_cip at 4 the dialog opens on entry 12, so def_cip must not be taken for a position in
  // this list.
  EXPECT_EQ(choice->GetSelection(), 12);
  EXPECT_EQ(factor->GetValue(), 40);
  EXPECT_EQ(factor->GetMin(), 0);
  EXPECT_EQ(factor->GetMax(), 800);
  EXPECT_TRUE(camo->GetValue());
  EXPECT_EQ(field(&dialog, "ID_TEXTCTRL3")->GetValue(), "stretchdom_253");
  EXPECT_FALSE(salt->GetValue().empty());
  EXPECT_TRUE(file->GetValue().empty());

  // One dropped file fills the field and moves last_cipdir.
  const std::string plain = w.path("gui.txt");
  put(plain, "enciphered from the dialog");
  wxArrayString dropped;
  dropped.Add(symm_world::wx(plain));
  ASSERT_NE(file->GetDropTarget(), nullptr);
  // Calls the drop handler directly, as the toolkit would at the end of a drag. The static cast is
  // unchecked, so the field's target must stay a class derived from wxFileDropTarget.
  static_cast<wxFileDropTarget*>(file->GetDropTarget())->OnDropFiles(0, 0, dropped);
  EXPECT_EQ(file->GetValue(), symm_world::wx(plain));
  // The dialog got its environment from w.env(), so seeing the new folder in w shows that the
  // environment refers to the member and holds no copy.
  EXPECT_EQ(w.last_cipdir, symm_world::wx(w.tmp.dir().string()));

  factor->SetValue(0);
  // ChangeValue sends no text event, unlike SetValue, so filling the field triggers nothing before
  // Enter is delivered.
  password->ChangeValue("secret words");
  // Both timers are set before ShowModal and fire inside its event loop: the move at 400 ms, the
  // real work at 900 ms. Their lambdas hold locals by reference, which works because ShowModal
  // blocks this function until the dialog is closed.
  after(400, [&] { dialog.Move(wxPoint(40, 40)); });
  after(900, [&] {
    // The password is typed a second time in the masked question.
    bool repeated = false;
    // Has to be scheduled before Enter is sent: ProcessEvent does not return while the repeat
    // question is open, and the question's own event loop runs the timer that answers it.
    answer_repeat("secret words", repeated);
    wxCommandEvent enter(wxEVT_TEXT_ENTER, password->GetId());
    enter.SetEventObject(password);
    // The handler runs within this call, so when it returns the cipher file is written and the
    // checks can follow without waiting.
    password->GetEventHandler()->ProcessEvent(enter);
    EXPECT_TRUE(repeated);
    EXPECT_TRUE(fs::exists(plain + "_ciph"));
    EXPECT_EQ(key->GetValue().length(), 1024u);
    EXPECT_EQ(password->GetValue(), "secret words");
    // The position is the one the dialog was moved to at 400 ms; the two must be changed together.
    EXPECT_TRUE(save_screenshot(&dialog, "advancd_symm_dialog.png", wxPoint(40, 40)));
    // Ends the modal loop. Without this click ShowModal below would not return and the test would
    // hang.
    click(&dialog, "ID_BUTTON1");
  });
  EXPECT_EQ(dialog.ShowModal(), 0);
  EXPECT_TRUE(r.saw("salted and stretched cipher *_ciph created \nnext to original file!"));
}

TEST_F(HashToolDialog, OpensWithSkeinHashesAndScreenshot) {
  dlg_test::answering_reporter r;
  dl_test::temp_folder tmp;
  // "/was" is a marker that is compared again at the end. Both strings are declared before the
  // dialog and so outlive it, as the environment refers to them.
  wxString last_docdir = "/was", docpath = "/doc";
  makehash dialog(nullptr, makehash_env{last_docdir, docpath});
  expect_labels(&dialog, {{"ID_BUTTON2", "Exit/Cancel", 11},
                          {"ID_STATICTEXT1", "Calculate Hash Value and write it to File", 14},
                          {"ID_BUTTON3", "Make Hash", 11},
                          {"ID_STATICTEXT2", "File to Hash:", 8},
                          {"ID_BUTTON1", "Select File", 11},
                          {"ID_STATICTEXT4", "Select Hash Algorithm", 8},
                          {"ID_STATICTEXT5", "Hash Value:", 8}});
  EXPECT_GE(dialog.GetClientSize().x, 873);
  EXPECT_GE(dialog.GetClientSize().y, 417);
  EXPECT_TRUE(too_small_controls(&dialog).empty());
  auto* choice = dynamic_cast<wxChoice*>(named(&dialog, "ID_CHOICE1"));
  wxTextCtrl* file = field(&dialog, "ID_TEXTCTRL1");
  wxTextCtrl* result = field(&dialog, "ID_TEXTCTRL2");
  ASSERT_TRUE(choice && file && result);
  EXPECT_EQ(choice->GetCount(), 17u);
  // Entry 3 is also the default choice of makehash_fields, so the list and the row numbers of the
  // logic have to keep the same order.
  EXPECT_EQ(choice->GetSelection(), 3);
  EXPECT_EQ(choice->GetString(3), "skein(SHA3-Finalist 1024 bit)");
  EXPECT_EQ(file->GetValue(), "-");
  EXPECT_EQ(result->GetValue(), "-");

  const std::string doc = tmp.path("doc.txt");
  put(doc, "hash me");
  // The path is put into the field instead of being dropped, so last_docdir has no reason to move
  // and must still be "/was" after the dialog closes.
  file->ChangeValue(symm_world::wx(doc));
  after(400, [&] { dialog.Move(wxPoint(380, 520)); });
  // Runs inside ShowModal, 500 ms after the move, so the window has had time to settle before the
  // screenshot at the same position.
  after(900, [&] {
    click(&dialog, "ID_BUTTON3");
    // A 1024-bit digest is 128 bytes, or 256 hex digits.
    EXPECT_EQ(result->GetValue().length(), 256u);
    // The field and the file next to the document must hold the same text, with no line end or
    // other addition in the file.
    EXPECT_EQ(get(doc + ".skein"), std::string(result->GetValue().ToAscii()));
    EXPECT_TRUE(save_screenshot(&dialog, "makehash_dialog.png", wxPoint(380, 520)));
    click(&dialog, "ID_BUTTON2");
  });
  EXPECT_EQ(dialog.ShowModal(), 0);
  EXPECT_EQ(last_docdir, "/was");
}
