// The prime generator and the domain list dialog on a real (virtual)
// display: controls by name with their texts, fonts and colours, the
// buttons driven by clicks, the end codes, and a screenshot of each (ctest
// runs every case in a process of its own, one screenshot each).
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/clipbrd.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

#include "../../common/tests/gui_test_util.h"
#include "ecc/builtin_domains.h"
#include "ecc/domain_selector.h"
#include "ecc/domlist_integrity.h"
#include "ecc/get_prime.h"
#include "ecc_dialog_test_util.h"

using namespace gui_test;
using namespace dlg_test;
namespace fs = std::filesystem;

namespace {

// One expected control: the name it is looked up by, its UTF-8 text with the line breaks of
// multi-line buttons, and its font size in points.
struct label {
  const char* name;
  const char* text;
  int points;
};

// The ASSERT leaves just this helper when a control is missing, so the labels after it go
// unchecked while the calling test runs on. Each message carries the control's name, because a
// failure here would otherwise look the same for every row of the table.
void expect_labels(wxWindow* top, const std::vector<label>& labels) {
  for (const label& l : labels) {
    wxWindow* w = named(top, l.name);
    ASSERT_NE(w, nullptr) << l.name;
    EXPECT_EQ(w->GetLabel(), wxString::FromUTF8(l.text)) << l.name;
    EXPECT_EQ(w->GetFont().GetFaceName(), "Sans") << l.name;
    EXPECT_EQ(w->GetFont().GetPointSize(), l.points) << l.name;
    EXPECT_EQ(w->GetFont().GetFamily(), wxFONTFAMILY_SWISS) << l.name;
  }
}

// Null when the name is unknown or belongs to a control of another class, so callers that have not
// checked the result must be sure of both.
wxTextCtrl* field(wxWindow* top, const char* name) {
  return dynamic_cast<wxTextCtrl*>(named(top, name));
}

// ProcessEvent runs the handlers before it returns, so the caller can check the field on the next
// line without an event loop. The real keyboard focus does not move.
void focus(wxWindow* w, wxEventType type) {
  wxFocusEvent ev(type, w->GetId());
  ev.SetEventObject(w);
  w->GetEventHandler()->ProcessEvent(ev);
}

// The number a field shows, without the invisible breaks between its digits.
wxString shown(const wxTextCtrl* f) { return get_prime_logic::without_breaks(f->GetValue()); }

// The messages recorded without any window, the pool, and the restore of
// the message switch the GUI test main keeps on.
class ecc_dialog_case : public gui_case {
protected:
  // The switch is set after the base teardown, so it ends up on whatever that teardown does to it.
  void TearDown() override {
    gui_case::TearDown();
    msg_dialog_on = true;
  }
  dl_test::test_pool tp;
};

}  // namespace

class GetPrimeDialog : public ecc_dialog_case {};
// Works on a list of four domains whose order the tests rely on when they select by row: 0 p256r1,
// 1 the 253-bit stretch domain, 2 the 1024-bit one, 3 the 768-bit one. Changing the order in SetUp
// shifts the row numbers and results throughout the tests below.
class DomainSelectorDialog : public ecc_dialog_case {
protected:
  void SetUp() override {
    fs::create_directories(tmp.dir() / "x_secrets");
    fs::create_directories(tmp.dir() / "key_tray");
    secrets = wxString::FromUTF8(tmp.path("x_secrets").c_str());
    // The tray path ends in a slash and the secrets path does not; the dialog receives them in
    // these forms.
    tray = wxString::FromUTF8(tmp.path("key_tray").c_str()) + "/";
    key.set_utf8("gui test login key");
    dom_stretch253(stretch);
    for (const char* n : {kDomP256r1Name, kDomStretch253Name, kDomStretch1024Name,
                          kDomBrenic768Name}) {
      // A default-constructed domain already is p256r1, which is why that name has no branch
      // below.
      ell_domain d;
      if (std::string(n) == kDomStretch253Name) dom_stretch253(d);
      else if (std::string(n) == kDomStretch1024Name) dom_stretch1024(d);
      else if (std::string(n) == kDomBrenic768Name) dom_brenic768(d);
      domlist_add(list, &d, 0);
    }
  }
  // The dialog works on the fixture's own list and current domain: the tests read deletions,
  // sorting and a new default back from list and cur.
  domain_selector_env env() { return {list, cur, stretch, key, secrets, tray, tp.pool}; }

  dl_test::temp_folder tmp;
  wxString secrets, tray;
  dom_list list;
  ell_domain cur, stretch;
  longnumber key{8};
};

TEST_F(GetPrimeDialog, LayoutSearchAndScreenshot) {
  answering_reporter r;
  get_prime dialog(nullptr, tp.pool);
  EXPECT_EQ(dialog.GetName(), "id");
  EXPECT_TRUE(dialog.GetTitle().empty());
  expect_labels(&dialog, {{"ID_BUTTON2", "Exit", 11},
                          {"ID_STATICTEXT1", "Produce a large Prime", 14},
                          {"ID_STATICTEXT2", "in Hex:", 7},
                          {"ID_STATICTEXT3", "Decimal:", 7},
                          {"ID_BUTTON5", "Hex to Dec", 7},
                          {"ID_BUTTON6", "Dec to Hex", 7},
                          {"ID_BUTTON1", "Random\nstarter\n->byteno", 7},
                          {"ID_BUTTON3", "Next from\nHex", 7},
                          {"ID_BUTTON4", "Next from\nDecimal", 7},
                          {"ID_CHECKBOX1", "only 3 mod 4", 7}});
  wxTextCtrl* hex = field(&dialog, "ID_TEXTCTRL1");
  wxTextCtrl* dec = field(&dialog, "ID_TEXTCTRL2");
  wxTextCtrl* bytes = field(&dialog, "ID_TEXTCTRL3");
  auto* mod4 = dynamic_cast<wxCheckBox*>(named(&dialog, "ID_CHECKBOX1"));
  // All four pointers are used without further checks from here on, so a missing control has to
  // end the test.
  ASSERT_TRUE(hex && dec && bytes && mod4);
  EXPECT_TRUE(hex->IsMultiLine());
  EXPECT_TRUE(dec->IsMultiLine());
  EXPECT_FALSE(bytes->IsMultiLine());
  EXPECT_EQ(shown(hex), "-");
  EXPECT_EQ(shown(dec), "-");
  EXPECT_EQ(bytes->GetValue(), "10");
  EXPECT_FALSE(mod4->GetValue());
  EXPECT_EQ(hex->GetFont().GetPointSize(), 6);
  EXPECT_EQ(dec->GetFont().GetPointSize(), 7);
  EXPECT_EQ(hex->GetSize(), wxSize(819, 104));
  EXPECT_EQ(dec->GetSize(), wxSize(818, 100));

  // Hex to Dec joins the lines and normalises.
  hex->ChangeValue("AB cd\n01");
  // ChangeValue sends no text event, so the conversion checked below comes from this click. The
  // blank and the line break are dropped and the letters lowered.
  click(&dialog, "ID_BUTTON5");
  EXPECT_EQ(shown(hex), "abcd01");
  // 0xabcd is 43981, and 43981 * 256 + 1 = 11259137.
  EXPECT_EQ(shown(dec), "11259137");
  // Decimal 12, only 3 mod 4: 15 is tested first, 19 is found.
  dec->ChangeValue("12");
  mod4->SetValue(true);
  // The message check below compares the whole record with a single text, so anything recorded
  // earlier must go first.
  r.clear();
  click(&dialog, "ID_BUTTON4");
  // 15 = 3 * 5 fails and 19 is prime, hence two attempts; 19 is 13 in hexadecimal. Both fields
  // follow the result although the search began from the decimal one.
  EXPECT_EQ(shown(hex), "13");
  EXPECT_EQ(shown(dec), "19");
  EXPECT_EQ(r.texts(), std::vector<wxString>{"Prime found after 2 attempts."});
  // A random start of 0 bytes is 1; the hexadecimal search makes it 3.
  bytes->ChangeValue("0");
  click(&dialog, "ID_BUTTON1");
  EXPECT_EQ(shown(hex), "01");
  click(&dialog, "ID_BUTTON3");
  // The 3 mod 4 box is still ticked, and 3 is the first such number above 1.
  EXPECT_EQ(shown(dec), "3");

  // Both steps are queued before ShowModal, which blocks until the dialog ends, so they run inside
  // its loop. The window is moved well ahead of the screenshot to give the display time to follow.
  after(400, [&] { dialog.Move(wxPoint(320, 560)); });
  after(900, [&] {
    EXPECT_TRUE(save_screenshot(&dialog, "get_prime_dialog.png", wxPoint(320, 560)));
    // Without this click the modal loop would not end and the test would hang.
    click(&dialog, "ID_BUTTON2");
  });
  EXPECT_EQ(dialog.ShowModal(), 0);
}

// A long number wraps at invisible breaks (no hyphen is drawn at the line
// ends); working in the field, and copying from it, sees the bare digits.
TEST_F(GetPrimeDialog, LongNumbersWrapWithoutHyphens) {
  answering_reporter r;
  get_prime dialog(nullptr, tp.pool);
  wxTextCtrl* hex = field(&dialog, "ID_TEXTCTRL1");
  wxTextCtrl* dec = field(&dialog, "ID_TEXTCTRL2");
  field(&dialog, "ID_TEXTCTRL3")->ChangeValue("300");
  click(&dialog, "ID_BUTTON1");
  // The dialog keeps the bare digits in fields(), while the controls show the same digits with
  // breaks added. 300 bytes give 600 hexadecimal digits, two for each byte.
  const wxString digits = dialog.fields().hex;
  ASSERT_EQ(digits.length(), 600u);
  EXPECT_EQ(digits.find(get_prime_logic::number_break), wxString::npos);
  EXPECT_EQ(hex->GetValue(), get_prime_logic::with_breaks(digits));
  EXPECT_EQ(dec->GetValue(), get_prime_logic::with_breaks(dialog.fields().dec));

  after(400, [&] {
    // The picture has to come before the focus event, which takes the breaks out of the field.
    EXPECT_TRUE(save_screenshot(&dialog, "get_prime_long.png", wxPoint(320, 40)));
    // The focus as the toolkit reports it when the user clicks into the field
    // (tests side by side on one display cannot count on the real one).
    focus(hex, wxEVT_SET_FOCUS);
    EXPECT_EQ(hex->GetValue(), digits) << "the field holds the bare digits while in use";
    hex->SelectAll();
    hex->Copy();
    wxString copied;
    // If the clipboard cannot be opened, copied stays empty and the comparison below fails. An
    // opened clipboard must be closed again.
    if (wxTheClipboard->Open()) {
      wxTextDataObject data;
      if (wxTheClipboard->GetData(data)) copied = data.GetText();
      wxTheClipboard->Close();
    }
    EXPECT_EQ(copied, digits);
    // Leaving the field puts the breaks back, and the round trip must not alter the stored number.
    focus(hex, wxEVT_KILL_FOCUS);
    EXPECT_EQ(hex->GetValue(), get_prime_logic::with_breaks(digits));
    EXPECT_EQ(dialog.fields().hex, digits);
    click(&dialog, "ID_BUTTON2");
  });
  EXPECT_EQ(dialog.ShowModal(), 0);
}

TEST_F(GetPrimeDialog, CloseBoxCancels) {
  get_prime dialog(nullptr, tp.pool);
  // CallAfter defers the close until events are processed, which happens once ShowModal is
  // running. The result differs from the 0 that the Exit button gives.
  wxTheApp->CallAfter([&] { close_box(&dialog); });
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
}

TEST_F(DomainSelectorDialog, LayoutRowsAndScreenshot) {
  DomainSelector dialog(nullptr, env(), nullptr);
  EXPECT_EQ(dialog.GetName(), "wxID_ANY");
  EXPECT_TRUE(dialog.GetTitle().empty());
  expect_labels(&dialog, {{"ID_BUTTON1", "Ok/\naccept changes\nfor session", 10},
                          {"ID_BUTTON2", "Exit\ndiscard sessions\nchanges", 10},
                          {"ID_STATICTEXT1", "Select Domain!", 7},
                          {"ID_BUTTON9", "Set as new\ndefault", 7},
                          {"ID_BUTTON3", "Delete\nDomain", 7},
                          {"ID_BUTTON4", "Sort for\nsize asc", 7},
                          {"ID_BUTTON5", "Sort for\nsize desc", 7},
                          {"ID_BUTTON7", "Import new\ndomain(s)", 7},
                          {"ID_BUTTON6", "Move to top", 7},
                          {"ID_BUTTON8", "Move to\nbottom", 7},
                          {"ID_BUTTON10", "Export domain", 7},
                          {"ID_BUTTON11", "Analyze/check\ndomain", 7},
                          {"ID_BUTTON12", "Make changes\npermanent", 7},
                          {"ID_BUTTON13", "show domain\nparameters", 7}});
  wxTextCtrl* heading = field(&dialog, "ID_TEXTCTRL1");
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->GetValue(), "Chose Domain!");
  EXPECT_FALSE(heading->IsEnabled());
  EXPECT_EQ(heading->GetFont().GetPointSize(), 11);
  EXPECT_EQ(named(&dialog, "ID_BUTTON1")->GetBackgroundColour(), wxColour(149, 250, 143));
  EXPECT_EQ(named(&dialog, "ID_BUTTON2")->GetBackgroundColour(), wxColour(240, 226, 141));
  EXPECT_EQ(named(&dialog, "ID_BUTTON12")->GetForegroundColour(), wxColour(195, 10, 10));
  EXPECT_EQ(named(&dialog, "ID_BUTTON12")->GetBackgroundColour(), wxColour(255, 224, 254));

  auto* rows = dynamic_cast<wxListBox*>(named(&dialog, "ID_LISTBOX1"));
  ASSERT_NE(rows, nullptr);
  EXPECT_TRUE(rows->HasFlag(wxLB_SINGLE));
  EXPECT_EQ(rows->GetSize(), wxSize(288, 273));
  EXPECT_EQ(rows->GetFont().GetPointSize(), 7);
  // The row texts below are read by index, so a wrong count must stop the test here.
  ASSERT_EQ(rows->GetCount(), 4u);
  EXPECT_EQ(rows->GetString(0), "p256r1      256 bit group order");
  EXPECT_EQ(rows->GetString(2), "stretchdom_1024      1024 bit group order");
  EXPECT_EQ(rows->GetSelection(), wxNOT_FOUND);

  // Delete keeps the rows in step with the list.
  answering_reporter r;
  // Setting the selection from code sends no selection event, so the button has to act on the row
  // it finds selected when clicked.
  rows->SetSelection(1);
  click(&dialog, "ID_BUTTON3");
  ASSERT_EQ(rows->GetCount(), 3u);
  EXPECT_EQ(list.count, 3u);
  // With row 1 gone, the 1024-bit domain moves from row 2 to 1 and the 768-bit one from 3 to 2,
  // the row selected next.
  EXPECT_EQ(rows->GetString(1), "stretchdom_1024      1024 bit group order");
  // Set as new default.
  rows->SetSelection(2);
  click(&dialog, "ID_BUTTON9");
  EXPECT_EQ(cur.name, kDomBrenic768Name);

  after(400, [&] { dialog.Move(wxPoint(660, 20)); });
  after(900, [&] {
    EXPECT_TRUE(save_screenshot(&dialog, "domain_selector_dialog.png", wxPoint(660, 20)));
    // A double-click on a row chooses it.
    rows->SetSelection(2);
    // A double-click made by hand: both the list box selection and the event's own number name row
    // 2, and the modal result is that row.
    wxCommandEvent ev(wxEVT_LISTBOX_DCLICK, rows->GetId());
    ev.SetEventObject(rows);
    ev.SetInt(2);
    rows->GetEventHandler()->ProcessEvent(ev);
  });
  EXPECT_EQ(dialog.ShowModal(), 2);
}

// The cases share one list, so each starts from the order the previous one left. Ok returns the
// selected row, or -1 without one; sorting and moving end with -2, even a move with no row
// selected; the close box cancels despite a selected row.
TEST_F(DomainSelectorDialog, EndCodes) {
  struct c {
    const char* button;  // nullptr: the close box
    int select;
    int result;
  } cases[] = {
      {"ID_BUTTON1", -1, -1}, {"ID_BUTTON1", 3, 3},  {"ID_BUTTON4", -1, -2},
      {"ID_BUTTON5", 0, -2},  {"ID_BUTTON6", 2, -2}, {"ID_BUTTON8", -1, -2},
      {nullptr, 1, wxID_CANCEL},
  };
  for (const c& k : cases) {
    answering_reporter r;
    DomainSelector dialog(nullptr, env(), nullptr);
    wxTheApp->CallAfter([&] {
      auto* rows = dynamic_cast<wxListBox*>(named(&dialog, "ID_LISTBOX1"));
      // A negative value leaves the fresh dialog without a selection.
      if (k.select >= 0) rows->SetSelection(k.select);
      if (k.button)
        click(&dialog, k.button);
      else
        close_box(&dialog);
    });
    EXPECT_EQ(dialog.ShowModal(), k.result) << (k.button ? k.button : "close box");
  }
  // Sorted up, sorted down, the third to the top.
  const std::vector<wxString> order = {kDomP256r1Name, kDomStretch1024Name, kDomBrenic768Name,
                                       kDomStretch253Name};
  // By size, ascending gives 253, 256, 768, 1024 and descending 1024, 768, 256, 253. Moving row 2
  // to the top then gives 256, 1024, 768, 253, and the move without a selection changes nothing.
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(list.items[i]->name, order[i]);
}

TEST_F(DomainSelectorDialog, DiscardAsksDomMacWithTheDialogAsParent) {
  answering_reporter r;
  // The current domain starts as something other than p256r1, so the last check can tell that
  // discarding reset it.
  dom_brenic768(cur);
  DomainSelector* self = nullptr;
  wxWindow* asked_parent = nullptr;
  // The callback stands in for the question to the user: it notes the window it was given and
  // answers with the minimal list.
  DomainSelector dialog(nullptr, env(), [&](wxWindow* parent) {
    asked_parent = parent;
    return dom_mac_minilist;
  });
  self = &dialog;
  wxTheApp->CallAfter([&] { click(&dialog, "ID_BUTTON2"); });
  EXPECT_EQ(dialog.ShowModal(), -1);
  EXPECT_EQ(asked_parent, self);
  // The four domains of SetUp are replaced by three, and the count is asserted before the first
  // item is read.
  ASSERT_EQ(list.count, 3u) << "no list file: the minimal list";
  EXPECT_EQ(list.items[0]->name, kDomBrenic768Name);
  EXPECT_EQ(cur.name, kDomP256r1Name);
}
