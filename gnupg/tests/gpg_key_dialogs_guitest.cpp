// The key managers and the key-generation dialog under a real X display,
// over the real gpg in a throw-away home.
#include <gtest/gtest.h>

#include <chrono>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include "../../common/tests/gui_test_util.h"
#include "gnupg/gpg_key_dialogs.h"
#include "gnupg/gpg_keylist.h"
#include "dialog_shot.h"
#include "gnupg_test_util.h"

using namespace gnupg_test;
using namespace gui_test;

namespace {

// The modal dialog of type T, also when another modal dialog lies under it.
template <class T>
T* modal_of_type() {
  // Going by type and IsModal together finds the key dialog while the manager under it is modal
  // too. The result is null while no such dialog is up, which the caller below takes as a reason
  // to wait.
  for (wxWindowList::compatibility_iterator n = wxTopLevelWindows.GetFirst(); n; n = n->GetNext()) {
    auto* d = dynamic_cast<T*>(n->GetData());
    if (d != nullptr && d->IsModal()) return d;
  }
  return nullptr;
}

template <class T>
void when_modal_of_type(std::function<void(T*)> fn, int tries = 200) {
  // Has to be armed before ShowModal, which does not return until the dialog ends; the timer then
  // fires inside the dialog's own event loop. One try is used up for each look: starting at 200
  // there are 201 looks, 200 down to 0, before the failure is reported.
  after(50, [fn, tries] {
    if (T* d = modal_of_type<T>()) {
      fn(d);
    } else if (tries > 0) {
      when_modal_of_type<T>(fn, tries - 1);
    } else {
      ADD_FAILURE() << "the dialog did not come up";
    }
  });
}

// Drives the dialogs from timer handlers, because ShowModal blocks the test body meanwhile.
class KeyDialogs : public real_gpg_test {
protected:
  void TearDown() override {
    // Waiting timers go first: their handlers hold locals of the test body by reference, and those
    // are gone by now.
    pending_timers().clear();
    real_gpg_test::TearDown();
  }
  void make_one_key() {
    ASSERT_TRUE(make_key({"Key-Type: RSA", "Key-Length: 1024", "Name-Real: Jo Window",
                          "Name-Email: jo@example.org", "Expire-Date: 0", "%no-protection"}));
    // Settles the trust database now, so that a later listing need not do this work or print about
    // it.
    wxArrayString out, err;
    gpg_run(env, args({"gpg", "--batch", "--check-trustdb"}), wxArrayString(), out, err, "");
  }
  // Stands before keys because members are initialised in this order and keys takes it.
  wxString tray = "/nowhere/";
  key_manager_env keys{env, tray, [](const file_request&) { return wxString(); }};
};

// A new user's empty ring: the private manager opens on an empty list and
// its "Make new" makes the first key; the public manager (no key to offer)
// still ends itself.
TEST_F(KeyDialogs, WithAnEmptyRingTheFirstKeyIsMadeInThePrivateManager) {
  recording_reporter rec;
  {
    // Starts at 99 so that a handler that never ran is told from an empty list.
    unsigned rows_before = 99, rows_after = 0;
    when_modal_of_type<gpg_manag_priv>([&](gpg_manag_priv* d) {
      auto* list = dynamic_cast<wxListBox*>(named(d, "ID_LISTBOX1"));
      ASSERT_NE(list, nullptr);
      rows_before = list->GetCount();
      // This handler has to be armed before the click on ID_BUTTON2, since that click returns only
      // when the key dialog has ended. For the same reason the row count read after the click
      // already shows the new key.
      when_modal_of_type<gpg_new_keyDialog>([&](gpg_new_keyDialog* k) {
        auto field = [k](const char* n) { return dynamic_cast<wxTextCtrl*>(named(k, n)); };
        field("ID_TEXTCTRL1")->ChangeValue("Una First");
        field("ID_TEXTCTRL3")->ChangeValue("una@example.org");
        dynamic_cast<wxChoice*>(named(k, "ID_CHOICE2"))->SetSelection(0);  // 1024, for speed
        field("ID_TEXTCTRL4")->ChangeValue("una's words");
        field("ID_TEXTCTRL5")->ChangeValue("una's words");
        click(k, "ID_BUTTON2");
      });
      click(d, "ID_BUTTON2");
      rows_after = list->GetCount();
      click(d, "ID_BUTTON1");
    });
    gpg_manag_priv priv(keys, nullptr);
    EXPECT_EQ(priv.ShowModal(), 1);
    EXPECT_EQ(rows_before, 0u);
    EXPECT_EQ(rows_after, 1u);
    // gtest evaluates the streamed part only on failure, so the index never touches an empty log.
    EXPECT_TRUE(shown_log(rec).empty()) << shown_log(rec)[0];
    EXPECT_EQ(get_privkeylist(env), 1);
  }
  rec.clear();
  {
    // Both objects live to the end of this block and go in reverse order, so GNUPGHOME is set back
    // before the second home goes.
    testsupport::gnupg_home other;
    ASSERT_TRUE(other.ok());
    scoped_env home("GNUPGHOME", other.path());
    gpg_add_pub pub(keys, nullptr);
    // The constructor already shows the message; ShowModal has not been called yet.
    EXPECT_EQ(shown_log(rec), (std::vector<shown>{
                                  {"throw",
                                   "No public key present!\nPlease create a first one using GnuPG "
                                   "directly.\nAborting!",
                                   3}}));
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(pub.ShowModal(), 0);
    const auto waited = std::chrono::steady_clock::now() - t0;
    // The lower bound shows that the dialog stays up for a while, the upper one that it ends
    // without a click.
    EXPECT_GE(waited, std::chrono::milliseconds(500));
    EXPECT_LT(waited, std::chrono::seconds(5));
  }
}

TEST_F(KeyDialogs, ThePrivateManagerAndACancelledKeyGeneration) {
  make_one_key();
  // Marks that must survive the test. Row 7 lies outside the one-key list, so reading the list has
  // no row to take a new id from and leaves the old one.
  st.gpg_priv_id = "chosen before";
  st.gpg_priv_sel = 7;
  unsigned rows_before = 0, rows_after = 0;
  int selected_after = 0;
  bool saw_generation = false;
  when_modal_of_type<gpg_manag_priv>([&](gpg_manag_priv* d) {
    auto* list = dynamic_cast<wxListBox*>(named(d, "ID_LISTBOX1"));
    ASSERT_NE(list, nullptr);
    rows_before = list->GetCount();
    EXPECT_EQ(list->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(list->GetString(0), priv_key_at(st, 0).line);
    for (const char* name : {"ID_BUTTON1", "ID_BUTTON2", "ID_BUTTON3", "ID_BUTTON4", "ID_BUTTON5",
                             "ID_BUTTON6", "ID_STATICTEXT1"})
      EXPECT_NE(named(d, name), nullptr) << name;
    EXPECT_TRUE(screenshot(d, "gpg_manag_priv.png", wxPoint(60, 60)));
    when_modal_of_type<gpg_new_keyDialog>([&](gpg_new_keyDialog* k) {
      saw_generation = true;
      auto* slider = dynamic_cast<wxSlider*>(named(k, "ID_SLIDER1"));
      ASSERT_NE(slider, nullptr);
      EXPECT_EQ(slider->GetValue(), 5);
      auto* name = dynamic_cast<wxTextCtrl*>(named(k, "ID_TEXTCTRL1"));
      ASSERT_NE(name, nullptr);
      name->ChangeValue("Never Made");
      click(k, "ID_BUTTON1");
    });
    click(d, "ID_BUTTON2");
    rows_after = list->GetCount();
    selected_after = list->GetSelection();
    click(d, "ID_BUTTON1");
  });
  gpg_manag_priv priv(keys, nullptr);
  EXPECT_EQ(priv.ShowModal(), 1);
  EXPECT_TRUE(saw_generation);
  EXPECT_EQ(rows_before, 1u);
  EXPECT_EQ(rows_after, rows_before);
  EXPECT_EQ(selected_after, wxNOT_FOUND);
  EXPECT_EQ(st.gpg_priv_id, "chosen before");
  EXPECT_EQ(st.gpg_priv_sel, 7);
  // Asks gpg again, since the list box could merely have missed a refill.
  EXPECT_EQ(get_privkeylist(env), 1) << "no key was made";
}

TEST_F(KeyDialogs, ThePublicManagerListsTheKeyAndExitKeepsTheChoice) {
  make_one_key();
  // As in the private manager, index 4 is past the single row, so neither the listing nor the exit
  // may replace the id.
  st.gpg_pub_id = "chosen before";
  st.gpg_pub_sel = 4;
  std::string row;
  when_modal_of_type<gpg_add_pub>([&](gpg_add_pub* d) {
    auto* list = dynamic_cast<wxListBox*>(named(d, "ID_LISTBOX1"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1u);
    row = utf8(list->GetString(0));
    EXPECT_EQ(list->GetSelection(), wxNOT_FOUND);
    EXPECT_NE(dynamic_cast<wxTextCtrl*>(named(d, "ID_TEXTCTRL2")), nullptr);
    EXPECT_TRUE(screenshot(d, "gpg_add_pub.png", wxPoint(100, 100)));
    // Ticks meanwhile only re-arm the timer; the dialog stays.
    after(1500, [d] { click(d, "ID_BUTTON1"); });
  });
  gpg_add_pub pub(keys, nullptr);
  EXPECT_EQ(pub.ShowModal(), 1);
  // The user id has 26 characters, so this holds only if it closes the row. Had the handler not
  // run, the empty row would fail too.
  EXPECT_EQ(row.find("Jo Window <jo@example.org>"), row.size() - 26);
  EXPECT_EQ(st.gpg_pub_id, "chosen before");
  EXPECT_EQ(st.gpg_pub_sel, 4);
}

TEST_F(KeyDialogs, KeyGenerationKeepsItsWindowOnAMismatchAndCancelEndsWithZero) {
  recording_reporter rec;
  std::string pass_after, repeat_after;
  bool still_open = false;
  when_modal_of_type<gpg_new_keyDialog>([&](gpg_new_keyDialog* k) {
    for (const char* name : {"ID_TEXTCTRL1", "ID_TEXTCTRL2", "ID_TEXTCTRL3", "ID_CHOICE1",
                             "ID_CHOICE2", "ID_SLIDER1", "ID_BUTTON2"})
      EXPECT_NE(named(k, name), nullptr) << name;
    auto* pass = dynamic_cast<wxTextCtrl*>(named(k, "ID_TEXTCTRL4"));
    auto* repeat = dynamic_cast<wxTextCtrl*>(named(k, "ID_TEXTCTRL5"));
    ASSERT_NE(pass, nullptr);
    ASSERT_NE(repeat, nullptr);
    dynamic_cast<wxTextCtrl*>(named(k, "ID_TEXTCTRL1"))->ChangeValue("Kim Window");
    // The two differ in the case of one letter, which has to count as a mismatch.
    pass->ChangeValue("one phrase");
    repeat->ChangeValue("One phrase");
    EXPECT_TRUE(screenshot(k, "gpg_new_key.png", wxPoint(140, 140)));
    click(k, "ID_BUTTON2");
    pass_after = utf8(pass->GetValue());
    repeat_after = utf8(repeat->GetValue());
    // Read before the cancel, which ends the modal state.
    still_open = k->IsModal();
    click(k, "ID_BUTTON1");
  });
  gpg_new_keyDialog dialog(env, nullptr);
  EXPECT_EQ(dialog.GetTitle(), "");
  EXPECT_EQ(dialog.ShowModal(), 0);
  EXPECT_TRUE(still_open);
  EXPECT_EQ(pass_after, "");
  EXPECT_EQ(repeat_after, "");
  EXPECT_EQ(shown_log(rec),
            (std::vector<shown>{{"throw", "Passphrases don't match!\n enter anew.", 2}}));
}

}  // namespace
