// The verification dialog on a real (virtual) display: its 27 controls by
// window name with their texts, fonts and colours, a drop on the document
// field, a verification through the buttons on the real worker, and a
// screenshot.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include <wx/button.h>
#include <wx/dnd.h>
#include <wx/gbsizer.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "../../common/tests/gui_test_util.h"
#include "ecc/builtin_domains.h"
#include "signing/elliptic_verify.h"
#include "verify_test_util.h"

using namespace gui_test;
using namespace verify_test;

namespace {

// Fixture for the dialog tests: verify_case supplies the environment, key and files, and the
// timers left by a test are dropped before that is taken down.
class VerifyDialog : public verify_case {
protected:
  void TearDown() override {
    // Pending callbacks hold references to a test's locals, so they must go before another event
    // loop could run them.
    pending_timers().clear();
    verify_case::TearDown();
  }
  // Gives null when the name is missing or belongs to a control that is no text field.
  static wxTextCtrl* text(wxWindow* top, const char* name) {
    return dynamic_cast<wxTextCtrl*>(named(top, name));
  }
};

// One expected control. A null label or a default size turns off the comparison of that property,
// so such a row still checks name, font and place in the grid.
struct control_row {
  const char* name;
  const char* label;  // null: a text field
  int points;
  wxSize size;  // wxDefaultSize: the toolkit's
};

// Labels are compared exactly, so spelling, double blanks and the blank at the end of "Name of
// Signer " must match the dialog's own texts.
const control_row kControls[] = {
    {"ID_BUTTON5", "Cancel/Exit", 11, wxSize(130, 32)},
    {"ID_STATICTEXT1", "Verify ECCS Signature", 14, wxDefaultSize},
    {"ID_STATICTEXT2", "File to prove:", 11, wxDefaultSize},
    {"ID_TEXTCTRL1", nullptr, 9, wxSize(434, 23)},
    {"ID_BUTTON1", "Select File to Prove", 8, wxDefaultSize},
    {"ID_STATICTEXT11", "signature file:", 11, wxDefaultSize},
    {"ID_TEXTCTRL9", nullptr, 9, wxSize(442, 23)},
    {"ID_STATICTEXT3", "Public Key of Signer", 11, wxSize(179, 22)},
    {"ID_STATICTEXT10",
     "You may paste Ax,Ay and Domain Name from the verification website and  choose ID \nand "
     "Name as you please or else import from keyfile or else select from local storage",
     7, wxDefaultSize},
    {"ID_BUTTON2", "Get Stored Pubkey", 8, wxDefaultSize},
    {"ID_STATICTEXT4", "Key ID:", 11, wxDefaultSize},
    {"ID_STATICTEXT5", "Name of Signer ", 11, wxDefaultSize},
    {"ID_STATICTEXT6", "Key Domain", 8, wxDefaultSize},
    {"ID_TEXTCTRL2", nullptr, 9, wxSize(152, 23)},
    {"ID_TEXTCTRL3", nullptr, 9, wxSize(439, 23)},
    {"ID_TEXTCTRL4", nullptr, 8, wxSize(128, 23)},
    {"ID_STATICTEXT7", "Publc key components Ax:", 8, wxDefaultSize},
    {"ID_TEXTCTRL5", nullptr, 8, wxDefaultSize},  // sized to the domain
    {"ID_STATICTEXT9", "System Domain", 8, wxDefaultSize},
    {"ID_STATICTEXT8", "Ay:", 8, wxDefaultSize},
    {"ID_TEXTCTRL6", nullptr, 8, wxDefaultSize},
    {"ID_TEXTCTRL7", nullptr, 7, wxSize(117, 23)},
    {"ID_BUTTON4", "Import Pubkey from file", 8, wxSize(172, 34)},
    {"ID_BUTTON6", "Prove ECCS Signature", 11, wxSize(215, 31)},
    {"ID_BUTTON7", "New System Domain", 7, wxDefaultSize},
    {"ID_BUTTON3", "Add key to local storage", 8, wxSize(168, 32)},
    {"ID_TEXTCTRL8", nullptr, 12, wxSize(425, 36)},
};

TEST_F(VerifyDialog, ControlsByNameInTheirGridAndAScreenshot) {
  // verify_logic treats an empty start function as a thread that could not be created, so with
  // this empty runner the dialog has to supply its own.
  venv.runner = signing::thread_runner{};  // the dialog's own joinable thread
  elliptic_verify dialog(nullptr, venv);
  EXPECT_EQ(dialog.GetTitle(), "");
  EXPECT_EQ(dialog.GetBackgroundColour(), wxColour(224, 228, 250));
  EXPECT_FALSE(dialog.HasFlag(wxRESIZE_BORDER));
  EXPECT_TRUE(dialog.HasFlag(wxCLOSE_BOX));
  auto* grid = dynamic_cast<wxGridBagSizer*>(dialog.GetSizer());
  ASSERT_NE(grid, nullptr);
  // With 27 items in the grid and 27 distinct names found in it below, no unlisted control can be
  // there.
  ASSERT_EQ(grid->GetItemCount(), 27u);
  int found = 0;
  for (std::size_t i = 0; i < std::size(kControls); ++i) {
    const control_row& c = kControls[i];
    SCOPED_TRACE(c.name);
    wxWindow* w = named(&dialog, c.name);
    ASSERT_NE(w, nullptr);
    ++found;
    wxSizerItem* item = grid->GetItem(w);
    ASSERT_NE(item, nullptr) << "in the grid";
    EXPECT_EQ(item->GetBorder(), 5);
    EXPECT_EQ(w->GetFont().GetPointSize(), c.points);
    EXPECT_EQ(w->GetFont().GetFaceName(), "Sans");
    if (c.label) {
      EXPECT_EQ(w->GetLabel(), wxString::FromUTF8(c.label));
    } else {
      EXPECT_NE(dynamic_cast<wxTextCtrl*>(w), nullptr);
    }
    // The minimum size is compared, as layout may give a control more room than it asked for.
    if (c.size != wxDefaultSize) {
      EXPECT_EQ(w->GetMinSize(), c.size);
    }
  }
  EXPECT_EQ(found, 27);
  EXPECT_EQ(named(&dialog, "ID_BUTTON5")->GetBackgroundColour(), wxColour(238, 153, 153));
  EXPECT_EQ(named(&dialog, "ID_BUTTON6")->GetBackgroundColour(), wxColour(199, 230, 245));
  EXPECT_EQ(text(&dialog, "ID_TEXTCTRL9")->GetForegroundColour(), wxColour(164, 67, 67));
  EXPECT_FALSE(text(&dialog, "ID_TEXTCTRL7")->IsEnabled());
  EXPECT_EQ(text(&dialog, "ID_TEXTCTRL7")->GetValue(), "p256r1");
  wxTextCtrl* result = text(&dialog, "ID_TEXTCTRL8");
  EXPECT_FALSE(result->IsEditable());
  EXPECT_EQ(result->GetFont().GetWeight(), wxFONTWEIGHT_BOLD);
  EXPECT_EQ(result->GetForegroundColour(), wxColour(97, 14, 14));
  // The dialog has not been shown yet: the pending text, its colour and the key fields are already
  // filled by construction.
  EXPECT_EQ(result->GetValue(), vt::not_evaluated);
  EXPECT_EQ(result->GetBackgroundColour(), wxColour(255, 200, 170));
  EXPECT_EQ(text(&dialog, "ID_TEXTCTRL2")->GetValue(), "signer");
  EXPECT_EQ(text(&dialog, "ID_TEXTCTRL5")->GetValue(), hex(signer_Q.x));

  // A dropped document, then "Prove ECCS Signature" on the worker thread.
  document("dropped.txt", 3000);
  // The signature must exist before the drop, or the derived path would bring up the notice of a
  // missing file. At 3000 bytes the document is far below the worker's limit.
  sign("dropped.txt");
  auto* drop = dynamic_cast<wxFileDropTarget*>(text(&dialog, "ID_TEXTCTRL1")->GetDropTarget());
  ASSERT_NE(drop, nullptr);
  wxArrayString files;
  files.Add(wpath("dropped.txt"));
  // The drop target is called directly, which tests its link to the logic without a mouse drag.
  EXPECT_TRUE(drop->OnDropFiles(0, 0, files));
  EXPECT_EQ(text(&dialog, "ID_TEXTCTRL9")->GetValue(), wpath("dropped.txt.ecsg"));
  // Runs inside the event loop of ShowModal. The click returns after the worker was joined, so the
  // verdict can be read on the next line.
  after(300, [&] {
    click(&dialog, "ID_BUTTON6");
    EXPECT_EQ(result->GetValue(), vt::verified) << rep.all();
    EXPECT_EQ(result->GetBackgroundColour(), wxColour(120, 255, 120));
    EXPECT_TRUE(rep.saw(vt::trust));
  });
  // The longer delay puts this after the verification, so the screenshot shows the verdict.
  after(700, [&] {
    EXPECT_TRUE(save_screenshot(&dialog, (old_cwd_ / "elliptic_verify_dialog.png").string(),
                                wxPoint(30, 30)));
    // 120 is 7 * 16 + 8, hence 78 in hexadecimal, and 255 is FF.
    EXPECT_EQ(shown_background(result, wxColour(120, 255, 120)), "#78FF78");
    // Ends the modal loop; without this click ShowModal would not return.
    click(&dialog, "ID_BUTTON5");
  });
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_TRUE(exists((old_cwd_ / "elliptic_verify_dialog.png").string()));
}

// Standard error of the process into a file while alive (the toolkit's
// warnings are written there).
class stderr_capture {
public:
  // Works on descriptor 2 itself, so output from C libraries is caught too. The flush sends text
  // buffered earlier to the old target, and the duplicate keeps that target for restore().
  explicit stderr_capture(const std::string& file) : file_(file) {
    std::fflush(stderr);
    saved_ = ::dup(2);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, 2);
    ::close(fd);
  }
  ~stderr_capture() { restore(); }
  // Ends the capture before reading, so the file is complete and later failure messages reach the
  // real standard error again.
  std::string text() {
    restore();
    std::ifstream in(file_);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

private:
  void restore() {
    // A negative value means already restored, so the destructor does nothing after text().
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }
  std::string file_;
  int saved_ = -1;
};

// The label is left of its field on the field's row, with nothing between.
void expect_beside(wxWindow* top, const char* label_name, const char* field_name) {
  SCOPED_TRACE(std::string(label_name) + " beside " + field_name);
  wxWindow* l = named(top, label_name);
  wxWindow* f = named(top, field_name);
  ASSERT_NE(l, nullptr);
  ASSERT_NE(f, nullptr);
  // Screen coordinates make the two rectangles comparable whatever their parents are.
  const wxRect lr = l->GetScreenRect();
  const wxRect fr = f->GetScreenRect();
  EXPECT_LE(lr.GetRight(), fr.GetLeft()) << "left of the field";
  // A label ending at 120 and a field starting at 130 leave 10, which passes; a field starting at
  // 150 leaves 30 and fails.
  EXPECT_LE(fr.GetLeft() - lr.GetRight(), 24) << "next to it";
  // Comparing the label's middle allows for different heights: a label from 100 with height 20 has
  // its middle at 110, which fits a field from 98 to 120.
  const int middle = lr.GetTop() + lr.GetHeight() / 2;
  EXPECT_GE(middle, fr.GetTop()) << "on its row";
  EXPECT_LE(middle, fr.GetBottom()) << "on its row";
}

// Every label stands beside its field, and the coordinates of a 768-bit key
// are shown whole, with no toolkit warning. Screenshots for both widths.
TEST_F(VerifyDialog, EveryLabelBesideItsFieldAndWideCoordinatesWhole) {
  ell_domain big;
  // A coordinate of 768 bits takes up to 768 / 4 = 192 hexadecimal digits, against 64 for 256
  // bits.
  dom_brenic768(big);
  longnumber d;
  d.from_hex("1f3b5d7f9eb1c3d5e7f90a2c4e6a8ba0c2e4f6081a3c5e7f9b1d3f5a7c9e0b2d4f6a8c0e2a4c6e8f");
  ellpoint Q;
  public_point(big, d, Q);
  ellpoint narrow;
  ellpt_copy(narrow, signer_Q);
  struct row {
    const char* shot;
    const ell_domain* dom;
    ellpoint* point;
  };
  for (const row& c : {row{"elliptic_verify_p256.png", &cur, &narrow},
                       row{"elliptic_verify_768.png", &big, &Q}}) {
    SCOPED_TRACE(c.shot);
    // Set before the dialog is built, because opening copies the session key into the fields. As
    // this key is not the trivial one, no default is loaded over it.
    pubky_set(cur_pubkey, *c.point, c.dom->name, "wide", "Wide_Key");
    // Starts before the dialog exists, so warnings from building, layout and drawing are all
    // caught.
    stderr_capture err(path("stderr.txt"));
    elliptic_verify dialog(nullptr, venv);
    const wxString x = hex(c.point->x), y = hex(c.point->y);
    EXPECT_EQ(text(&dialog, "ID_TEXTCTRL5")->GetValue(), x);
    EXPECT_EQ(text(&dialog, "ID_TEXTCTRL6")->GetValue(), y);
    // Positions are final only once the dialog is on screen, so they are measured from within its
    // modal loop.
    after(300, [&] {
      for (const auto& [l, f] : std::initializer_list<std::pair<const char*, const char*>>{
               {"ID_STATICTEXT2", "ID_TEXTCTRL1"},  {"ID_STATICTEXT11", "ID_TEXTCTRL9"},
               {"ID_STATICTEXT3", "ID_STATICTEXT10"}, {"ID_STATICTEXT4", "ID_TEXTCTRL2"},
               {"ID_STATICTEXT5", "ID_TEXTCTRL3"},  {"ID_STATICTEXT6", "ID_TEXTCTRL4"},
               {"ID_STATICTEXT9", "ID_TEXTCTRL7"},  {"ID_STATICTEXT7", "ID_TEXTCTRL5"},
               {"ID_STATICTEXT8", "ID_TEXTCTRL6"}})
        expect_beside(&dialog, l, f);
      // The last digit of each coordinate lies inside its field's view.
      for (const char* name : {"ID_TEXTCTRL5", "ID_TEXTCTRL6"}) {
        SCOPED_TRACE(name);
        wxTextCtrl* t = text(&dialog, name);
        // Positions count from zero, so the last digit is one before the end. wxDefaultPosition
        // would mean that it has no place.
        const wxPoint last = t->PositionToCoords(t->GetLastPosition() - 1);
        const wxSize view = t->GetClientSize();
        const int line = t->GetCharHeight();
        EXPECT_NE(last, wxDefaultPosition);
        EXPECT_GE(last.y, 0);
        // A last line at 20 with a character height of 15 needs a view at least 35 high; a wrapped
        // line below that would be hidden.
        EXPECT_LE(last.y + line, view.GetHeight()) << "no line below the view";
        EXPECT_LE(last.x, view.GetWidth());
      }
      EXPECT_TRUE(save_screenshot(&dialog, (old_cwd_ / c.shot).string(), wxPoint(30, 30)));
      click(&dialog, "ID_BUTTON5");
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    const std::string said = err.text();
    EXPECT_EQ(said.find("Gtk-CRITICAL"), std::string::npos) << said;
    EXPECT_EQ(said.find("Gtk-WARNING"), std::string::npos) << said;
  }
}

TEST_F(VerifyDialog, ARefusingGuardNeverShowsIt) {
  // The guard now refuses, so ShowModal must return by itself: no timer is set here to close the
  // dialog.
  armed = false;
  elliptic_verify dialog(nullptr, venv);
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_FALSE(dialog.IsShown());
}

TEST_F(VerifyDialog, EnterInTheDocumentFieldDerivesTheSignatureName) {
  elliptic_verify dialog(nullptr, venv);
  wxTextCtrl* doc = text(&dialog, "ID_TEXTCTRL1");
  // ChangeValue sends no text event, so the derived name can only come from the Enter event sent
  // below.
  doc->ChangeValue(wpath("typed.txt"));
  wxCommandEvent enter(wxEVT_TEXT_ENTER, doc->GetId());
  enter.SetEventObject(doc);
  doc->GetEventHandler()->ProcessEvent(enter);
  // The test creates no typed.txt, so the signature path is derived from the name alone.
  EXPECT_EQ(text(&dialog, "ID_TEXTCTRL9")->GetValue(), wpath("typed.txt.ecsg"));
  EXPECT_TRUE(rep.saw(vt::name_updated));
}

}  // namespace
