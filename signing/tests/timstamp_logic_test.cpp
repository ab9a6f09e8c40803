// The timestamp maker's logic: presets, the file and key choices, the
// rebuilds of the timing text, the timer, and every refusal of "Do
// Stamping" (message, no new file, an older timestamp file byte for byte).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "bignum/longnumber.h"
#include "ecc/ecdsa.h"
#include "ecc/ell_mult.h"
#include "signing/timestamp_text.h"
#include "signing/timstamp_logic.h"
#include "testsupport/folders.h"
#include "testsupport/recording_reporter.h"
#include "timestamp_test_util.h"

using namespace ts_test;
namespace T = timstamp_text;
namespace fs = std::filesystem;

namespace {

class Maker : public stamp_folders {
public:
  timstamp_logic& open_maker() {
    env = std::make_unique<timstamp_env>(w.maker_env());
    logic = std::make_unique<timstamp_logic>(*env);
    EXPECT_TRUE(logic->open());
    return *logic;
  }
  // The file chosen through the selector.
  void choose(const wxString& file) {
    w.chosen = file;
    logic->sel_stamp_file();
  }

  stamp_world w;
  testsupport::recording_reporter r;
  std::unique_ptr<timstamp_env> env;
  std::unique_ptr<timstamp_logic> logic;
};

}  // namespace

TEST_F(Maker, OpensWithTheCurrentKeyTheDomainAndThePreselectedHash) {
  struct row {
    std::int32_t def_hash;
    int choice;
  } rows[] = {{-1, -1}, {0, 1}, {1, 2}, {2, 3}, {3, 8}, {4, 6}, {5, 7}, {6, -1}, {99, -1}};
  for (const row& rw : rows) {
    w.def_hash = rw.def_hash;
    timstamp_logic& m = open_maker();
    EXPECT_EQ(m.fields().hash_choice, rw.choice) << rw.def_hash;
  }
  const timstamp_fields& f = logic->fields();
  EXPECT_EQ(f.key_id, "jr01");
  EXPECT_EQ(f.key_holder, "Jane Roe");
  EXPECT_EQ(f.key_domain, "p256r1");
  EXPECT_EQ(f.current_domain, "p256r1");
  EXPECT_EQ(f.timing_box, "-");
  EXPECT_EQ(f.stampee, "-");
  EXPECT_EQ(f.target, "-");
  EXPECT_EQ(f.client, "anonymous");
  EXPECT_EQ(f.zone, "UTC") << "the system's zone (the tests run on UTC)";
  EXPECT_EQ(logic->stamp_file(), "empty");
  EXPECT_EQ(logic->timing_info(), "2024-03-05 14:07:09");
  EXPECT_FALSE(logic->key_chosen());
  EXPECT_EQ(logic->busy(), 0);
  EXPECT_EQ(logic->tick_count(), 0);
  EXPECT_FALSE(logic->timefile_name().empty());
  EXPECT_LE(logic->timefile_name().length(), 20u);
  EXPECT_TRUE(logic->timefile_name().IsAscii());
  EXPECT_EQ(kStampHashChoice[8].label, std::string("Gruvs_b(4096 bit, 2 path)"));
}

TEST_F(Maker, ARefusedGuardAtOpeningBuildsNothing) {
  w.armed = false;
  env = std::make_unique<timstamp_env>(w.maker_env());
  timstamp_logic m(*env);
  EXPECT_FALSE(m.open());
  EXPECT_EQ(w.guard_calls, 1);
}

TEST_F(Maker, ChoosingOrDroppingAFileFillsBothPathsAndRebuilds) {
  timstamp_logic& m = open_maker();
  std::uint8_t busy_in_chooser = 0;
  env->choose_file = [&](const wxString& message, const wxString& folder) {
    busy_in_chooser = m.busy();
    EXPECT_EQ(message, "Open a file for time stamping");
    EXPECT_EQ(folder, "/docs") << "docpath while last_docdir is empty";
    return wxString();
  };
  m.sel_stamp_file();
  EXPECT_EQ(busy_in_chooser, 1);
  EXPECT_EQ(m.busy(), 0);
  EXPECT_EQ(m.stamp_file(), "") << "cancelled";
  EXPECT_EQ(m.fields().stampee, "-");
  EXPECT_EQ(m.fields().timing_box, "-");
  EXPECT_TRUE(w.last_docdir.empty());

  env->choose_file = [&](const wxString&, const wxString&) { return doc; };
  m.sel_stamp_file();
  EXPECT_EQ(m.fields().stampee, doc);
  EXPECT_EQ(m.fields().target, doc + ".ects");
  EXPECT_EQ(w.last_docdir, wpath("docs"));
  EXPECT_EQ(m.fields().timing_box,
            "Timestamping doc.txt for anonymous\nat: 2024-03-05 14:07:09 UTC \nby Jane_Roe "
            "using_key: jr01\nComment: -");
  EXPECT_EQ(m.busy(), 0);

  // The drop rule: several files or a folder change nothing.
  put(path("docs/other.txt"), "x");
  EXPECT_FALSE(m.drop_stamp_file(files_of({doc, wpath("docs/other.txt")})));
  EXPECT_TRUE(r.saw("Can only enter single filename here.\nDrop rejected!"));
  EXPECT_FALSE(m.drop_stamp_file(files_of({wpath("docs")})));
  EXPECT_TRUE(r.saw("File does not exist\nDrop rejected!"));
  EXPECT_EQ(m.fields().stampee, doc);
  w.now += 60;
  EXPECT_TRUE(m.drop_stamp_file(files_of({wpath("docs/other.txt")})));
  EXPECT_EQ(m.fields().target, wpath("docs/other.txt.ects"));
  EXPECT_TRUE(
      m.fields().timing_box.StartsWith("Timestamping other.txt for anonymous\nat: "
                                       "2024-03-05 14:08:09 "));
}

// The zone field starts with the zone the system is in, and the timing text
// says what the field says.
TEST_F(Maker, TheZoneFieldStartsWithTheSystemsZone) {
  setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
  tzset();
  timstamp_logic& m = open_maker();
  EXPECT_EQ(m.fields().zone, "EST");
  choose(doc);
  EXPECT_TRUE(m.fields().timing_box.Contains("\nat: 2024-03-05 09:07:09 EST \n"))
      << m.fields().timing_box;
  utc();
}

TEST_F(Maker, EachRebuildTakesTheFieldsAndTheTimeOfThatMoment) {
  timstamp_logic& m = open_maker();
  choose(doc);
  m.fields().client = "ACME Ltd";
  m.fields().zone = "MEZ summer";
  m.fields().comment = "two\nlines";
  m.fields().key_id = "k y";
  w.now += 3600 * 5 + 2;
  m.make_timing_info();
  EXPECT_EQ(m.fields().timing_box,
            "Timestamping doc.txt for ACME_Ltd\nat: 2024-03-05 19:07:11 MEZ_summer \nby "
            "Jane_Roe using_key: k_y\nComment: two_lines");
  EXPECT_EQ(m.client_name(), "ACME_Ltd");
  EXPECT_EQ(m.stamp_time(), w.now);
  // A path typed into the field is what the rebuild names.
  m.fields().stampee = "/typed/by hand.pdf";
  m.make_timing_info();
  EXPECT_EQ(m.stamp_file(), "/typed/by hand.pdf");
  EXPECT_TRUE(m.fields().timing_box.StartsWith("Timestamping by_hand.pdf for"));
  EXPECT_EQ(m.fields().target, doc + ".ects") << "typing moves no other field";
}

TEST_F(Maker, KeyChoiceMarksTheKeyRecomputesItsPointAndRebuilds) {
  timstamp_logic& m = open_maker();
  std::uint8_t busy_in_chooser = 9;
  w.on_choose_key = [&] {
    busy_in_chooser = m.busy();
    privky_from_int(w.cur_privkey, 7654321, w.cur_domain, "other", "Other One");
    ellpt_set_inf(w.cur_privkey.Q);  // the chooser leaves Q to its caller
    return 1;
  };
  EXPECT_EQ(m.sel_stamp_key(), std::nullopt);
  EXPECT_EQ(busy_in_chooser, 1);
  EXPECT_EQ(m.busy(), 0);
  EXPECT_TRUE(m.key_chosen());
  EXPECT_EQ(m.fields().key_id, "other");
  EXPECT_EQ(m.fields().key_holder, "Other One");
  ell_privkey expect;
  privky_from_int(expect, 7654321, w.cur_domain, "other", "Other One");
  EXPECT_EQ(w.cur_privkey.Q.inf, 0);
  EXPECT_EQ(ellpt_equal(w.cur_privkey.Q, expect.Q, w.cur_domain.p), 1);
  EXPECT_TRUE(m.fields().timing_box.Contains("by Other_One using_key: other"));

  // A cancelled choice keeps the mark and the key.
  w.on_choose_key = [] { return 0; };
  m.sel_stamp_key();
  EXPECT_TRUE(m.key_chosen());
  EXPECT_EQ(w.cur_privkey.id, "other");

  // A key of an unknown domain keeps its point.
  w.cur_privkey.dom_name = "nowhere";
  m.sel_stamp_key();
  EXPECT_EQ(r.seconds_of("Domain of Key unknown!\nMust import key-domain first\ncannot sign."), 8);
  EXPECT_EQ(m.fields().key_domain, "nowhere");

  // A refused guard ends the dialog with 0 and opens no chooser.
  int opened = 0;
  w.on_choose_key = [&] { return ++opened; };
  w.armed = false;
  EXPECT_EQ(m.sel_stamp_key(), 0);
  EXPECT_EQ(opened, 0);
}

TEST_F(Maker, TheTimerEndsAtTick11WipingTheKeysButNotDuringAnAction) {
  timstamp_logic& m = open_maker();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(m.stamp_timeout(), std::nullopt);
  std::optional<int> inside = 5;
  w.on_choose_key = [&] {
    inside = m.stamp_timeout();  // tick 11 while the chooser is open
    return 0;
  };
  m.sel_stamp_key();
  EXPECT_EQ(inside, std::nullopt) << "busy during the action";
  EXPECT_EQ(w.cur_privkey.id, "jr01") << "nothing wiped under the action";
  EXPECT_EQ(m.stamp_timeout(), 0);
  EXPECT_EQ(m.tick_count(), 12);
  EXPECT_TRUE(is_placeholder_key(w.cur_privkey));
  EXPECT_EQ(w.login.logged_in, 0);
}

TEST_F(Maker, CancelExitWipesNothingAndTick11EndsWhateverWasDone) {
  timstamp_logic& m = open_maker();
  EXPECT_EQ(m.on_exit(), 0);
  EXPECT_EQ(w.cur_privkey.id, "jr01");
  EXPECT_EQ(w.login.logged_in, 1);
  choose(doc);
  m.make_timing_info();
  for (int i = 0; i < 10; ++i) ASSERT_EQ(m.stamp_timeout(), std::nullopt);
  EXPECT_EQ(m.stamp_timeout(), 0);
  EXPECT_TRUE(is_placeholder_key(w.cur_privkey));
}

TEST_F(Maker, EveryRefusalShowsItsMessageAndWritesNothing) {
  struct row {
    const char* what;
    std::function<void(Maker&)> setup;
    const char* message;
  };
  const std::string long_domain(101, 'd');
  const row rows[] = {
      {"start-up placeholder",
       [](Maker& t) { make_startup_placeholder(t.w.cur_privkey, t.w.cur_domain); }, T::placeholder},
      {"wipe placeholder", [](Maker& t) { wipe_keys(t.w.login, t.w.cur_privkey, t.w.cur_domain); },
       T::placeholder},
      {"unknown key domain", [](Maker& t) { t.w.cur_privkey.dom_name = "nowhere"; },
       T::domain_refused},
      {"Zorro without a key choice", [](Maker& t) { t.logic->fields().key_holder = "Zorro"; },
       T::zorro},
      {"- as the stamped file", [](Maker& t) { t.logic->fields().stampee = "-"; },
       T::no_stamp_file},
      {"a folder as the stamped file",
       [](Maker& t) { t.logic->fields().stampee = t.wpath("docs"); }, T::no_stamp_file},
      {"- as the timestamp file", [](Maker& t) { t.logic->fields().target = "-"; }, T::no_target},
      {"an empty timestamp file", [](Maker& t) { t.logic->fields().target = ""; }, T::no_target},
      {"the stamped file as the timestamp file",
       [](Maker& t) { t.logic->fields().target = t.doc; }, T::target_is_stamped},
      {"the stamped file by another spelling",
       [](Maker& t) { t.logic->fields().target = t.wpath("docs/../docs/./doc.txt"); },
       T::target_is_stamped},
      {"a 101-byte domain name",
       [long_domain](Maker& t) {
         t.w.cur_domain.name = long_domain;
         t.w.cur_privkey.dom_name = long_domain;
       },
       T::long_domain},
      {"a 1001-character timestamp path",
       [](Maker& t) { t.logic->fields().target = "/" + wxString(1000, 'a'); }, T::long_target},
      {"a stamped path over the digest limit",
       [](Maker& t) {
         std::string p = t.path("docs");
         while (p.size() < 801) p += "/" + std::string(200, 'p');
         fs::create_directories(fs::path(p).parent_path());
         put(p, "x");
         t.logic->fields().stampee = wxString::FromUTF8(p);
       },
       T::long_stamped},
      {"an empty file with a Gruvs hash",
       [](Maker& t) {
         put(t.path("docs/doc.txt"), "");
         t.logic->fields().hash_choice = 6;
       },
       T::hash_failed},
      {"a failing signature",
       [](Maker& t) {
         t.env->sign = [](const wxString&, const ell_domain&, const longnumber&, longnumber&,
                          longnumber&, wxString&) { return -1; };
       },
       T::sign_failed},
      {"a read-only working folder", [](Maker&) {}, T::no_time_file},
      {"a failing join", [](Maker&) {}, T::join_failed},
      // Last: a pool whose initialisation failed stays refused.
      {"a pool that cannot draw", [](Maker& t) { t.w.pool.get().needs_init = 1; }, T::no_random},
  };
  r.answer = 1;  // the older timestamp may be replaced: each failure comes after the question
  for (const row& rw : rows) {
    SCOPED_TRACE(rw.what);
    const std::string what = rw.what;
    put(path("docs/doc.txt"), "the stamped document\n");
    put(path("docs/doc.txt.ects"), "an older timestamp");
    w.cur_domain.name = "p256r1";
    privky_from_int(w.cur_privkey, 1234567, w.cur_domain, "jr01", "Jane Roe");
    env = std::make_unique<timstamp_env>(w.maker_env());
    logic = std::make_unique<timstamp_logic>(*env);
    ASSERT_TRUE(logic->open());
    choose(doc);
    logic->fields().hash_choice = 0;
    rw.setup(*this);
    const auto docs_before = testsupport::snapshot(dir_ / "docs");
    r.clear();
    bool made = false;
    {
      std::unique_ptr<testsupport::permission_checks_on> checks;
      std::unique_ptr<testsupport::read_only_folder> ro;
      if (what == "a read-only working folder") {
        checks = std::make_unique<testsupport::permission_checks_on>();
        ro = std::make_unique<testsupport::read_only_folder>(dir_ / "work");
      }
      if (what == "a failing join") {
        checks = std::make_unique<testsupport::permission_checks_on>();
        ro = std::make_unique<testsupport::read_only_folder>(dir_ / "docs");
      }
      made = logic->do_stamping();
    }
    EXPECT_FALSE(made);
    EXPECT_TRUE(r.saw_part(wxString::FromUTF8(rw.message))) << r.all();
    EXPECT_FALSE(r.saw("Timestamp generated!"));
    EXPECT_EQ(testsupport::snapshot(dir_ / "docs"), docs_before);
    EXPECT_TRUE(work_files().empty()) << testing::PrintToString(work_files());
    EXPECT_EQ(get_text(path("docs/doc.txt.ects")), "an older timestamp");
    EXPECT_EQ(logic->busy(), 0);
  }
}

// The work files of a stamping go into a private folder made for it in the
// data folder, under the names they are given there, and that folder goes
// on every way out; the working folder (read-only here) is never written.
TEST_F(Maker, WorkFilesLiveInAPrivateFolderOfTheDataFolder) {
  fs::create_directories(dir_ / "data");
  w.data_folder = wpath("data");
  struct seen {
    std::vector<std::string> data;   // the data folder's entries
    std::vector<std::string> inside;  // the private folder's entries
    unsigned mode = 0;
  };
  for (const bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "a failing signature" : "a stamp written");
    fs::remove(path("docs/doc.txt.ects"));
    seen at_signing;
    w.sign = [&](const wxString& file, const ell_domain& dom, const longnumber& d, longnumber& r,
                 longnumber& s, wxString& hash) {
      at_signing.data = testsupport::listing(dir_ / "data");
      if (at_signing.data.size() == 1) {
        const fs::path own = dir_ / "data" / at_signing.data[0];
        at_signing.inside = testsupport::listing(own);
        struct stat st {};
        if (::stat(own.c_str(), &st) == 0) at_signing.mode = unsigned(st.st_mode & 0777);
      }
      if (fails) return -1;
      return ell_sign_file(file, dom, d, r, s, hash, 0, 0, nullptr, w.pool.get());
    };
    timstamp_logic& m = open_maker();
    choose(doc);
    m.fields().hash_choice = 0;
    r.clear();
    bool made = false;
    {
      testsupport::permission_checks_on checks;
      testsupport::read_only_folder ro(dir_ / "work");
      made = m.do_stamping();
    }
    EXPECT_EQ(made, !fails) << r.all();
    ASSERT_EQ(at_signing.data.size(), 1u);
    EXPECT_EQ(at_signing.data[0].rfind(".qk", 0), 0u) << at_signing.data[0];
    EXPECT_EQ(at_signing.mode, 0700u);
    // The time file under its pool name and the digest file, nothing else.
    ASSERT_EQ(at_signing.inside.size(), 2u);
    EXPECT_NE(std::find(at_signing.inside.begin(), at_signing.inside.end(),
                        std::string(m.timefile_name().utf8_str())),
              at_signing.inside.end());
    EXPECT_TRUE(testsupport::listing(dir_ / "data").empty()) << "the private folder is gone";
    EXPECT_TRUE(work_files().empty());
    EXPECT_EQ(fs::exists(dir_ / "docs" / "doc.txt.ects"), !fails);
  }
}

