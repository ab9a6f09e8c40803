// The three key dialogs on a real (virtual) display: controls by name with
// their texts and fonts, one path each driven by clicks, and a screenshot of
// each (ctest runs every case in a process of its own).
#include <gtest/gtest.h>

#include <wx/listbox.h>
#include <wx/textdlg.h>
#include <wx/textctrl.h>

#include "../../common/tests/gui_test_util.h"
#include "common/ask_dialog.h"
#include "common/gui_reporter.h"
#include "keys/del_imp_priv.h"
#include "keys/delete_pub.h"
#include "keys/ellky_load1.h"
#include "keys/load_ell_key.h"
#include "keys/load_save_pub.h"
#include "keys/load_ell_key_logic.h"
#include "keys/priv_import.h"
#include "login/locked_file.h"
#include "primitives/lonu_code.h"
#include "keys_test_util.h"
#include "own_store_util.h"

using namespace gui_test;
using namespace keys_test;

namespace {

// Fixture for the dialogs that work on public keys. ShowModal blocks until the dialog ends, so the
// tests queue their clicks with after() beforehand and the modal loop runs them; the checks below
// ShowModal then look at the return code, the key objects and the locked store.
class key_dialog : public keys_case {
protected:
  // The base SetUp has to come first: it makes the login key that put_store locks the files with
  // and fills the domain other that bob's key is computed on.
  void SetUp() override {
    keys_case::SetUp();
    put_store({key_on(cur, 2, "alice", "Alice A"), key_on(other, 3, "bob", "Bob B"),
               key_on(cur, 4, "carol", "Carol C")});
  }
  // Callbacks still queued hold references to a test's dialog and locals, which are gone by now,
  // so they are dropped before anything else is torn down.
  void TearDown() override {
    pending_timers().clear();
    keys_case::TearDown();
    msg_dialog_on = true;
  }
  // A failed ASSERT leaves only this helper, not the test that called it, so a missing control is
  // reported by name and the remaining labels are still checked.
  static void expect_label(wxWindow* top, const char* name, const char* text, int points) {
    wxWindow* w = named(top, name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_EQ(w->GetLabel(), wxString::FromUTF8(text)) << name;
    EXPECT_EQ(w->GetFont().GetPointSize(), points) << name;
    EXPECT_EQ(w->GetFont().GetFaceName(), "Sans") << name;
  }
  std::function<bool()> armed = [] { return true; };
};

TEST_F(key_dialog, the_chooser_lists_rows_and_stays_open_on_load_without_selection) {
  ell_pubkey target;
  pubky_init_trivial(target, cur);
  LoadEllKey dialog(nullptr, env, &target, armed);
  expect_label(&dialog, "ID_BUTTON1", "Cancel/Exit", 11);
  expect_label(&dialog, "ID_STATICTEXT1", "Load Public Elliptic Key", 13);
  expect_label(&dialog, "ID_STATICTEXT2", "30 seconds to select.", 8);
  expect_label(&dialog, "ID_BUTTON2", "Load", 11);
  auto* rows = dynamic_cast<wxListBox*>(named(&dialog, "ID_LISTBOX1"));
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->GetCount(), 3u);
  // The store writes the blank in a holder as an underscore, so "Alice A" is listed as "Alice_A",
  // two blanks after the id.
  EXPECT_EQ(rows->GetString(0), "alice  Alice_A");
  EXPECT_EQ(rows->GetString(2), "carol  Carol_C");
  // Moved well before the 900 ms step, so the window is at the point that save_screenshot is given
  // there.
  after(400, [&] { dialog.Move(wxPoint(20, 20)); });
  // Load is clicked twice: with no row selected it must leave a message and keep the dialog modal,
  // and with row 1, bob, it must end it. The screenshot has to come between, while the window is
  // still up.
  after(900, [&] {
    click(&dialog, "ID_BUTTON2");
    EXPECT_TRUE(rep.saw(chooser_text::nothing_selected)) << rep.all();
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_TRUE(save_screenshot(&dialog, "load_ell_key_dialog.png", wxPoint(20, 20)));
    rows->SetSelection(1);
    click(&dialog, "ID_BUTTON2");
  });
  // Even a successful load ends with wxID_CANCEL, so it is target.id that proves the load.
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_EQ(target.id, wxString("bob"));
  EXPECT_EQ(snapshot().size(), 4u);
}

TEST_F(key_dialog, the_entry_dialog_shows_cur_pubkey_and_stores_the_typed_key) {
  // The id field is checked before ShowModal, so the dialog fills it from cur_pubkey while it is
  // constructed; cur_pubkey has to hold the placeholder by then.
  pubky_init_trivial(cur_pubkey, cur);
  LoadSave_ell_pub dialog(nullptr, env, armed);
  expect_label(&dialog, "ID_BUTTON4", "Cance/Exit", 11);
  expect_label(&dialog, "ID_STATICTEXT1", "Load/Save extern public elliptic key", 14);
  expect_label(&dialog, "ID_BUTTON1", "Save Locally", 8);
  expect_label(&dialog, "ID_BUTTON2", "Retrieve Locally", 8);
  expect_label(&dialog, "ID_BUTTON3", "Import from File", 8);
  auto* id = dynamic_cast<wxTextCtrl*>(named(&dialog, "ID_TEXTCTRL1"));
  auto* holder = dynamic_cast<wxTextCtrl*>(named(&dialog, "ID_TEXTCTRL2"));
  auto* x = dynamic_cast<wxTextCtrl*>(named(&dialog, "ID_TEXTCTRL4"));
  auto* y = dynamic_cast<wxTextCtrl*>(named(&dialog, "ID_TEXTCTRL5"));
  ASSERT_TRUE(id && holder && x && y);
  EXPECT_EQ(id->GetValue(), wxString(pubky_trivial_id));
  const stored_key k = key_on(cur, 7, "dan", "Dan D");
  after(400, [&] { dialog.Move(wxPoint(20, 380)); });
  after(900, [&] {
    // ChangeValue, unlike SetValue, sends no text event, so what is saved has to be read from the
    // controls at the click.
    id->ChangeValue("dan");
    holder->ChangeValue("Dan D");
    dynamic_cast<wxTextCtrl*>(named(&dialog, "ID_TEXTCTRL3"))->ChangeValue("p256r1");
    x->ChangeValue(k.x);
    y->ChangeValue(k.y);
    click(&dialog, "ID_BUTTON1");
    EXPECT_TRUE(rep.saw(entry_text::saved)) << rep.all();
    EXPECT_EQ(holder->GetValue(), wxString("Dan D"));
    EXPECT_TRUE(save_screenshot(&dialog, "load_save_pub_dialog.png", wxPoint(20, 380)));
    click(&dialog, "ID_BUTTON4");
  });
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_EQ(cur_pubkey.id, wxString(pubky_trivial_id));
  EXPECT_NE(plain_of(store_file::pub_names).find("id: dan  Name: Dan_D  \n"), std::string::npos);
}

TEST_F(key_dialog, the_list_editor_moves_a_key_and_ends_with_one) {
  DeletePubEllky dialog(nullptr, env, armed);
  expect_label(&dialog, "ID_BUTTON2", "Exit", 11);
  expect_label(&dialog, "ID_STATICTEXT1", "Choose Public\nelliptic key to delete", 13);
  expect_label(&dialog, "ID_STATICTEXT3", "Closing after 2 min. idle time", 8);
  expect_label(&dialog, "ID_EXP_BUTTON", "Export Key", 8);
  expect_label(&dialog, "ID_BUTTON3", "Import Public Elliptic Key from File", 8);
  expect_label(&dialog, "ID_BUTTON5", "Move sel onedown", 8);
  expect_label(&dialog, "ID_BUTTON4", "Move sel oneup", 8);
  expect_label(&dialog, "ID_BUTTON6", "Sel to Bottom", 8);
  expect_label(&dialog, "ID_BUTTON7", "Move sel to Top", 8);
  expect_label(&dialog, "ID_BUTTON1", "Delete Key", 8);
  auto* rows = dynamic_cast<wxListBox*>(named(&dialog, "ID_LISTBOX1"));
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->GetCount(), 3u);
  after(400, [&] { dialog.Move(wxPoint(700, 20)); });
  // Rows are alice, bob, carol, so index 2 is carol and the move puts her record first. The
  // picture is taken before the click because the move itself ends the dialog.
  after(900, [&] {
    rows->SetSelection(2);
    EXPECT_TRUE(save_screenshot(&dialog, "delete_pub_dialog.png", wxPoint(700, 20)));
    click(&dialog, "ID_BUTTON7");
  });
  EXPECT_EQ(dialog.ShowModal(), 1);
  EXPECT_EQ(plain_of(store_file::pub_names).rfind("id: carol", 0), 0u);
}

// The counterpart of key_dialog for the private keys: its tests write their own store with put_own
// instead of getting one from SetUp.
class own_key_dialog : public own_store::own_store_case {
protected:
  void TearDown() override {
    pending_timers().clear();
    own_store_case::TearDown();
    msg_dialog_on = true;
  }
  std::function<bool()> armed = [] { return true; };
};

TEST_F(own_key_dialog, the_private_list_editor_deletes_the_selected_key_and_ends_with_one) {
  const auto a = own("alice", "Alice A", 1), b = own("bob", "Bob", 2), c = own("carol", "C", 3);
  put_own({a, b, c}, {a, b, c});
  Del_imp_priv dialog(nullptr, env, armed);
  const struct {
    const char* name;
    const char* text;
    int points;
  } labels[] = {
      {"ID_BUTTON2", "Exit", 11},
      {"ID_STATICTEXT2", "Choose Private\nelliptic key to delete", 13},
      {"ID_STATICTEXT1", "Closing after 2 minutes of inactivity for security reasons!", 8},
      {"ID_BUTTON1", "Delete Key", 8},
      {"ID_BUTTON3", "Import private elliptic key from file", 11},
  };
  for (const auto& l : labels) {
    wxWindow* w = named(&dialog, l.name);
    ASSERT_NE(w, nullptr) << l.name;
    EXPECT_EQ(w->GetLabel(), wxString::FromUTF8(l.text)) << l.name;
    EXPECT_EQ(w->GetFont().GetPointSize(), l.points) << l.name;
    EXPECT_EQ(w->GetFont().GetFaceName(), "Sans") << l.name;
  }
  auto* rows = dynamic_cast<wxListBox*>(named(&dialog, "ID_LISTBOX1"));
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->GetCount(), 3u);
  EXPECT_EQ(rows->GetString(0), "alice  Alice_A");
  after(400, [&] { dialog.Move(wxPoint(20, 20)); });
  after(900, [&] {
    click(&dialog, "ID_BUTTON1");
    EXPECT_TRUE(rep.saw(priv_editor_text::nothing_selected)) << rep.all();
    EXPECT_TRUE(dialog.IsModal());
    rows->SetSelection(1);
    EXPECT_TRUE(save_screenshot(&dialog, "del_imp_priv_dialog.png", wxPoint(20, 20)));
    // The answer has to be waiting before the click, because the delete asks for it while the
    // click is still being handled.
    rep.yes_no = {1};  // the delete's question
    click(&dialog, "ID_BUTTON1");
  });
  EXPECT_EQ(dialog.ShowModal(), 1);
  EXPECT_EQ(plain_of(store_file::priv_names), names_of({a, c}, record_form::rewritten));
}

TEST_F(own_key_dialog, the_private_chooser_loads_the_selected_key_and_ends_with_one) {
  const auto a = own("alice", "Alice_A", 1), b = own("bob", "Bob", 2);
  put_own({a, b}, {a, b});
  ellky_load1 dialog(nullptr, env, armed);
  const struct {
    const char* name;
    const char* text;
    int points;
  } labels[] = {
      {"ID_BUTTON1", "Exit/Cancel", 11},
      {"ID_STATICTEXT1", "Select Private elliptic\nkey to load", 11},
      {"ID_STATICTEXT2", "closing in 30 seconds", 8},
      {"ID_BUTTON2", "Load Selected\n Private Key", 8},
  };
  for (const auto& l : labels) {
    wxWindow* w = named(&dialog, l.name);
    ASSERT_NE(w, nullptr) << l.name;
    EXPECT_EQ(w->GetLabel(), wxString::FromUTF8(l.text)) << l.name;
    EXPECT_EQ(w->GetFont().GetPointSize(), l.points) << l.name;
  }
  auto* rows = dynamic_cast<wxListBox*>(named(&dialog, "ID_LISTBOX1"));
  ASSERT_NE(rows, nullptr);
  ASSERT_EQ(rows->GetCount(), 2u);
  after(400, [&] { dialog.Move(wxPoint(20, 20)); });
  after(900, [&] {
    click(&dialog, "ID_BUTTON2");
    EXPECT_TRUE(rep.saw(priv_chooser_text::nothing_selected)) << rep.all();
    EXPECT_TRUE(dialog.IsModal());
    rows->SetSelection(0);
    EXPECT_TRUE(save_screenshot(&dialog, "ellky_load1_dialog.png", wxPoint(20, 20)));
    click(&dialog, "ID_BUTTON2");
  });
  EXPECT_EQ(dialog.ShowModal(), 1);
  EXPECT_EQ(cur_privkey.id, wxString("alice"));
  // The private load turns the stored underscore back into a blank, whereas the public chooser's
  // target keeps "Alice_A".
  EXPECT_EQ(cur_privkey.holder, wxString("Alice A"));

  // With the guard refusing, ShowModal returns 0 by itself: no callback is queued here to close
  // the dialog.
  ellky_load1 refused(nullptr, env, [] { return false; });
  EXPECT_EQ(refused.ShowModal(), 0);
}

// The masked passphrase question the import opens, once it is up.
wxPasswordEntryDialog* open_password_entry() {
  // IsModal leaves out a dialog that is built but not yet shown modally, and one already ended but
  // not yet destroyed; EndModal is valid only on a modal one.
  for (wxWindowList::compatibility_iterator n = wxTopLevelWindows.GetFirst(); n; n = n->GetNext())
    if (auto* d = dynamic_cast<wxPasswordEntryDialog*>(n->GetData()); d && d->IsModal()) return d;
  return nullptr;
}

// Returns at once and looks every 50 ms. With tries at 200 the looks run from 200 down to 0, 201
// in all or about ten seconds, and only then is a failure recorded. It must be called before the
// click that opens the question, for that click does not return while the question is up.
void when_password_entry(std::function<void(wxPasswordEntryDialog*)> fn, int tries = 200) {
  after(50, [fn, tries] {
    if (wxPasswordEntryDialog* d = open_password_entry())
      fn(d);
    else if (tries > 0)
      when_password_entry(fn, tries - 1);
    else
      ADD_FAILURE() << "no passphrase question came up";
  });
}

// The passphrase question runs its own modal loop inside the editor's click handler, so timer
// ticks still reach the editor. The test sends them by hand: while the import asks they only
// count, and the first one after it closes the editor.
TEST_F(own_key_dialog, ticks_while_the_import_asks_end_nothing_and_the_first_tick_after_does) {
  const auto a = own("alice", "Alice A", 1);
  put_own({a}, {a});
  // A bare export locked under the passphrase's bytes.
  longnumber d, key;
  d.set_int(0x1234567);
  key.set_utf8("pw");
  d.grow(4);
  ASSERT_TRUE(d.lonu_encode(key, "Gruvs_o5"));
  put_text(path("e.prv"), "id: eve \nfullnam: Eve \ndomnam: " + std::string(cur.name.utf8_str()) +
                               " \nd: " + lonu_coded_hex(d).ToStdString() + " ");
  seeded_tap tap(3);
  ASSERT_TRUE(lock_file(tap, wpath("e.prv"), key, "Gruvs_o5", false));
  // A recognisable current key: "mine" must survive the refused import and then be wiped by the
  // closing tick.
  privky_from_int(cur_privkey, 77, cur, "mine", "Me");
  const auto before = snapshot();

  Del_imp_priv dialog(nullptr, env, armed);
  dialog.set_file_chooser([&] { return wpath("e.prv_o5"); });
  // An event built from this timer carries its id, which is how it finds the dialog's handler for
  // ID_TIMER1.
  wxTimer source(&dialog, Del_imp_priv::ID_TIMER1);  // never started: the ticks are sent
  // ProcessEvent runs the handler before it returns, so the effect of a tick can be checked
  // directly after it.
  const auto tick = [&] {
    wxTimerEvent ev(source);
    dialog.GetEventHandler()->ProcessEvent(ev);
  };
  bool asked = false;
  after(400, [&] { dialog.Move(wxPoint(20, 20)); });
  after(900, [&] {
    when_password_entry([&](wxPasswordEntryDialog* ask) {
      asked = true;
      EXPECT_EQ(ask->GetTitle(), wxString(import_text::caption));
      for (int i = 0; i < 25; ++i) tick();
      EXPECT_TRUE(dialog.IsModal());
      EXPECT_GT(dialog.logic().idle_count(), del_imp_priv_logic::idle_limit);
      EXPECT_TRUE(save_screenshot(ask, "del_imp_priv_passphrase.png", wxPoint(20, 420)));
      // The file is locked under "pw", so this answer makes the import end in a refusal; EndModal
      // stands for pressing OK.
      ask->SetValue("wrong");
      ask->EndModal(wxID_OK);
    });
    // Does not return until the question has been answered by the callback queued just above, so
    // the lines after it see the finished import.
    click(&dialog, "ID_BUTTON3");
    // The import has ended (refused): the editor is still open, and the
    // next tick, the limit long passed, ends it with the keys wiped.
    EXPECT_TRUE(rep.saw(import_text::wrong_or_damaged)) << rep.all();
    EXPECT_TRUE(dialog.IsModal());
    EXPECT_EQ(cur_privkey.id, wxString("mine"));
    tick();
  });
  EXPECT_EQ(dialog.ShowModal(), 0);
  EXPECT_TRUE(asked);
  EXPECT_EQ(cur_privkey.id, wxString(privky_dummy_id));
  EXPECT_EQ(login.logged_in, 0);
  EXPECT_EQ(snapshot(), before);
}

}  // namespace

namespace {

// The delete's question in the program's own yes/no dialog; every other
// message recorded as before.
class real_question_reporter : public kind_reporter {
public:
  // The base call is there to record the question; its scripted answer is dropped and the one
  // given in the dialog is returned.
  int ask_yes_no(const wxString& question) override {
    kind_reporter::ask_yes_no(question);
    return gui_.ask_yes_no(question);
  }

private:
  gui_reporter gui_;
};

AskDialog* open_question() {
  for (wxWindowList::compatibility_iterator n = wxTopLevelWindows.GetFirst(); n; n = n->GetNext())
    if (auto* q = dynamic_cast<AskDialog*>(n->GetData()); q && q->IsModal()) return q;
  return nullptr;
}

// Waits (polling the main loop) for the yes/no dialog, checks what it asks
// and that Enter would not answer Ok, then clicks `button` in it.
void answer_question(const std::string& text, const char* button, int tries = 200) {
  after(50, [text, button, tries] {
    AskDialog* q = open_question();
    if (q == nullptr) {
      if (tries > 0)
        answer_question(text, button, tries - 1);
      else
        ADD_FAILURE() << "no question came up";
      return;
    }
    auto* shown = dynamic_cast<wxTextCtrl*>(named(q, "ID_TEXTCTRL1"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetValue(), wxString::FromUTF8(text));
    EXPECT_EQ(q->GetDefaultItem(), nullptr);
    EXPECT_NE(wxWindow::FindFocus(), named(q, "ID_OK"));
    click(q, button);
  });
}

// Both list editors: "Delete Key" asks in the yes/no dialog; No leaves the
// store byte for byte, Ok deletes the selected key.
template <class Editor>
void delete_no_then_ok(Editor& dialog, const std::string& question,
                       const std::function<std::map<std::string, bytes>()>& snapshot,
                       std::map<std::string, bytes>& after_no) {
  auto* rows = dynamic_cast<wxListBox*>(named(&dialog, "ID_LISTBOX1"));
  ASSERT_NE(rows, nullptr);
  // Only queues the steps; the caller's ShowModal runs them. question and snapshot are copied
  // because the callers pass temporaries that end with this call, while after_no is written by
  // reference and has to outlive the dialog.
  after(400, [&dialog, rows, question, snapshot, &after_no] {
    rows->SetSelection(1);
    // The answer is queued before the click, which blocks in the question's modal loop; the other
    // order would leave nobody to close it.
    answer_question(question, "ID_CANCEL");
    click(&dialog, "ID_BUTTON1");
    EXPECT_TRUE(dialog.IsModal());
    after_no = snapshot();
    after(300, [&dialog, rows, question] {
      rows->SetSelection(1);
      answer_question(question, "ID_OK");
      click(&dialog, "ID_BUTTON1");
    });
  });
}

}  // namespace

TEST_F(own_key_dialog, the_private_list_editor_asks_before_deleting_no_keeps_ok_deletes) {
  const auto a = own("alice", "Alice A", 1), b = own("bob", "Bob", 2), c = own("carol", "C", 3);
  put_own({a, b, c}, {a, b, c});
  const auto before = snapshot();
  std::map<std::string, bytes> after_no;
  {
    // The dialog is never given this reporter, yet its questions are counted in it, so
    // constructing it puts it in place; it therefore comes before the dialog and outlives it
    // within this block.
    real_question_reporter asking;
    Del_imp_priv dialog(nullptr, env, armed);
    delete_no_then_ok(dialog, "Delete the private key bob of Bob? It cannot be undone.",
                      [this] { return snapshot(); }, after_no);
    EXPECT_EQ(dialog.ShowModal(), 1);
    EXPECT_EQ(asking.questions().size(), 2u);
  }
  EXPECT_EQ(after_no, before);
  EXPECT_EQ(plain_of(store_file::priv_names), names_of({a, c}, record_form::rewritten));
}

TEST_F(key_dialog, the_public_list_editor_asks_before_deleting_no_keeps_ok_deletes) {
  const auto before = snapshot();
  std::map<std::string, bytes> after_no;
  {
    real_question_reporter asking;
    DeletePubEllky dialog(nullptr, env, armed);
    // The public editor quotes the holder in its stored form, "Bob_B" for the "Bob B" of SetUp.
    delete_no_then_ok(dialog, "Delete the public key bob of Bob_B? It cannot be undone.",
                      [this] { return snapshot(); }, after_no);
    EXPECT_EQ(dialog.ShowModal(), 1);
    EXPECT_EQ(asking.questions().size(), 2u);
  }
  EXPECT_EQ(after_no, before);
  EXPECT_EQ(plain_of(store_file::pub_names),
            names_text({key_on(cur, 2, "alice", "Alice A"), key_on(cur, 4, "carol", "Carol C")}));
}
