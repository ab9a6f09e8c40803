// The program with its real login layer on a fresh local data folder: the
// first start sets the passphrase through the first-run dialog, the second
// logs in through the login dialog, passes the inactivity guard and changes
// the passphrase from the menu, and the third logs in with the new
// passphrase.
#include <gtest/gtest.h>

#include <deque>

#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "../../common/tests/gui_test_util.h"
#include "app/app_wiring.h"
#include "app/paxhold_frame.h"
#include "app_test_util.h"
#include "main_window_run.h"

using namespace app_test;
using namespace gui_test;

namespace {

void type(wxWindow* top, const char* name, const char* text) {
  auto* f = dynamic_cast<wxTextCtrl*>(named(top, name));
  ASSERT_NE(f, nullptr) << name;
  f->ChangeValue(text);
}

void enter(wxWindow* top, const char* name) {
  wxWindow* f = named(top, name);
  ASSERT_NE(f, nullptr) << name;
  wxCommandEvent ev(wxEVT_TEXT_ENTER, f->GetId());
  ev.SetEventObject(f);
  f->GetEventHandler()->ProcessEvent(ev);
}

constexpr const char* first_pw = "Wolken ueber dem Fjord";
constexpr const char* second_pw = "Moewen ueber dem Hafen";

class ProgramLogin : public folder_test {
protected:
  void SetUp() override {
    folder_test::SetUp();
    put(path("x_secrets/local.flg"), "");
    put(path("seed.bin"), std::string(300, 'q'));
    fs::current_path(dir_);
    prompts.file = wxString::FromUTF8(path("seed.bin").c_str());
  }
  void TearDown() override {
    pending_timers().clear();
    folder_test::TearDown();
  }

  // One start of the program: its objects, the real wiring (with a scripted
  // pool file choice), the main window; `drive` runs inside the first modal
  // dialog of the start-up. `use` runs while the window is open, if it is.
  // Returns whether the start-up kept the window open.
  bool start(std::function<void(wxDialog*)> drive, std::function<void(paxholdFrame&)> use = {}) {
    program_context ctx;
    app_wiring wiring(ctx);
    ctx.the_pool.set_file_hash(pattern_hash<29, 3>);
    ctx.the_pool.set_prompts(&prompts);
    when_modal(std::move(drive));
    return run_main_window(wiring.services(), [&](paxholdFrame& frame) {
      logged_in = ctx.login.logged_in;
      if (use) use(frame);
      wxCommandEvent quit(wxEVT_MENU, paxholdFrame::entry_id(menu_entry::quit));
      frame.GetEventHandler()->ProcessEvent(quit);
    });
  }

  bool has(const std::string& name) const { return fs::exists(path("x_secrets/" + name)); }

  one_file_prompts prompts;
  recording_reporter rec;
  std::uint8_t logged_in = 0;
};

TEST_F(ProgramLogin, FirstRunLoginGuardAndPassphraseChange) {
  // First start on a fresh folder: the passphrase is set, no key pair; the
  // window stays.
  rec.yes_no = {0};
  EXPECT_TRUE(start([](wxDialog* d) {
    EXPECT_NE(named(d, "ID_SALT_INI"), nullptr) << "the first-run dialog";
    type(d, "ID_TEXTCTRL1", first_pw);
    type(d, "ID_TEXTCTRL2", first_pw);
    enter(d, "ID_TEXTCTRL2");
  }, [](paxholdFrame& f) {
    EXPECT_TRUE(f.item(menu_entry::change_passphrase)->IsEnabled());
  }));
  EXPECT_EQ(logged_in, 1);
  EXPECT_FALSE(rec.saw("resetted and blanked private keys"));
  for (const char* f : {"ell_knamfile.knf_c3", "ell_Keyfile.kyf_c3", "e_ell_knamfile.knf_c3",
                        "e_ell_Keyfile.kyf_cph", "salt.txt", "old_salts.txt", "paphr_hash.gruv",
                        "ellipse_list.els", "ellipse_list.els.mac"})
    EXPECT_TRUE(has(f)) << f;
  EXPECT_FALSE(has("e_ell_Keyfile.kyf_c3"));
  EXPECT_TRUE(has("randpool.rnpl")) << "stored at exit, logged in";

  // Second start: the login dialog; the guard passes; the passphrase changes.
  bool changed = false;
  EXPECT_TRUE(start([](wxDialog* d) {
    EXPECT_NE(named(d, "ID_LEGACY_BOX"), nullptr) << "the login dialog";
    type(d, "ID_TEXTCTRL1", first_pw);
    click(d, "ID_BUTTON1");
  }, [&](paxholdFrame& f) {
    EXPECT_TRUE(f.context().login.logged_in);
    when_modal([](wxDialog* d) {
      EXPECT_NE(named(d, "ID_SPINCTRL1"), nullptr) << "the passphrase change";
      type(d, "ID_TEXTCTRL1", first_pw);
      type(d, "ID_TEXTCTRL2", second_pw);
      type(d, "ID_TEXTCTRL3", second_pw);
      enter(d, "ID_TEXTCTRL3");
    });
    wxCommandEvent change(wxEVT_MENU, paxholdFrame::entry_id(menu_entry::change_passphrase));
    f.GetEventHandler()->ProcessEvent(change);
    changed = rec.saw("Passphrase change successful!");
  }));
  EXPECT_TRUE(changed);

  // Third start: the old passphrase is refused, then the new one is taken.
  EXPECT_TRUE(start([](wxDialog* d) {
    type(d, "ID_TEXTCTRL1", first_pw);
    click(d, "ID_BUTTON1");
    EXPECT_TRUE(d->IsModal());
    type(d, "ID_TEXTCTRL1", second_pw);
    click(d, "ID_BUTTON1");
  }));
  EXPECT_TRUE(rec.saw("Wrong Passphrase!"));
  EXPECT_EQ(logged_in, 1);

  // After the passphrase change every file the program made in the data
  // folder is still private to the user (the flag file is the user's).
  std::vector<std::string> readable;
  for (const auto& e : fs::directory_iterator(path("x_secrets")))
    if (e.is_regular_file() && e.path().filename() != "local.flg" &&
        mode_of(e.path().string()) != 0600)
      readable.push_back(e.path().filename().string());
  EXPECT_EQ(readable, std::vector<std::string>{});
}

}  // namespace
