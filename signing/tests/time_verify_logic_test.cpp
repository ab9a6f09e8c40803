// The timestamp checker's logic, on timestamps the maker made: agreement
// for every name the maker writes, the summary, the tamper table, the
// domain and hash-line cases, the limits, the timer and the choices.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "bignum/longnumber.h"
#include "ecc/builtin_domains.h"
#include "ecc/ecdsa.h"
#include "signing/signature_text.h"
#include "signing/time_verify_logic.h"
#include "signing/timestamp_digest.h"
#include "signing/timestamp_text.h"
#include "signing/timstamp_logic.h"
#include "testsupport/folders.h"
#include "testsupport/recording_reporter.h"
#include "timestamp_test_util.h"

using namespace ts_test;
namespace V = time_verify_text;
namespace fs = std::filesystem;

namespace {

// Maker and checker are built on one stamp_world and so share its keys, clock, login state and
// last folder, while the reporter collects the messages and answers the questions of both. A
// change to the world between stamping and checking is therefore seen by the checker.
class Stamps : public stamp_folders {
public:
  void SetUp() override {
    stamp_folders::SetUp();
    // Makes the public key that belongs to the current private key the checker's key. A test that
    // changes the private key or its domain name has to publish again, or the checker works with
    // the old one.
    w.publish(w.cur_pubkey);
  }

  // A timestamp of `file` made by the maker with the hash entry `choice`
  // (-1: none) and the given fields (zone "": the preset one).
  bool stamp(const wxString& file, int choice, const wxString& client = "ACME Ltd",
             const wxString& zone = wxString()) {
    // The logic keeps referring to this object and does not copy it, so it has to live as long as
    // the maker does. Tests rely on that when they replace a callback after opening.
    timstamp_env env = w.maker_env();
    timstamp_logic m(env);
    if (!m.open()) return false;
    choose(m, file, choice);
    m.fields().client = client;
    // An empty zone leaves the preset value, which is why stamps made without one show UTC.
    if (!zone.empty()) m.fields().zone = zone;
    m.fields().comment = "first version";
    return m.do_stamping();
  }

  // The maker `m` with `file` chosen through the selector and the hash entry
  // `choice` (-1: none).
  void choose(timstamp_logic& m, const wxString& file, int choice) {
    // The scripted chooser returns this path when the selector asks for a file, so it has to be
    // set before the selector is called.
    w.chosen = file;
    m.sel_stamp_file();
    m.fields().hash_choice = choice;
  }

  // Both objects are replaced on each call, so a reference from an earlier call must not be used
  // afterwards. The environment is a member so that a test can exchange its callbacks while the
  // checker is open.
  time_verify_logic& open_checker() {
    env = std::make_unique<time_verify_env>(w.checker_env());
    checker = std::make_unique<time_verify_logic>(*env);
    EXPECT_TRUE(checker->open());
    return *checker;
  }

  // Checks `file` against its ".ects" with the current public key.
  time_verify_logic& check(const wxString& file, const wxString& ects = wxString()) {
    time_verify_logic& c = open_checker();
    // The fields are filled directly, without the file chooser, so the choice's own questions and
    // its reading of the claimed signer do not take part.
    c.fields().stampee = file;
    c.fields().target = ects.empty() ? file + ".ects" : ects;
    // An empty result means that the dialog stays open. It says nothing about the verdict:
    // rejected stamps and refused paths return it as well.
    EXPECT_EQ(c.verify_stamp(), std::nullopt);
    return c;
  }

  // Maps names to contents, so comparing two snapshots finds both a file left behind and a changed
  // byte in an existing one.
  std::map<std::string, testsupport::bytes> docs() const {
    return testsupport::snapshot(dir_ / "docs");
  }

  stamp_world w;
  testsupport::recording_reporter r;
  std::unique_ptr<time_verify_env> env;
  std::unique_ptr<time_verify_logic> checker;
};

const char* const rejected_box = V::rejected_box;

}  // namespace

TEST_F(Stamps, EveryNameTheMakerWritesVerifiesWithTheExactSummary) {
  // The index is the maker's own hash entry. This list differs from the signing dialog's choices:
  // entry 4 is Gruvs_lx here and Gruvs_lx3 there, so numbers cannot be carried from one to the
  // other. Index 9 stands for no selection, passed as -1 below.
  const char* names[] = {"sha2",      "sha4",    "JH",      "skein",   "Gruvs_lx",
                         "Gruvs_lx3", "Gruvs_c", "Gruvs_d", "Gruvs_b", "Gruvs_lc"};
  r.answer = 1;  // each stamp replaces the one before
  for (int choice = 0; choice <= 9; ++choice) {
    const char* name = names[choice];
    SCOPED_TRACE(name);
    r.clear();
    ASSERT_TRUE(stamp(doc, choice == 9 ? -1 : choice)) << r.all();
    EXPECT_TRUE(r.saw("Timestamp generated!"));
    // The warning must appear in the last round and in no other, hence the comparison with a
    // condition instead of a plain expectation.
    EXPECT_EQ(r.saw("Warning!\n no hash specifier selected\n defaulting to Gruvs_lc"), choice == 9);
    EXPECT_TRUE(work_files().empty()) << testing::PrintToString(work_files());

    // The ".ects": the signature record, the separator, the time file.
    const std::string ects = get_text(path("docs/doc.txt.ects"));
    // The separator is 14 bytes long: two newlines and the 12 of "stamp_data: ". The time file
    // starts at sep + 14, which the comparison below uses.
    const std::size_t sep = ects.find("\n\nstamp_data: ");
    ASSERT_NE(sep, std::string::npos);
    const std::string record = ects.substr(0, sep);
    EXPECT_EQ(record.rfind("Domnam: p256r1\n r: ", 0), 0u) << record;
    // The hash line has to be the end of the record. Its fixed part is 8 bytes, 7 for the newline
    // and label and 1 for the closing blank, so for sha2 it starts 12 bytes before the end.
    EXPECT_TRUE(record.find("\nHash: " + std::string(name) + " ") ==
                record.size() - std::string(name).size() - 8)
        << record;
    std::string time_file;
    // The expected time file is built again from the raw fields and the world's clock, which
    // stands still during the test. Its bytes must equal the part after the separator.
    signing::timing_fields t{doc, "ACME Ltd", "UTC", "Jane Roe", "jr01", "first version"};
    ASSERT_TRUE(signing::time_file_bytes(signing::timing_text(t, w.now), time_file));
    EXPECT_EQ(ects.substr(sep + 14), time_file);

    const auto before = docs();
    time_verify_logic& c = check(doc);
    EXPECT_EQ(c.fields().result, "Valid Time Stamp") << r.all();
    EXPECT_EQ(c.fields().look, stamp_verdict_look::valid);
    // Blanks inside a value come back as underscores, as in ACME_Ltd, because the time text is
    // read again word by word. The maker's preset name and key id appear although the test did not
    // enter them.
    EXPECT_EQ(c.fields().timing_box,
              "Timestamped  doc.txt    for client ACME_Ltd\nat: 2024-03-05 14:07:09  UTC\nby "
              "stamper: Jane_Roe   using_key_id: jr01\nComment: first_version");
    EXPECT_TRUE(r.saw(V::trust));
    EXPECT_FALSE(r.saw(rejected_box));
    EXPECT_EQ(docs(), before) << "no work file left beside the timestamp";
    EXPECT_TRUE(work_files().empty());
    EXPECT_EQ(c.busy(), 0);
  }
}

TEST_F(Stamps, TheStampCarriesTheTimeOfDoStamping) {
  timstamp_env env = w.maker_env();
  timstamp_logic m(env);
  ASSERT_TRUE(m.open());
  choose(m, doc, 0);
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds, which takes 14:07:09 to 15:09:14. The stamp
  // has to read the clock when it is made, not when the dialog was opened.
  w.now += 3725;  // the box still shows 14:07:09
  ASSERT_TRUE(m.do_stamping());
  EXPECT_TRUE(get_text(path("docs/doc.txt.ects")).find("at: 2024-03-05 15:09:14 UTC \n") !=
              std::string::npos);
  EXPECT_TRUE(check(doc).fields().timing_box.Contains("at: 2024-03-05 15:09:14  UTC"));
  // Stamping again asks the signing dialog's question before the existing
  // timestamp is replaced: No keeps it byte for byte and writes nothing.
  EXPECT_EQ(r.questions().size(), 0u) << "no question while there was no timestamp";
  const testsupport::bytes first = get(path("docs/doc.txt.ects"));
  // One more minute makes the next stamp differ from the first, so an unwanted replacement would
  // show in the bytes.
  w.now += 60;
  r.clear();
  r.yes_no = {0};
  // A declined overwrite returns false, like a failure, but the maker stays usable: the work files
  // are gone, busy is back at 0 and the same object stamps again below.
  EXPECT_FALSE(m.do_stamping());
  EXPECT_EQ(r.questions(),
            std::vector<wxString>{"Elliptic Signature is already present\n overwrite(OK) or Cancel?"});
  EXPECT_FALSE(r.saw("Timestamp generated!"));
  EXPECT_EQ(get(path("docs/doc.txt.ects")), first);
  EXPECT_TRUE(work_files().empty());
  EXPECT_EQ(m.busy(), 0);
  // Ok replaces it with a stamp of the moment of stamping.
  r.clear();
  r.yes_no = {1};
  ASSERT_TRUE(m.do_stamping());
  EXPECT_EQ(r.questions().size(), 1u);
  EXPECT_TRUE(get_text(path("docs/doc.txt.ects")).find("15:10:14") != std::string::npos);
  EXPECT_TRUE(work_files().empty());
}

TEST_F(Stamps, TamperedStampsAreRejected) {
  ASSERT_TRUE(stamp(doc, 0));
  const std::string ects = get_text(path("docs/doc.txt.ects"));
  const std::string original_doc = get_text(path("docs/doc.txt"));
  struct row {
    const char* what;
    std::string doc_text;
    std::string ects_text;
  };
  std::string one_char = ects;
  // Turns ACME_Ltd into BCME_Ltd. The length stays the same, so the text still reads as before and
  // the rejection has to come from the digest.
  one_char[one_char.find("ACME_Ltd")] = 'B';
  std::string changed_r = ects;
  // Skips the four characters of the label to reach the first digit of r. The replacement is
  // another valid digit, so the signature still reads and fails at the verification.
  const std::size_t r_at = changed_r.find(" r: ") + 4;
  changed_r[r_at] = changed_r[r_at] == '1' ? '2' : '1';
  std::string no_separator = ects;
  // Removes the 12 characters of the label but keeps the two newlines, leaving the signature
  // record intact and the start of the time part unmarked.
  no_separator.erase(no_separator.find("stamp_data: "), 12);
  std::string doc_byte = original_doc;
  doc_byte[3] ^= 1;
  const row rows[] = {
      {"one byte of the stamped file", doc_byte, ects},
      {"one character of the time part", original_doc, one_char},
      {"a changed r", original_doc, changed_r},
      {"a missing separator", original_doc, no_separator},
  };
  for (const row& rw : rows) {
    SCOPED_TRACE(rw.what);
    // Both files are written anew for each row, so that one row's damage does not reach the next.
    put(path("docs/doc.txt"), rw.doc_text);
    put(path("docs/doc.txt.ects"), rw.ects_text);
    r.clear();
    // Taken after the damaged files are in place, so the comparison below covers what the check
    // itself leaves or changes.
    const auto before = docs();
    time_verify_logic& c = check(doc);
    EXPECT_EQ(c.fields().result, "Timestamp rejected");
    EXPECT_EQ(c.fields().timing_box, "Invalid Time stamp!");
    EXPECT_EQ(c.fields().look, stamp_verdict_look::rejected);
    EXPECT_TRUE(r.saw(rejected_box)) << r.all();
    EXPECT_EQ(docs(), before);
    EXPECT_TRUE(work_files().empty());
  }
}

TEST_F(Stamps, NoHashLineFallsBackToYeffgAndAnotherDomainConflicts) {
  ASSERT_TRUE(stamp(doc, 0));
  std::string ects = get_text(path("docs/doc.txt.ects"));
  const std::string good = ects;
  // The 12 characters replaced are the newline, "Hash: ", the four of sha2 and the closing blank.
  // A newline remains, so the separator still follows the record.
  ects.replace(ects.find("\nHash: sha2 "), 12, "\n");
  put(path("docs/doc.txt.ects"), ects);
  time_verify_logic& c = check(doc);
  EXPECT_TRUE(r.saw("Warning, \ncould not read Hash specifier"));
  EXPECT_EQ(c.fields().result, "Timestamp rejected") << "signed under sha2, checked as Yeffg_7_1";
  EXPECT_TRUE(r.saw(rejected_box));

  // A signer key on another domain: the conflict, the result field kept.
  put(path("docs/doc.txt.ects"), good);
  ell_domain other;
  dom_stretch253(other);
  // The name in the key is what changes here, not its point. The conflict is found by comparing
  // names, before any verification.
  w.cur_pubkey.dom_name = other.name;
  r.clear();
  // Opened by hand and not through check(), because an earlier result has to be in the field
  // before the check starts.
  time_verify_logic& c2 = open_checker();
  c2.fields().stampee = doc;
  c2.fields().target = doc + ".ects";
  c2.fields().result = "earlier result";
  c2.verify_stamp();
  EXPECT_TRUE(
      r.saw("Domain name conflict!\nSignature claimed domain: p256r1\n                  "
            "key claimed domain: " +
            other.name + "\n You Must get this straight! \nWill not prove in ambiguous domain!"))
      << r.all();
  EXPECT_EQ(c2.fields().result, V::undetermined) << "the earlier result is not kept";
  EXPECT_TRUE(work_files().empty());
  EXPECT_EQ(testsupport::listing(dir_ / "docs"),
            (std::vector<std::string>{"doc.txt", "doc.txt.ects"}));

  // A signature domain known nowhere.
  std::string unknown = good;
  unknown.replace(unknown.find("p256r1"), 6, "elsewhere");
  put(path("docs/doc.txt.ects"), unknown);
  // The key has to claim the unknown name too. Otherwise the check would end at the name conflict
  // above and not reach the search for the domain.
  w.cur_pubkey.dom_name = "elsewhere";
  r.clear();
  check(doc);
  EXPECT_EQ(r.seconds_of(V::no_domain), 10);
  EXPECT_EQ(testsupport::listing(dir_ / "docs"),
            (std::vector<std::string>{"doc.txt", "doc.txt.ects"}));
}

TEST_F(Stamps, AFileNamedLikeAStatementShowsItsTrueClientDateAndStamper) {
  // The name imitates the words of the time statement, with tabs between them. Written unchanged,
  // it would be read as several words, and its false date and signer could take the place of the
  // real ones.
  const std::string name = "x\tfor\tX\tat:\t1999-01-01\t00:00:00\tUTC\tby\tSomeone";
  put(path("docs/" + name), "forged?");
  const wxString forged = wpath("docs/" + name);
  ASSERT_TRUE(stamp(forged, 0, "True Client"));
  time_verify_logic& c = check(forged);
  EXPECT_EQ(c.fields().result, "Valid Time Stamp");
  // The tabs have become underscores, so the whole file name is one word and the fields after it
  // keep their places.
  EXPECT_EQ(c.fields().timing_box,
            "Timestamped  x_for_X_at:_1999-01-01_00:00:00_UTC_by_Someone    for client "
            "True_Client\nat: 2024-03-05 14:07:09  UTC\nby stamper: Jane_Roe   using_key_id: "
            "jr01\nComment: first_version");
  // The claimed signer of the file choice is the true stamper too.
  w.chosen = forged;
  c.pick_stamped_file();
  EXPECT_EQ(c.fields().claimed, "Jane_Roe");
}

TEST_F(Stamps, ADigestThatFailsRejectsWithoutTheBox) {
  // The choice of hash matters: emptying the file afterwards makes the digest under this one fail,
  // which the message below confirms, so there is nothing to verify.
  ASSERT_TRUE(stamp(doc, 6));  // Gruvs_c
  put(path("docs/doc.txt"), "");
  time_verify_logic& c = check(doc);
  EXPECT_TRUE(r.saw_part("Hash calculation failed for\n" + doc)) << r.all();
  EXPECT_EQ(c.fields().result, "Timestamp rejected");
  EXPECT_EQ(c.fields().timing_box, "Invalid Time stamp!");
  EXPECT_EQ(c.fields().look, stamp_verdict_look::rejected);
  // The box belongs to a signature that was verified and found wrong. A failed digest shows its
  // own message, while the three result fields are the same in both cases.
  EXPECT_FALSE(r.saw(rejected_box));
  EXPECT_TRUE(work_files().empty());
  EXPECT_EQ(testsupport::listing(dir_ / "docs"),
            (std::vector<std::string>{"doc.txt", "doc.txt.ects"}));
}

TEST_F(Stamps, TimestampPathsOf1000CharactersPassAndOf1001AreRefused) {
  ASSERT_TRUE(stamp(doc, 0));
  // A folder short enough for the work files (800), a long file name.
  std::string folder = path("deep");
  while (folder.size() < 660) folder += "/" + std::string(100, 'f');
  folder += "/" + std::string(760 - folder.size() - 1, 'g');
  ASSERT_EQ(folder.size(), 760u);
  fs::create_directories(folder);
  const std::string base = folder + "/";
  const std::string ok = base + std::string(1000 - base.size(), 'n');
  const std::string too_long = base + std::string(1001 - base.size(), 'n');
  ASSERT_EQ(ok.size(), 1000u);
  // Both paths receive the same valid timestamp, so the length of the path is all that
  // distinguishes the refused check from the accepted one.
  fs::copy_file(path("docs/doc.txt.ects"), ok);
  fs::copy_file(path("docs/doc.txt.ects"), too_long);

  time_verify_logic& c = check(doc, wxString::FromUTF8(too_long));
  EXPECT_EQ(r.seconds_of("ECCS-Stampfile-Filename too long\naborting"), 5);
  EXPECT_FALSE(r.saw(V::trust)) << "refused before any work file";
  // The two copies are the folder's whole contents, so a work file left beside the timestamp would
  // raise the count.
  EXPECT_EQ(testsupport::listing(folder).size(), 2u);
  EXPECT_EQ(c.fields().result, V::undetermined);

  r.clear();
  time_verify_logic& c2 = check(doc, wxString::FromUTF8(ok));
  EXPECT_EQ(c2.fields().result, "Valid Time Stamp") << r.all();
  EXPECT_EQ(testsupport::listing(folder).size(), 2u);
}

TEST_F(Stamps, ChoosingTheStampedFileReadsTheClaimedSigner) {
  ASSERT_TRUE(stamp(doc, 0));
  time_verify_logic& c = open_checker();
  std::uint8_t busy_in_chooser = 0;
  // Replaces the chooser after opening. It works because the checker calls through the
  // environment, and it lets the test see the busy flag while a file is being chosen.
  env->choose_file = [&](const wxString& message, const wxString& folder) {
    busy_in_chooser = c.busy();
    EXPECT_EQ(message, "Choose a file for inspecting its Timestamp");
    EXPECT_EQ(folder, wpath("docs")) << "last_docdir of the stamping";
    return doc;
  };
  c.pick_stamped_file();
  EXPECT_EQ(busy_in_chooser, 1);
  EXPECT_EQ(c.fields().stampee, doc);
  EXPECT_EQ(c.fields().target, doc + ".ects");
  EXPECT_EQ(c.fields().claimed, "Jane_Roe");
  EXPECT_EQ(c.fields().timing_box, "Undetermined yet");
  EXPECT_EQ(c.fields().result, "Not evaluated yet");
  EXPECT_EQ(w.last_docdir, wpath("docs"));

  // A signature or timestamp file: No goes to the document itself.
  put(path("docs/doc.txt.ecsg"), "sig");
  // 0 answers No and 1 Ok. The answer has to be queued before the choice, as the question comes up
  // inside it.
  r.yes_no.push_back(0);
  env->choose_file = [&](const wxString&, const wxString&) { return doc + ".ecsg"; };
  // Overwrites the path from the first choice. It equals the one expected below, so without this
  // line the check would pass even if the choice changed nothing.
  c.fields().stampee = "-";
  c.pick_stamped_file();
  EXPECT_EQ(r.questions().size(), 1u);
  EXPECT_EQ(c.stamped_path(), doc);
  EXPECT_EQ(c.fields().target, doc + ".ects");

  // Cancelled: the message, nothing else.
  r.clear();
  // An empty path is how the chooser reports a cancelled dialog.
  env->choose_file = [](const wxString&, const wxString&) { return wxString(); };
  c.pick_stamped_file();
  EXPECT_TRUE(r.saw("file to date does not exist!\nDo Nothing."));
  EXPECT_EQ(c.busy(), 0);

  // A file without a timestamp: the warning, then the opening error.
  put(path("docs/bare.txt"), "b");
  r.clear();
  // A marker value: the file is accepted and entered although its timestamp cannot be opened, but
  // the claimed signer must stay untouched.
  c.fields().claimed = "kept";
  EXPECT_TRUE(c.drop_stamped_file(files_of({wpath("docs/bare.txt")})));
  EXPECT_TRUE(r.saw("Warning!\nTime Stamp of the stated name does not exist!"));
  EXPECT_TRUE(r.saw("file opening error"));
  EXPECT_EQ(c.fields().claimed, "kept");
  EXPECT_EQ(c.fields().stampee, wpath("docs/bare.txt"));

  // Two files dropped at once.
  r.clear();
  // The return value tells whether the drop was accepted. A single file without a timestamp counts
  // as accepted above; two files do not.
  EXPECT_FALSE(c.drop_stamped_file(files_of({doc, wpath("docs/bare.txt")})));
  EXPECT_TRUE(r.saw("Can only enter single filename here.\nDrop rejected!"));
}

TEST_F(Stamps, VerifyBeforeAnyChoiceAndTheGuards) {
  time_verify_logic& c = open_checker();
  EXPECT_EQ(c.fields().key_id, "jr01") << "starts on cur_pubkey";
  EXPECT_EQ(c.fields().current_domain, "p256r1");
  EXPECT_EQ(c.fields().timing_box, "empty yet");
  EXPECT_EQ(c.verify_stamp(), std::nullopt);
  EXPECT_EQ(r.seconds_of("stampfile does not exist!\nDo Nothing."), 3);
  // From here the guard refuses. Both actions then return the cancel code, which ends the dialog,
  // and a new checker does not open at all.
  w.armed = false;
  EXPECT_EQ(c.verify_stamp(), time_verify_logic::cancel_code);
  EXPECT_EQ(c.sel_stamp_pubkey(), time_verify_logic::cancel_code);
  time_verify_env e = w.checker_env();
  time_verify_logic refused(e);
  EXPECT_FALSE(refused.open());
}

// A check starts by setting the result to "Undetermined yet" on pending and
// showing it, before any box of the check: no earlier verdict stands beside
// a new "Rejected!".
TEST_F(Stamps, ACheckStartsUndeterminedAndShowsItBeforeItsBoxes) {
  ASSERT_TRUE(stamp(doc, 0));
  time_verify_logic& c = open_checker();
  // What the user would see at the moment of a redraw, with the number of messages logged up to
  // then.
  struct seen {
    wxString result;
    stamp_verdict_look look;
    std::size_t messages_before;
  };
  std::vector<seen> shows;
  // The values are copied inside the callback because the check goes on to change the fields;
  // reading them afterwards would give the final verdict.
  c.set_show([&] { shows.push_back({c.fields().result, c.fields().look, r.log.size()}); });
  c.fields().stampee = doc;
  c.fields().target = doc + ".ects";
  ASSERT_EQ(c.verify_stamp(), std::nullopt);
  ASSERT_EQ(c.fields().result, "Valid Time Stamp") << r.all();
  // One call per check: it announces the start. The final verdict is set in the fields without
  // another call of this callback.
  ASSERT_EQ(shows.size(), 1u);

  // The second check starts from a valid verdict and must end in a rejection, the case in which a
  // stale result would mislead.
  put(path("docs/doc.txt"), "changed");
  shows.clear();
  // Empties the log so that messages_before counts from the start of this check.
  r.clear();
  ASSERT_EQ(c.verify_stamp(), std::nullopt);
  ASSERT_EQ(shows.size(), 1u);
  EXPECT_EQ(shows[0].result, V::undetermined);
  EXPECT_EQ(shows[0].look, stamp_verdict_look::pending);
  EXPECT_EQ(shows[0].messages_before, 0u) << "shown before the first box";
  EXPECT_TRUE(r.saw(rejected_box));
  EXPECT_EQ(c.fields().result, "Timestamp rejected");

  // A refused guard starts no check and shows nothing.
  shows.clear();
  w.armed = false;
  EXPECT_EQ(c.verify_stamp(), time_verify_logic::cancel_code);
  EXPECT_TRUE(shows.empty());
  EXPECT_EQ(c.fields().result, "Timestamp rejected");
}

TEST_F(Stamps, TheKeyChoiceSetsBusyOnlyAfterTheChooserAndTheTimerEnds) {
  time_verify_logic& c = open_checker();
  // Ten ticks pass without effect and the next one is due to end the dialog, so the tests count to
  // ten and place the eleventh where they need it.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(c.verify_timeout(), std::nullopt);
  // Tick 11 during a file choice waits for its end.
  std::optional<int> inside = 5;
  env->choose_file = [&](const wxString&, const wxString&) {
    inside = c.verify_timeout();
    return doc;
  };
  c.pick_stamped_file();
  EXPECT_EQ(inside, std::nullopt);
  // While the key chooser is open the dialog counts as idle.
  ell_pubkey other;
  pubky_init_trivial(other, w.cur_domain);
  w.on_choose_pubkey = [&](ell_pubkey& k) {
    EXPECT_EQ(c.busy(), 0);
    // Writes into the key the checker handed over, as the real chooser would. The checker makes it
    // current after the chooser returns.
    pubky_copy(k, &other);
  };
  EXPECT_EQ(c.sel_stamp_pubkey(), std::nullopt);
  EXPECT_EQ(w.cur_pubkey.id, "Trivial") << "the chosen key became current";
  EXPECT_EQ(c.fields().key_id, "Trivial");
  EXPECT_EQ(c.fields().timing_box, "Undetermined yet");
  // The tick held back earlier is not lost: the first one outside an action ends the dialog with
  // 0, replaces the private key by the placeholder and logs out.
  EXPECT_EQ(c.verify_timeout(), 0);
  EXPECT_TRUE(is_placeholder_key(w.cur_privkey));
  EXPECT_EQ(w.login.logged_in, 0);
}

TEST_F(Stamps, TheShaTwoTimestampOfAFixedPoolKeyAndClockIsFrozen) {
  // The frozen file was stamped with "MEZ" in the zone field.
  ASSERT_TRUE(stamp(doc, 0, "ACME Ltd", "MEZ"));
  const testsupport::bytes made = get(path("docs/doc.txt.ects"));
  const testsupport::bytes golden = get(std::string(QK_TEST_DATA) + "/doc_sha2.ects");
  // On a mismatch the new bytes are stored in the temporary folder, so that they can be compared
  // with the frozen file.
  if (made != golden) put(std::string(::testing::TempDir()) + "/doc_sha2.ects", made);
  EXPECT_EQ(made, golden) << "written to " << ::testing::TempDir();
  // The frozen file checks valid from itself alone.
  put(path("docs/doc.txt.ects"), golden);
  EXPECT_EQ(check(doc).fields().result, "Valid Time Stamp") << r.all();
}

TEST_F(Stamps, TheCheckersWidthsAreReachedNotPassed) {
  // A 100-byte domain name: the checker's width, read back whole.
  const wxString long_name(100, 'd');
  // The domain, the private key and, through publish, the public key must all carry the new name.
  // With one of them left out, the check would meet a name conflict or an unknown domain.
  w.cur_domain.name = long_name;
  w.cur_privkey.dom_name = long_name;
  w.publish(w.cur_pubkey);
  ASSERT_TRUE(stamp(doc, 0)) << r.all();
  // rfind with position 0 tests for a prefix. The newline after the hundredth d shows that the
  // name was not cut.
  EXPECT_EQ(get_text(path("docs/doc.txt.ects")).rfind("Domnam: " + std::string(100, 'd') + "\n", 0),
            0u);
  EXPECT_EQ(check(doc).fields().result, "Valid Time Stamp") << r.all();

  // A timestamp path of exactly 1000 characters is written and checks.
  std::string folder = path("deep");
  while (folder.size() < 660) folder += "/" + std::string(100, 'f');
  folder += "/" + std::string(760 - folder.size() - 1, 'g');
  fs::create_directories(folder);
  const std::string base = folder + "/";
  const std::string target = base + std::string(1000 - base.size(), 'n');
  ASSERT_EQ(target.size(), 1000u);
  timstamp_env e = w.maker_env();
  timstamp_logic m(e);
  ASSERT_TRUE(m.open());
  choose(m, doc, 0);
  // Set after the file choice to direct the stamp away from docs/doc.txt.ects, which already
  // exists from the first part and would bring up the overwrite question.
  m.fields().target = wxString::FromUTF8(target);
  r.clear();
  ASSERT_TRUE(m.do_stamping()) << r.all();
  // The folder takes 761 of the 1000 characters, slash included, which leaves 239 for the name.
  // Being the sole entry, it also shows that no work file stayed behind.
  EXPECT_EQ(testsupport::listing(folder), (std::vector<std::string>{std::string(239, 'n')}));
  EXPECT_EQ(check(doc, wxString::FromUTF8(target)).fields().result, "Valid Time Stamp") << r.all();
  EXPECT_TRUE(work_files().empty());
}

TEST_F(Stamps, AFileAlreadyHoldingTheTimeFilesNameIsLeftAlone) {
  timstamp_env e = w.maker_env();
  timstamp_logic m(e);
  ASSERT_TRUE(m.open());
  // The maker has settled on the name of its time file once it is open, so the test can occupy it
  // before stamping starts.
  const std::string name = std::string(m.timefile_name().utf8_str());
  put(path("work/" + name), "somebody's file");
  choose(m, doc, 0);
  ASSERT_TRUE(m.do_stamping()) << r.all();
  // The foreign file must survive twice: it may not be overwritten when the time file is written,
  // nor deleted when the work files are cleaned up.
  EXPECT_EQ(get_text(path("work/" + name)), "somebody's file");
  EXPECT_EQ(work_files(), (std::vector<std::string>{name}));
  // The check creates work files of its own, so the foreign file is looked for once more after it.
  EXPECT_EQ(check(doc).fields().result, "Valid Time Stamp") << r.all();
  EXPECT_EQ(work_files(), (std::vector<std::string>{name}));
}

TEST_F(Stamps, Tick11DuringStampingOrCheckingWaitsForTheEndOfTheAction) {
  timstamp_env e = w.maker_env();
  timstamp_logic m(e);
  ASSERT_TRUE(m.open());
  choose(m, doc, 0);
  for (int i = 0; i < 10; ++i) ASSERT_EQ(m.stamp_timeout(), std::nullopt);
  std::optional<int> inside = 5;
  // Runs the eleventh tick from inside the signing, where ending the dialog would wipe the private
  // key in use. The replacement then signs with the world's pool, so the stamp is real and can be
  // checked below.
  e.sign = [&](const wxString& file, const ell_domain& dom, const longnumber& d, longnumber& rr,
               longnumber& ss, wxString& hash) {
    inside = m.stamp_timeout();
    EXPECT_EQ(w.cur_privkey.id, "jr01") << "nothing wiped under the signing";
    return ell_sign_file(file, dom, d, rr, ss, hash, 0, 0, nullptr, w.pool.get());
  };
  ASSERT_TRUE(m.do_stamping()) << r.all();
  EXPECT_EQ(inside, std::nullopt);
  EXPECT_EQ(m.busy(), 0);

  // The checker: tick 11 while the trust warning is up.
  time_verify_logic& c = open_checker();
  c.fields().stampee = doc;
  c.fields().target = doc + ".ects";
  for (int i = 0; i < 10; ++i) ASSERT_EQ(c.verify_timeout(), std::nullopt);
  std::optional<int> during_check = 5;
  // The reporter calls this for its messages. The trust warning comes up in the middle of a check,
  // which makes it the place to run the eleventh tick while the checker is busy.
  r.thrown_answer = [&](const wxString& text) {
    if (text == V::trust) during_check = c.verify_timeout();
    return 1;
  };
  EXPECT_EQ(c.verify_stamp(), std::nullopt);
  // The callback refers to local variables of this test, so it is removed before they go.
  r.thrown_answer = nullptr;
  EXPECT_EQ(during_check, std::nullopt);
  EXPECT_EQ(c.fields().result, "Valid Time Stamp") << r.all();
  EXPECT_EQ(w.login.logged_in, 1);
  // Cancel/Exit ends with 0 and wipes nothing.
  EXPECT_EQ(c.on_exit(), 0);
  EXPECT_EQ(w.cur_privkey.id, "jr01");
  EXPECT_EQ(w.login.logged_in, 1);
  // The first ticks after the actions end both dialogs, wiping the keys.
  EXPECT_EQ(c.verify_timeout(), 0);
  EXPECT_TRUE(is_placeholder_key(w.cur_privkey));
  EXPECT_EQ(w.login.logged_in, 0);
  // The maker's timer ends its dialog too, although the checker's has already wiped the keys they
  // share.
  EXPECT_EQ(m.stamp_timeout(), 0);
  EXPECT_TRUE(work_files().empty());
}

TEST_F(Stamps, WithoutAHashLineTheCheckHashesAndVerifiesUnderYeffg) {
  // A timestamp made under "Yeffg_7_1" by hand, its Hash line left out:
  // it checks valid only when the fallback name is really the one used.
  ASSERT_TRUE(stamp(doc, 0));
  const std::string ects = get_text(path("docs/doc.txt.ects"));
  const std::string time_file = ects.substr(ects.find("\n\nstamp_data: ") + 14);
  put(path("work/time"), time_file);
  std::vector<std::uint8_t> b;
  // Uses the checker's row for the fallback name, so the digest is formed the way the check will
  // form it.
  const signing::stamp_digest_row& row = signing::checker_digest_row("Yeffg_7_1");
  ASSERT_EQ(signing::stamp_digest(row, "Yeffg_7_1", doc, wpath("work/time"), b),
            signing::stamp_digest_failure::none);
  // The signing routine takes a file and not a buffer, so the digest goes through one.
  put(path("work/digest"), testsupport::bytes(b.begin(), b.end()));
  longnumber rr(8), ss(8);
  wxString hash = "Yeffg_7_1";
  ASSERT_EQ(ell_sign_file(wpath("work/digest"), w.cur_domain, w.cur_privkey.d, rr, ss, hash, 0, 0,
                          nullptr, w.pool.get()),
            0);
  // The hash name is passed by reference and may come back changed. If another hash had been used,
  // the test would say nothing about the fallback.
  ASSERT_EQ(hash, "Yeffg_7_1");
  // Both helper files go before the check, so the empty work folder at the end speaks for the
  // checker alone.
  fs::remove(path("work/time"));
  fs::remove(path("work/digest"));
  wxString rh, sh;
  ASSERT_TRUE(rr.to_hex(rh, false));
  ASSERT_TRUE(ss.to_hex(sh, false));
  // The separator follows s directly, with no hash line between them. The rest has the form the
  // maker writes.
  put(path("docs/doc.txt.ects"), "Domnam: p256r1\n r: " + std::string(rh.utf8_str()) + "\n s: " +
                                     std::string(sh.utf8_str()) + " \n\nstamp_data: " + time_file);
  r.clear();
  time_verify_logic& c = check(doc);
  EXPECT_TRUE(r.saw("Warning, \ncould not read Hash specifier"));
  EXPECT_EQ(c.fields().result, "Valid Time Stamp") << r.all();
  EXPECT_FALSE(r.saw(V::unknown_hash));
  EXPECT_TRUE(work_files().empty());
}

TEST_F(Stamps, TheUnusualFileQuestionTable) {
  ASSERT_TRUE(stamp(doc, 0));
  put(path("docs/doc.txt.ecsg"), "sig");
  // The document this name points to is not created, so answering No has nothing to go to.
  put(path("docs/lone.pdf.ects"), "a timestamp without its document");
  // One choice of an unusual file, the answer to the question about it, and the two fields
  // expected afterwards. A dash is the fields' value while no file has been chosen.
  struct row {
    const char* what;
    wxString chosen;
    int answer;
    wxString stampee;  // the field afterwards
    wxString target;
  } rows[] = {
      {"Ok keeps the signature file", doc + ".ecsg", 1, doc + ".ecsg", doc + ".ecsg.ects"},
      {"No goes to the document", doc + ".ecsg", 0, doc, doc + ".ects"},
      {"No without the document ends silently", wpath("docs/lone.pdf.ects"), 0, "-", "-"},
  };
  for (const row& rw : rows) {
    SCOPED_TRACE(rw.what);
    // A new checker for each row, so the fields start from the dash again and an untouched field
    // can be told from one set by the row before.
    time_verify_logic& c = open_checker();
    r.clear();
    r.yes_no.push_back(rw.answer);
    w.chosen = rw.chosen;
    c.pick_stamped_file();
    EXPECT_EQ(r.questions().size(), 1u);
    EXPECT_EQ(c.fields().stampee, rw.stampee);
    EXPECT_EQ(c.fields().target, rw.target);
    EXPECT_EQ(c.busy(), 0);
    // Ending silently means no message besides the question, which the reporter lists separately.
    if (rw.answer == 0 && rw.stampee == "-") {
      EXPECT_TRUE(r.messages().empty()) << r.all();
    }
  }
}

TEST_F(Stamps, ChecksThatEndEarlyShowTheirMessageAndLeaveNoWorkFile) {
  ASSERT_TRUE(stamp(doc, 0));
  const std::string good = get_text(path("docs/doc.txt.ects"));
  // Keeps the separator at its front, so the rows below can put a broken record before an intact
  // time part.
  const std::string time_part = good.substr(good.find("\n\nstamp_data: "));
  std::string unknown_hash = good;
  // Hash names are compared with their case, so Sha2 is unknown. The replacement has the same 12
  // characters in length, and the rest of the text does not move.
  unknown_hash.replace(unknown_hash.find("\nHash: sha2 "), 12, "\nHash: Sha2 ");
  // Most rows end the check before a verdict and leave the result undetermined. The unknown hash
  // name is the exception: it warns, goes on and ends in a rejection. A folder is treated like a
  // missing file.
  struct row {
    const char* what;
    std::string ects;
    wxString stampee;
    const char* message;
    const char* result;  // the result field afterwards ("before" is never kept)
  } rows[] = {
      {"no domain line", "garbage" + time_part, doc, V::domain_read, V::undetermined},
      {"no r", "Domnam: p256r1\n" + time_part, doc, V::r_read, V::undetermined},
      {"no s", "Domnam: p256r1\n r: 0a1b\n" + time_part, doc, V::s_read, V::undetermined},
      {"an unknown hash name goes on", unknown_hash, doc, V::unknown_hash, "Timestamp rejected"},
      {"no stamped file", good, wpath("docs/missing.txt"), V::no_stamped, V::undetermined},
      {"a folder as the stamped file", good, wpath("docs"), V::no_stamped, V::undetermined},
  };
  for (const row& rw : rows) {
    SCOPED_TRACE(rw.what);
    put(path("docs/doc.txt.ects"), rw.ects);
    const auto before = docs();
    time_verify_logic& c = open_checker();
    c.fields().stampee = rw.stampee;
    c.fields().target = doc + ".ects";
    // A value the checker does not produce itself, so finding it afterwards would reveal a check
    // that did not reset the result.
    c.fields().result = "before";
    r.clear();
    EXPECT_EQ(c.verify_stamp(), std::nullopt);
    EXPECT_TRUE(r.saw(rw.message)) << r.all();
    EXPECT_EQ(c.fields().result, rw.result);
    EXPECT_EQ(docs(), before);
    EXPECT_TRUE(work_files().empty());
    EXPECT_EQ(c.busy(), 0);
  }
}
