// The file operations against scripts standing in for gpg, the verdict
// over given status and message lines, and the dialogs' logic where no gpg
// runs at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include "file_tools_util.h"
#include "gnupg/gpg_file_ops.h"
#include "gnupg/gpg_file_tools.h"
#include "gnupg/gpg_keylist.h"
#include "gnupg_test_util.h"
#include "testsupport/recording_reporter.h"

using namespace gnupg_test;

namespace {

// Runs the file operations in a temporary working folder, with a script as gpg that records its
// arguments. The state is filled in by hand, so no probe and no which are needed.
class FakeFiles : public fake_path_test {
protected:
  void SetUp() override {
    fake_path_test::SetUp();
    st.gpg_prefix = "gpg ";
    st.gpg1_version = "gpg (GnuPG) 1.4.23";
    char buf[4096];
    ASSERT_NE(::getcwd(buf, sizeof buf), nullptr);
    old_cwd_ = buf;
    // Tests may pass bare file names because the working folder is dir_. That is also how they can
    // check that a relative name reaches gpg as an absolute path.
    ASSERT_EQ(::chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    // The process has to leave the folder before the base class clears it away, and the next test
    // must start from the old place.
    EXPECT_EQ(::chdir(old_cwd_.c_str()), 0);
    fake_path_test::TearDown();
  }
  // A gpg that logs each argument on a line of its own and a line "END"
  // after them, answers a passphrase request when asked, then runs `body`.
  void argv_gpg(const std::string& body) {
    // The script appends to the log, and replacing the script leaves the log alone, so runs()
    // shows the calls of every script a test has installed so far. It uses only what the shell has
    // built in, since the PATH holds no printf or echo.
    script("gpg", "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + log_path() +
                      "'; done\necho END >> '" + log_path() + "'\n" + body);
  }
  std::string log_path() const { return path("argv.log"); }
  std::vector<std::vector<std::string>> runs() const {
    // Starts with one empty run, and each "END" opens another, so the last one is always left over
    // and dropped at the end. The log "-b", "x", "END" gives {"-b", "x"} and an empty run, of
    // which the first stays. An argument with a line break in it, or one that is just "END", would
    // be split wrongly.
    std::vector<std::vector<std::string>> v(1);
    if (!exists(log_path())) return {};
    std::istringstream in(get_text(log_path()));
    for (std::string line; std::getline(in, line);) {
      if (line == "END") {
        v.emplace_back();
      } else {
        v.back().push_back(line);
      }
    }
    v.pop_back();
    return v;
  }
  void one_public_key() {
    // Colon lines as gpg lists them: the fifth field of "pub" is the key ID, the tenth of "uid"
    // the user ID. They are read straight into st, so no gpg has to run.
    wxArrayString lines;
    lines.Add("pub:u:1024:1:1111222233334444:1:::::::::");
    lines.Add("uid:u::::1::X::Key One::::");
    read_pubkeylist(st, lines);
  }

  std::string old_cwd_;
  gnupg_state st;
  std::string answer = "secret words";
  // The answer is looked up at each request, so a test can change it after the set-up. env is
  // built from st and tools from env, which fixes the order of these members.
  gpg_env env{st, [this](const wxString&, wxString& r) { r = wx(answer); }, 20000};
  tool_env_holder tools{env};
};

// gpg asks for the passphrase, reads it and reports the run done.
const char* asks_then_says(const char* word) {
  // Static, so that the returned pointer outlives the call. The next call overwrites the text, so
  // the pointer has to be used up before then, as argv_gpg() does by writing the script at once.
  static std::string s;
  s = std::string("echo '[GNUPG:] GET_HIDDEN passphrase.enter'\nread pw\necho '[GNUPG:] ") +
      word + "'";
  return s.c_str();
}

TEST_F(FakeFiles, EveryPathIsOneAbsoluteArgumentAndNoPassphraseIsOnTheCommandLine) {
  testsupport::recording_reporter rec;
  // Names that go wrong when a command line is glued together: a leading dash reads as an option,
  // and quotes or double blanks are lost or split.
  const std::vector<std::string> names = {"-lead.txt", "a \"quoted\" name", "with blanks  .txt"};
  for (const std::string& n : names) put(path(n), "x");
  const std::string cwd = dir_.string() + "/";

  argv_gpg(asks_then_says("SIG_CREATED"));
  gpg_sign_detached(env, "KEY ID", wx(names[0]), wx(names[1] + ".sig"));
  argv_gpg(asks_then_says("DECRYPTION_OKAY"));
  gpg_decipher(env, wx(names[2]), wx(names[0] + ".out"));
  argv_gpg("");
  wxString report;
  gpg_encipher(env, "some one <x@y>", wx(names[1]), wx(names[2] + ".gpg"), report);
  // The document is passed before the signature here, but gpg's --verify wants the signature
  // first, so the recorded arguments below come in the opposite order.
  gpg_check_sig(env, "1111222233334444", wx(names[2]), wx(names[0]), report);

  const auto r = runs();
  ASSERT_EQ(r.size(), 4u);
  const std::vector<std::string> sign = r[0];
  ASSERT_EQ(sign.size(), 12u);
  // The output path stands on both sides of this comparison, so any value passes here; its start
  // is checked on its own below.
  EXPECT_EQ(std::vector<std::string>(sign.begin(), sign.begin() + 10),
            (std::vector<std::string>{"--local-user", "KEY ID", "--yes", "--status-fd", "1",
                                      "--no-tty", "--command-fd", "0", "--output",
                                      sign[9]}));
  EXPECT_EQ(sign[9].rfind(cwd + ".qk", 0), 0u) << "into a work folder beside the target";
  EXPECT_EQ(sign[10], "-b");
  EXPECT_EQ(sign[11], cwd + names[0]);
  const std::vector<std::string> dec = r[1];
  ASSERT_EQ(dec.size(), 11u);
  EXPECT_EQ(dec[2], "--no-sk-comment");
  EXPECT_EQ(dec[9].rfind(cwd + ".qk", 0), 0u);
  EXPECT_EQ(dec[10], cwd + names[2]);
  const std::vector<std::string> enc = r[2];
  ASSERT_EQ(enc.size(), 11u);
  EXPECT_EQ(std::vector<std::string>(enc.begin(), enc.begin() + 9),
            (std::vector<std::string>{"--armor", "--batch", "--always-trust", "--auto-key-locate",
                                      "local", "--encrypt", "--recipient", "some one <x@y>",
                                      "--output"}));
  EXPECT_EQ(enc[10], cwd + names[1]);
  EXPECT_EQ(r[3], (std::vector<std::string>{"--always-trust", "--status-fd", "1", "--verify",
                                            cwd + names[0], cwd + names[2]}));
  // The passphrase went to the script through its standard input. Arguments can be read by other
  // users in the process list, so it must not turn up in any of them.
  for (const auto& run : r)
    for (const std::string& a : run) EXPECT_EQ(a.find(answer), std::string::npos) << a;
  // gpg wrote nothing, so nothing was published and no folder stays.
  EXPECT_EQ(listing(), (std::vector<std::string>{"-lead.txt", "a \"quoted\" name", "argv.log", "bin",
                                                 "with blanks  .txt"}));
}

TEST_F(FakeFiles, EncipherFailsWithoutGpgOrWhenGpgSaysSo) {
  one_public_key();
  put(path("doc"), "x");
  gpg_enc_logic logic(tools.env());
  enc_fields f;
  f.recipient_id = "1111222233334444";
  f.document = wpath("doc");
  struct row {
    const char* name;
    const char* body;  // empty: no gpg on the PATH
    std::string report;
  };
  for (const row& r : {
           row{"NotStarted", "", "GnuPG could not be started\n"},
           row{"SaysFailed", "echo 'gpg: doc: encryption failed: No public key' >&2", ""},
           row{"WritesNothing", "exit 0", ""},
       }) {
    // Takes away the script of the round before, so that the row with the empty body really has no
    // gpg to start.
    unlink_all();
    if (*r.body) argv_gpg(r.body);
    testsupport::recording_reporter rec;
    // Set again in each round, so that no row depends on what on_go() did to the fields before.
    f.cipher = wpath("doc.gpg");
    logic.on_go(f);
    // One message per failure, whatever its cause. The row "WritesNothing" shows that an exit
    // status of zero is not enough for success when gpg left no output.
    ASSERT_EQ(rec.log.size(), 1u) << r.name;
    EXPECT_EQ(rec.log[0].seconds, 12) << r.name;
    EXPECT_EQ(utf8(rec.log[0].text).rfind("encoding not successful\n 8-0\n\n", 0), 0u) << r.name;
    if (!r.report.empty()) { EXPECT_TRUE(rec.saw_part(wx(r.report))) << r.name << rec.all(); }
    EXPECT_FALSE(exists(path("doc.gpg"))) << r.name;
    for (const std::string& n : listing()) EXPECT_NE(n.rfind(".qk", 0), 0u) << r.name;
  }
}

TEST_F(FakeFiles, RefusalsRunNoGpg) {
  argv_gpg("");
  one_public_key();
  // All four files exist, so none of the refusals below can come from a missing file.
  for (const char* n : {"doc", "doc.gpg", "abcd", "abc"}) put(path(n), "x");
  testsupport::recording_reporter rec;

  gpg_enc_logic enc(tools.env());
  enc_fields ef;
  // doc.gpg is already there, so the warning is due when the document is dropped and once more
  // when the work is started, which makes two.
  enc.on_drop(wpath("doc"), ef);
  enc.on_go(ef);
  EXPECT_EQ(rec.count("Cipher already exists\nPlease change cipher name before enciphering!"), 2);

  // The plaintext name: recomputed from the cipher field, never empty and
  // never the cipher itself.
  rec.clear();
  gpg_dec_logic dec(tools.env());
  dec_fields df;
  tools.chosen = wpath("doc.gpg");
  dec.on_pick_file(df);
  EXPECT_EQ(df.plain, wpath("doc"));
  EXPECT_EQ(tools.last_cipdir, wx(dir_.string()));
  // Neither name leaves anything to write to: taking an ending of four letters such as ".gpg" off
  // "abcd" gives an empty name, and "abc" is shorter still.
  for (const char* typed : {"abcd", "abc"}) {
    df.cipher = typed;
    dec.on_go(df);
    EXPECT_EQ(rec.shown_texts(), (std::vector<std::string>{"no usable plaintext name!\nDo Nothing."}))
        << typed;
    rec.clear();
  }
  // No log means that the script was not started once, in spite of all the calls above.
  EXPECT_TRUE(runs().empty());
  df.cipher = "doc.gpg";
  dec.on_go(df);
  // The field still held the name from an earlier step; it now follows the cipher typed last,
  // "doc.gpg" giving "doc".
  EXPECT_EQ(df.plain, "doc");
  ASSERT_EQ(runs().size(), 1u);
  EXPECT_EQ(runs()[0][9].rfind(dir_.string() + "/.qk", 0), 0u);
  EXPECT_EQ(rec.shown_texts(), (std::vector<std::string>{"Could not decode"}));
  // doc existed before. gpg was told to write into a work folder, and its run brought no success,
  // so the old content has to survive.
  EXPECT_EQ(get_text(path("doc")), "x");
}

TEST_F(FakeFiles, KeyChoosersAskTheGuardFirst) {
  one_public_key();
  struct row {
    bool armed;
    std::uint8_t relogin_failed;
    bool closes;
  };
  // The key manager may open only with the guard armed and no failed login; each of the other two
  // rows breaks one of these conditions and must close the dialog.
  for (const row& r : {row{true, 0, false}, row{false, 0, true}, row{true, 1, true}}) {
    tools.armed = r.armed;
    tools.relogin_failed = r.relogin_failed;
    // tools outlives the rounds, so the counters start again at zero. Two choosers then make two
    // guard runs in every row, and two manager runs only in the row that goes on.
    tools.manager_runs = tools.guard_runs = 0;
    gpg_enc_logic enc(tools.env());
    enc_fields ef;
    gpg_verify_logic ver(tools.env());
    verify_fields vf;
    const tool_action a = enc.on_pick_key(ef);
    const tool_action b = ver.on_pick_key(vf);
    EXPECT_EQ(a.what == tool_action::close, r.closes);
    EXPECT_EQ(b.what == tool_action::close, r.closes);
    EXPECT_EQ(tools.guard_runs, 2);
    EXPECT_EQ(tools.manager_runs, r.closes ? 0 : 2);
    if (!r.closes) {
      EXPECT_EQ(ef.recipient_id, "1111222233334444");
      EXPECT_EQ(vf.key_id, "1111222233334444");
      EXPECT_EQ(vf.verdict, "New Job\nValidity of Signature not determined yet.");
    }
  }
}

TEST_F(FakeFiles, EmptyKeyListsAbandonAtTheFirstTick) {
  // This gpg runs but prints nothing, which is what an empty key ring looks like to the lists.
  argv_gpg("");
  testsupport::recording_reporter rec;
  gnupg_sign_logic sign(tools.env());
  sign_fields sf;
  sign.open(sf);
  gpg_enc_logic enc(tools.env());
  enc_fields ef;
  enc.open(ef);
  gpg_verify_logic ver(tools.env());
  verify_fields vf;
  ver.open(vf);
  const std::string no_pub =
      "Flawed installation of GnuPG\nno public keys found!\n must create one first\ndirectly in "
      "GnuPG";
  // gpg listing nothing is an empty ring, not a failure of gpg: signing
  // says so and ends with 1, which leaves GnuPG switched on.
  EXPECT_EQ(rec.seconds_of("No private key in GnuPG yet!\nMake one under \"Manage Privkeys\" first."),
            5);
  EXPECT_FALSE(rec.saw_part("could not get private Keylist")) << rec.all();
  EXPECT_EQ(rec.count(wx(no_pub)), 2);
  EXPECT_EQ(rec.seconds_of(wx(no_pub)), 3);
  const struct {
    const tool_timer_logic* logic;
    int code;
  } rows[] = {{&sign, 1}, {&enc, 0}, {&ver, 0}};
  for (const auto& r : rows) {
    EXPECT_TRUE(r.logic->close_pending());
    EXPECT_EQ(r.logic->on_tick().what, tool_action::end);
    // A second tick on the same logic: the exit code must still be there and not be used up by the
    // first.
    EXPECT_EQ(r.logic->on_tick().code, r.code);
  }
  EXPECT_EQ(sign.on_exit().code, 1);
  EXPECT_EQ(ver.on_exit().code, 0);
  // gpg_fail() would have changed the prefix, so this shows that an empty list does not switch
  // GnuPG off.
  EXPECT_EQ(st.gpg_prefix, "gpg ");
}

TEST_F(FakeFiles, VerifyPairsTheSignatureAndAsksForSignatureLikeDocuments) {
  for (const char* n : {"a.txt", "a.txt.sig", "b.txt", "b.txt.asc", "c.txt", "d.ecsg", "e.ects",
                        "f.sig", "g.SIG"})
    put(path(n), "x");
  testsupport::recording_reporter rec;
  gpg_verify_logic logic(tools.env());
  verify_fields f;
  tools.chosen = wpath("a.txt");
  logic.on_pick_doc(f);
  EXPECT_EQ(f.signature, wpath("a.txt.sig"));
  EXPECT_EQ(f.verdict, "New Job\nValidity of Signature not determined yet.");
  // A ".sig" beside the document is the normal pair and is filled in without a word; the ".asc"
  // below is taken too, but with a notice.
  EXPECT_TRUE(rec.log.empty());
  logic.on_drop(wpath("b.txt"), f);
  EXPECT_EQ(f.signature, wpath("b.txt.asc"));
  EXPECT_EQ(rec.seconds_of("Couldn't find standard sig-file.\nfound and inserted candidate for "
                           "asc representation ..."),
            3);
  // c.txt has no partner at all. The document changes, while the signature field keeps b.txt.asc
  // from the step before, so the two no longer belong together and the notice asks for a choice by
  // hand.
  tools.chosen = wpath("c.txt");
  logic.on_pick_doc(f);
  EXPECT_EQ(f.document, wpath("c.txt"));
  EXPECT_EQ(f.signature, wpath("b.txt.asc"));
  EXPECT_EQ(rec.seconds_of("Could not find *.sig or *.asc signature file.\nYou must select one "
                           "manually!"),
            10);

  const wxString question =
      "Do you really want to verify\na signature file or timestamp ?\nThis would be very "
      "unusual!";
  // The document that a refusal has to leave in place. It moves on with each accepted file, so the
  // refusal of e.ects must keep d.ecsg.
  wxString before = wpath("c.txt");
  for (const char* n : {"d.ecsg", "e.ects", "f.sig"}) {
    rec.clear();
    rec.yes_no = {0};
    tools.chosen = wpath(n);
    logic.on_pick_doc(f);
    EXPECT_EQ(rec.questions(), (std::vector<wxString>{question})) << n;
    EXPECT_EQ(f.document, before) << n;
    rec.clear();
    rec.yes_no = {1};
    logic.on_pick_doc(f);
    EXPECT_EQ(f.document, wpath(n));
    before = f.document;
  }
  rec.clear();
  tools.chosen = wpath("g.SIG");
  // The endings are compared with regard to case, so "g.SIG" counts as an ordinary document and
  // raises no question.
  logic.on_pick_doc(f);
  EXPECT_TRUE(rec.questions().empty());
  EXPECT_EQ(f.document, wpath("g.SIG"));

  rec.clear();
  tools.chosen = wpath("missing");
  logic.on_pick_doc(f);
  // An empty answer from the signature chooser adds no message, so the only one expected is for
  // the missing document.
  tools.chosen.clear();
  logic.on_pick_sig(f);
  EXPECT_EQ(rec.shown_texts(), (std::vector<std::string>{"file does not exist!\nDo Nothing."}));
}

// ---- the verdict over given lines

const char* const y_id = "0123456789ABCDEF";
// Its last 16 digits are y_id, as a long key ID is the tail of the 40-digit fingerprint.
const char* const y_fpr = "FFFFEEEEDDDDCCCCBBBBAAAA0123456789ABCDEF";

// One row of the table. The name also becomes part of the test's name, so it has to be unique and
// made of letters, digits or underscores.
struct judge_case {
  const char* name;
  std::string key;
  std::vector<std::string> out, err;
  bool good;
  std::string verdict;  // the whole verdict, or its start when it ends in "*"
};

// Lets a failing test print the name of its row instead of the raw bytes of the struct.
std::ostream& operator<<(std::ostream& os, const judge_case& c) { return os << c.name; }

class Judge : public ::testing::TestWithParam<judge_case> {};

TEST_P(Judge, DecidesByTheDecidingSignatureOnly) {
  const judge_case& c = GetParam();
  testsupport::recording_reporter rec;
  // A start value that shows whether the verdict was written at all: with no status line, as in
  // "NoStatus", it has to come back unchanged.
  wxString verdict = "undetermined";
  EXPECT_EQ(judge_signature(wx(c.key), wx_list(c.out), wx_list(c.err), verdict), c.good);
  const std::string v = utf8(verdict);
  // A trailing "*" is cut off and the rest compared as a prefix. Without it the whole text must
  // match, so a row that checks the quoted messages has no star.
  if (!c.verdict.empty() && c.verdict.back() == '*') {
    EXPECT_EQ(v.rfind(c.verdict.substr(0, c.verdict.size() - 1), 0), 0u) << v;
  } else {
    EXPECT_EQ(v, c.verdict);
  }
  // The acceptance message has to agree with the returned value in both directions, so a rejected
  // signature must not show it.
  EXPECT_EQ(rec.saw("Signature accepted!"), c.good);
}

const std::string goodsig = std::string("[GNUPG:] GOODSIG ") + y_id + " Yann <y@x>";
// GOODSIG carries the 16-digit key ID and VALIDSIG the full fingerprint, so a key given with 40
// digits is found in full only here.
const std::string validsig = std::string("[GNUPG:] VALIDSIG ") + y_fpr +
                             " 2026-01-01 1700000000 0 4 0 1 10 00 " + y_fpr;
// Another signer whose user ID contains the last eight digits of y_id. A search through the whole
// line would take it for the expected key; the comparison must use the key field.
const std::string x_good = "[GNUPG:] GOODSIG 99999999AAAAAAAA Xena 89ABCDEF <x@x>";
const std::string x_valid =
    "[GNUPG:] VALIDSIG 1111111111111111111111119999999999AAAAAA 2026-01-01 1 0 4 0 1 10 00 "
    "1111111111111111111111119999999999AAAAAA";
const std::vector<std::string> good_err = {"gpg: Signature made today", "gpg: Good signature from \"Yann\"",
                                           "gpg: WARNING: Using untrusted key!"};
// Followed by two messages, starting at the place of the GOODSIG line and without the first ten
// characters. With GOODSIG at index 0, "CutToEight" begins with "ture made today"; with NEWSIG
// before it, "UserIdHoldsTheTail" begins one message later. "ShortMessage" shows that a message
// under ten characters is kept whole and a missing second one adds nothing.
const char* const rejected =
    "Signature rejected!\nFile was signed with other key than presumed signers\n";

// The first signature decides: a later one by the expected signer does not help, nor does a
// VALIDSIG that follows the next NEWSIG. The key has to be a full ID or fingerprint in hex digits
// of either case; the true last eight digits, an empty key and one with a "G" are refused. A
// status word counts only behind the "[GNUPG:]" mark and in its own place, so BADSIG at the end of
// a GOODSIG line changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, Judge,
    ::testing::Values(
        judge_case{"LongId", y_id, {"[GNUPG:] NEWSIG", goodsig, validsig}, good_err, true,
                   "Signature verified!\n\ngpg: Good signature from \"Yann\"\n\nYou hopefully "
                   "did check trustworthyness of the used public key....\ngpg: Signature made "
                   "today\ngpg: Good signature from \"Yann\"\n"},
        judge_case{"Fingerprint", y_fpr, {"[GNUPG:] NEWSIG", goodsig, validsig}, good_err, true,
                   "Signature verified!*"},
        judge_case{"LowerCase", "0123456789abcdef", {goodsig, validsig}, good_err, true,
                   "Signature verified!*"},
        judge_case{"CutToEight", "89ABCDEF", {goodsig, validsig}, good_err, false,
                   std::string(rejected) + "ture made today\ngpg: Good signature from \"Yann\""},
        judge_case{"UserIdHoldsTheTail", y_id, {"[GNUPG:] NEWSIG", x_good, x_valid}, good_err,
                   false,
                   std::string(rejected) + "signature from \"Yann\"\ngpg: WARNING: Using untrusted key!"},
        judge_case{"LaterSignatureBySigner", y_id,
                   {"[GNUPG:] NEWSIG", x_good, x_valid, "[GNUPG:] NEWSIG", goodsig, validsig},
                   good_err, false, std::string(rejected) + "*"},
        judge_case{"ValidsigOfTheNextSignature", y_fpr,
                   {"[GNUPG:] NEWSIG", x_good, "[GNUPG:] NEWSIG", validsig}, good_err, false,
                   std::string(rejected) + "*"},
        judge_case{"NotAStatusLine", y_id, {std::string("GOODSIG ") + y_id}, good_err, false,
                   std::string(rejected) + "*"},
        judge_case{"EmptyKey", "", {goodsig, validsig}, good_err, false, std::string(rejected) + "*"},
        judge_case{"NotHex", "0123456789ABCDEG", {goodsig, validsig}, good_err, false,
                   std::string(rejected) + "*"},
        judge_case{"BadFirst", y_id, {"[GNUPG:] BADSIG 0123", goodsig}, good_err, false,
                   "Bad Signature!"},
        judge_case{"GoodAndBadInOneLine", y_id, {goodsig + " BADSIG", validsig}, good_err, true,
                   "Signature verified!*"},
        judge_case{"Errsig", y_id, {"[GNUPG:] ERRSIG 0123456789ABCDEF 1 10 00 1 9",
                                    "[GNUPG:] NO_PUBKEY 0123456789ABCDEF"},
                   good_err, false, "Could not determine\nvalidity of Signature!"},
        judge_case{"NoWord", y_id, {"[GNUPG:] NODATA 1"}, good_err, false, "Could not verify!"},
        judge_case{"NoStatus", y_id, {}, good_err, false, "undetermined"},
        judge_case{"ShortMessage", "1111111111111111", {goodsig}, {"short"}, false,
                   std::string(rejected) + "short\n"}),
    [](const ::testing::TestParamInfo<judge_case>& i) { return std::string(i.param.name); });

// With both streams empty the answer is false, the verdict stays as it was and each missing stream
// is named, the error stream first.
TEST(JudgeMessages, MissingStreamsAreTold) {
  testsupport::recording_reporter rec;
  wxString verdict = "kept";
  EXPECT_FALSE(judge_signature(y_id, wxArrayString(), wxArrayString(), verdict));
  EXPECT_EQ(verdict, "kept");
  EXPECT_EQ(rec.shown_texts(), (std::vector<std::string>{"Error, should have lines in stdErr ???",
                                                         "Should have lines in stdOut ???"}));
}

}  // namespace

namespace {

// A cancelled file chooser (an empty answer) says nothing and changes
// nothing, in every file dialog.
TEST_F(FakeFiles, ACancelledChooserSaysNothingAndChangesNothing) {
  testsupport::recording_reporter rec;
  tools.chosen.clear();
  // Known values, so that a chooser that stored the folder of an empty answer would be noticed at
  // the end.
  tools.last_docdir = "/docs";
  tools.last_cipdir = "/ciphers";
  gnupg_sign_logic sign(tools.env());
  sign_fields sf;
  sf.document = "kept.txt";
  sign.on_pick_file(sf);
  EXPECT_EQ(sf.document, "kept.txt");
  gpg_enc_logic enc(tools.env());
  enc_fields ef;
  ef.document = "kept.txt";
  enc.on_pick_file(ef);
  EXPECT_EQ(ef.document, "kept.txt");
  gpg_dec_logic dec(tools.env());
  dec_fields df;
  df.cipher = "kept.gpg";
  dec.on_pick_file(df);
  EXPECT_EQ(df.cipher, "kept.gpg");
  gpg_verify_logic ver(tools.env());
  verify_fields vf;
  vf.document = "kept.txt";
  ver.on_pick_doc(vf);
  ver.on_pick_sig(vf);
  EXPECT_EQ(vf.document, "kept.txt");
  // One chooser each for signing, encrypting and deciphering and two for verifying. This proves
  // that every one was really asked, so the empty log is not due to calls that stopped early.
  EXPECT_EQ(tools.asked.size(), 5u);
  EXPECT_TRUE(rec.log.empty()) << rec.all();
  EXPECT_EQ(tools.last_docdir, "/docs");
  EXPECT_EQ(tools.last_cipdir, "/ciphers");
}

}  // namespace
