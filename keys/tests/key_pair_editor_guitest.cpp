// The key pair editor and the private-key display on a real (virtual)
// display: the controls by name with their texts and fonts, the editor on
// the start-up placeholder, the d field's Enter and "Refresh_A", the idle
// timer's close, the display's joined lines, and a screenshot of each.
#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "../../common/tests/gui_test_util.h"
#include "common/ask_input.h"
#include "keys/ellip_ky_sav.h"
#include "keys/priv_export.h"
#include "keys/pw_show.h"
#include "own_store_util.h"

using namespace gui_test;
using namespace keys_test;

namespace {

// The tests run real modal windows over an empty store with the start-up placeholder as the
// private key. ShowModal() blocks, so whatever must happen while a window is up is scheduled with
// after() beforehand, and the checks on the final state follow the call.
class editor_window : public own_store::own_store_case {
protected:
  void SetUp() override {
    own_store_case::SetUp();
    put_store({});
    make_startup_placeholder(cur_privkey, cur);
    rep.clear();
  }
  void TearDown() override {
    // The after() callbacks capture dialogs and locals by reference. One that fired after its test
    // had returned would reach into destroyed objects.
    pending_timers().clear();
    own_store_case::TearDown();
    msg_dialog_on = true;
  }
  ellip_ky_sav_env editor_env() {
    return ellip_ky_sav_env{env, tray, [] { return true; },
                            [this](longnumber* x, int n) {
                              // The bytes go straight into x->buf, past the number's own methods,
                              // so counted is reset by hand afterwards.
                              x->resize(std::uint32_t(n), false);
                              pool.get_bytes(x->buf, n);
                              x->counted = 0;
                              return 1;
                            },
                            [](wxWindow*) { return -1; }};
  }
  // A null text skips the label, for text fields whose contents are checked separately. The ASSERT
  // leaves this helper alone, not the calling test, so a missing control is reported and the
  // remaining ones are still compared.
  static void expect_control(wxWindow* top, const char* name, const char* text, int points,
                             const char* face = "Sans") {
    wxWindow* w = named(top, name);
    ASSERT_NE(w, nullptr) << name;
    if (text) {
      EXPECT_EQ(w->GetLabel(), wxString::FromUTF8(text)) << name;
    }
    EXPECT_EQ(w->GetFont().GetPointSize(), points) << name;
    EXPECT_EQ(w->GetFont().GetFaceName(), face) << name;
  }
  // Gives null when the control is missing or is no text field.
  static wxTextCtrl* text(wxWindow* top, const char* name) {
    return dynamic_cast<wxTextCtrl*>(named(top, name));
  }
};

TEST_F(editor_window, the_editor_on_the_startup_placeholder) {
  ellip_ky_sav dialog(nullptr, editor_env());
  expect_control(&dialog, "ID_BUTTON1", "Cancel/Exit", 10);
  expect_control(&dialog, "ID_STATICTEXT1", "Make/Load/Save private elliptic key", 14);
  expect_control(&dialog, "ID_STATICTEXT11", "Add your \nacronym to ID", 8);
  expect_control(&dialog, "ID_STATICTEXT2", "Key_ID", 8);
  expect_control(&dialog, "ID_STATICTEXT3", "Full Name", 8);
  expect_control(&dialog, "ID_STATICTEXT4", "Key Domain: ", 7);
  expect_control(&dialog, "ID_STATICTEXT9", "Default Domain:", 7);
  expect_control(&dialog, "ID_STATICTEXT5", "Secret Key(hex): ", 8);
  expect_control(&dialog, "ID_BUTTON9", "show priv key \nfor 30 sec", 7);
  expect_control(&dialog, "ID_BUTTON6", "Load stored Key", 8);
  expect_control(&dialog, "ID_BUTTON4", "Refresh_A", 8);
  expect_control(&dialog, "ID_STATICTEXT6", "Public Key(not stored in private set):", 8);
  expect_control(&dialog, "ID_STATICTEXT7", "A_X:", 7);
  expect_control(&dialog, "ID_STATICTEXT8", "A_Y:", 7);
  expect_control(&dialog, "ID_BUTTON5", "Make New Key", 8);
  expect_control(&dialog, "ID_CHECKBOX1", "allow other domains for new key", 8);
  expect_control(&dialog, "ID_BUTTON2", "Store internally", 8);
  expect_control(&dialog, "ID_CHECKBOX2", "Store Public part also", 8);
  expect_control(&dialog, "ID_BUTTON3", "Export Publ. Part", 8, "Arial");
  expect_control(&dialog, "ID_BUTTON8", "Import Secret Key from File", 8);
  expect_control(&dialog, "ID_BUTTON10", "produce internal\nPublic Key entry", 7);
  expect_control(&dialog, "ID_BUTTON7", "Export Secret Key to File", 8);
  expect_control(&dialog, "ID_TEXTCTRL3", nullptr, 6);
  expect_control(&dialog, "ID_TEXTCTRL4", nullptr, 6);
  EXPECT_TRUE(named(&dialog, "ID_BUTTON7")->IsEnabled());
  EXPECT_TRUE(named(&dialog, "ID_BUTTON8")->IsEnabled());
  EXPECT_TRUE(named(&dialog, "ID_BUTTON2")->IsEnabled());
  EXPECT_FALSE(dynamic_cast<wxCheckBox*>(named(&dialog, "ID_CHECKBOX1"))->GetValue());
  EXPECT_TRUE(dynamic_cast<wxCheckBox*>(named(&dialog, "ID_CHECKBOX2"))->GetValue());
  EXPECT_TRUE(text(&dialog, "ID_TEXTCTRL4")->HasFlag(wxTE_PASSWORD));
  EXPECT_TRUE(text(&dialog, "ID_TEXTCTRL3")->HasFlag(wxTE_READONLY));
  // The placeholder has "42" as id and holder and 42 as its d, which the field shows in hex: 2 *
  // 16 + 10, so "2a".
  EXPECT_EQ(text(&dialog, "ID_TEXTCTRL1")->GetValue(), "42");
  EXPECT_EQ(text(&dialog, "ID_TEXTCTRL2")->GetValue(), "42");
  EXPECT_EQ(text(&dialog, "ID_TEXTCTRL3")->GetValue(), cur.name);
  EXPECT_EQ(text(&dialog, "ID_TEXTCTRL7")->GetValue(), cur.name);
  EXPECT_EQ(text(&dialog, "ID_TEXTCTRL4")->GetValue(), "2a");
  EXPECT_EQ(text(&dialog, "ID_TEXTCTRL5")->GetValue(), wxString::FromUTF8(hex_of(cur_privkey.Q.x)));
  EXPECT_TRUE(dialog.idle_timer().IsRunning());
  // One tick lasts 6000 ms. As the window closes at the 31st, an untouched editor stays open for
  // about 186 seconds.
  EXPECT_EQ(dialog.idle_timer().GetInterval(), 6000);

  // Moved well before the screenshot at 900 ms, so that the window has arrived at the place that
  // is read from the screen.
  after(400, [&] { dialog.Move(wxPoint(20, 20)); });
  after(900, [&] {
    EXPECT_TRUE(save_screenshot(&dialog, "key_pair_editor.png", wxPoint(20, 20)));
    // Enter in the d field and Refresh_A both derive the key anew.
    wxTextCtrl* d = text(&dialog, "ID_TEXTCTRL4");
    // ChangeValue() sends no text event, so the key is not derived until the Enter event below.
    // That event is processed at once, and its result can be checked on the next line: the blank
    // is dropped and "ab cd" becomes "abcd".
    d->ChangeValue("ab cd");
    wxCommandEvent enter(wxEVT_TEXT_ENTER, d->GetId());
    enter.SetEventObject(d);
    d->GetEventHandler()->ProcessEvent(enter);
    EXPECT_EQ(d->GetValue(), "abcd");
    EXPECT_EQ(hex_of(cur_privkey.d), "abcd");
    // An odd number of digits is filled up to whole bytes, so "123" comes back as "0123".
    d->ChangeValue("123");
    click(&dialog, "ID_BUTTON4");
    EXPECT_EQ(d->GetValue(), "0123");
    EXPECT_EQ(text(&dialog, "ID_TEXTCTRL5")->GetValue(),
              wxString::FromUTF8(hex_of(cur_privkey.Q.x)));
    click(&dialog, "ID_BUTTON1");
  });
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_EQ(login.logged_in, 1) << "Cancel/Exit wipes nothing";
  EXPECT_EQ(hex_of(cur_privkey.d), "0123");
}

// The ticks are handed to the dialog directly instead of waiting for the timer. Those with i from
// 0 to 29 must leave it open; the one with i = 30 wipes the login and the key and ends it.
TEST_F(editor_window, the_idle_timer_wipes_and_closes_at_its_31st_tick) {
  ellip_ky_sav dialog(nullptr, editor_env());
  after(500, [&] {
    for (int i = 0; i < 31; ++i) {
      wxTimerEvent tick(dialog.idle_timer());
      dialog.GetEventHandler()->ProcessEvent(tick);
      if (i < 30) {
        EXPECT_TRUE(dialog.IsModal()) << i;
      }
    }
  });
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_EQ(login.logged_in, 0);
  EXPECT_TRUE(is_placeholder_key(cur_privkey));
}

// The display holds the caller's string by reference but writes to it only on "Exit and update".
// Until then the typed lines stay in the field; on leaving, "12", "34" and "56" are joined to
// "123456".
TEST_F(editor_window, the_display_joins_the_lines_and_restarts_on_change) {
  wxString caller = "0abc";
  PWShow display(caller, nullptr, -1);
  expect_control(&display, "ID_BUTTON1", "Exit and Cancel", 7);
  expect_control(&display, "ID_STATICTEXT1",
                 "See secret private key below, you have 30 seconds to edit and update.", 11);
  expect_control(&display, "ID_BUTTON2", "Exit and update", 7);
  expect_control(&display, "ID_TEXTCTRL1", nullptr, 7);
  EXPECT_EQ(display.GetTitle(), "Show Private Key");
  wxTextCtrl* field = text(&display, "ID_TEXTCTRL1");
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->IsMultiLine());
  EXPECT_FALSE(field->HasFlag(wxTE_PASSWORD));
  EXPECT_EQ(field->GetValue(), "0abc");
  EXPECT_TRUE(display.countdown().IsRunning());
  EXPECT_TRUE(display.countdown().IsOneShot());
  after(400, [&] { display.Move(wxPoint(20, 600)); });
  after(900, [&] {
    EXPECT_TRUE(save_screenshot(&display, "private_key_display.png", wxPoint(20, 600)));
    const std::int64_t before = display.logic().deadline();
    field->SetValue("12\n34\n56");
    EXPECT_GE(display.logic().deadline(), before);
    EXPECT_TRUE(display.countdown().IsRunning());
    EXPECT_EQ(caller, "0abc");
    click(&display, "ID_BUTTON2");
  });
  EXPECT_EQ(display.ShowModal(), 1);
  EXPECT_EQ(caller, "123456");
  EXPECT_TRUE(rep.saw(pw_show_text::accepted));
}

// "Exit and Cancel" returns 0, drops the typed "ffff" and reports nothing.
TEST_F(editor_window, the_display_cancelled_leaves_the_text) {
  wxString caller = "0abc";
  PWShow display(caller, nullptr, -1);
  after(500, [&] {
    text(&display, "ID_TEXTCTRL1")->SetValue("ffff");
    click(&display, "ID_BUTTON1");
  });
  EXPECT_EQ(display.ShowModal(), 0);
  EXPECT_EQ(caller, "0abc");
  EXPECT_TRUE(rep.log.empty()) << rep.all();
}

// The masked one-line input, once it is up (the editor is modal as well).
AskInput* open_ask_input() {
  // The IsModal() test passes over an AskInput that exists but is not yet shown, or has already
  // been answered.
  for (wxWindowList::compatibility_iterator n = wxTopLevelWindows.GetFirst(); n; n = n->GetNext())
    if (auto* d = dynamic_cast<AskInput*>(n->GetData()); d && d->IsModal()) return d;
  return nullptr;
}

// Looks every 50 ms and starts itself again with one try less, so with 200 tries it gives up after
// about ten seconds. The function is captured by value because each timer outlives the call that
// set it.
void when_asked(std::function<void(AskInput*)> fn, int tries = 200) {
  after(50, [fn, tries] {
    if (AskInput* d = open_ask_input())
      fn(d);
    else if (tries > 0)
      when_asked(fn, tries - 1);
    else
      ADD_FAILURE() << "no password question came up";
  });
}

// The click on the export button returns only after both password questions are answered, since
// each runs its own modal loop inside it. The answers therefore come from when_asked() timers,
// which have to be set before the click.
TEST_F(editor_window, the_secret_key_export_asks_twice_masked_and_writes_the_file) {
  fs::create_directory(dir_ / "out");
  ellip_ky_sav dialog(nullptr, editor_env());
  // Takes the place of the file dialog. The path has no ending; the export adds ".ciph" itself, as
  // the listing at the end shows.
  dialog.logic().ports().export_questions.choose_path = [&](const wxString&) {
    return wpath("out/ann");
  };
  int asked = 0;
  const auto answer = [&](AskInput* ask) {
    ++asked;
    auto* field = dynamic_cast<wxTextCtrl*>(named(ask, "ID_TEXTCTRL2"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->HasFlag(wxTE_PASSWORD));
    // Forty ticks are more than the 31 that close an idle editor, so this shows that they do not
    // close it while a question is up.
    for (int i = 0; i < 40; ++i) {
      wxTimerEvent tick(dialog.idle_timer());
      dialog.GetEventHandler()->ProcessEvent(tick);
    }
    EXPECT_TRUE(dialog.IsModal());
    if (asked == 1) {
      EXPECT_EQ(text(ask, "ID_TEXTCTRL1")->GetValue(), wxString(export_text::ask));
      dialog.Move(wxPoint(20, 20));
      ask->Move(wxPoint(60, 120));
      // Both repainted where they now stand before the screen is read.
      for (int i = 0; i < 5; ++i) {
        dialog.Refresh();
        dialog.Update();
        ask->Raise();
        ask->Update();
        wxTheApp->Yield(true);
        wxMilliSleep(40);
      }
      EXPECT_TRUE(save_screen_rect(dialog.GetScreenRect().Union(ask->GetScreenRect()),
                                   "ellip_ky_sav_export_password.png"));
    } else {
      EXPECT_EQ(text(ask, "ID_TEXTCTRL1")->GetValue(), wxString(export_text::ask_again));
    }
    field->SetValue("two words");
    click(ask, "ID_BUTTON2");
  };
  std::function<void(AskInput*)> answer_and_wait;
  answer_and_wait = [&](AskInput* ask) {
    answer(ask);
    // Waits again only after the first answer. A wait set after the second would find no third
    // question and report a failure.
    if (asked == 1) when_asked(answer_and_wait);
  };
  after(500, [&] {
    // The key is derived first and then named: the id ends in "-3f0a", the extension that belongs
    // to d = 9518.
    text(&dialog, "ID_TEXTCTRL4")->ChangeValue("9518");
    click(&dialog, "ID_BUTTON4");
    text(&dialog, "ID_TEXTCTRL1")->ChangeValue("ann-3f0a");
    text(&dialog, "ID_TEXTCTRL2")->ChangeValue("Ann A");
    when_asked(answer_and_wait);
    click(&dialog, "ID_BUTTON7");
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(rep.saw(wxString(export_text::exported) + wpath("out/ann") + ".ciph" +
                        export_text::exported_end))
        << rep.all();
    // The ticks sent during both questions are gone, so the user has the full idle time again
    // after an export.
    EXPECT_EQ(dialog.logic().tick_count(), 0);
    EXPECT_TRUE(dialog.IsModal());
    click(&dialog, "ID_BUTTON1");
  });
  EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
  EXPECT_EQ(testsupport::listing(dir_ / "out"), std::vector<std::string>{"ann.ciph"});
  EXPECT_EQ(login.logged_in, 1);
}

}  // namespace
