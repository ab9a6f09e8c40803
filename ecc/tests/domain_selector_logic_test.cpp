// The domain list dialog's actions on a list in memory and on the files of
// a temporary data folder and key folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include "domain_util.h"
#include "ecc/domain_check.h"
#include "ecc/domain_selector_logic.h"
#include "ecc/domlist_integrity.h"
#include "ecc/ell_mult.h"
#include "ecc_dialog_test_util.h"
#include "engine/mac_file.h"
#include "testsupport/assert_watch.h"
#include "testsupport/step_faults.h"

using namespace dlg_test;
using dl_test::read_text;
using dl_test::message;
using dl_test::write_text;
namespace fs = std::filesystem;

namespace {

// Runs the actions behind the domain list dialog without a window. The fixture owns the list, the
// current default domain, the key and two temporary folders; env() hands them to a
// domain_selector_logic, and the tests call its handlers and look at the same list and default, at
// the files and at the messages caught by an answering_reporter. Folders have to be set before
// env() is called. A handler's result steers the dialog: -2 opens it again on a changed list, an
// empty optional keeps it open.
wxString w(const std::string& s) { return wxString::FromUTF8(s.c_str()); }

std::vector<wxString> names(const dom_list& l) {
  std::vector<wxString> n;
  for (std::uint32_t i = 0; i < l.count; ++i) n.push_back(l.items[i]->name);
  return n;
}

// One text of parameters for each entry, in list order, so that comparing two lists covers values
// and order and not just names.
std::vector<wxString> all_params(const dom_list& l) {
  std::vector<wxString> n;
  for (std::uint32_t i = 0; i < l.count; ++i) n.push_back(params(*l.items[i]));
  return n;
}

// Every file below a folder, as paths relative to it.
std::vector<std::string> files_below(const fs::path& dir) {
  // Folders are listed too, not only files. The sorting is needed because directory iteration has
  // no fixed order and because std::set_difference further down requires sorted input.
  std::vector<std::string> f;
  for (const auto& e : fs::recursive_directory_iterator(dir)) f.push_back(fs::relative(e.path(), dir).string());
  std::sort(f.begin(), f.end());
  return f;
}

const wxString permanent_text = "Wrote new domains-file\nand secured it with MAC.";

}  // namespace

// GoogleTest makes a new object for each test, so no list, default or folder carries over from one
// to the next. Loops inside one test do share them and have to reset what they change.
class DomainSelectorLogic : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(tmp.dir() / "x_secrets");
    fs::create_directories(tmp.dir() / "key_tray");
    secrets = w(tmp.path("x_secrets"));
    // The tray path ends in a slash and the secrets path does not; tests that redirect either one
    // keep to this.
    tray = w(tmp.path("key_tray")) + "/";
    key.set_utf8("the login key of the dialog tests");
    dom_stretch253(stretch);
  }

  // Filled by position, so the order must match the members of domain_selector_env. The logic
  // works on this fixture's list and cur, not on copies: changes made by a handler show in them,
  // and entries added here later are seen by a logic that already exists.
  domain_selector_env env() { return {list, cur, stretch, key, secrets, tray, tp.pool}; }

  // The order gives the indices used below: 0 p256r1, 1 stretchdom_253, 2 stretchdom_1024, 3
  // brenic_768_1.
  void add_builtins() {
    for (const char* n : kBuiltinNames) {
      ell_domain d;
      set_builtin(d, n);
      domlist_add(list, &d, 0);
    }
  }
  // For tests where the size matters and not the curve; the sorts below order by this number of
  // bits.
  void add_sized(const wxString& name, int bits) {
    ell_domain d;
    sized_domain(d, name, bits);
    domlist_add(list, &d, 0);
  }
  // The MAC of the list stands beside it under the same name with ".mac" appended.
  std::string list_file() const { return tmp.path("x_secrets/ellipse_list.els"); }
  std::string tray_file(const std::string& n) const { return tmp.path("key_tray/" + n); }

  dl_test::temp_folder tmp;
  wxString secrets, tray;
  dom_list list;
  ell_domain cur, stretch;
  longnumber key{8};
  dl_test::test_pool tp;
};

// Rows follow the list's order, so a row number can be used as a list index. on_ok hands the
// selection back unchanged, -1 for none included.
TEST_F(DomainSelectorLogic, RowsShowNameAndGroupOrderSize) {
  add_builtins();
  domain_selector_logic logic(env());
  const wxArrayString rows = logic.rows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0], "p256r1      256 bit group order");
  EXPECT_EQ(rows[3], wxString("brenic_768_1      768 bit group order"));
  EXPECT_EQ(logic.on_ok(-1), -1);
  EXPECT_EQ(logic.on_ok(3), 3);
}

TEST_F(DomainSelectorLogic, SortingBySizeIsStable) {
  add_sized("d256", 256);
  add_sized("d254a", 254);
  add_sized("d255", 255);
  add_sized("d254b", 254);
  domain_selector_logic logic(env());
  EXPECT_EQ(logic.on_sort_asc(), -2);
  EXPECT_EQ(names(list), (std::vector<wxString>{"d254a", "d254b", "d255", "d256"}));
  EXPECT_EQ(logic.on_sort_desc(), -2);
  // Not the ascending order reversed: d254a and d254b are of equal size and keep their order in
  // both directions, where a plain reversal would put d254b first.
  EXPECT_EQ(names(list), (std::vector<wxString>{"d256", "d255", "d254a", "d254b"}));
  EXPECT_EQ(logic.on_sort_desc(), -2) << "also when nothing moves";
  EXPECT_EQ(names(list), (std::vector<wxString>{"d256", "d255", "d254a", "d254b"}));
}

TEST_F(DomainSelectorLogic, SortingOrMovingShortListsChangesNothingAndReopens) {
  domain_selector_logic logic(env());
  for (int entries : {0, 1}) {
    // Added while the logic already exists, which works because both share the list. The
    // selections -1, 0 and 1 cover no selection, the only entry (or none, in the empty list) and
    // the index just past it.
    if (entries == 1) add_sized("only", 200);
    const std::vector<wxString> before = all_params(list);
    for (int sel : {-1, 0, 1}) {
      EXPECT_EQ(logic.on_sort_asc(), -2);
      EXPECT_EQ(logic.on_sort_desc(), -2);
      EXPECT_EQ(logic.on_move_top(sel), -2);
      EXPECT_EQ(logic.on_move_bottom(sel), -2);
      EXPECT_EQ(all_params(list), before) << entries << " " << sel;
    }
  }
}

TEST_F(DomainSelectorLogic, MovesShiftTheOthers) {
  add_builtins();
  domain_selector_logic logic(env());
  const std::vector<wxString> start = names(list);
  // Four calls without effect: the first entry to the top, the last to the bottom, and an index
  // below and one equal to the count. All of them still ask for the dialog to be reopened.
  EXPECT_EQ(logic.on_move_top(0), -2);
  EXPECT_EQ(logic.on_move_bottom(3), -2);
  EXPECT_EQ(logic.on_move_top(-1), -2);
  EXPECT_EQ(logic.on_move_bottom(4), -2);
  EXPECT_EQ(names(list), start);
  // From 0 1 2 3 this makes 2 0 1 3. Sending the new first entry to the bottom then gives 0 1 3 2,
  // so the others close up in their old order.
  logic.on_move_top(2);
  EXPECT_EQ(names(list), (std::vector<wxString>{start[2], start[0], start[1], start[3]}));
  logic.on_move_bottom(0);
  EXPECT_EQ(names(list), (std::vector<wxString>{start[0], start[1], start[3], start[2]}));
}

TEST_F(DomainSelectorLogic, DeleteAndSetDefaultNeedASelection) {
  add_builtins();
  // Starts the default on a domain other than entry 1, so that the change below can be seen.
  dom_brenic768(cur);
  domain_selector_logic logic(env());
  answering_reporter r;
  // Without a valid selection both actions do nothing and say nothing. The index 4 equals the
  // count and is the first one out of range.
  EXPECT_FALSE(logic.on_delete(-1));
  EXPECT_FALSE(logic.on_delete(4));
  logic.on_set_default(-1);
  logic.on_set_default(7);
  EXPECT_TRUE(r.log.empty());
  EXPECT_EQ(cur.name, kDomBrenic768Name);

  logic.on_set_default(1);
  EXPECT_EQ(params(cur), params(*list.items[1]));
  // The copy has to bring along the state of p's reduction table, not only the numbers.
  EXPECT_EQ(cur.p.has_redtab, list.items[1]->p.has_redtab);
  ASSERT_EQ(r.log.size(), 1u);
  EXPECT_EQ(r.log[0].text, "Domain \"stretchdom_253\"\nset as new default domain ");
  EXPECT_EQ(r.log[0].seconds, 3);

  // The default is a copy: deleting its entry leaves it.
  EXPECT_TRUE(logic.on_delete(1));
  EXPECT_EQ(list.count, 3u);
  EXPECT_FALSE(domlist_has(list, kDomStretch253Name));
  EXPECT_EQ(cur.name, kDomStretch253Name);
}

TEST_F(DomainSelectorLogic, ExportThenImportRestoresTheDomain) {
  add_builtins();
  domain_selector_logic logic(env());
  answering_reporter r;
  bool asked = false;
  // The assignment in the lambda notes that the question was asked and answers yes at once.
  ASSERT_TRUE(logic.on_export(3, [&](const wxString&) { return asked = true; }));
  EXPECT_FALSE(asked) << "a new file is written without a question";
  EXPECT_EQ(r.texts(),
            std::vector<wxString>{"wrote domain file named: brenic_768_1.els\n to keytray directory"});
  EXPECT_EQ(r.log[0].seconds, 4);

  // The file has the list file's layout, byte for byte.
  dom_list one;
  domlist_add(one, list.items[3].get(), 0);
  // Written outside the tray, so that the listing of the tray below shows the export alone.
  const std::string written = tmp.path("one.els");
  ASSERT_EQ(domlist_write(one, w(written)), 1);
  EXPECT_EQ(read_text(tray_file("brenic_768_1.els")), read_text(written));
  EXPECT_EQ(files_below(tmp.dir() / "key_tray"), std::vector<std::string>{"brenic_768_1.els"});

  // Taken as text before the deletion, since the entry itself is gone afterwards.
  const wxString original = params(*list.items[3]);
  logic.on_delete(3);
  r.clear();
  // The import appends, so with three entries left the domain comes back at index 3, its old
  // place. The result is -2 because the list has grown.
  EXPECT_EQ(logic.on_import(w(tray_file("brenic_768_1.els"))), -2);
  ASSERT_EQ(list.count, 4u);
  EXPECT_EQ(params(*list.items[3]), original);
  EXPECT_EQ(list.items[3]->a_m3, 1) << "the a = -3 flag is set again on import";
  EXPECT_EQ(r.texts(), std::vector<wxString>{"ellipse list file read properly"});
}

TEST_F(DomainSelectorLogic, ExportNamesNeverLeaveTheKeyFolder) {
  struct c {
    const char* name;
    const char* file;
  } cases[] = {
      {"../../escaped", ".._.._escaped.els"},
      {"/etc/passwd", "_etc_passwd.els"},
      {"..", "...els"},
      {"a b\\c:d*e", "a_b_c_d_e.els"},
      {"Kurve-\xc3\xa4_1.2", "Kurve-__1.2.els"},
  };
  // A character other than an ASCII letter, a digit, a dot, a hyphen or an underscore becomes one
  // underscore. It goes by character and not by byte: the two bytes of the a-umlaut give a single
  // one. With no slash left, the dots of ".." are harmless parts of a file name.
  for (const c& k : cases) {
    EXPECT_EQ(domain_selector_logic::export_file_name(w(k.name)), w(k.file)) << k.name;
    ell_domain d;
    dom_p256r1(d);
    d.name = w(k.name);
    domlist_add(list, &d, 0);
  }
  domain_selector_logic logic(env());
  answering_reporter r;
  // A snapshot from before the exports; what is new afterwards is found as the difference to it.
  const std::vector<std::string> outside = files_below(tmp.dir());
  // No question can be asked here, and none is needed as long as the five file names are new and
  // differ from each other.
  for (std::uint32_t i = 0; i < list.count; ++i) ASSERT_TRUE(logic.on_export(int(i), nullptr));
  std::vector<std::string> expected;
  for (const c& k : cases) expected.push_back(k.file);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(files_below(tmp.dir() / "key_tray"), expected);
  std::vector<std::string> now = files_below(tmp.dir());
  std::vector<std::string> added;
  std::set_difference(now.begin(), now.end(), outside.begin(), outside.end(),
                      std::back_inserter(added));
  // rfind with start position 0 tests for a prefix: a new file has to lie below key_tray.
  for (const std::string& f : added) EXPECT_EQ(f.rfind("key_tray/", 0), 0u) << f;
  // An export that had landed above the temporary folder would not be listed at all, so the number
  // is checked as well.
  EXPECT_EQ(added.size(), expected.size());
}

TEST_F(DomainSelectorLogic, AnExistingExportIsReplacedOnlyWhenConfirmed) {
  add_builtins();
  domain_selector_logic logic(env());
  write_text(tray_file("p256r1.els"), "the old file");
  answering_reporter r;
  std::vector<wxString> asked;
  // The question is given the bare file name, without the folder. Answering no ends the export
  // without a message and without a temporary file.
  EXPECT_FALSE(logic.on_export(0, [&](const wxString& f) {
    asked.push_back(f);
    return false;
  }));
  EXPECT_EQ(asked, std::vector<wxString>{"p256r1.els"});
  EXPECT_EQ(read_text(tray_file("p256r1.els")), "the old file");
  EXPECT_TRUE(r.log.empty());
  EXPECT_EQ(files_below(tmp.dir() / "key_tray"), std::vector<std::string>{"p256r1.els"});
  // An empty callback counts as a no when the file exists, so a caller without a way to ask cannot
  // overwrite anything.
  EXPECT_FALSE(logic.on_export(0, nullptr)) << "no question, no replacement";
  EXPECT_EQ(read_text(tray_file("p256r1.els")), "the old file");

  EXPECT_TRUE(logic.on_export(0, [](const wxString&) { return true; }));
  EXPECT_NE(read_text(tray_file("p256r1.els")).find("ID: p256r1 \n"), std::string::npos);
  EXPECT_EQ(files_below(tmp.dir() / "key_tray"), std::vector<std::string>{"p256r1.els"});
}

// Each disk step of replacing an export fails once: the old file stays as it
// was (or the new one is whole there, when only the folder's flush after the
// rename failed) and no staged file is left in the key folder.
TEST_F(DomainSelectorLogic, AFailedStepOfAnExportLeavesTheOldFile) {
  add_builtins();
  domain_selector_logic logic(env());
  write_text(tray_file("p256r1.els"), "the old file");
  int steps = 0;
  {
    // Counts the disk steps of a successful replacement; the loop then fails them one at a time.
    // The text it leaves is kept as the other permitted content.
    testsupport::step_faults faults;
    ASSERT_TRUE(logic.on_export(0, [](const wxString&) { return true; }));
    steps = faults.count();
  }
  const std::string exported = read_text(tray_file("p256r1.els"));
  ASSERT_GE(steps, 4) << "write, close, fsync, rename at the least";
  for (int at = 1; at <= steps; ++at) {
    SCOPED_TRACE(testing::Message() << "EIO at step " << at);
    write_text(tray_file("p256r1.els"), "the old file");
    answering_reporter r;
    // Made after the old file is written, so that step 1 is the first step of the export and not
    // of the setup.
    testsupport::step_faults faults;
    faults.fail_at(at, EIO);
    // Stricter than for the list file: a failure at any step makes the export return false, even
    // if the new file is already in place, and the message is the same one throughout.
    EXPECT_FALSE(logic.on_export(0, [](const wxString&) { return true; }));
    EXPECT_EQ(r.texts(), std::vector<wxString>{"could not open domain file for writing"});
    const std::string now = read_text(tray_file("p256r1.els"));
    EXPECT_TRUE(now == "the old file" || now == exported) << "whole, never cut";
    EXPECT_EQ(files_below(tmp.dir() / "key_tray"), std::vector<std::string>{"p256r1.els"});
  }
}

TEST_F(DomainSelectorLogic, ExportFailuresAndNoSelection) {
  add_builtins();
  // Changed before env() is called, so the logic is built with the missing folder.
  tray = w(tmp.path("no_such_folder")) + "/";
  domain_selector_logic logic(env());
  answering_reporter r;
  EXPECT_FALSE(logic.on_export(-1, nullptr));
  EXPECT_TRUE(r.log.empty());
  EXPECT_FALSE(logic.on_export(0, nullptr));
  EXPECT_EQ(r.texts(), std::vector<wxString>{"could not open domain file for writing"});
  EXPECT_EQ(r.log[0].how, message::news);
  // The missing tray is reported and not created.
  EXPECT_FALSE(fs::exists(tmp.dir() / "no_such_folder"));
}

TEST_F(DomainSelectorLogic, ImportRefusalsAndDuplicates) {
  add_builtins();
  domain_selector_logic logic(env());
  const std::string two = tmp.path("two.els");
  {
    // The file mixes one domain the list already has with two new ones, so the import below has to
    // skip and to add in the same run.
    dom_list f;
    ell_domain a, b;
    sized_domain(a, "new_one", 250);
    sized_domain(b, "new_two", 251);
    domlist_add(f, list.items[0].get(), 0);
    domlist_add(f, &a, 0);
    domlist_add(f, &b, 0);
    ASSERT_EQ(domlist_write(f, w(two)), 1);
  }
  answering_reporter r;
  // An empty optional stands for nothing imported. Here it comes without a message, in the next
  // cases with one.
  EXPECT_EQ(logic.on_import(""), std::nullopt);
  EXPECT_TRUE(r.log.empty()) << "a cancelled selector does nothing";

  EXPECT_EQ(logic.on_import(w(tmp.path("missing.els"))), std::nullopt);
  EXPECT_EQ(r.texts(), std::vector<wxString>{"Error, File does not exist!\n do nothing"});
  EXPECT_EQ(r.log[0].seconds, 4);

  // 600 characters are accepted, 601 refused: the same file by longer paths.
  std::string p600 = tmp.dir().string() + "/";
  while (p600.size() + std::string("two.els").size() < 600) p600 += "./";
  // The loop adds two characters at a time and may overshoot by one. With a folder path of 31
  // characters the start is 32 + 7 = 39, which is odd, so the loop ends at 601; shortening the
  // last "./" to "/" brings it to 600. With 30 characters it ends at 600 by itself.
  if (p600.size() + 7 == 601) p600.replace(p600.size() - 2, 2, "/");
  p600 += "two.els";
  ASSERT_TRUE(p600.size() == 600 || p600.size() == 599);
  while (p600.size() < 600) p600.insert(tmp.dir().string().size(), "/");
  ASSERT_EQ(p600.size(), 600u);
  std::string p601 = p600;
  // A doubled slash names the same file, so the length is the one thing that differs between the
  // refused path and the accepted one.
  p601.insert(tmp.dir().string().size(), "/");
  r.clear();
  EXPECT_EQ(logic.on_import(w(p601)), std::nullopt);
  EXPECT_EQ(r.texts(), std::vector<wxString>{"malformed filename too long\naborting!"});
  EXPECT_EQ(r.log[0].seconds, 3);
  EXPECT_EQ(list.count, 4u);

  r.clear();
  // The limit is inclusive: 600 characters still pass. Two of three domains are new, which is
  // enough for -2, and the third is reported as a duplicate.
  EXPECT_EQ(logic.on_import(w(p600)), -2);
  EXPECT_EQ(names(list), (std::vector<wxString>{"p256r1", "stretchdom_253", "stretchdom_1024",
                                                "brenic_768_1", "new_one", "new_two"}));
  EXPECT_EQ(r.count("domain named : \"p256r1\" \nis already in domain list.\nnot imported."), 1);

  // A file of domains the list already holds adds nothing and keeps the
  // dialog open.
  r.clear();
  EXPECT_EQ(logic.on_import(w(two)), std::nullopt);
  EXPECT_EQ(list.count, 6u);
  EXPECT_EQ(r.count("domain named : \"new_one\" \nis already in domain list.\nnot imported."), 1);
  EXPECT_EQ(r.count("domain named : \"new_two\" \nis already in domain list.\nnot imported."), 1);
}

TEST_F(DomainSelectorLogic, ShowParametersText) {
  add_builtins();
  domain_selector_logic logic(env());
  answering_reporter r;
  EXPECT_TRUE(logic.params_text(-1).empty());
  EXPECT_EQ(r.texts(), std::vector<wxString>{"No domain selected!\nAborting"});
  EXPECT_EQ(r.log[0].seconds, 3);
  ell_domain& d = *list.items[0];
  const wxString t = logic.params_text(0);
  // Pins the text shown to the user: name, A, B, p, q and then the base point's two coordinates,
  // one to a line, with a line end after the last.
  EXPECT_EQ(t, "Domain Name:   p256r1\nCurvePar A: " + hex(d.a) + "\nCurvePar B: " + hex(d.b) +
                   "\nPrime Module p: " + hex(d.p) + "\nGalois Group order q: " + hex(d.q) +
                   "\nStart with primitive Point X0: " + hex(d.G.x) + "\nand Y0: " + hex(d.G.y) +
                   "\n");
}

TEST_F(DomainSelectorLogic, MakePermanentThenRestartLoadsThroughTheMac) {
  add_builtins();
  add_sized("edited", 200);
  domain_selector_logic logic(env());
  // Brings the added domain to the front, so that the saved order differs from the built-in one
  // and a start that fell back to built-in domains would be noticed.
  logic.on_move_top(4);
  answering_reporter r;
  ASSERT_TRUE(logic.on_make_permanent());
  EXPECT_EQ(r.texts(), std::vector<wxString>{permanent_text});
  EXPECT_EQ(r.log[0].seconds, 2);
  EXPECT_NE(read_text(list_file() + ".mac").find("h_algo: sha4 \nc_algo: Gruvs_l3 \n"),
            std::string::npos);

  // The next start.
  dom_list loaded;
  ell_domain cur2, stretch2;
  dom_stretch253(stretch2);
  ell_pubkey maint;
  domlist_env start{secrets, key, loaded, cur2, stretch2, maint, tp.pool};
  // Uses the same folder and key but an empty list and fresh domains, as a new process would. The
  // callback fails the test if it is called: with a matching MAC there is nothing to ask.
  const domlist_load_result res = load_domain_list(start, [] {
    ADD_FAILURE() << "no question";
    return 0;
  });
  EXPECT_EQ(res.how, domlist_load::by_mac);
  EXPECT_EQ(all_params(loaded), all_params(list));
}

TEST_F(DomainSelectorLogic, MakePermanentConfirmsOnlyWhatWasWritten) {
  add_builtins();
  {  // The list cannot be written: only the writer speaks; nothing changes.
    // The folder must be replaced before env() is called, as the logic is built with it.
    secrets = w(tmp.path("no_such_folder"));
    domain_selector_logic logic(env());
    answering_reporter r;
    EXPECT_FALSE(logic.on_make_permanent());
    EXPECT_EQ(r.texts(), std::vector<wxString>{"could not open domain-list file for writing"});
    EXPECT_FALSE(fs::exists(tmp.dir() / "no_such_folder"));
  }
  {  // The MAC cannot be put in place: no confirmation, and the list and
     // its MAC are one change, so no list stands without its MAC.
    secrets = w(tmp.path("x_secrets"));
    // A folder in the MAC's place cannot be replaced by a file, so the step for the MAC fails
    // while the list alone could have been written.
    fs::create_directories(list_file() + ".mac");
    domain_selector_logic logic(env());
    answering_reporter r;
    EXPECT_FALSE(logic.on_make_permanent());
    EXPECT_EQ(r.count(permanent_text), 0);
    EXPECT_EQ(r.texts(), std::vector<wxString>{"could not write domain-list file"});
    EXPECT_FALSE(fs::exists(list_file()));
    EXPECT_TRUE(fs::is_directory(list_file() + ".mac"));
  }
}

TEST_F(DomainSelectorLogic, DiscardWithAnIntactMacRestoresTheFile) {
  add_builtins();
  domain_selector_logic logic(env());
  ASSERT_TRUE(logic.on_make_permanent());
  // The state that discarding has to bring back, in memory and on disk, taken right after saving.
  const std::vector<wxString> saved = all_params(list);
  const std::string file = read_text(list_file()), mac = read_text(list_file() + ".mac");

  // Edits of the session: an import, a deletion, a sort, a new default.
  add_sized("imported", 300);
  logic.on_delete(0);
  logic.on_sort_desc();
  logic.on_set_default(1);
  // Makes sure the default really moved. p256r1 was deleted before the new default was set, so
  // whichever entry the sort put at index 1 is another domain.
  EXPECT_NE(cur.name, kDomP256r1Name);

  answering_reporter r;
  EXPECT_EQ(logic.on_discard([] {
    ADD_FAILURE() << "the MAC holds";
    return 0;
  }), -1);
  EXPECT_EQ(all_params(list), saved);
  ell_domain p256;
  // A newly made ell_domain holds p256r1. The default goes back to that one, not to the first
  // entry of the restored list, as the minimal list in the next test shows.
  EXPECT_EQ(params(cur), params(p256));
  // Discarding reads the files and must not rewrite them.
  EXPECT_EQ(read_text(list_file()), file);
  EXPECT_EQ(read_text(list_file() + ".mac"), mac);
}

TEST_F(DomainSelectorLogic, DiscardWithAWrongMacAsksDomMac) {
  // The answer decides both the list and whether the MAC is made anew. Accepting keeps the file's
  // list and renews the MAC, and so does the full check when the domains pass it. The minimal list
  // has three entries, cancelling gives two, and in both cases the file stays without a MAC.
  struct c {
    int answer;
    std::vector<wxString> list;  // empty: the file's list
    bool renewed;
  } cases[] = {
      {dom_mac_accept, {}, true},
      {dom_mac_minilist, {"brenic_768_1", "stretchdom_253", "stretchdom_1024"}, false},
      {wxID_CANCEL, {"brenic_768_1", "stretchdom_253"}, false},
      {dom_mac_check_all, {}, true},
  };
  for (const c& k : cases) {
    // The list belongs to the fixture and still holds the previous round's result.
    domlist_clear(list);
    add_builtins();
    domain_selector_logic logic(env());
    ASSERT_TRUE(logic.on_make_permanent());
    const std::vector<wxString> saved = names(list);
    // The MAC is taken away altogether here, which leads to the question just as the message below
    // says.
    fs::remove(list_file() + ".mac");
    const std::string file = read_text(list_file());

    domlist_clear(list);
    // A list and a default that match none of the four outcomes, so an action that did nothing
    // could not pass.
    add_sized("in_memory", 100);
    dom_brenic768(cur);
    answering_reporter r;
    std::size_t seen_before_question = 0;
    EXPECT_EQ(logic.on_discard([&] {
      // Records how many messages had been shown when the question came, to check the order of the
      // two.
      seen_before_question = r.log.size();
      return k.answer;
    }), -1);
    EXPECT_EQ(r.log.at(0).text, "Mac-File not found.\nchecking for master_key authorization...");
    EXPECT_EQ(seen_before_question, 1u) << "the check speaks first";
    EXPECT_EQ(names(list), k.list.empty() ? saved : k.list) << k.answer;
    EXPECT_EQ(cur.name, kDomP256r1Name);
    // Whatever the answer, the list file stays byte for byte as it was, also when the minimal list
    // is used in memory.
    EXPECT_EQ(read_text(list_file()), file);
    EXPECT_EQ(fs::exists(list_file() + ".mac"), k.renewed) << k.answer;
    if (k.renewed) {
      // It is not enough that a MAC file exists: it has to fit the list file under the login key.
      EXPECT_TRUE(check_mac_file(key, w(list_file()), w(list_file() + ".mac"), true));
    }
    EXPECT_EQ(r.count("not implemented yet"), 0);
  }
}

TEST_F(DomainSelectorLogic, DiscardCheckingAnUnsoundListFallsBackToTheMinimalList) {
  add_builtins();
  domain_selector_logic logic(env());
  ASSERT_TRUE(logic.on_make_permanent());
  fs::remove(list_file() + ".mac");
  // One domain's group order made wrong: the thorough check refuses it.
  std::string file = read_text(list_file());
  ell_domain spoilt;
  set_builtin(spoilt, kBuiltinNames[0]);
  wxString q;
  // The digits of q are wanted in the form in which the list file holds them, to find them in its
  // text; the assertion below guards that assumption.
  spoilt.q.to_hex(q, false);
  const std::string q_text = q.ToStdString();
  ASSERT_NE(file.find(q_text), std::string::npos);
  std::string changed = q_text;
  // Changes the last hex digit to 1, or to 3 if it was 1. The value is then surely different, but
  // still odd and of the same length, so the file can be read as before and the fault shows only
  // in the check.
  changed.back() = changed.back() == '1' ? '3' : '1';
  file.replace(file.find(q_text), q_text.size(), changed);
  write_text(list_file(), file);

  domlist_clear(list);
  add_sized("in_memory", 100);
  dom_brenic768(cur);
  answering_reporter r;
  EXPECT_EQ(logic.on_discard([] { return dom_mac_check_all; }), -1);
  // One bad domain rejects the whole list, although the other three are sound. No new MAC may
  // vouch for the file, and the file itself is left as it is.
  EXPECT_EQ(names(list),
            (std::vector<wxString>{"brenic_768_1", "stretchdom_253", "stretchdom_1024"}));
  EXPECT_FALSE(fs::exists(list_file() + ".mac"));
  EXPECT_EQ(read_text(list_file()), file);
  // The message names just the domain that failed.
  EXPECT_EQ(r.count(w("These domains failed the check:\n" + std::string(kBuiltinNames[0]) +
                      "\nStarting on the minimal domain list.")),
            1);
  EXPECT_EQ(r.count("not implemented yet"), 0);
}

TEST_F(DomainSelectorLogic, AnalyseRepairsAnOffCurveBasePoint) {
  // p256r1 has prime group order (cofactor 1) and p = 3 mod 4: any curve
  // point found for G has order q.
  ell_domain d;
  dom_p256r1(d);
  d.name = "moved_G";
  longnumber one(8);
  one.set_int(1);
  // Moves G before the domain is added, because the list takes a copy. The assertion after it
  // confirms that the new x does not happen to fit the old y.
  d.G.x.addnum(one);
  ASSERT_EQ(ellpt_on_curve(d.G, d), 0);
  domlist_add(list, &d, 0);
  domain_selector_logic logic(env());
  answering_reporter r;
  logic.on_analyze(0);
  // The repair is made in the list's own entry, so that is where the new G has to be looked for,
  // not in d.
  ell_domain& e = *list.items[0];
  EXPECT_EQ(ellpt_on_curve(e.G, e), 1);
  // The messages follow the course of the analysis: the first check fails, the repair is
  // announced, the second check succeeds and the strength test ends it.
  EXPECT_EQ(r.log.at(0).text, "Aborting: d0 is not even in ellipse.");
  const dl_test::message* unsound =
      r.find("Domain is not even sound!\nrecommended to delete domain!\ntry temporary fix!");
  ASSERT_NE(unsound, nullptr);
  EXPECT_EQ(unsound->seconds, 10);
  EXPECT_EQ(r.count("Found:\nSound arithmetics!\nq is indeed group order."), 1);
  EXPECT_EQ(r.texts().back(), "Domain passed all Tests");
  EXPECT_EQ(r.log.back().how, message::news);
  EXPECT_EQ(r.gauges.size(), 1u) << "the MOV test ran";
}

TEST_F(DomainSelectorLogic, AnalyseCannotFixACompositeModulus) {
  // A curve through G modulo a composite p = 3 mod 4: G is on the curve,
  // p fails the primality test before and after the repair attempt.
  ell_domain d;
  dom_p256r1(d);
  d.name = "composite_p";
  // The last hex digit is f, that is 15, and 15 mod 4 = 3. The base-point search therefore does
  // not turn the modulus down at once, and the primality test is what refuses the domain.
  set_hex(d.p, "fffffffb" "ffffffef");  // odd, not prime
  mpz_holder p(d.p), x(d.G.x), y(d.G.y), a(d.a), b;
  ASSERT_EQ(mpz_fdiv_ui(p.v, 4), 3u);
  ASSERT_EQ(mpz_probab_prime_p(p.v, 20), 0);
  // b := y^2 - x^3 - a x mod p.
  mpz_holder t;
  // Solving the curve equation for b puts G on the curve by construction, prime modulus or not.
  // The difference may be negative in between; mpz_mod brings it into 0 .. p-1.
  mpz_mul(b.v, y.v, y.v);
  mpz_powm_ui(t.v, x.v, 3, p.v);
  mpz_sub(b.v, b.v, t.v);
  mpz_mul(t.v, a.v, x.v);
  mpz_sub(b.v, b.v, t.v);
  mpz_mod(b.v, b.v, p.v);
  set_mpz(d.b, b.v);
  // These values come from a 256-bit curve and have to be reduced below the new 64-bit p before
  // they are stored.
  mpz_mod(x.v, x.v, p.v);
  mpz_mod(y.v, y.v, p.v);
  mpz_mod(a.v, a.v, p.v);
  set_mpz(d.G.x, x.v);
  set_mpz(d.G.y, y.v);
  set_mpz(d.a, a.v);
  ASSERT_EQ(ellpt_on_curve(d.G, d), 1);
  domlist_add(list, &d, 0);
  const wxString before = params(*list.items[0]);
  domain_selector_logic logic(env());
  answering_reporter r;
  logic.on_analyze(0);
  // Two messages, one from the check before the repair attempt and one from the check after it.
  EXPECT_EQ(r.count("Aborting: \nMod-parameter p is not prime."), 2);
  EXPECT_EQ(r.count("Domain is not even sound!\nrecommended to delete domain!\ntry temporary fix!"), 1);
  EXPECT_EQ(r.texts().back(), "Could not fix!");
  EXPECT_EQ(r.log.back().seconds, 4);
  EXPECT_EQ(params(*list.items[0]), before) << "G is kept";
  EXPECT_TRUE(r.gauges.empty()) << "no MOV test";
}

TEST_F(DomainSelectorLogic, AnalyseCannotFixWithoutARootFormula) {
  // p = 13 = 1 mod 4 and G off the curve: no base-point search.
  ell_domain d;
  // G = (1, 1) is off y^2 = x^3 + x + 1 modulo 13: the left side is 1, the right side 3.
  d.name = "tiny";
  d.p.set_int(13);
  d.a.set_int(1);
  d.b.set_int(1);
  d.q.set_int(7);
  d.G.x.set_int(1);
  d.G.y.set_int(1);
  d.G.inf = 0;
  d.a_m3 = 0;
  domlist_add(list, &d, 0);
  domain_selector_logic logic(env());
  answering_reporter r;
  // No selection means no analysis and no message.
  logic.on_analyze(-1);
  EXPECT_TRUE(r.log.empty());
  logic.on_analyze(0);
  EXPECT_EQ(r.count("module is not 3 mod4"), 1);
  // Another text than "Could not fix!": there the repair ran and the second check failed, here the
  // search cannot start at all.
  EXPECT_EQ(r.texts().back(), "cannot fix!");
  EXPECT_EQ(r.log.back().seconds, 4);
}

TEST_F(DomainSelectorLogic, AnalyseReportsASoundButWeakDomain) {
  // y^2 = x^3 + x over p = 4q - 1 (p = 3 mod 4, q prime) is supersingular
  // with p + 1 = 4q points: embedding degree 2, which the MOV test finds.
  mpz_holder q, p;
  mpz_set_ui(q.v, 1000000);
  // Goes through the primes above 1000000 until 4q - 1 is prime too. The first one, 1000003, gives
  // 4000011, which is divisible by 3, so the loop goes on. As 4q - 1 is 3 mod 4 for any q, that
  // needs no test.
  for (;;) {
    mpz_nextprime(q.v, q.v);
    mpz_mul_ui(p.v, q.v, 4);
    mpz_sub_ui(p.v, p.v, 1);
    if (mpz_probab_prime_p(p.v, 30)) break;
  }
  ell_domain d;
  d.name = "supersingular";
  set_mpz(d.p, p.v);
  set_mpz(d.q, q.v);
  d.a.set_int(1);
  d.b.set_int(0);
  d.a_m3 = 0;
  d.G.inf = 0;
  for (unsigned x = 2;; ++x) {
    d.G.x.set_int(x);
    // Not every x has a point on the curve; those without one are passed over.
    if (!ellpt_y_from_x(d.G, d, 1)) continue;
    longnumber four(8);
    four.set_int(4);
    // The group has 4q points, so four times any point has an order dividing q. As q is prime,
    // that is either q itself or 1, the point at infinity, in which case the next x is tried.
    ell_mult(d.G, four, d, 0);
    if (!d.G.inf) break;
  }
  ASSERT_EQ(ellpt_on_curve(d.G, d), 1);
  domlist_add(list, &d, 0);
  domain_selector_logic logic(env());
  answering_reporter r;
  logic.on_analyze(0);
  EXPECT_EQ(r.count("Found:\nSound arithmetics!\nq is indeed group order."), 1);
  // q divides p^2 - 1 because p + 1 = 4q, but not p - 1 = 4q - 2, so 2 is the smallest degree.
  EXPECT_EQ(r.count("Insecure domain found at: 2"), 1);
  EXPECT_EQ(r.texts().back(), "Domain seems sound\nbut failed crypto-strength test");
  // Weak is not unsound: the arithmetic check passes, so no repair is tried and G stays.
  EXPECT_EQ(r.count("Domain is not even sound!\nrecommended to delete domain!\ntry temporary fix!"), 0);
}

TEST_F(DomainSelectorLogic, AnalyseRefusesABaseOfOrderTwo) {
  // y^2 = x^3 + x with stretchdom_253's p and q: G = (0, 0) lies on the
  // curve, so the base-point search keeps it and the second check fails too.
  ell_domain d;
  dom_stretch253(d);
  d.name = "order_two";
  // With b = 0 the point (0, 0) satisfies the equation. Its y is 0, so doubling it gives infinity:
  // the order is 2 and not q.
  d.a.set_int(1);
  d.b.set_int(0);
  d.G.x.set_int(0);
  d.G.y.set_int(0);
  domlist_add(list, &d, 0);
  const wxString before = params(*list.items[0]);
  domain_selector_logic logic(env());
  answering_reporter r;
  logic.on_analyze(0);
  // Once before and once after the repair attempt, which changed nothing.
  EXPECT_EQ(r.count("Unsafe: \nunsound arithmetics\nq presumably is not true prime group order."), 2);
  EXPECT_EQ(r.count("Found:\nSound arithmetics!\nq is indeed group order."), 0);
  EXPECT_EQ(r.count("Domain is not even sound!\nrecommended to delete domain!\ntry temporary fix!"), 1);
  EXPECT_EQ(r.texts().back(), "Could not fix!");
  EXPECT_EQ(r.count("Domain passed all Tests"), 0);
  EXPECT_EQ(params(*list.items[0]), before);
  EXPECT_TRUE(r.gauges.empty()) << "no MOV test";
}

TEST_F(DomainSelectorLogic, ANameWithoutUtf8FormIsNotExportedEmpty) {
  ell_domain d;
  d.name = wxString::FromUTF8("k\xf4\x9b\x9a\x99");
  // Confirms that the conversion kept something behind the k. An empty name would test a different
  // case.
  ASSERT_EQ(d.name.length(), 2u);
  domlist_add(list, &d, 0);
  domain_selector_logic logic(env());
  answering_reporter r;
  testsupport::assert_watch watch;
  EXPECT_FALSE(logic.on_export(0, nullptr));
  EXPECT_EQ(r.texts(), std::vector<wxString>{"could not open domain file for writing"});
  // No file at all may appear, not even one with an empty name or empty content.
  EXPECT_TRUE(files_below(tmp.dir() / "key_tray").empty());
  EXPECT_EQ(watch.count(), 0);
}
