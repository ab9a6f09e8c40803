// The key operations against scripts standing in for gpg: what reaches
// gpg's command line and standard input, and which refusals run nothing.
#include <gtest/gtest.h>

#include "gnupg/gpg_add_pub_logic.h"
#include "gnupg/gpg_key_ops.h"
#include "gnupg/gpg_keylist.h"
#include "gnupg/gpg_manag_priv_logic.h"
#include "gnupg/gpg_new_key_logic.h"
#include "gnupg_test_util.h"

using namespace gnupg_test;

namespace {

// Runs the key logic over a script named gpg and judges it by two traces: the command lines in the
// log and the messages in the recorder. The prefix and the version are put into the state by hand.
class FakeKeys : public fake_path_test {
protected:
  void SetUp() override {
    fake_path_test::SetUp();
    st.gpg_prefix = "gpg ";
    st.gpg1_version = "gpg (GnuPG) 1.4.23";
  }
  // A gpg that logs each command line as one line, then runs `body`.
  void logging_gpg(const std::string& body) {
    // The log line is written before body runs, so a command that fails is logged as well. $*
    // joins the arguments with blanks, one run to a line.
    script("gpg", "echo \"$*\" >> '" + log_path() + "'\n" + body);
  }
  std::string log_path() const { return path("argv.log"); }
  std::vector<std::string> logged() const {
    std::vector<std::string> v;
    std::istringstream in(get_text(log_path()));
    for (std::string line; std::getline(in, line);) v.push_back(line);
    return v;
  }
  // Fills the lists in the state without running gpg, so the log stays untouched. The fingerprint
  // is FPR and the key id, which lets a test tell by which of the two a key was named.
  void list_keys(const std::vector<std::string>& kids) {
    wxArrayString lines;
    for (const std::string& k : kids) {
      lines.Add(wx("sec:u:1024:1:" + k + ":1:::::::::"));
      lines.Add(wx("fpr:::::::::FPR" + k + ":"));
      lines.Add(wx("uid:u::::1::X::Key " + k + "::::"));
    }
    read_privkeylist(st, lines);
    for (wxString& l : lines) l.Replace("sec:", "pub:");
    read_pubkeylist(st, lines);
  }

  gnupg_state st;
  gpg_env env{st, nullptr, 20000};
  wxString tray = "/nowhere/";
  key_manager_env keys{env, tray, nullptr};
};

struct block_case {
  const char* name;
  new_key_fields fields;
  std::string block;
};

std::ostream& operator<<(std::ostream& os, const block_case& c) { return os << c.name; }

// algorithm and length are positions in the dialog's choices, not sizes: lengths 0, 1 and 3 stand
// for 1024, 2048 and 4096, and validity counts years. The passphrase is repeated exactly, so a
// mismatch has to be set up by the caller.
new_key_fields fields(const char* name, const char* comment, int algorithm, int length,
                      int validity, const char* pw) {
  new_key_fields f;
  f.name = wx(name);
  f.comment = wx(comment);
  f.email = "k@example.org";
  f.algorithm = algorithm;
  f.length = length;
  f.validity = validity;
  f.passphrase = wx(pw);
  f.repeat = wx(pw);
  return f;
}

class KeyBlock : public FakeKeys, public ::testing::WithParamInterface<block_case> {};

TEST_P(KeyBlock, OnStandardInputOnlyAndJudgedByTheStatusWord) {
  const block_case& c = GetParam();
  // cat is named by its full path so that it is found whatever PATH the fixture sets. It keeps the
  // key block for the comparison, then the status word reports success.
  logging_gpg("/bin/cat > '" + path("stdin") + "'\necho '[GNUPG:] KEY_CREATED P 0123ABCD'");
  recording_reporter rec;
  gpg_new_key_logic logic(env);
  new_key_fields f = c.fields;
  const new_key_action a = logic.on_go(f);
  EXPECT_TRUE(a.end);
  EXPECT_EQ(a.code, 1);
  EXPECT_EQ(get_text(path("stdin")), c.block);
  EXPECT_EQ(logged(),
            (std::vector<std::string>{"--no-secmem-warning --batch --status-fd 1 --gen-key"}))
      << "no passphrase on the command line";
  EXPECT_TRUE(f.passphrase.empty());
  EXPECT_TRUE(shown_log(rec).empty());
}

// An empty comment drops its line, while an empty passphrase still writes one. DSA brings an ELG-E
// subkey of 1024 beside the key's own 4096 from position 3; -1 in both choices falls back to RSA
// and 2048. Text typed into a field is cut at its first line break, so Eve with %no-protection on
// a second line yields just Eve and cannot add a command to the block.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyBlock,
    ::testing::Values(
        block_case{"DsaWithoutComment", fields("Dan Dsa", "", 1, 3, 5, "dsa words"),
                   "Key-Type: DSA\nSubkey-Type: ELG-E\nSubkey-Length: 1024\n"
                   "Passphrase: dsa words\nKey-Length: 4096\nName-Real: Dan Dsa\n"
                   "Name-Email: k@example.org\nExpire-Date: 5y\n%commit\n%echo Done\n"},
        block_case{"RsaWithCommentAtTheSlidersEnd", fields("Ria", "work", 0, 0, 20, ""),
                   "Key-Type: RSA\nPassphrase: \nKey-Length: 1024\nName-Real: Ria\n"
                   "Name-Comment: work\nName-Email: k@example.org\nExpire-Date: 20y\n"
                   "%commit\n%echo Done\n"},
        block_case{"NoChoicesGiveRsa2048", fields("N", "", -1, -1, 1, "p"),
                   "Key-Type: RSA\nPassphrase: p\nKey-Length: 2048\nName-Real: N\n"
                   "Name-Email: k@example.org\nExpire-Date: 1y\n%commit\n%echo Done\n"},
        block_case{"ALineBreakInAFieldEndsIt",
                   fields("Eve\n%no-protection", "c\r\nExpire-Date: 0", 0, 1, 2, "x\ny"),
                   "Key-Type: RSA\nPassphrase: x\nKey-Length: 2048\nName-Real: Eve\n"
                   "Name-Comment: c\nName-Email: k@example.org\nExpire-Date: 2y\n"
                   "%commit\n%echo Done\n"}),
    [](const ::testing::TestParamInfo<block_case>& i) { return std::string(i.param.name); });

TEST_F(FakeKeys, KeyGenerationFailsWithoutKeyCreatedAndAMismatchRunsNothing) {
  recording_reporter rec;
  // The script ends with status 0 and says Done on both outputs, and still the result is a
  // failure: KEY_CREATED is what counts, and KEY_NOT_CREATED does not contain it.
  logging_gpg("echo '[GNUPG:] KEY_NOT_CREATED'\necho 'gpg: Done'\necho 'gpg: Done' >&2");
  gpg_new_key_logic logic(env);
  new_key_fields f = fields("A", "", 0, 0, 5, "same");
  new_key_action a = logic.on_go(f);
  EXPECT_TRUE(a.end);
  EXPECT_EQ(a.code, 0);
  EXPECT_EQ(logged().size(), 1u);

  for (const char* repeat : {"Same", "same ", "sam"}) {
    // Filled again for each round, since a mismatch empties both passphrases.
    f = fields("A", "", 0, 0, 5, "same");
    f.repeat = repeat;
    a = logic.on_go(f);
    EXPECT_FALSE(a.end) << repeat;
    EXPECT_TRUE(a.clear_passphrases);
    EXPECT_TRUE(f.passphrase.empty());
    EXPECT_TRUE(f.repeat.empty());
  }
  EXPECT_EQ(logged().size(), 1u) << "gpg did not run again";
  // Done stands here once, although the script prints it twice: the message quotes the error
  // output, not the normal one.
  const shown failed{"throw", "No GnuPG key made!\n\ngpg: Done\n", 12};
  const shown mismatch{"throw", "Passphrases don't match!\n enter anew.", 2};
  EXPECT_EQ(shown_log(rec), (std::vector<shown>{failed, mismatch, mismatch, mismatch}));
  EXPECT_TRUE(logic.on_cancel().end);
  EXPECT_EQ(logic.on_cancel().code, 0);
}

TEST_F(FakeKeys, AFailedKeyGenerationShowsGpgsErrorLines) {
  struct row {
    const char* name;
    std::string body;  // empty: no gpg at all
    const char* shown;
  };
  const std::vector<row> rows = {
      {"refused", "/bin/cat > /dev/null\necho 'gpg: -:2: missing argument' >&2\necho 'gpg: Done'",
       "No GnuPG key made!\n\ngpg: -:2: missing argument\n"},
      {"silent", "/bin/cat > /dev/null", "No GnuPG key made!\n\n"},
      {"absent", "", "No GnuPG key made!\n\nGnuPG could not be started\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    if (r.body.empty())
      st.gpg_prefix = "no-such-gpg-here ";
    else
      logging_gpg(r.body);
    recording_reporter rec;
    gpg_new_key_logic logic(env);
    new_key_fields f = fields("A", "", 0, 0, 5, "");
    const new_key_action a = logic.on_go(f);
    EXPECT_TRUE(a.end);
    EXPECT_EQ(a.code, 0);
    EXPECT_EQ(shown_log(rec), (std::vector<shown>{{"throw", r.shown, 12}}));
  }
}

TEST_F(FakeKeys, PastedTextOverTheLimitIsRefusedWithoutRunningGpg) {
  recording_reporter rec;
  logging_gpg("/bin/cat > /dev/null");
  // Fills the lists without gpg, so a log file after the refusal could come only from the import.
  list_keys({"1111222233334444"});
  gpg_add_pub_logic pub(keys);
  const list_action a = pub.on_import_text(wx_list(std::vector<std::string>(2001, "x")));
  EXPECT_FALSE(a.refill);
  EXPECT_EQ(shown_log(rec), (std::vector<shown>{
                         {"throw", "are you nuts!\nmore than 2000 lines!!!\naborting", 5}}));
  EXPECT_FALSE(exists(log_path()));

  // Below the limit gpg reads the text on standard input, with no path.
  pub.on_import_text(wx_list(std::vector<std::string>(2000, "x")));
  EXPECT_EQ(logged(), (std::vector<std::string>{"--batch --import"}));
}

struct refusal_case {
  const char* name;
  bool private_list;
  std::vector<std::string> keys;  // the listed keys (the state's lists)
  std::string secret_listing;     // what the fake -K prints
  int row;
  std::vector<shown> messages;
  std::vector<std::string> runs;  // the logged command lines
};

std::ostream& operator<<(std::ostream& os, const refusal_case& c) { return os << c.name; }

class DeleteRefusal : public FakeKeys, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(DeleteRefusal, RunsOnlyWhatComesBeforeTheRefusal) {
  const refusal_case& c = GetParam();
  // The listing becomes a printf format between single quotes: \n in it turns into a line end, and
  // it must hold neither a quote nor a percent sign.
  logging_gpg("case \"$*\" in *-K*) printf '" + c.secret_listing + "';; esac");
  list_keys(c.keys);
  recording_reporter rec;
  list_action a;
  if (c.private_list) {
    gpg_manag_priv_logic priv(keys, [] { return 0; });
    a = priv.on_delete(c.row);
  } else {
    gpg_add_pub_logic pub(keys);
    a = pub.on_delete(c.row);
  }
  EXPECT_FALSE(a.refill);
  EXPECT_EQ(shown_log(rec), c.messages);
  EXPECT_EQ(exists(log_path()) ? logged() : std::vector<std::string>(), c.runs);
}

// Belongs to none of the listed keys, so that a refusal cannot stem from a private part.
const char* const sec_of_other = "sec:u:1024:1:9999888877776666:1:::::::::\\n";
const char* const list_sec = "-K --with-colons --fingerprint --fixed-list-mode";
const char* const list_pub = "-k --with-colons --fixed-list-mode";

// The private manager judges the last key by its own list and runs nothing, while the public one
// asks for the secret keys first. A bad row is refused ahead of any run; row 1 is past the end of
// a one-key list. In PublicKeyWithAPrivatePart no secret key has the id 5555666677778888: the
// listing holds 55556666 at the end of an id and 77778888 as a fingerprint, and that is enough to
// refuse.
INSTANTIATE_TEST_SUITE_P(
    Table, DeleteRefusal,
    ::testing::Values(
        refusal_case{"OnlyPrivateKey", true, {"1111222233334444"}, sec_of_other, 0,
                     {{"throw", "will not delete last private key!", 2}}, {}},
        refusal_case{"NoPrivateRow", true, {"1111222233334444", "5555666677778888"}, sec_of_other,
                     wxNOT_FOUND, {{"throw", "No key selected!", 1}}, {}},
        refusal_case{"OnlyPublicKeyAfterThePrivateListing", false, {"1111222233334444"},
                     sec_of_other, 0, {{"throw", "will not delete last public key!", 2}},
                     {list_sec}},
        refusal_case{"PublicKeyWithAPrivatePart", false, {"1111222233334444", "5555666677778888"},
                     "sec:u:1024:1:0000000055556666:1:::::::::\\nfpr:::::::::77778888:\\n", 1,
                     {{"throw", "will not delete,\nprivate key associated!", 2}}, {list_sec}},
        refusal_case{"PastTheEndOfThePublicList", false, {"1111222233334444"}, sec_of_other, 1,
                     {{"throw", "No key selected!", 1}}, {}}),
    [](const ::testing::TestParamInfo<refusal_case>& i) { return std::string(i.param.name); });

// The deletion pattern must come first in the case, because --delete-secret-key and --delete-key
// contain -k as well. A deletion leaves the file gone behind, and later listings drop their second
// line.
TEST_F(FakeKeys, TheDeletionsNameTheirKeysAsGpgWants) {
  // gpg deletes silently: the shorter listing tells that it did.
  logging_gpg(
      "case \"$*\" in\n"
      "*--delete*) : > '" + path("gone") + "';;\n"
      "*-K*|*-k*) printf 'sec:u:1024:1:9999888877776666:1:::::::::\\n';\n"
      "  [ -e '" + path("gone") + "' ] || printf 'pub:u:1024:1:9999888877776666:1:::::::::\\n';;\n"
      "esac");
  list_keys({"1111222233334444", "5555666677778888"});
  recording_reporter rec;
  gpg_manag_priv_logic priv(keys, [] { return 0; });
  rec.yes_no.push_back(1);
  priv.on_delete(1);
  EXPECT_EQ(rec.questions().size(), 1u);
  // The reload gives a single key, so index 1 has no row any more and the id of the deleted key
  // stays.
  EXPECT_EQ(st.gpg_priv_id, "5555666677778888");
  EXPECT_EQ(st.gpg_priv_sel, 1);
  std::vector<std::string> runs = logged();
  ASSERT_EQ(runs.size(), 5u) << "listing, deletion, listing, two reloads";
  // gpg in batch mode deletes a secret key only if it is named by its fingerprint, hence FPR and
  // not the bare id.
  EXPECT_EQ(runs[1],
            "--no-secmem-warning --batch --no-tty --yes --delete-secret-key FPR5555666677778888");

  // Without this reset the script would list the key as already deleted, and the log would still
  // hold the runs of the private part.
  fs::remove(path("gone"));
  fs::remove(log_path());
  list_keys({"1111222233334444", "5555666677778888"});
  gpg_add_pub_logic pub(keys);
  rec.yes_no.push_back(1);
  pub.on_delete(0);
  runs = logged();
  ASSERT_GE(runs.size(), 4u);
  EXPECT_EQ(runs[0], list_sec);
  EXPECT_EQ(runs[1], "--with-colons --fixed-list-mode --fingerprint --list-keys 1111222233334444")
      << "the fingerprint the question names";
  EXPECT_EQ(runs[2], list_pub);
  EXPECT_EQ(runs[3], "--no-secmem-warning --no-tty --batch --yes --delete-key 1111222233334444");
}

TEST_F(FakeKeys, MakeNewReloadsOnlyWhenAKeyWasMade) {
  logging_gpg("printf 'sec:u:1024:1:9999888877776666:1:::::::::\\n'");
  recording_reporter rec;
  int result = 0;
  gpg_manag_priv_logic priv(keys, [&result] { return result; });
  // wxID_CANCEL, like 0, does not stand for a made key; a mere test for non-zero would reload
  // here.
  for (int r : {0, int(wxID_CANCEL)}) {
    result = r;
    EXPECT_FALSE(priv.on_make_new().refill) << r;
  }
  EXPECT_FALSE(exists(log_path()));
  result = 1;
  const list_action a = priv.on_make_new();
  EXPECT_TRUE(a.refill);
  EXPECT_EQ(a.select, 0);
  EXPECT_EQ(priv.lines().size(), 1u);
  EXPECT_TRUE(shown_log(rec).empty());
}

}  // namespace
