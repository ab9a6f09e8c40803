// The dom_mac question under a real display: its controls by name, each
// button's answer, the close box, and a screenshot.
#include <gtest/gtest.h>

#include <wx/stattext.h>

#include "../../common/tests/gui_test_util.h"
#include "ecc/dom_mac.h"
#include "ecc/domlist_integrity.h"

using namespace gui_test;

// Each test drives the dialog from inside its own modal loop: the click or close is queued first,
// then ShowModal or show_dom_mac blocks until that action ends the dialog, and the returned code
// is checked. Controls are found by window name, so renaming one in the dialog breaks these tests.
class DomMacWindow : public gui_case {};

TEST_F(DomMacWindow, LayoutAndScreenshot) {
  dom_mac d(nullptr);
  EXPECT_EQ(d.GetName(), "id");
  EXPECT_EQ(d.GetTitle(), "");
  EXPECT_TRUE(d.HasFlag(wxCLOSE_BOX));
  struct text {
    const char* name;
    const char* label;
    int points;
  } texts[] = {{"ID_STATICTEXT2", "ALERT!!  ", 16},
               {"ID_STATICTEXT1", "External agent altered the domain list!  ", 11},
               {"ID_STATICTEXT3", "How should we proceed?", 8}};
  for (const text& t : texts) {
    auto* w = dynamic_cast<wxStaticText*>(named(&d, t.name));
    ASSERT_NE(w, nullptr) << t.name;
    // The match is exact: the trailing blanks in the first two rows count.
    EXPECT_EQ(w->GetLabel(), t.label);
    EXPECT_EQ(w->GetFont().GetPointSize(), t.points) << t.name;
    EXPECT_EQ(w->GetFont().GetFaceName(), "Sans");
  }
  EXPECT_EQ(named(&d, "ID_STATICTEXT2")->GetForegroundColour(), wxColour(241, 92, 92));
  struct button {
    const char* name;
    const char* label;
  } buttons[] = {{"ID_BUTTON1", "Just accept changes\nreckless unless you edited the file."},
                 {"ID_BUTTON2", "Check all domains thoroughly\nrecommended"},
                 {"ID_BUTTON3", "Ignore domain portfolio \nand start on minilist.\ntemporary defense."}};
  for (const button& b : buttons) {
    auto* w = dynamic_cast<wxButton*>(named(&d, b.name));
    ASSERT_NE(w, nullptr) << b.name;
    EXPECT_EQ(w->GetLabel(), b.label);
    EXPECT_EQ(w->GetFont().GetPointSize(), 8);
    // With a stock id, wxDialog's own OK or Cancel handling could end the dialog with that id
    // instead of the button's code.
    EXPECT_NE(w->GetId(), wxID_OK);
    EXPECT_NE(w->GetId(), wxID_CANCEL);
  }
  // No default button; the safe answer has the focus (dom_mac_keytest).
  EXPECT_EQ(d.GetDefaultItem(), nullptr);
  // Queued ahead of ShowModal, which returns only once the click below has ended the dialog; the
  // delay lets the window be drawn before the screenshot.
  after(400, [&] {
    EXPECT_TRUE(save_screenshot(&d, "dom_mac.png", wxPoint(10, 300)));
    click(&d, "ID_BUTTON3");
  });
  EXPECT_EQ(d.ShowModal(), dom_mac_minilist);
}

TEST_F(DomMacWindow, EachButtonAnswersItsCode) {
  const struct {
    const char* name;
    int code;
  } cases[] = {{"ID_BUTTON1", dom_mac_accept},
               {"ID_BUTTON2", dom_mac_check_all},
               {"ID_BUTTON3", dom_mac_minilist}};
  for (const auto& c : cases) {
    dom_mac d(nullptr);
    wxTheApp->CallAfter([&] {
      click(&d, c.name);
      // For ID_BUTTON2 the result must stay dom_mac_check_all and not become dom_mac_accept; the
      // ID_BUTTON1 row cannot show such a change.
      click(&d, "ID_BUTTON1");  // a second click changes nothing
    });
    EXPECT_EQ(d.ShowModal(), c.code) << c.name;
  }
}

TEST_F(DomMacWindow, TheCloseBoxAnswersCancel) {
  dom_mac d(nullptr);
  wxTheApp->CallAfter([&] { close_box(&d); });
  EXPECT_EQ(d.ShowModal(), wxID_CANCEL);
}

TEST_F(DomMacWindow, ShowDomMacBuildsShowsAndDestroys) {
  // show_dom_mac creates its dialog itself, so the hook, set before the blocking call, is how the
  // test reaches it.
  when_modal([](wxDialog* d) {
    EXPECT_NE(dynamic_cast<dom_mac*>(d), nullptr);
    click(d, "ID_BUTTON2");
  });
  EXPECT_EQ(show_dom_mac(nullptr), dom_mac_check_all);
}
