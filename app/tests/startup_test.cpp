/*
 * Runs the startup sequence on a real folder tree with fakes for environment, dialogs, pool, login
 * and domains. The data folder and the key folder are found or made first, then placeholders are
 * set; after that an existing check file leads to the login and then the pool, a missing one to
 * the pool and then the first run. The maintainer key is added again and the domain list is loaded
 * last. The fakes write to one call_log, so the order across services can be compared. The last
 * test follows a real pool file through shutdown and later runs.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/settings_file.h"
#include "ecc/builtin_domains.h"
#include "ecc/domain_list.h"
#include "engine/mac_file.h"
#include "app/startup.h"
#include "app_test_util.h"

using namespace app_test;

namespace {

// HOME and the current folder are two separate folders inside the test folder. The sequence looks
// for a local x_secrets relative to the current folder, so what a test puts under work decides
// about local mode.
class Startup : public folder_test {
protected:
  void SetUp() override {
    folder_test::SetUp();
    home = path("home");
    fs::create_directories(home);
    work = path("work");
    fs::create_directories(work);
    fs::current_path(work);
    env.vars["HOME"] = home;
  }

  // Each call builds a new sequence, but over the same context and fakes, so their state carries
  // on from one to the next.
  startup_sequence sequence() {
    return startup_sequence(ctx, {files, env, dialogs, pool, login, domains});
  }
  std::string secrets() const { return utf8(ctx.secrets_dir); }
  std::string key_tray() const { return utf8(ctx.key_tray_dir); }
  void make_home_dirs(std::initializer_list<const char*> dirs) {
    for (const char* d : dirs) fs::create_directories(home + d);
  }

  std::string home, work;
  // ctx and log are declared before the fakes that are built from them, because members are
  // initialised in this order.
  program_context ctx;
  call_log log;
  fake_environment env;
  test_file_system files;
  fake_dialogs dialogs;
  fake_pool pool{ctx, log};
  fake_login login{ctx, log};
  fake_domains domains{ctx, log};
};

std::vector<std::uint8_t> bytes_of(const char* text) {
  return std::vector<std::uint8_t>(text, text + std::strlen(text));
}

}  // namespace

TEST_F(Startup, LocalModeNeverReadsHome) {
  put(work + "/x_secrets/local.flg", "");
  env.vars.clear();  // HOME unset: it must not matter
  recording_reporter rec;
  auto s = sequence();
  EXPECT_TRUE(s.find_data_folder());
  EXPECT_TRUE(s.find_key_folder());
  EXPECT_TRUE(ctx.local_mode);
  EXPECT_EQ(secrets(), "x_secrets");
  // The key folder is a relative path too. No such folder was made, and still nothing is reported
  // about it or asked.
  EXPECT_EQ(key_tray(), "key_tray/");
  const std::vector<shown> expected = {{"throw", "Local secrets subfolder found in: x_secrets", 2}};
  EXPECT_EQ(shown_log(rec), expected);
  EXPECT_TRUE(dialogs.asked.empty());
}

TEST_F(Startup, FolderTable) {
  struct row {
    const char* name;
    std::vector<const char*> dirs;  // made under HOME beforehand
    bool home_set;
    int yes_no;
    const char* chosen;             // the folder selector's answer
    bool refuse_mkdir;
    bool ok;
    int failed_step;
    std::string secrets;            // relative to HOME unless absolute
    std::string key_tray;
    std::vector<shown> messages;
    std::vector<std::string> asked;
  };
  const std::string ask_create =
      "ask:Standard program data folder is absent.\nShould empty version be created?";
  const std::string ask_tray = "folder:key_tray folder not found, select alternative!";
  const std::vector<shown> tray_missing = {
      {"throw", "Cannot find key_tray/key_tray folder.", 10},
      {"throw", "Warning!\nstandard key_tray folder not found", 10}};
  auto with = [](std::vector<shown> a, std::vector<shown> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  // A row whose data folder fails expects key_tray/, the value the context starts with, because
  // the key folder is then never looked for. failed_step is 1 for the data folder and 2 for the
  // key folder.
  const std::vector<row> rows = {
      {"both at the standard place", {"/.config/quilmk/x_secrets", "/.config/quilmk/key_tray"},
       true, 0, "", false, true, 0, "/.config/quilmk/x_secrets", "/.config/quilmk/key_tray/",
       {}, {}},
      {"only the old location",
       {"/.quilmk/x_secrets", "/.quilmk/key_tray"},
       true, 0, "", false, true, 0, "/.quilmk/x_secrets", "/.quilmk/key_tray/",
       {{"throw", "old location!\nkey_tray found in:\n$HOME/.quilmk/key_tray/", 3}}, {}},
      {"the standard place wins over the old one",
       {"/.quilmk/x_secrets", "/.quilmk/key_tray", "/.config/quilmk/x_secrets",
        "/.config/quilmk/key_tray"},
       true, 0, "", false, true, 0, "/.config/quilmk/x_secrets", "/.config/quilmk/key_tray/",
       {}, {}},
      {"key folder chosen", {"/.config/quilmk/x_secrets"}, true, 0, "/elsewhere/keys", false,
       true, 0, "/.config/quilmk/x_secrets", "=/elsewhere/keys/", tray_missing, {ask_tray}},
      {"key folder chooser cancelled", {"/.config/quilmk/x_secrets"}, true, 0, "", false, false,
       2, "/.config/quilmk/x_secrets", "=key_tray/",
       with(tray_missing, {{"throw", "Aborting", 1}}), {ask_tray}},
      {"none, Ok: the key folder is made with the data folder", {}, true, 1, "/chosen", false,
       true, 0, "/.config/quilmk/x_secrets", "/.config/quilmk/key_tray/", {}, {ask_create}},
      {"none, No", {}, true, 0, "", false, false, 1, "=x_secrets", "=key_tray/",
       {{"throw", "Well then \nI'll have to give up....", 3},
        {"throw", "Cannot find x_secrets folder\nFatal->aborting", 10}},
       {ask_create}},
      {"none, Ok, cannot be made", {}, true, 1, "", true, false, 1, "=x_secrets", "=key_tray/",
       {{"throw", "Fatal, could not create x_secrets directory ?!?\n aborting", 8}},
       {ask_create}},
      {"HOME unset", {}, false, 1, "", false, false, 1, "=x_secrets", "=key_tray/",
       {{"throw", "Could not find HOME env-Variable in Linux!\nFatal aborting.", 10}}, {}},
  };
  // A leading = marks a path to be taken as it is: =key_tray/ gives key_tray/, while
  // /.quilmk/key_tray/ is put behind HOME.
  auto expand = [this](const std::string& s) {
    if (!s.empty() && s[0] == '=') return s.substr(1);
    return home + s;
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // The folders one row makes would be found by the next, so HOME starts empty each time.
    fs::remove_all(home);
    fs::create_directories(home);
    for (const char* d : r.dirs) fs::create_directories(home + d);
    program_context c;
    fake_environment e;
    if (r.home_set) e.vars["HOME"] = home;
    fake_dialogs d;
    d.yes_no_answer = r.yes_no;
    d.folder_answer = wxString::FromUTF8(r.chosen);
    test_file_system f;
    f.refuse_mkdir = r.refuse_mkdir;
    call_log l;
    fake_pool p(c, l);
    fake_login lg(c, l);
    fake_domains dm(c, l);
    startup_sequence s(c, {f, e, d, p, lg, dm});
    recording_reporter rec;
    const bool ok = s.find_data_folder() && s.find_key_folder();
    EXPECT_EQ(ok, r.ok);
    EXPECT_FALSE(c.local_mode);
    EXPECT_EQ(utf8(c.secrets_dir), expand(r.secrets));
    EXPECT_EQ(utf8(c.key_tray_dir), expand(r.key_tray));
    std::vector<shown> messages = r.messages;
    // The real HOME is known only at run time, so the table writes it as $HOME, whose 5 characters
    // are replaced here.
    for (shown& m : messages) {
      const auto at = m.text.find("$HOME");
      if (at != std::string::npos) m.text.replace(at, 5, home);
    }
    EXPECT_EQ(shown_log(rec), messages);
    EXPECT_EQ(d.asked, r.asked);

    // The same through run(): the failing step closes the window.
    if (!r.ok) {
      // A new context is needed, since c already holds what the first pass found. The fakes are
      // used again; their answers are fixed, so the same step has to fail.
      program_context c2;
      startup_sequence s2(c2, {f, e, d, p, lg, dm});
      const startup_outcome out = s2.run();
      EXPECT_TRUE(out.close);
      EXPECT_EQ(out.failed_step, r.failed_step);
    }
  }
}

TEST_F(Startup, CreatedDataFolderIsPrivateAndLeadsToTheFirstRun) {
  dialogs.yes_no_answer = 1;
  // The answer the folder selector would give if it were opened; the key folder under HOME
  // expected below shows that it was not used.
  dialogs.folder_answer = wxString::FromUTF8(path("tray").c_str());
  recording_reporter rec;
  const startup_outcome out = sequence().run();
  EXPECT_FALSE(out.close);
  const std::string made = home + "/.config/quilmk/x_secrets";
  ASSERT_TRUE(fs::is_directory(made));
  EXPECT_EQ(mode_of(made), 0700);
  EXPECT_EQ(mode_of(home + "/.config"), 0700);
  EXPECT_EQ(mode_of(home + "/.config/quilmk"), 0700);
  EXPECT_EQ(secrets(), made);
  const std::string tray = home + "/.config/quilmk/key_tray";
  ASSERT_TRUE(fs::is_directory(tray));
  EXPECT_EQ(mode_of(tray), 0700);
  EXPECT_EQ(key_tray(), tray + "/");
  EXPECT_TRUE(dialogs.asked.size() == 1) << "no folder selector after the Ok";
  // There is no check file in the new folder, so the pool is set up before the first run. The
  // first maintainer_key belongs to the placeholders, the second comes after the first run.
  const std::vector<std::string> order = {"maintainer_key", "pool_init", "first_run",
                                          "maintainer_key", "load_list"};
  EXPECT_EQ(log.calls, order);
}

// Makes every folder but the key folder.
class no_key_folder_fs : public test_file_system {
public:
  // Refuses any path that contains key_tray, so the data folder can still be made and just the key
  // folder fails.
  bool make_dirs(const wxString& path, int mode) override {
    if (path.Contains("key_tray")) return false;
    return test_file_system::make_dirs(path, mode);
  }
};

TEST_F(Startup, KeyFolderThatCannotBeMadeIsAskedForAsBefore) {
  no_key_folder_fs f;
  dialogs.yes_no_answer = 1;
  dialogs.folder_answer = "/chosen";
  recording_reporter rec;
  startup_sequence s(ctx, {f, env, dialogs, pool, login, domains});
  ASSERT_TRUE(s.find_data_folder());
  ASSERT_TRUE(s.find_key_folder());
  EXPECT_EQ(key_tray(), "/chosen/");
  const std::vector<std::string> asked = {
      "ask:Standard program data folder is absent.\nShould empty version be created?",
      "folder:key_tray folder not found, select alternative!"};
  EXPECT_EQ(dialogs.asked, asked);
  EXPECT_EQ(rec.log.size(), 2u) << "the two warnings of a missing key folder";
}

TEST_F(Startup, ExistingParentFoldersKeepTheirModes) {
  // chmod sets the mode exactly, while the mode from create_directories depends on the umask.
  fs::create_directories(home + "/.config");
  ::chmod((home + "/.config").c_str(), 0755);
  dialogs.yes_no_answer = 1;
  dialogs.folder_answer = "/x";
  recording_reporter rec;
  auto s = sequence();
  ASSERT_TRUE(s.find_data_folder());
  // 0755 has to survive: the private mode is for folders the sequence makes itself.
  EXPECT_EQ(mode_of(home + "/.config"), 0755);
  EXPECT_EQ(mode_of(home + "/.config/quilmk/x_secrets"), 0700);
}

TEST_F(Startup, PlaceholdersBeforeTheLogin) {
  auto s = sequence();
  s.set_placeholders();
  ctx.login.login_key.setsize(true);
  EXPECT_EQ(std::vector<std::uint8_t>(ctx.login.login_key.buf,
                                      ctx.login.login_key.buf + ctx.login.login_key.used),
            bytes_of("morrows"));
  EXPECT_EQ(ctx.stretch_dom.name, "stretchdom_253");
  // A second copy is built directly from the built-in record, so the domain is compared by its
  // numbers and not just by its name.
  ell_domain built_in;
  dom_stretch253(built_in);
  EXPECT_EQ(ctx.stretch_dom.p.compare(built_in.p), 0);
  EXPECT_EQ(ctx.stretch_dom.G.y.compare(built_in.G.y), 0);
  EXPECT_EQ(ctx.cur_domain.name, "p256r1");
  EXPECT_EQ(ctx.maint_pubkey.id, "master_01");
  EXPECT_EQ(ctx.maint_pubkey.holder, "Program_Maintainer(T.Brenic)");
  EXPECT_EQ(ctx.maint_pubkey.dom_name, "stretchdom_253");
  const maintainer_key_setting key = default_maintainer_key();
  longnumber x;
  x.from_hex(key.x_hex);
  EXPECT_EQ(ctx.maint_pubkey.Q.x.compare(x), 0) << "the key of the setting";
}

namespace {
// One path through run(). A result of 1 counts as success for login and pool; the other results
// used here, 0 and 5101, close the program. settings_read and stored_at_exit tell how far the run
// got.
struct login_case {
  const char* name;
  bool check_file;
  int login_result;
  int pool_result;
  bool close;
  int failed_step;
  std::vector<std::string> calls;  // after step 3's maintainer key
  bool settings_read;
  bool stored_at_exit;
};
}  // namespace

TEST_F(Startup, LoginDispatchAndPoolTiming) {
  // failed_step names the step, not its place in time: a pool given up after the login reports 4,
  // although the login, which has number 5, came before it.
  const std::vector<login_case> cases = {
      {"login", true, 1, 1, false, 0, {"login", "pool_init", "maintainer_key", "load_list"}, true,
       true},
      {"first run", false, 1, 1, false, 0,
       {"pool_init", "first_run", "maintainer_key", "load_list"}, true, true},
      {"login refused", true, 0, 1, true, 5, {"login"}, false, false},
      {"login closed", true, 5101, 1, true, 5, {"login"}, false, false},
      {"first run failed", false, 0, 1, true, 5, {"pool_init", "first_run"}, false, false},
      {"pool given up on a first run", false, 1, 0, true, 4, {"pool_init"}, false, false},
      {"pool given up after the login", true, 1, 0, true, 4, {"login", "pool_init"}, false,
       false},
  };
  for (const login_case& lc : cases) {
    SCOPED_TRACE(lc.name);
    program_context c;
    call_log l;
    fake_pool p(c, l);
    p.init_result = lc.pool_result;
    fake_login lg(c, l);
    lg.result = lc.login_result;
    fake_domains dm(c, l);
    fake_dialogs d;
    // The files stay on disk between cases, so the check file is written or removed explicitly
    // below; its presence chooses between the login and the first run.
    put(work + "/x_secrets/local.flg", "");
    if (lc.check_file) {
      put(work + "/x_secrets/paphr_hash.gruv", "check");
    } else {
      fs::remove(work + "/x_secrets/paphr_hash.gruv");
    }
    put(work + "/x_secrets/settings.txt",
        " docpath: /from/file \n\n cryptpath: empty \n\n pubkey: empty \n\n privkey: empty \n\n"
        " def_cip: aes \n\n def_hash: JH \n");
    recording_reporter rec;
    startup_sequence s(c, {files, env, d, p, lg, dm});
    const startup_outcome out = s.run();
    EXPECT_EQ(out.close, lc.close);
    EXPECT_EQ(out.failed_step, lc.failed_step);
    std::vector<std::string> expected = {"maintainer_key"};
    expected.insert(expected.end(), lc.calls.begin(), lc.calls.end());
    EXPECT_EQ(l.calls, expected);
    EXPECT_EQ(c.docpath == "/from/file", lc.settings_read);
    // Whatever the dialog answered, the login key sits in locked memory.
    if (lc.failed_step != 4 || lc.check_file) {
      // Left out is a pool given up on a first run, where no dialog had run yet to produce a key.
      EXPECT_TRUE(c.login.login_key.is_secure());
    }
    // The pool is never read under a key other than the one it was written
    // under: on the login path only after the login gave the derived key; on
    // a first run under the placeholder, when there is no pool file to read.
    for (const auto& key : p.init_keys) {
      if (lc.check_file) {
        EXPECT_EQ(key.size(), std::size_t(login_key_len_default));
      } else {
        EXPECT_EQ(key, bytes_of("morrows"));
      }
    }
    const bool stored = store_pool_at_exit(c, p);
    EXPECT_EQ(stored, lc.stored_at_exit);
    // Failed runs leave this list empty, so the loop checks just the stores of the two successful
    // cases.
    for (const auto& st : p.stores) {
      EXPECT_EQ(st.logged_in, 1);
      EXPECT_EQ(st.key.size(), std::size_t(login_key_len_default));
      EXPECT_EQ(st.path, "x_secrets/randpool.rnpl");
    }
  }
}

TEST_F(Startup, PoolIsNotStoredAfterTheKeysWereWiped) {
  put(work + "/x_secrets/local.flg", "");
  put(work + "/x_secrets/paphr_hash.gruv", "check");
  recording_reporter rec;
  // The run must succeed first, so that the refusal below can come from logged_in alone.
  ASSERT_FALSE(sequence().run().close);
  ctx.login.logged_in = 0;  // as the inactivity wipe leaves it
  EXPECT_FALSE(store_pool_at_exit(ctx, pool));
  EXPECT_TRUE(pool.stores.empty());
}

// Step 8 on real list files: the MAC under the login key, the dom_mac answers.
// (The maintainer's signature is checked by the curve layer's own tests; no
// list here carries one.)
TEST_F(Startup, DomainListTable) {
  enum class list_file { none, mac_good, mac_stale, no_mac };
  struct row {
    const char* name;
    list_file file;
    int dom_mac;
    std::vector<std::string> calls;
    domlist_load how;
    std::vector<std::string> portfolio;
    bool mac_holds_after;
  };
  // The question comes when the file exists but its MAC does not hold. Answer 2 accepts the list,
  // 0 loads three built-in domains instead, and 5101 or -1 leaves two. A missing file asks nothing
  // and leaves the portfolio empty.
  const std::vector<row> rows = {
      {"missing file", list_file::none, 2, {"load_list"}, domlist_load::missing, {}, false},
      {"MAC good", list_file::mac_good, 2, {"load_list"}, domlist_load::by_mac, {"listed_a"},
       true},
      {"MAC of another list", list_file::mac_stale, 2, {"load_list", "dom_mac"},
       domlist_load::accepted, {"listed_a"}, true},
      {"dom_mac accept", list_file::no_mac, 2, {"load_list", "dom_mac"}, domlist_load::accepted,
       {"listed_a"}, true},
      {"dom_mac minimal list", list_file::no_mac, 0, {"load_list", "dom_mac"},
       domlist_load::minilist, {"p256r1", "stretchdom_253", "stretchdom_1024"}, false},
      {"dom_mac closed", list_file::no_mac, 5101, {"load_list", "dom_mac"}, domlist_load::closed,
       {"p256r1", "stretchdom_253"}, false},
      {"dom_mac other", list_file::no_mac, -1, {"load_list", "dom_mac"}, domlist_load::closed,
       {"p256r1", "stretchdom_253"}, false},
  };
  const std::string L = work + "/x_secrets/ellipse_list.els";
  const wxString list = wxString::FromUTF8(L.c_str());
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    program_context c;
    call_log l;
    fake_pool p(c, l);
    fake_login lg(c, l);
    fake_domains dm(c, l);
    fake_dialogs d;
    d.dom_mac_answer = r.dom_mac;
    // The dialogs write to the same log as the domains, so the dom_mac question shows up in its
    // order after load_list.
    d.calls = &l.calls;
    // A MAC file from the row before would change the outcome, so the folder is emptied.
    fs::remove_all(work + "/x_secrets");
    fs::create_directories(work + "/x_secrets");
    startup_sequence s(c, {files, env, d, p, lg, dm});
    // Sets the login key under which the MAC is made below and later checked by load_domain_list.
    s.set_placeholders();
    if (r.file != list_file::none) {
      dom_list written;
      ell_domain a;
      dom_p256r1(a);
      // The record is that of p256r1 under another name, so a list from the file can be told from
      // the built-in one.
      a.name = "listed_a";
      domlist_add(written, &a, 0);
      ASSERT_EQ(domlist_write(written, list), 1);
      if (r.file == list_file::mac_good || r.file == list_file::mac_stale) {
        ASSERT_TRUE(renew_domlist_mac(c.login.login_key, list));
      }
      // The blank is added after the MAC was made, and this one extra byte is enough to make it
      // stale.
      if (r.file == list_file::mac_stale) put(L, get_text(L) + " ");
    }
    const std::string before = r.file == list_file::none ? "" : get_text(L);
    // Drops the calls that set_placeholders logged, so the list starts with load_list.
    l.calls.clear();
    recording_reporter rec;
    const domlist_load_result got = s.load_domain_list();
    EXPECT_EQ(l.calls, r.calls);
    EXPECT_EQ(int(got.how), int(r.how));
    if (r.file == list_file::none) {
      const std::vector<shown> expected = {{"throw", "Ellipse list not found.", 3}};
      EXPECT_EQ(shown_log(rec), expected);
    }
    std::vector<std::string> names;
    for (const auto& dom : c.dom_portfolio.items) names.push_back(utf8(dom->name));
    EXPECT_EQ(names, r.portfolio);
    EXPECT_EQ(c.dom_portfolio.count, std::uint32_t(names.size()));
    if (names.size() == 3) {
      // bitlength() gives one less than the size meant here, so it must return 1023.
      EXPECT_EQ(c.dom_portfolio.items[2]->p.bitlength() + 1, 1024) << "the built-in record";
      EXPECT_EQ(c.dom_portfolio.items[1]->p.compare(c.stretch_dom.p), 0);
    }
    if (r.file != list_file::none) {
      EXPECT_EQ(get_text(L), before) << "the list file is left untouched";
      // An accepted list gets a MAC that holds although its own bytes are not touched. After the
      // minimal list or a closed dialog none holds, so the same file leads to the question again
      // next time.
      EXPECT_EQ(check_mac_file(c.login.login_key, list, list + ".mac", true), r.mac_holds_after);
    }
  }
}

TEST_F(Startup, AFullRunReadsSettingsAndSetsTheMaintainerKeyTwice) {
  put(work + "/x_secrets/local.flg", "");
  put(work + "/x_secrets/paphr_hash.gruv", "check");
  put(work + "/x_secrets/settings.txt",
      " docpath: /docs \n\n cryptpath: /ciph \n\n pubkey: bob \n\n privkey: ann \n\n"
      " def_cip: chimera \n\n def_hash: skein \n");
  recording_reporter rec;
  const startup_outcome out = sequence().run();
  EXPECT_FALSE(out.close);
  EXPECT_EQ(ctx.docpath, "/docs");
  EXPECT_EQ(ctx.def_privkey, "ann");
  EXPECT_EQ(ctx.def_cip, 8);
  EXPECT_EQ(ctx.def_hash, 2);
  const std::vector<std::string> order = {"maintainer_key", "login", "pool_init",
                                          "maintainer_key", "load_list"};
  EXPECT_EQ(log.calls, order);
  // A missing domain list is reported but does not end the run: close stays false.
  const std::vector<shown> expected = {{"throw", "Local secrets subfolder found in: x_secrets", 2},
                                       {"throw", "Ellipse list not found.", 3}};
  EXPECT_EQ(shown_log(rec), expected);
}

// With the real pool: a first run primes it without writing the pool file;
// the shutdown writes it under the derived key; the next run's login comes
// first and the pool then loads that file without asking for a new one; a
// run whose login fails leaves the file as it was.
TEST_F(Startup, RealPoolFileOnlyUnderTheDerivedKey) {
  put(work + "/x_secrets/local.flg", "");
  put(work + "/seed.bin", std::string(100, 's'));
  // One prompts object serves the three runs, so selections counts across them: it rises to 1 in
  // the first and must stay there.
  one_file_prompts prompts;
  prompts.file = wxString::FromUTF8((work + "/seed.bin").c_str());
  const std::string pool_file = work + "/x_secrets/randpool.rnpl";
  // A whole program run in small: new context, pool and fakes, the sequence, then the store at
  // exit. Just the files and the prompts pass from one run to the next. The store is called after
  // a failed login too and has to refuse by itself.
  auto one_run = [&](int login_result) {
    program_context c;
    c.the_pool.set_file_hash(pattern_hash<7, 3>);
    c.the_pool.set_prompts(&prompts);
    rand_pool_service p(c.the_pool);
    call_log l;
    fake_login lg(c, l);
    lg.result = login_result;
    fake_domains dm(c, l);
    fake_dialogs d;
    recording_reporter rec;
    startup_sequence s(c, {files, env, d, p, lg, dm});
    const startup_outcome out = s.run();
    store_pool_at_exit(c, p);
    return out;
  };

  EXPECT_FALSE(one_run(1).close);
  EXPECT_EQ(prompts.selections, 1);
  ASSERT_TRUE(fs::exists(pool_file));
  const auto loadable = [](std::size_t n) {
    return n > std::size_t(rand_pool::file_min_exclusive) &&
           n <= std::size_t(rand_pool::file_max_inclusive);
  };
  EXPECT_TRUE(loadable(fs::file_size(pool_file)));
  EXPECT_EQ(fs::file_size(pool_file), 2016u) << "a 2011-byte state is stored in 2016 bytes";
  const std::string first = get_text(pool_file);

  // With the check file present the next run takes the login path, where the pool loads the stored
  // file under the derived key.
  put(work + "/x_secrets/paphr_hash.gruv", "check");
  EXPECT_FALSE(one_run(1).close);
  EXPECT_EQ(prompts.selections, 1) << "the pool file was loaded, not primed again";
  const std::string second = get_text(pool_file);
  EXPECT_EQ(second.size(), 2016u);
  EXPECT_NE(second, first) << "loading rewrites the file at once";

  // The login fails before the pool is touched, and the store at exit does nothing, so the bytes
  // must equal those of the second run.
  EXPECT_TRUE(one_run(0).close);
  EXPECT_EQ(get_text(pool_file), second);
  EXPECT_EQ(prompts.selections, 1);
}
