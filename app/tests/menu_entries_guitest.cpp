// Every entry of the main menu opened from a logged-in main window of the
// program's real wiring: the first start sets the passphrase, then each of
// the 29 entries is chosen in the menu, its dialog is found by its window
// names and closed, and the window is still open and logged in afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <wx/choice.h>
#include <wx/textctrl.h>

#include "../../common/tests/gui_test_util.h"
#include "app/app_wiring.h"
#include "app/info_actions.h"
#include "app/paxhold_frame.h"
#include "app/settings_dialog.h"
#include "app_test_util.h"
#include "ecc/domain_selector.h"
#include "ecc/get_prime.h"
#include "ecrypt/deciph_dialog.h"
#include "ecrypt/elliptic_encipher.h"
#include "ecrypt/enciph_n_authent.h"
#include "gnupg/gnupg_select.h"
#include "gnupg/gpg_file_dialogs.h"
#include "gnupg/gpg_key_dialogs.h"
#include "gnupg/gpg_key_ops.h"
#include "keys/del_imp_priv.h"
#include "keys/delete_pub.h"
#include "keys/ellip_ky_sav.h"
#include "keys/load_save_pub.h"
#include "login/chang_pasphr.h"
#include "main_window_run.h"
#include "primitives/seedial.h"
#include "signing/elliptic_verify.h"
#include "signing/sign_ellip.h"
#include "signing/time_verify.h"
#include "signing/timstamp.h"
#include "symmetric/advancd_symm.h"
#include "symmetric/makehash.h"
#include "testsupport/gnupg_home.h"

using namespace app_test;
using namespace gui_test;

namespace {

// Goes into both fields of the first-run dialog, so the two must agree. The program is started
// once here, and no login dialog needs it again.
constexpr const char* passphrase = "Kraniche ueber dem Moor";

// ChangeValue sets the text without sending a text event, so handlers for text changes do not run.
// A missing control, or one that is no wxTextCtrl, fails the test, but ASSERT only leaves this
// helper and the caller goes on.
void type(wxWindow* top, const char* name, const char* text) {
  auto* f = dynamic_cast<wxTextCtrl*>(named(top, name));
  ASSERT_NE(f, nullptr) << name;
  f->ChangeValue(text);
}

// Sends the Enter key's command event straight to the control's handlers. ProcessEvent is
// synchronous, so whatever the dialog does on Enter has been done on return.
void enter(wxWindow* top, const char* name) {
  wxWindow* f = named(top, name);
  ASSERT_NE(f, nullptr) << name;
  wxCommandEvent ev(wxEVT_TEXT_ENTER, f->GetId());
  ev.SetEventObject(f);
  f->GetEventHandler()->ProcessEvent(ev);
}

// Each instantiation is a plain function, so its address fits entry_case::kind and the table can
// hold a class check per row. A class derived from dialog_class passes too.
template <class dialog_class>
bool is(wxDialog* d) {
  return dynamic_cast<dialog_class*>(d) != nullptr;
}

// One entry: the dialog it opens (its class and window names only it has
// among the program's dialogs), or, for the entries that only inform, the
// box it reports.
struct entry_case {
  menu_entry entry;
  bool (*kind)(wxDialog*);  // null: no dialog of its own
  // All of these must be found in the dialog. Single names recur between rows (ID_LISTBOX1 is in
  // several), so the class and the whole set count together. Empty where kind is null.
  std::vector<const char*> names;
  // Null leaves the caption unchecked, as for check_domain. Rows with a dialog leave out caption
  // and text, which are then null and never read.
  const char* caption;  // the reported box's caption (titled boxes)
  const char* text;     // a part of the reported text
};

// The rows run in this order on one window, so state left by one entry is there for the next.
// Built on the first call and shared afterwards.
const std::vector<entry_case>& cases() {
  static const std::vector<entry_case> c = {
      {menu_entry::change_passphrase, &is<changPasphr>, {"ID_SPINCTRL1", "ID_TEXTCTRL5"}},
      {menu_entry::settings, &is<Settings>, {"ID_CHOICE1", "ID_CHOICE2", "ID_BUTTON4"}},
      {menu_entry::seed_rng, &is<Seedial>, {"ID_BUTTON2", "ID_TEXTCTRL1"}},
      {menu_entry::ellip_sign, &is<sign_ellip>, {"ID_STATICBITMAP1", "ID_CHECKBOX1", "ID_BUTTON5"}},
      {menu_entry::ellip_verify, &is<elliptic_verify>, {"ID_TEXTCTRL9", "ID_BUTTON7"}},
      {menu_entry::ellip_encrypt, &is<elliptic_encipher>, {"ID_NADABOX", "ID_TEXTCTRL7"}},
      {menu_entry::ellip_decrypt, &is<deciph_dialog>, {"ID_CHECKBOX1", "ID_BUTTON4"}},
      {menu_entry::sign_encrypt, &is<enciph_n_authent>, {"ID_NADACHECKBOX", "ID_CHOICE2"}},
      {menu_entry::make_timestamp, &is<timstamp>, {"ID_STAMPEE_CTRL", "ID_CLI_NAM"}},
      {menu_entry::check_timestamp, &is<time_verify>, {"ID_STAMPEE_CTRL", "ID_EVALCTRL"}},
      {menu_entry::create_privkey, &is<ellip_ky_sav>, {"ID_TEXTCTRL7", "ID_BUTTON9"}},
      {menu_entry::edit_pubkeys, &is<DeletePubEllky>, {"ID_EXP_BUTTON", "ID_LISTBOX1"}},
      {menu_entry::edit_privkeys, &is<Del_imp_priv>, {"ID_LISTBOX1", "ID_BUTTON3"}},
      {menu_entry::load_save_public, &is<LoadSave_ell_pub>, {"ID_TEXTCTRL5", "ID_BUTTON4"}},
      {menu_entry::domain_dialog, &is<DomainSelector>, {"ID_LISTBOX1", "ID_BUTTON13"}},
      {menu_entry::check_domain, nullptr, {}, nullptr, "Domain passed all Tests"},
      {menu_entry::view_domain, nullptr, {}, view_domain_caption, "Domain Name:   p256r1\nCurvePar A: "},
      // gpg is chosen here: the six operations below open only after it.
      {menu_entry::gpg_select, &is<gnupg_select>, {"ID_CHOICE1"}},
      {menu_entry::gpg_manage_pub, &is<gpg_add_pub>, {"ID_LISTBOX1", "ID_TEXTCTRL2", "ID_BUTTON6"}},
      {menu_entry::gpg_manage_priv, &is<gpg_manag_priv>, {"ID_LISTBOX1", "ID_BUTTON6"}},
      {menu_entry::gpg_sign, &is<gnupg_sign>, {"ID_TEXTCTRL4", "ID_BUTTON4"}},
      {menu_entry::gpg_verify, &is<gpg_verify>, {"ID_TEXTCTRL5", "ID_BUTTON6"}},
      {menu_entry::gpg_encrypt, &is<gpg_enc_dialog>, {"ID_TEXTCTRL4", "ID_BUTTON4"}},
      {menu_entry::gpg_decrypt, &is<gpg_dec_dialog>, {"ID_TEXTCTRL2", "ID_BUTTON3"}},
      {menu_entry::hardened_encrypt, &is<advancd_symm>, {"ID_LEGACY_BOX", "ID_BUTTON7"}},
      {menu_entry::make_hash, &is<makehash>, {"ID_STATICTEXT5", "ID_CHOICE1"}},
      {menu_entry::make_prime, &is<get_prime>, {"ID_CHECKBOX1", "ID_BUTTON6"}},
      {menu_entry::about, nullptr, {}, about_caption, "\nQuillmark b55 \nsigner and verifier"},
  };
  return c;
}

// Points GNUPGHOME at a home of its own for the length of a test. home_ is a member, so it
// outlives TearDown, and the variable is put back before that object goes.
class MenuEntries : public folder_test {
protected:
  void SetUp() override {
    folder_test::SetUp();
    put(path("x_secrets/local.flg"), "");
    fs::create_directories(dir_ / "key_tray");
    put(path("seed.bin"), std::string(300, 'q'));
    // The working directory belongs to the whole process, not to this fixture.
    fs::current_path(dir_);
    prompts.file = wxString::FromUTF8(path("seed.bin").c_str());
    // The old value is copied into old_home_ before setenv, because setenv may invalidate the
    // pointer getenv returned.
    const char* old_home = std::getenv("GNUPGHOME");
    had_home_ = old_home != nullptr;
    if (had_home_) old_home_ = old_home;
    ::setenv("GNUPGHOME", home_.path().c_str(), 1);
  }
  void TearDown() override {
    pending_timers().clear();
    // A variable that was unset must be removed again: setting it to an empty string would be a
    // different state for later tests.
    if (had_home_)
      ::setenv("GNUPGHOME", old_home_.c_str(), 1);
    else
      ::unsetenv("GNUPGHOME");
    folder_test::TearDown();
  }

  testsupport::gnupg_home home_;
  bool had_home_ = false;
  std::string old_home_;
  one_file_prompts prompts;
  recording_reporter rec;
};

TEST_F(MenuEntries, EveryEntryOpensItsDialogFromALoggedInWindow) {
  ASSERT_TRUE(home_.ok());
  {
    // The key is made with a gnupg_state local to this block. The program's own ctx.gnupg is not
    // touched, so the gpg operations still have to be enabled through the gpg_select entry.
    gnupg_state st;
    st.gpg_prefix = "gpg ";
    gpg_env maker{st, nullptr, 120000};
    gpg_key_params p;
    p.name = "Mo Menu";
    p.email = "mo@example.org";
    p.algorithm = "RSA";
    p.length = "1024";
    p.validity = "5y";
    p.passphrase = "menu words";
    ASSERT_TRUE(gpg_make_key(maker, p));
  }
  // wiring is built on ctx and so must be declared after it: locals are destroyed in reverse
  // order.
  program_context ctx;
  app_wiring wiring(ctx);
  ctx.the_pool.set_file_hash(pattern_hash<29, 3>);
  ctx.the_pool.set_prompts(&prompts);
  rec.yes_no = {0};  // no first key pair
  // Has to be armed before run_main_window, since the first-run dialog is modal and comes up
  // during the start-up, before the lambda below gets the frame.
  when_modal([](wxDialog* d) {
    type(d, "ID_TEXTCTRL1", passphrase);
    type(d, "ID_TEXTCTRL2", passphrase);
    enter(d, "ID_TEXTCTRL2");
  });
  // Stays false if an ASSERT leaves the lambda early. That return ends only the lambda, and the
  // checks after run_main_window still run.
  bool quit_ran = false;
  const bool open = run_main_window(wiring.services(), [&](paxholdFrame& frame) {
    ASSERT_EQ(ctx.login.logged_in, 1);
    // Every entry but "Logout and Quit" (last, below) has its row.
    std::vector<menu_entry> covered;
    // Two checks together: each entry except quit must have a row, and the count must fit (28 rows
    // + 1 = 29), so a row entered twice is noticed as well.
    for (const entry_case& c : cases()) covered.push_back(c.entry);
    for (const menu_item& it : menu_table())
      if (it.entry != menu_entry::quit)
        EXPECT_NE(std::find(covered.begin(), covered.end(), it.entry), covered.end()) << it.label;
    EXPECT_EQ(cases().size() + 1, menu_entry_count);

    for (const entry_case& c : cases()) {
      const char* label = menu_item_of(c.entry).label;
      SCOPED_TRACE(label);
      // Needed because the event below goes straight to the frame's handler, past the greyed-out
      // state of a menu item. For the gpg operations it holds only after the gpg_select row has
      // run.
      ASSERT_TRUE(frame.item(c.entry)->IsEnabled());
      bool right_kind = false;
      std::vector<std::string> missing;
      if (c.kind != nullptr) {
        // Captures locals of this pass by reference. That works because the dialog is modal: the
        // lambda runs while ProcessEvent below is still waiting.
        when_modal([&](wxDialog* d) {
          right_kind = c.kind(d);
          for (const char* n : c.names)
            if (named(d, n) == nullptr) missing.push_back(n);
          // Closing this dialog like the others would leave the gpg operations disabled and fail
          // the rows after it. SetSelection sends no event, so the choice takes effect through the
          // button.
          if (c.entry == menu_entry::gpg_select) {
            auto* choice = dynamic_cast<wxChoice*>(named(d, "ID_CHOICE1"));
            ASSERT_NE(choice, nullptr);
            choice->SetSelection(1);  // gpg
            click(d, "ID_BUTTON1");
          } else {
            close_box(d);  // as the window manager sends it
          }
        });
      }
      // A text reported by an earlier entry must not count as this one's message.
      rec.clear();
      wxCommandEvent choose(wxEVT_MENU, paxholdFrame::entry_id(c.entry));
      frame.GetEventHandler()->ProcessEvent(choose);
      // If no dialog came up, its timer could fire in a later pass with references to locals that
      // are gone.
      pending_timers().clear();

      if (c.kind != nullptr) {
        // With no dialog at all, missing stays empty and only this check fails.
        EXPECT_TRUE(right_kind) << "its dialog came up";
        EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
      } else {
        // Only a message, through the reporting seam: no dialog of its own.
        bool reported = false;
        // One matching box is enough; others may be in the log, and all are printed on failure.
        for (const recording_reporter::entry& e : rec.log)
          if (e.text.Find(wxString::FromUTF8(c.text)) != wxNOT_FOUND &&
              (c.caption == nullptr || e.caption == wxString::FromUTF8(c.caption)))
            reported = true;
        EXPECT_TRUE(reported) << rec.all();
      }
      EXPECT_EQ(modal_dialog(), nullptr) << "nothing left open";
      EXPECT_EQ(ctx.login.logged_in, 1) << "still logged in";
      EXPECT_TRUE(frame.IsShown());
      // wxWidgets deletes a top-level window later, from idle time, so a closed frame can still be
      // alive here. Being on the destruction list is what tells.
      EXPECT_FALSE(wxTheApp->IsScheduledForDestruction(&frame)) << "the window stays";
    }
    // The prefix set by gpg_select has survived the gpg operations after it.
    EXPECT_EQ(ctx.gnupg.gpg_prefix, "gpg ");
    EXPECT_TRUE(frame.controller().gpg_ops_enabled());

    // The 29th: "Logout and Quit" closes the window, writing the settings.
    wxCommandEvent quit(wxEVT_MENU, paxholdFrame::entry_id(menu_entry::quit));
    frame.GetEventHandler()->ProcessEvent(quit);
    // The frame may be examined after quit because its deletion is deferred; run_main_window spins
    // the events until it is gone.
    quit_ran = wxTheApp->IsScheduledForDestruction(&frame) || frame.IsBeingDeleted();
  });
  EXPECT_TRUE(open);
  EXPECT_TRUE(quit_ran);
  EXPECT_TRUE(fs::exists(path("x_secrets/settings.txt")));
}

}  // namespace
