// What a new user meets, with the program's real wiring on an empty home
// folder: the data-folder question creates the data folder and its key
// folder, one start ends in a logged-in main window (with the first key
// pair and the built-in domain list) without a single alarming message, and
// the second start logs in by typing the passphrase and pressing Enter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <optional>

#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "../../common/tests/gui_test_util.h"
#include "app/app_wiring.h"
#include "app/paxhold_frame.h"
#include "app_test_util.h"
#include "main_window_run.h"
#include "ecc/dom_mac.h"

using namespace app_test;
using namespace gui_test;

namespace {

constexpr const char* passphrase = "Reiher am stillen Weiher";

// The seed file the user picks (the file chooser itself is the toolkit's).
class seed_choice : public pool_prompts {
public:
  wxString file;
  wxString select_file(const wxString&) override { return file; }
  // The line of random keys the pool asks for beside the file.
  int ask_input(const wxString&, wxString& answer) override {
    answer = "qwpeoirutyalskdjfhg";
    return 1;
  }
};

// Every message and question of the program, answered as a new user would:
// yes to the first key pair, a holder name.
class new_user : public headless_reporter {
public:
  new_user() { set_reporter(this); }
  ~new_user() override { set_reporter(nullptr); }
  int news(const wxString& text) override {
    log.push_back(utf8(text));
    return 1;
  }
  int thrown(const wxString& text, int) override {
    log.push_back(utf8(text));
    return 1;
  }
  int ask_yes_no(const wxString& q) override {
    log.push_back(utf8(q));
    return 1;
  }
  int ask_input(const wxString& prompt, wxString& answer) override {
    log.push_back(utf8(prompt));
    answer = "Ann Example";
    return 1;
  }
  // The recorded texts that tell a user something is wrong.
  std::vector<std::string> alarms() const {
    static const char* const words[] = {"rror",    "amage",   "ntruder", "lanked", "ALERT",
                                        "Alert",   "arning",  "not found", "Cannot",
                                        "could not", "altered", "FAILED",  "orrupt", "legacy"};
    std::vector<std::string> found;
    for (const std::string& t : log)
      for (const char* w : words)
        if (t.find(w) != std::string::npos) found.push_back(t);
    return found;
  }
  std::vector<std::string> log;
};

class FirstStart : public folder_test {
protected:
  void SetUp() override {
    folder_test::SetUp();
    home_ = path("home");
    fs::create_directories(home_);
    fs::create_directories(path("work"));
    put(path("home/Pictures/holiday.jpg"), std::string(4000, 'h'));
    fs::current_path(path("work"));
    if (const char* h = std::getenv("HOME")) old_home_ = h;
    ::setenv("HOME", home_.c_str(), 1);
    prompts_.file = wxString::FromUTF8(path("home/Pictures/holiday.jpg").c_str());
  }
  void TearDown() override {
    pending_timers().clear();
    if (old_home_)
      ::setenv("HOME", old_home_->c_str(), 1);
    else
      ::unsetenv("HOME");
    folder_test::TearDown();
  }

  // One start of the program with its real wiring (the seed file chosen by
  // script). `use` runs while the main window is open; the window is then
  // closed by its close box. Returns whether the start-up kept it open.
  bool start(std::function<void(paxholdFrame&)> use) {
    program_context ctx;
    app_wiring wiring(ctx);
    ctx.the_pool.set_prompts(&prompts_);
    return run_main_window(wiring.services(), [&](paxholdFrame& frame) {
      logged_in_ = ctx.login.logged_in;
      use(frame);
      frame.Close();
    });
  }

  std::string data(const std::string& name = "") const {
    return home_ + "/.config/quilmk/x_secrets" + (name.empty() ? "" : "/" + name);
  }
  // The files of the data folder that others could read.
  std::vector<std::string> not_private() const {
    std::vector<std::string> open;
    for (const auto& e : fs::directory_iterator(data()))
      if (e.is_regular_file() && mode_of(e.path().string()) != 0600)
        open.push_back(e.path().filename().string());
    return open;
  }

  std::string home_;
  std::optional<std::string> old_home_;
  seed_choice prompts_;
  new_user user_;
  std::uint8_t logged_in_ = 0;
};

// The pointer over the window and the window raised: without a window
// manager the keyboard then goes to it.
void keyboard_to(wxWindow* top) {
  top->Raise();
  wxUIActionSimulator().MouseMove(top->GetScreenRect().GetPosition() + wxPoint(30, 30));
  wxTheApp->Yield(true);
}

TEST_F(FirstStart, OneStartToALoggedInWindowThenEnterLogsIn) {
  // First start: Ok to the data-folder question, then the first-run set-up.
  std::vector<std::string> dialogs;
  when_modal([&](wxDialog* question) {
    dialogs.push_back("question");
    when_modal([&](wxDialog* setup) {
      dialogs.push_back(named(setup, "ID_SALT_INI") ? "set-up" : "other");
      auto* first = dynamic_cast<wxTextCtrl*>(named(setup, "ID_TEXTCTRL1"));
      auto* again = dynamic_cast<wxTextCtrl*>(named(setup, "ID_TEXTCTRL2"));
      ASSERT_TRUE(first && again);
      first->ChangeValue(passphrase);
      again->ChangeValue(passphrase);
      keyboard_to(setup);
      again->SetFocus();
      wxTheApp->Yield(true);
      wxUIActionSimulator().Char(WXK_RETURN);
    });
    click(question, "ID_OK");
  });
  std::vector<std::string> listed;  // the domain names, each row's first word
  bool list_alarm = false;
  EXPECT_TRUE(start([&](paxholdFrame& f) {
    // Beside the test program: the working folder is the test's own.
    const std::string shot = (old_cwd_ / "first_start.png").string();
    EXPECT_TRUE(save_screenshot(&f, wxString::FromUTF8(shot.c_str()), wxPoint(620, 40)));
    // The domain list dialog shows the built-in domains, and leaving it
    // raises no alarm.
    when_modal([&](wxDialog* d) {
      if (auto* list = dynamic_cast<wxListBox*>(named(d, "ID_LISTBOX1")))
        for (const wxString& row : list->GetStrings()) listed.push_back(utf8(row.BeforeFirst(' ')));
      after(300, [&] {
        if (auto* q = dynamic_cast<dom_mac*>(modal_dialog())) {
          list_alarm = true;
          click(q, "ID_BUTTON3");
        }
      });
      click(d, "ID_BUTTON2");
    });
    wxCommandEvent open(wxEVT_MENU, paxholdFrame::entry_id(menu_entry::domain_dialog));
    f.GetEventHandler()->ProcessEvent(open);
  })) << ::testing::PrintToString(user_.log);
  const std::vector<std::string> shown = {"question", "set-up"};
  EXPECT_EQ(dialogs, shown);
  EXPECT_EQ(logged_in_, 1);
  EXPECT_EQ(user_.alarms(), std::vector<std::string>{}) << ::testing::PrintToString(user_.log);
  EXPECT_FALSE(list_alarm);
  for (const char* name : {"p256r1", "stretchdom_253", "stretchdom_1024", "brenic_768_1"})
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end())
        << name << " in " << ::testing::PrintToString(listed);
  EXPECT_EQ(listed.size(), 4u);

  // The folders, made private.
  EXPECT_EQ(mode_of(data()), 0700);
  EXPECT_EQ(mode_of(home_ + "/.config/quilmk/key_tray"), 0700);
  for (const char* f : {"ell_knamfile.knf_c3", "ell_Keyfile.kyf_c3", "e_ell_knamfile.knf_c3",
                        "e_ell_Keyfile.kyf_cph", "salt.txt", "old_salts.txt", "paphr_hash.gruv",
                        "ellipse_list.els", "ellipse_list.els.mac", "randpool.rnpl",
                        "settings.txt"})
    EXPECT_TRUE(fs::exists(data(f))) << f;
  EXPECT_EQ(not_private(), std::vector<std::string>{});
  EXPECT_EQ(mode_of(path("home/Pictures/holiday.jpg")), 0644) << "the seed file is not touched";

  // Second start: the login dialog, the passphrase typed and Enter pressed.
  user_.log.clear();
  bool login_dialog = false;
  when_modal([&](wxDialog* d) {
    login_dialog = named(d, "ID_LEGACY_BOX") != nullptr;
    wxWindow* field = named(d, "ID_TEXTCTRL1");
    ASSERT_NE(field, nullptr);
    keyboard_to(d);
    field->SetFocus();
    wxTheApp->Yield(true);
    wxUIActionSimulator sim;
    sim.Text(passphrase);
    wxTheApp->Yield(true);
    sim.Char(WXK_RETURN);
    after(8000, [d] {
      if (d->IsModal()) close_box(d);  // Enter that went nowhere
    });
  });
  logged_in_ = 0;
  EXPECT_TRUE(start([](paxholdFrame&) {})) << ::testing::PrintToString(user_.log);
  EXPECT_TRUE(login_dialog);
  EXPECT_EQ(logged_in_, 1);
  EXPECT_EQ(user_.alarms(), std::vector<std::string>{}) << ::testing::PrintToString(user_.log);
  EXPECT_EQ(not_private(), std::vector<std::string>{});
}

}  // namespace
