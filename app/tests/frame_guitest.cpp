/*
 * Drives the real main window through its menu events and checks what the dialogs, the shared
 * context and the data folder show afterwards. The fixture prepares a folder that starts in local
 * mode with a scripted login and hands its services to a paxholdFrame. A handler is queued with
 * when_modal before the menu event is sent, because a modal dialog keeps the event call from
 * returning until the handler has ended it. At the end settle runs the event loop until the weak
 * reference is empty, and only then can work done on destruction be checked.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <wx/choice.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/statbmp.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include "../../common/tests/gui_test_util.h"
#include "app/app_wiring.h"
#include "app/paxhold_frame.h"
#include "app/settings_file.h"
#include "app_test_util.h"
#include "gnupg/gpg_file_dialogs.h"
#include "gnupg/gpg_key_dialogs.h"
#include "gnupg/gpg_key_ops.h"
#include "signing/sign_ellip.h"
#include "testsupport/gnupg_home.h"
#include "testsupport/recording_reporter.h"

using namespace app_test;
using namespace gui_test;

namespace {

// A prepared working folder in local mode with a passphrase check file (so
// the login path runs), a scripted login and the real pool, Settings,
// remix dialog, view and About.
class MainWindow : public folder_test {
protected:
  // The files must lie in place before a window is built, since the start-up looks for them
  // through paths relative to the working folder. local.flg selects local mode, so HOME is not
  // asked for, and paphr_hash.gruv makes login_and_pool take run_login instead of the first-run
  // set-up. The file hash is replaced by a fixed pattern: pattern_hash<13, 5> yields 5, 18, 31 and
  // so on, with byte 20 wrapping from 265 to 9.
  void SetUp() override {
    folder_test::SetUp();
    put(path("x_secrets/local.flg"), "");
    put(path("x_secrets/paphr_hash.gruv"), "check");
    put(path("seed.bin"), std::string(300, 'q'));
    fs::current_path(dir_);
    prompts.file = wxString::FromUTF8(path("seed.bin").c_str());
    ctx.the_pool.set_file_hash(pattern_hash<13, 5>);
    ctx.the_pool.set_prompts(&prompts);
  }
  void TearDown() override {
    pending_timers().clear();
    msg_dialog_on = true;
    folder_test::TearDown();
  }
  void copy_pictures() {
    for (const char* f : {"quilmk_icon.png", "quilmk_icon.xpm", "elliptic_m5_p4_360e_a.png",
                          "unterschrift.png"}) {
      fs::copy_file(fs::path(QK_APP_RESOURCES) / f, dir_ / f);
    }
  }
  frame_services services() {
    return frame_services{ctx,    files,
                          env,    pool,
                          login,  domains,
                          [] { return true; },
                          nullptr,
                          [](paxholdFrame& f) { return program_tools(f, [] { return true; }); }};
  }
  // The services with a guard that counts its runs in `runs` and lets
  // every action through.
  frame_services counted_services(int& runs) {
    // Only check_armed is replaced. The guard that services() hands to program_tools keeps
    // answering true without counting, so a test can expect runs to grow by exactly one for a menu
    // entry. The lambda holds runs by reference, so the counter has to live as long as the
    // services are used.
    frame_services s = services();
    s.check_armed = [&runs] {
      ++runs;
      return true;
    };
    return s;
  }
  // A main window over `s` that got through its start, shown; `weak`
  // follows it. Fails the test when the start closed it.
  static void show_frame(frame_services& s, wxWeakRef<wxFrame>& weak, paxholdFrame*& frame) {
    frame = new paxholdFrame(nullptr, wxID_ANY, s);
    weak = frame;
    // A fatal assertion returns only from this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE; otherwise they would go on with a window that is already closing.
    ASSERT_FALSE(frame->startup_result().close);
    frame->Show();
  }
  // Lets the toolkit destroy what was closed.
  // Runs the event loop until the frame is gone, for at most ten seconds:
  // on a loaded machine the X server may need many more rounds than usual.
  static void settle(const wxWeakRef<wxFrame>& w) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The time limit counts only after 200 rounds: a slow machine gets those even if they take
    // longer than ten seconds, and a fast one goes on until the deadline, sleeping 5 ms a round so
    // that it does not spin. The loop ends early once w is empty.
    for (int i = 0; w && (i < 200 || std::chrono::steady_clock::now() < until); ++i) {
      wxTheApp->Yield(true);
      wxTheApp->ProcessIdle();
      if (i >= 200) wxMilliSleep(5);
    }
  }

  // Members are built in this order and destroyed in reverse. pool, login and domains are
  // constructed from ctx, and login from log as well, so both have to stay above them.
  program_context ctx;
  one_file_prompts prompts;
  call_log log;
  fake_environment env;
  test_file_system files;
  rand_pool_service pool{ctx.the_pool};
  fake_login login{ctx, log};
  program_domain_services domains{ctx};
};

// Walks the bar and menu_table() side by side with one running row, so it passes only when the
// table lists its entries in display order and keeps the rows of a submenu together. A single
// missing or extra item shifts the comparison for what follows it, so the first failure reported
// is the one to look at.
void expect_menu_bar(wxMenuBar* bar) {
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->GetMenuCount(), menus_in_order().size());
  std::size_t row = 0;
  for (std::size_t m = 0; m < menus_in_order().size(); ++m) {
    EXPECT_EQ(bar->GetMenuLabel(int(m)), menus_in_order()[m].label);
    wxMenu* menu = bar->GetMenu(int(m));
    for (wxMenuItem* item : menu->GetMenuItems()) {
      if (wxMenu* sub = item->GetSubMenu()) {
        EXPECT_TRUE(item->GetHelp().empty());
        // Peeks at the row without advancing: the item that opens the submenu has no row in the
        // table, so its first child supplies the submenu id. Real ids start at 1, so id 1 reads
        // submenus_in_order()[0].
        const menu_item& first = menu_table()[row];
        EXPECT_EQ(item->GetItemLabel(),
                  submenus_in_order()[std::size_t(first.submenu) - 1].label);
        for (wxMenuItem* in : sub->GetMenuItems()) {
          const menu_item& it = menu_table()[row++];
          EXPECT_EQ(it.submenu, first.submenu);
          EXPECT_EQ(in->GetItemLabel(), it.label);
          EXPECT_EQ(in->GetHelp(), it.help);
          EXPECT_EQ(in->GetKind(), wxITEM_NORMAL);
          EXPECT_EQ(in->GetId(), paxholdFrame::entry_id(it.entry));
        }
        continue;
      }
      const menu_item& it = menu_table()[row++];
      EXPECT_EQ(std::size_t(it.menu), m);
      EXPECT_EQ(it.submenu, submenu_id::none);
      EXPECT_EQ(item->GetItemLabel(), it.label);
      EXPECT_EQ(item->GetHelp(), it.help);
      EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
      EXPECT_EQ(item->GetId(), paxholdFrame::entry_id(it.entry));
    }
  }
  // Catches table rows left over when the bar ended early, which the loop above cannot notice.
  EXPECT_EQ(row, menu_entry_count);
}

// Samples every seventh pixel in both directions, which is enough to tell a picture from a plain
// fill. For the 536 by 328 bitmap that is 77 columns by 47 rows, or 3619 pixels at most, since the
// first difference ends the search. A detail smaller than the grid can be missed.
bool differs_from_background(const wxBitmap& b) {
  const wxImage img = b.ConvertToImage();
  for (int y = 0; y < img.GetHeight(); y += 7) {
    for (int x = 0; x < img.GetWidth(); x += 7) {
      if (wxColour(img.GetRed(x, y), img.GetGreen(x, y), img.GetBlue(x, y)) !=
          paxholdFrame::background) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

TEST_F(MainWindow, StartsShowsItsMenuAndQuitsWritingSettingsAndPool) {
  // Without these files the bitmap keeps the plain background, as the test of the failed login
  // expects, so the picture checks below depend on this copy.
  copy_pictures();
  frame_services s = services();
  wxWeakRef<wxFrame> weak;
  {
    auto* frame = new paxholdFrame(nullptr, wxID_ANY, s);
    weak = frame;
    ASSERT_FALSE(frame->startup_result().close);
    frame->Show();
    EXPECT_EQ(frame->GetTitle(), "Crypto_gruvs_Full");
    EXPECT_EQ(frame->GetName(), "id");
    EXPECT_EQ(frame->GetClientSize(), wxSize(532, 323));
    EXPECT_EQ(frame->GetBackgroundColour(), wxColour(209, 187, 245));
    EXPECT_EQ(frame->GetFont().GetPointSize(), 9);
    EXPECT_TRUE(frame->GetIcon().IsOk());
    expect_menu_bar(frame->GetMenuBar());

    auto* picture = dynamic_cast<wxStaticBitmap*>(named(frame, "ID_STATICBITMAP2"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetPosition(), wxPoint(0, 0));
    EXPECT_EQ(picture->GetBitmap().GetSize(), wxSize(536, 328));
    EXPECT_TRUE(differs_from_background(picture->GetBitmap())) << "the curve picture is shown";
    auto* status = frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetName(), "ID_STATUSBAR1");
    EXPECT_EQ(status->GetFieldsCount(), 1);

    // Wired entries are enabled; the tools of layers not yet built are not,
    // nor, wired or not, the six GnuPG operations before "Select Version".
    for (const menu_item& it : menu_table()) {
      // Spelled out by hand instead of asked from the controller, so an entry that gains or loses
      // its action fails here until the list follows.
      const bool wired = it.entry == menu_entry::quit || it.entry == menu_entry::settings ||
                         it.entry == menu_entry::seed_rng || it.entry == menu_entry::view_domain ||
                         it.entry == menu_entry::domain_dialog ||
                         it.entry == menu_entry::check_domain ||
                         it.entry == menu_entry::make_prime || it.entry == menu_entry::about ||
                         it.entry == menu_entry::gpg_select ||
                         it.entry == menu_entry::gpg_manage_priv ||
                         it.entry == menu_entry::gpg_manage_pub ||
                         it.entry == menu_entry::load_save_public ||
                         it.entry == menu_entry::ellip_verify ||
                         it.entry == menu_entry::edit_pubkeys ||
                         it.entry == menu_entry::edit_privkeys ||
                         it.entry == menu_entry::ellip_sign ||
                         it.entry == menu_entry::create_privkey ||
                         it.entry == menu_entry::hardened_encrypt ||
                         it.entry == menu_entry::make_hash ||
                         it.entry == menu_entry::ellip_encrypt ||
                         it.entry == menu_entry::sign_encrypt ||
                         it.entry == menu_entry::gpg_sign || it.entry == menu_entry::gpg_verify ||
                         it.entry == menu_entry::gpg_encrypt ||
                         it.entry == menu_entry::gpg_decrypt ||
                         it.entry == menu_entry::make_timestamp ||
                         it.entry == menu_entry::check_timestamp ||
                         it.entry == menu_entry::ellip_decrypt;
      EXPECT_EQ(frame->controller().is_wired(it.entry), wired) << it.label;
      EXPECT_EQ(frame->item(it.entry)->IsEnabled(), wired && !is_gpg_operation(it.entry))
          << it.label;
    }

    // The login ran before the pool, which then primed itself and, being
    // logged in, wrote its file.
    const std::vector<std::string> order = {"login"};
    // fake_login is the only service here that writes to log, as pool and domains are the real
    // ones. The single entry therefore shows that run_login was called once and the first-run
    // set-up not at all; the pool's part is read from needs_init below.
    EXPECT_EQ(log.calls, order);
    EXPECT_EQ(ctx.the_pool.needs_init, 0);
    EXPECT_TRUE(ctx.login.login_key.is_secure());
    EXPECT_EQ(utf8(ctx.secrets_dir), "x_secrets");

    EXPECT_TRUE(save_screenshot(frame, (old_cwd_ / "quilmk_main.png").string(), wxPoint(40, 40)));

    // Changed only now, after the start has read the settings, so finding these values in
    // settings.txt proves that quitting wrote the context. def_cip 1 comes out as the name
    // threefish.
    ctx.docpath = wxString::FromUTF8("/home/ann/Signed Docs");
    ctx.def_cip = 1;
    wxCommandEvent quit(wxEVT_MENU, paxholdFrame::entry_id(menu_entry::quit));
    frame->GetEventHandler()->ProcessEvent(quit);
  }
  // Read before settle, while the closed frame still waits for the event loop to destroy it. The
  // pool is expected to be stored again during that destruction; if both reads came after it, they
  // would be equal and the comparison below would fail.
  const std::string before = get_text(path("x_secrets/randpool.rnpl"));
  settle(weak);
  EXPECT_FALSE(weak) << "the window was destroyed";
  EXPECT_EQ(get_text(path("x_secrets/settings.txt")),
            " docpath: /home/ann/Signed Docs \n\n cryptpath: empty \n\n pubkey: empty \n\n"
            " privkey: empty \n\n def_cip: threefish \n\n def_hash: Gruvs_b \n");
  const std::string after = get_text(path("x_secrets/randpool.rnpl"));
  EXPECT_EQ(after.size(), 2016u);
  EXPECT_NE(after, before) << "the pool was stored again at exit";
}

TEST_F(MainWindow, MissingPicturesAndAFailedLoginCloseQuietly) {
  // Result 0 makes login_and_pool return 5 before it reaches the pool, because with a passphrase
  // check file present the pool comes after the login. That is why needs_init is still 1 and no
  // pool file exists at the end.
  login.result = 0;
  frame_services s = services();
  wxWeakRef<wxFrame> weak;
  {
    auto* frame = new paxholdFrame(nullptr, wxID_ANY, s);
    weak = frame;
    EXPECT_TRUE(frame->startup_result().close);
    EXPECT_EQ(frame->startup_result().failed_step, 5);
    auto* picture = dynamic_cast<wxStaticBitmap*>(named(frame, "ID_STATICBITMAP2"));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(differs_from_background(picture->GetBitmap()));
    EXPECT_EQ(modal_dialog(), nullptr) << "no error box for the missing pictures";
    // Shown although the start failed: the frame has to go away by itself, as nothing here closes
    // it.
    frame->Show();
  }
  settle(weak);
  EXPECT_FALSE(weak);
  EXPECT_EQ(ctx.the_pool.needs_init, 1);
  EXPECT_FALSE(fs::exists(path("x_secrets/randpool.rnpl")));
  EXPECT_FALSE(fs::exists(path("x_secrets/settings.txt")));
}

TEST_F(MainWindow, SettingsEntryOpensTheDialogAndClosingTheWindowKeepsTheSetting) {
  frame_services s = services();
  wxWeakRef<wxFrame> weak;
  paxholdFrame* frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(show_frame(s, weak, frame));
  bool seen = false;
  when_modal([&](wxDialog* d) {
    seen = named(d, "ID_BUTTON1") != nullptr;
    auto* field = dynamic_cast<wxTextCtrl*>(named(d, "ID_TEXTCTRL2"));
    ASSERT_NE(field, nullptr);
    // ChangeValue sets the text without sending a text event, so the context gets the path from
    // the field when ID_BUTTON1 accepts the dialog.
    field->ChangeValue("/typed/ciphers");
    click(d, "ID_BUTTON1");
  });
  wxCommandEvent open(wxEVT_MENU, paxholdFrame::entry_id(menu_entry::settings));
  frame->GetEventHandler()->ProcessEvent(open);
  EXPECT_TRUE(seen);
  EXPECT_EQ(ctx.cryptpath, "/typed/ciphers");
  // The close box, as the window manager sends it.
  wxCloseEvent close(wxEVT_CLOSE_WINDOW, frame->GetId());
  close.SetEventObject(frame);
  close.SetCanVeto(true);
  frame->GetEventHandler()->ProcessEvent(close);
  settle(weak);
  EXPECT_FALSE(weak);
  ASSERT_TRUE(fs::exists(path("x_secrets/settings.txt")));

  // The next start has the setting.
  program_context next;
  next.secrets_dir = ctx.secrets_dir;
  read_settings(next);
  EXPECT_EQ(next.cryptpath, "/typed/ciphers");
}

TEST_F(MainWindow, SelectVersionOpensTheVersionChoiceAndItsResultsSetTheGnupgEntries) {
  frame_services s = services();
  wxWeakRef<wxFrame> weak;
  paxholdFrame* frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(show_frame(s, weak, frame));
  EXPECT_TRUE(frame->item(menu_entry::gpg_select)->IsEnabled());
  const menu_entry operations[] = {menu_entry::gpg_manage_pub, menu_entry::gpg_manage_priv,
                                   menu_entry::gpg_sign,       menu_entry::gpg_verify,
                                   menu_entry::gpg_encrypt,    menu_entry::gpg_decrypt};
  struct step {
    int entry;  // -1: Cancel
    bool enabled_after;
  };
  // The steps are chained, with the state left by one as the start of the next. Cancel is tried
  // from both states: after entry 2 it keeps the operations enabled, after entry 0 it keeps them
  // disabled. Starting with entry 1 shows the change from the disabled state the window opens in.
  for (const step& st : {step{1, true}, step{0, false}, step{2, true}, step{-1, true},
                         step{0, false}, step{-1, false}}) {
    bool seen = false;
    when_modal([&](wxDialog* d) {
      auto* choice = dynamic_cast<wxChoice*>(named(d, "ID_CHOICE1"));
      ASSERT_NE(choice, nullptr);
      // A failed ASSERT leaves only this handler, not the loop around it, so seen is set after it
      // and checked outside; the flag also catches a dialog that never opened.
      seen = true;
      if (st.entry < 0) {
        click(d, "ID_BUTTON2");
      } else {
        choice->SetSelection(st.entry);
        click(d, "ID_BUTTON1");
      }
    });
    wxCommandEvent open(wxEVT_MENU, paxholdFrame::entry_id(menu_entry::gpg_select));
    frame->GetEventHandler()->ProcessEvent(open);
    EXPECT_TRUE(seen);
    EXPECT_EQ(frame->controller().gpg_ops_enabled(), st.enabled_after) << st.entry;
    // All six operations follow the choice.
    for (menu_entry e : operations)
      EXPECT_EQ(frame->item(e)->IsEnabled(), st.enabled_after) << int(e);
  }
  // The last confirmed choice was entry 0 in the fifth step; the cancel after it must not touch
  // the prefix.
  EXPECT_EQ(ctx.gnupg.gpg_prefix, "none ");
  EXPECT_TRUE(ctx.gnupg.gpg_probed);
  frame->Close();
  settle(weak);
  EXPECT_FALSE(weak);
}

// A throw-away GnuPG home with one key: the key managers and the file
// dialogs open on it.
TEST_F(MainWindow, TheGnupgDialogsOpenAfterTheGuardOnceGpgIsChosen) {
  testsupport::gnupg_home home;
  ASSERT_TRUE(home.ok());
  const char* old_home = std::getenv("GNUPGHOME");
  // Copied at once, because a later setenv may invalidate the text getenv points to. After this
  // old_home serves only to tell an unset variable from one set to an empty value, so that the end
  // of the test can restore either.
  const std::string kept = old_home != nullptr ? old_home : "";
  ::setenv("GNUPGHOME", home.path().c_str(), 1);
  {
    // The key is made through a state of its own, so ctx.gnupg stays untouched and the window
    // still opens with its GnuPG entries disabled. The block has to follow the setenv above, or
    // the key would land in another key ring.
    gnupg_state st;
    st.gpg_prefix = "gpg ";
    gpg_env maker{st, nullptr, 120000};
    gpg_key_params p;
    p.name = "Lu Frame";
    p.email = "lu@example.org";
    p.algorithm = "RSA";
    p.length = "1024";
    p.validity = "5y";
    p.passphrase = "frame words";
    EXPECT_TRUE(gpg_make_key(maker, p));
  }
  int guards = 0;
  frame_services s = counted_services(guards);
  wxWeakRef<wxFrame> weak;
  paxholdFrame* frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(show_frame(s, weak, frame));
  EXPECT_FALSE(frame->item(menu_entry::gpg_manage_priv)->IsEnabled());
  EXPECT_FALSE(frame->item(menu_entry::gpg_manage_pub)->IsEnabled());

  when_modal([](wxDialog* d) {
    auto* choice = dynamic_cast<wxChoice*>(named(d, "ID_CHOICE1"));
    ASSERT_NE(choice, nullptr);
    choice->SetSelection(1);
    click(d, "ID_BUTTON1");
  });
  wxCommandEvent select(wxEVT_MENU, paxholdFrame::entry_id(menu_entry::gpg_select));
  frame->GetEventHandler()->ProcessEvent(select);
  EXPECT_EQ(ctx.gnupg.gpg_prefix, "gpg ");
  EXPECT_TRUE(frame->item(menu_entry::gpg_manage_priv)->IsEnabled());
  EXPECT_TRUE(frame->item(menu_entry::gpg_manage_pub)->IsEnabled());

  for (menu_entry e : {menu_entry::gpg_manage_priv, menu_entry::gpg_manage_pub}) {
    const int guards_before = guards;
    // Starts at -1, a value the counter never has, so a dialog that does not open fails the
    // comparison. The count is taken inside the dialog: with guards at 3 before the event it must
    // already read 4 there, which a guard running after the dialog would not give.
    int guards_seen = -1;
    unsigned rows = 0;
    bool right_kind = false;
    when_modal([&](wxDialog* d) {
      guards_seen = guards;
      right_kind = e == menu_entry::gpg_manage_priv ? dynamic_cast<gpg_manag_priv*>(d) != nullptr
                                                    : dynamic_cast<gpg_add_pub*>(d) != nullptr;
      auto* list = dynamic_cast<wxListBox*>(named(d, "ID_LISTBOX1"));
      ASSERT_NE(list, nullptr);
      rows = list->GetCount();
      click(d, "ID_BUTTON1");
    });
    wxCommandEvent open(wxEVT_MENU, paxholdFrame::entry_id(e));
    frame->GetEventHandler()->ProcessEvent(open);
    EXPECT_TRUE(right_kind) << int(e);
    EXPECT_EQ(rows, 1u);
    EXPECT_EQ(guards_seen, guards_before + 1) << "the guard ran first";
    EXPECT_TRUE(frame->item(e)->IsEnabled());
  }

  // The four file dialogs open after the guard too; each leaves by its
  // "Exit" and the menu stays as it was.
  struct file_dialog {
    menu_entry entry;
    std::function<bool(wxDialog*)> right_kind;
  };
  for (const file_dialog& f : {
           file_dialog{menu_entry::gpg_sign,
                       [](wxDialog* d) { return dynamic_cast<gnupg_sign*>(d) != nullptr; }},
           file_dialog{menu_entry::gpg_verify,
                       [](wxDialog* d) { return dynamic_cast<gpg_verify*>(d) != nullptr; }},
           file_dialog{menu_entry::gpg_encrypt,
                       [](wxDialog* d) { return dynamic_cast<gpg_enc_dialog*>(d) != nullptr; }},
           file_dialog{menu_entry::gpg_decrypt,
                       [](wxDialog* d) { return dynamic_cast<gpg_dec_dialog*>(d) != nullptr; }},
       }) {
    const int guards_before = guards;
    int guards_seen = -1;
    bool right_kind = false;
    when_modal([&](wxDialog* d) {
      guards_seen = guards;
      right_kind = f.right_kind(d);
      click(d, "ID_BUTTON1");
    });
    wxCommandEvent open(wxEVT_MENU, paxholdFrame::entry_id(f.entry));
    frame->GetEventHandler()->ProcessEvent(open);
    EXPECT_TRUE(right_kind) << int(f.entry);
    EXPECT_EQ(guards_seen, guards_before + 1) << "the guard ran first";
    EXPECT_TRUE(frame->controller().gpg_ops_enabled()) << int(f.entry);
  }

  // Signing with no private key says so and ends by itself; an empty key
  // ring is no failure of gpg, so the six operations stay enabled.
  {
    // A second, empty home for this block only. It goes away when the block ends, so GNUPGHOME is
    // pointed back to the first home just before that. No modal handler is queued for the event,
    // because the entry is expected to return by itself.
    testsupport::gnupg_home empty;
    ASSERT_TRUE(empty.ok());
    ::setenv("GNUPGHOME", empty.path().c_str(), 1);
    testsupport::recording_reporter rec;
    wxCommandEvent open(wxEVT_MENU, paxholdFrame::entry_id(menu_entry::gpg_sign));
    frame->GetEventHandler()->ProcessEvent(open);
    EXPECT_TRUE(rec.saw("No private key in GnuPG yet!\nMake one under \"Manage Privkeys\" first."))
        << rec.all();
    EXPECT_TRUE(frame->controller().gpg_ops_enabled());
    for (menu_entry e : {menu_entry::gpg_manage_pub, menu_entry::gpg_manage_priv,
                         menu_entry::gpg_sign, menu_entry::gpg_verify, menu_entry::gpg_encrypt,
                         menu_entry::gpg_decrypt})
      EXPECT_TRUE(frame->item(e)->IsEnabled()) << int(e);
    EXPECT_EQ(ctx.gnupg.gpg_prefix, "gpg ");
    ::setenv("GNUPGHOME", home.path().c_str(), 1);
  }
  frame->Close();
  settle(weak);
  EXPECT_FALSE(weak);
  if (old_home != nullptr) {
    ::setenv("GNUPGHOME", kept.c_str(), 1);
  } else {
    ::unsetenv("GNUPGHOME");
  }
}

TEST_F(MainWindow, AccessoriesEntriesOpenTheirDialogsAfterTheGuard) {
  int guard_runs = 0;
  frame_services s = counted_services(guard_runs);
  wxWeakRef<wxFrame> weak;
  paxholdFrame* frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(show_frame(s, weak, frame));
  const struct {
    menu_entry entry;
    const char* control;  // a control only that dialog has
    const char* exit;
  } entries[] = {{menu_entry::hardened_encrypt, "ID_PLSC", "ID_BUTTON1"},
                 {menu_entry::make_hash, "ID_STATICTEXT5", "ID_BUTTON2"}};
  for (const auto& e : entries) {
    EXPECT_TRUE(frame->item(e.entry)->IsEnabled());
    const int before = guard_runs;
    bool seen = false;
    when_modal([&](wxDialog* d) {
      seen = named(d, e.control) != nullptr;
      click(d, e.exit);
    });
    wxCommandEvent open(wxEVT_MENU, paxholdFrame::entry_id(e.entry));
    frame->GetEventHandler()->ProcessEvent(open);
    EXPECT_TRUE(seen) << e.control;
    EXPECT_EQ(guard_runs, before + 1) << e.control;
  }
  frame->Close();
  settle(weak);
}

namespace {

// "ellip_Sign" opens the signing dialog on the current key; "Cancel/Exit"
// ends it with 1 and the main window stays open.
TEST_F(MainWindow, EllipSignOpensTheSigningDialog) {
  copy_pictures();
  frame_services s = services();
  wxWeakRef<wxFrame> weak;
  paxholdFrame* frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(show_frame(s, weak, frame));
  EXPECT_TRUE(frame->item(menu_entry::ellip_sign)->IsEnabled());
  // Created after the start, so it records only what is said from here on and start-up messages
  // cannot disturb the two checks for silence below.
  testsupport::recording_reporter rep;
  bool seen = false;
  when_modal([&](wxDialog* d) {
    for (const char* n : {"ID_BUTTON4", "ID_TEXTCTRL1", "ID_BUTTON1", "ID_TEXTCTRL2", "ID_BUTTON2",
                          "ID_CHOICE1", "ID_BUTTON3", "ID_BUTTON5", "ID_STATICBITMAP1"})
      EXPECT_NE(named(d, n), nullptr) << n;
    auto* picture = dynamic_cast<wxStaticBitmap*>(named(d, "ID_STATICBITMAP1"));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->GetBitmap().IsOk());
    auto* key_id = dynamic_cast<wxTextCtrl*>(named(d, "ID_TEXTCTRL2"));
    ASSERT_NE(key_id, nullptr);
    // seen holds more than its name says: it turns true only when the dialog opened and the key
    // field is empty.
    seen = key_id->GetValue().empty();
    const wxString shot = wxString::FromUTF8((old_cwd_ / "ellip_sign_from_menu.png").string());
    EXPECT_TRUE(save_screenshot(d, shot, wxPoint(20, 20)));
    click(d, "ID_BUTTON4");
  });
  wxCommandEvent open(wxEVT_MENU, paxholdFrame::entry_id(menu_entry::ellip_sign));
  frame->GetEventHandler()->ProcessEvent(open);
  EXPECT_TRUE(seen);
  // No default key was ever set: nothing is loaded or said, the key fields
  // are empty and the placeholder stays.
  EXPECT_FALSE(rep.saw("Could not load default private key!")) << rep.all();
  EXPECT_FALSE(rep.saw_part("File read Error!")) << rep.all();
  EXPECT_TRUE(ctx.def_privkey.empty());
  EXPECT_TRUE(weak);
  frame->Close(true);
  settle(weak);
}

}  // namespace

// The signing dialog ended by its timer: one self-closing message says so,
// then the program ends as by "Logout and Quit" (settings written), the pool
// stored by the wipe under the login key it still had.
TEST_F(MainWindow, EllipSignEndedByItsTimerSaysSoThenTheProgramEndsKeepingSettingsAndPool) {
  copy_pictures();
  frame_services s = services();
  wxWeakRef<wxFrame> weak;
  paxholdFrame* frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(show_frame(s, weak, frame));
  ctx.docpath = wxString::FromUTF8("/home/ann/Signed Docs");
  // The start has already written this file. With it gone, finding it again inside the handler
  // proves that a new store took place.
  fs::remove(path("x_secrets/randpool.rnpl"));
  testsupport::recording_reporter rep;
  bool pool_at_wipe = false;
  when_modal([&](wxDialog* d) {
    ASSERT_NE(dynamic_cast<sign_ellip*>(d), nullptr);
    wxTimer source(d, sign_ellip::ID_TIMER1);  // never started: the ticks are sent
    // Sending the ticks by hand spares the test the real waiting time. IsModal stops the loop once
    // a tick has ended the dialog, so 31 is only the upper limit.
    for (int i = 0; i < 31 && d->IsModal(); ++i) {
      wxTimerEvent tick(source);
      d->GetEventHandler()->ProcessEvent(tick);
    }
    // Read while the handler still runs, before the main window closes. This tells the store made
    // by the wipe from one made at exit, and logged_in 0 below fits: store_pool_at_exit writes
    // nothing for a session without a login.
    pool_at_wipe = exists(path("x_secrets/randpool.rnpl"));
  });
  wxCommandEvent open(wxEVT_MENU, paxholdFrame::entry_id(menu_entry::ellip_sign));
  frame->GetEventHandler()->ProcessEvent(open);
  settle(weak);
  EXPECT_FALSE(weak) << "the main window closed";
  EXPECT_TRUE(pool_at_wipe);
  EXPECT_EQ(ctx.login.logged_in, 0);
  EXPECT_EQ(rep.seconds_of(menu_controller::signing_timed_out_text),
            menu_controller::signing_timed_out_seconds)
      << rep.all();
  EXPECT_EQ(rep.count(menu_controller::signing_timed_out_text), 1);
  EXPECT_NE(get_text(path("x_secrets/settings.txt")).find(" docpath: /home/ann/Signed Docs \n"),
            std::string::npos);
  EXPECT_EQ(get_text(path("x_secrets/randpool.rnpl")).size(), 2016u);
}

TEST_F(MainWindow, TimestampEntriesOpenTheirDialogsAfterTheGuard) {
  frame_services s = services();
  wxWeakRef<wxFrame> weak;
  paxholdFrame* frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(show_frame(s, weak, frame));
  const struct {
    menu_entry entry;
    std::vector<const char*> controls;
    const char* shot;
  } entries[] = {
      {menu_entry::make_timestamp,
       {"ID_BUTTON1", "ID_STATICTEXT1", "ID_STATICTEXT2", "ID_STAMPEE_CTRL", "ID_BUTTON3",
        "ID_STATICTEXT5", "ID_TIM_SIG_FIL_CTRL", "ID_STATICTEXT3", "ID_TIM_INF_CTRL",
        "ID_BUTTON4", "ID_STATICTEXT10", "ID_CLI_NAM", "ID_STATICTEXT4", "ID_STATICTEXT11",
        "ID_COMM_CTRL", "ID_TEXTCTRL3", "ID_STATICTEXT6", "ID_BUTTON5", "ID_STATICTEXT9",
        "ID_KYID_CTRL", "ID_KYFULLNAM_CTRL", "ID_CHOICE1", "ID_STATICTEXT7", "ID_BUTTON2",
        "ID_STATICTEXT8", "ID_TEXTCTRL1", "ID_TEXTCTRL2"},
       "quilmk_make_timestamp.png"},
      {menu_entry::check_timestamp,
       {"ID_BUTTON1", "ID_STATICTEXT1", "ID_STATICTEXT2", "ID_STAMPEE_CTRL", "ID_BUTTON3",
        "ID_STATICTEXT5", "ID_TIM_SIG_FIL_CTRL", "ID_STATICTEXT4", "ID_STATICTEXT3",
        "ID_TIM_INF_CTRL", "ID_TEXTCTRL3", "ID_BUTTON5", "ID_STATICTEXT6", "ID_STATICTEXT7",
        "ID_KYID_CTRL", "ID_KYFULLNAM_CTRL", "ID_TEXTCTRL1", "ID_BUTTON2", "ID_STATICTEXT8",
        "ID_STATICTEXT9", "ID_EVALCTRL", "ID_TEXTCTRL2"},
       "quilmk_check_timestamp.png"},
  };
  for (const auto& e : entries) {
    EXPECT_TRUE(frame->item(e.entry)->IsEnabled());
    // Missing names are collected instead of asserted, because a fatal assertion would leave the
    // handler before the click that ends the dialog. All gaps then show up in one failure message.
    std::vector<std::string> missing;
    bool shot = false;
    when_modal([&](wxDialog* d) {
      for (const char* c : e.controls)
        if (named(d, c) == nullptr) missing.push_back(c);
      shot = save_screenshot(d, (old_cwd_ / e.shot).string(), wxPoint(20, 20));
      click(d, "ID_BUTTON1");
    });
    wxCommandEvent open(wxEVT_MENU, paxholdFrame::entry_id(e.entry));
    frame->GetEventHandler()->ProcessEvent(open);
    EXPECT_TRUE(missing.empty()) << testing::PrintToString(missing);
    EXPECT_TRUE(shot) << e.shot;
  }
  EXPECT_FALSE(weak == nullptr) << "Cancel/Exit keeps the main window";
  frame->Close();
  settle(weak);
}

// "ellip_Verify" opens the verification dialog after the guard, with its 27
// controls, and closes with "Cancel/Exit".
TEST_F(MainWindow, VerifyEntryOpensTheVerificationDialog) {
  int guard_runs = 0;
  frame_services s = counted_services(guard_runs);
  wxWeakRef<wxFrame> weak;
  paxholdFrame* frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(show_frame(s, weak, frame));
  // A shown key that is not the placeholder: the store is not asked.
  ctx.cur_pubkey.id = "someone";
  EXPECT_TRUE(frame->item(menu_entry::ellip_verify)->IsEnabled());
  const char* const controls[] = {
      "ID_BUTTON5",   "ID_STATICTEXT1", "ID_STATICTEXT2", "ID_TEXTCTRL1",   "ID_BUTTON1",
      "ID_STATICTEXT11", "ID_TEXTCTRL9", "ID_STATICTEXT3", "ID_STATICTEXT10", "ID_BUTTON2",
      "ID_STATICTEXT4", "ID_STATICTEXT5", "ID_STATICTEXT6", "ID_TEXTCTRL2",   "ID_TEXTCTRL3",
      "ID_TEXTCTRL4", "ID_STATICTEXT7", "ID_TEXTCTRL5",   "ID_STATICTEXT9", "ID_STATICTEXT8",
      "ID_TEXTCTRL6", "ID_TEXTCTRL7",   "ID_BUTTON4",     "ID_BUTTON6",     "ID_BUTTON7",
      "ID_BUTTON3",   "ID_TEXTCTRL8"};
  // Counts hits over the 27 names in controls, so the expected number has to change together with
  // that list. A missing control lowers the count but lets the handler go on to the screenshot and
  // the closing click.
  int found = 0;
  wxString title;
  when_modal([&](wxDialog* d) {
    title = named(d, "ID_STATICTEXT1") ? named(d, "ID_STATICTEXT1")->GetLabel() : wxString();
    for (const char* c : controls) found += named(d, c) != nullptr ? 1 : 0;
    EXPECT_TRUE(save_screenshot(d, (old_cwd_ / "quilmk_verify_from_menu.png").string(),
                                wxPoint(50, 50)));
    click(d, "ID_BUTTON5");
  });
  wxCommandEvent open(wxEVT_MENU, paxholdFrame::entry_id(menu_entry::ellip_verify));
  frame->GetEventHandler()->ProcessEvent(open);
  EXPECT_EQ(found, 27);
  EXPECT_EQ(title, "Verify ECCS Signature");
  // guard_runs was 0 before the window was built, so 1 also shows that building and showing the
  // window does not run this guard.
  EXPECT_EQ(guard_runs, 1) << "the menu's guard";
  EXPECT_TRUE(weak) << "the window stays open";
  frame->Close();
  settle(weak);
}
