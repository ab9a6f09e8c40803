// Signing, encipherment, decipherment and the signature check against the
// real gpg in throw-away homes, with keys made in the test.
#include <gtest/gtest.h>

#include "file_tools_util.h"
#include "gnupg/gpg_file_ops.h"
#include "gnupg/gpg_file_tools.h"
#include "gnupg/gpg_keylist.h"
#include "key_ring_util.h"
#include "testsupport/recording_reporter.h"

using namespace gnupg_test;

namespace {

// Joins the file helpers to a throw-away key ring. The tests supply passphrases through answer,
// put documents under files_ and read the effects back from the disk.
class FileOps : public key_ring_test {
protected:
  std::string file(const std::string& name) const { return (files_ / name).string(); }
  wxString wfile(const std::string& name) const { return wx(file(name)); }
  // What gpg itself says of the signature.
  bool gpg_accepts(const std::string& sig, const std::string& doc) {
    // The status lines go to descriptor 1, so they arrive with the normal output, where GOODSIG is
    // looked for. This goes round gpg_check_sig, so a signing test does not rest on the verdict
    // code that another test examines.
    wxArrayString out, err;
    return gpg_run(env, args({"gpg", "--status-fd", "1", "--verify", sig, doc}), wxArrayString(),
                   out, err, "GOODSIG")
        .found;
  }
  wxString own_kid() {
    // Reloads the private list into st before row 0 is read. Later reads of priv_key_at(st, 0)
    // rest on this reload, and the id is the wanted one while that key stands first in the ring.
    get_privkeylist(env);
    return priv_key_at(st, 0).kid;
  }

  tool_env_holder tools{env};
};

TEST_F(FileOps, SigningWritesBesideEachDocumentAndAFailureKeepsTheOldSignature) {
  make_rsa("Sid Signer", "sid@example.org", "sid pw");
  testsupport::recording_reporter rec;
  answer = "sid pw";
  gnupg_sign_logic logic(tools.env());
  sign_fields f;
  logic.open(f);
  // open leaves close_pending set when it finds no secret key; such a dialog ends at its next
  // tick, so going on would test nothing.
  ASSERT_FALSE(logic.close_pending()) << rec.all();
  EXPECT_EQ(f.key_id, own_kid());
  EXPECT_EQ(f.key_info, priv_key_at(st, 0).line);

  put(file("doc one.txt"), "the first document\n");
  tools.chosen = wfile("doc one.txt");
  logic.on_pick_file(f);
  EXPECT_EQ(f.signature, wfile("doc one.txt.sig"));
  EXPECT_EQ(tools.last_docdir, wx(files_.string()));
  EXPECT_EQ(logic.on_go(f).what, tool_action::stay);
  EXPECT_TRUE(rec.saw("GnuPG detached signature created.")) << rec.all();
  ASSERT_TRUE(gpg_accepts(file("doc one.txt.sig"), file("doc one.txt")));
  // Kept for the comparison after the second document is signed: equal bytes show that the later
  // run wrote to its own name.
  const std::string first_sig = get(file("doc one.txt.sig"));

  // A document typed into the field gets its own signature.
  put(file("-second.txt"), "the second document\n");
  // Only the document changes here; f.signature still names doc one.txt.sig. on_go has to derive
  // the signature name again, or the first signature would be overwritten.
  f.document = wfile("-second.txt");
  EXPECT_EQ(logic.on_go(f).what, tool_action::stay);
  EXPECT_EQ(f.signature, wfile("-second.txt.sig"));
  EXPECT_TRUE(gpg_accepts(file("-second.txt.sig"), file("-second.txt")));
  EXPECT_EQ(get(file("doc one.txt.sig")), first_sig);

  // A wrong passphrase: the existing signature keeps its bytes, the
  // passphrase is reported, GnuPG stays on and the dialog stays usable.
  rec.clear();
  answer = "not sid's";
  const std::string second_sig = get(file("-second.txt.sig"));
  // Taken right before the failing run, so a leftover work folder or stray file would show as an
  // extra entry.
  const std::set<std::string> before = entries(files_);
  const tool_action a = logic.on_go(f);
  EXPECT_EQ(a.what, tool_action::stay);
  EXPECT_EQ(get(file("-second.txt.sig")), second_sig);
  EXPECT_EQ(entries(files_), before) << "no work folder stays behind";
  EXPECT_EQ(rec.shown_texts(), (std::vector<std::string>{"Bad Passphrase"}));
  EXPECT_EQ(rec.seconds_of("Bad Passphrase"), 2);
  EXPECT_EQ(st.gpg_prefix, "gpg ");

  // The right passphrase then signs from the same dialog.
  rec.clear();
  answer = "sid pw";
  EXPECT_EQ(logic.on_go(f).what, tool_action::stay);
  EXPECT_TRUE(rec.saw("GnuPG detached signature created.")) << rec.all();
  EXPECT_TRUE(gpg_accepts(file("-second.txt.sig"), file("-second.txt")));

  // Only gpg itself failing switches GnuPG off.
  rec.clear();
  st.gpg_prefix = "/nonexistent/gpg ";
  const tool_action broken = logic.on_go(f);
  EXPECT_EQ(broken.what, tool_action::end);
  // The end code is 0 when gpg cannot run, while the empty ring in the next test ends with 1 and
  // keeps the prefix.
  EXPECT_EQ(broken.code, 0);
  EXPECT_EQ(st.gpg_prefix, gpg_prefix_failed);
  EXPECT_TRUE(rec.saw_part("Invoking GnuPG failed\n disabling ")) << rec.all();
}

// No secret key yet is no failure of gpg: signing says so and ends with 1,
// which leaves the GnuPG entries on.
TEST_F(FileOps, SigningOnAnEmptyRingSaysSoAndLeavesGnuPGOn) {
  testsupport::recording_reporter rec;
  gnupg_sign_logic logic(tools.env());
  sign_fields f;
  logic.open(f);
  EXPECT_EQ(rec.shown_texts(), (std::vector<std::string>{
                                   "No private key in GnuPG yet!\nMake one under \"Manage "
                                   "Privkeys\" first."}));
  // open only marks the dialog for closing; the end code is handed out by on_tick afterwards.
  EXPECT_TRUE(logic.close_pending());
  EXPECT_EQ(logic.on_tick().code, 1);
  EXPECT_EQ(st.gpg_prefix, "gpg ");
}

TEST_F(FileOps, EncipherAndDecipherRoundTripAndFailuresLeaveFilesAsTheyWere) {
  make_rsa("Rita Reader", "rita@example.org", "rita pw");
  testsupport::recording_reporter rec;
  answer = "rita pw";
  // The blank after \x02 matters, since a hex escape runs on as long as hex digits follow. The
  // control bytes check that the round trip keeps more than printable text.
  const std::string plain = "plain text \x01\x02 with bytes\n";
  put(file("my doc.txt"), plain);

  gpg_enc_logic enc(tools.env());
  enc_fields ef;
  enc.open(ef);
  ASSERT_FALSE(enc.close_pending()) << rec.all();
  EXPECT_EQ(ef.recipient_id, own_kid());
  enc.on_drop(wfile("my doc.txt"), ef);
  EXPECT_EQ(ef.cipher, wfile("my doc.txt.gpg"));
  EXPECT_EQ(tools.last_cipdir, wx(files_.string()));
  enc.on_go(ef);
  ASSERT_TRUE(exists(file("my doc.txt.gpg"))) << rec.all();
  EXPECT_TRUE(rec.saw_part("encoding successful\n :-))\n\n")) << rec.all();

  // The existing cipher name is refused.
  rec.clear();
  // gpg uses a fresh session key for each encipherment, so a second run would give other bytes;
  // equal bytes show that nothing was rewritten.
  const std::string cipher = get(file("my doc.txt.gpg"));
  enc.on_go(ef);
  EXPECT_EQ(rec.shown_texts(), (std::vector<std::string>{
                                   "Cipher already exists\nPlease change cipher name before "
                                   "enciphering!"}));
  EXPECT_EQ(get(file("my doc.txt.gpg")), cipher);

  // A recipient not in the ring.
  rec.clear();
  ef.recipient_id = "nobody@example.org";
  // A free name is needed, since the check for an existing cipher would otherwise refuse before
  // the recipient mattered.
  ef.cipher = wfile("nobody.gpg");
  // Holds my doc.txt and my doc.txt.gpg. The same names must stand after the failed encipherment
  // and again at the end, after both decipherments.
  const std::set<std::string> before = entries(files_);
  enc.on_go(ef);
  EXPECT_TRUE(rec.saw_part("encoding not successful\n 8-0\n\n")) << rec.all();
  EXPECT_EQ(entries(files_), before);

  // Decipherment to the derived name, replacing a file of that name.
  put(file("my doc.txt"), "older bytes");
  rec.clear();
  gpg_dec_logic dec(tools.env());
  dec_fields df;
  dec.on_drop(wfile("my doc.txt.gpg"), df);
  EXPECT_EQ(df.plain, wfile("my doc.txt"));
  dec.on_go(df);
  EXPECT_EQ(rec.shown_texts(), (std::vector<std::string>{"GnuPG Cipher decoded."})) << rec.all();
  EXPECT_EQ(get(file("my doc.txt")), plain);

  // A wrong passphrase keeps the existing plaintext.
  put(file("my doc.txt"), "kept bytes");
  rec.clear();
  answer = "not rita's";
  dec.on_go(df);
  EXPECT_EQ(rec.shown_texts(), (std::vector<std::string>{"Bad Passphrase", "Could not decode"}));
  EXPECT_EQ(get(file("my doc.txt")), "kept bytes");
  EXPECT_EQ(entries(files_), before);
}

TEST_F(FileOps, TheVerdictNamesOnlyTheChosenSigner) {
  make_rsa("Yann Chosen", "yann@example.org", "y pw");
  const wxString y = own_kid();
  const wxString y_fpr = priv_key_at(st, 0).fpr;
  answer = "y pw";
  put(file("doc.txt"), "signed by y\n");
  ASSERT_TRUE(gpg_sign_detached(env, y, wfile("doc.txt"), wfile("doc.txt.sig")));
  put(file("tampered.txt"), "signed by y!\n");
  put(file("tampered.txt.sig"), get(file("doc.txt.sig")));

  // X's user id holds the last 8 digits of Y's id; X signs in another home.
  wxString x;
  const std::string x_pub = file("x.asc");
  put(file("by x.txt"), "signed by x\n");
  // files_ serves both homes, so X's exported key and signature can be used once the first ring is
  // back. X's secret key stays in the other home.
  in_other_home([&] {
    make_rsa("Xena " + utf8(y.Right(8)), "x@example.org", "x pw");
    // A separate state takes X's listing; own_kid would load it into st, where Y's list stands.
    gnupg_state other;
    wxArrayString lines;
    ASSERT_TRUE(gpg_list_sec(env, lines));
    read_privkeylist(other, lines);
    x = other.gpg_priv_kid[0];
    answer = "x pw";
    ASSERT_TRUE(gpg_sign_detached(env, x, wfile("by x.txt"), wfile("by x.txt.sig")));
    EXPECT_EQ(gpg_export_pub(env, wx(x_pub), x), export_outcome::done);
  });
  settle_trust();

  struct row {
    const char* name;
    wxString key;
    std::string doc;
    bool good;
    std::string verdict_head;
  };
  testsupport::recording_reporter rec;
  auto check = [&](const row& r) {
    // No expected head begins like this start value, so a verdict that was never written fails
    // below.
    wxString verdict = "undetermined";
    EXPECT_EQ(gpg_check_sig(env, r.key, wfile(r.doc), wfile(r.doc + ".sig"), verdict), r.good)
        << r.name << ": " << utf8(verdict);
    EXPECT_EQ(utf8(verdict).rfind(r.verdict_head, 0), 0u) << r.name << ": " << utf8(verdict);
  };
  const std::string rejected =
      "Signature rejected!\nFile was signed with other key than presumed signers\n";
  // The signer's key not in the ring yet.
  check({"SignerAbsent", y, "by x.txt", false, "Could not determine\nvalidity of Signature!"});
  // The import has to come after SignerAbsent and before the table, where gpg must know X to
  // report X as the signer of by x.txt.
  ASSERT_TRUE(gpg_import_pub(env, wx(x_pub)));
  settle_trust();
  // Y is accepted by the full id in either case of letters or by fingerprint. Eight digits are
  // refused even though they are Y's own: such a tail can also stand in a user id, as it does in
  // X's, where a plain text search would take X for Y.
  for (const row& r : {
           row{"ChosenSigner", y, "doc.txt", true, "Signature verified!\n\n"},
           row{"ChosenSignerLowerCase", y.Lower(), "doc.txt", true, "Signature verified!\n\n"},
           row{"ChosenByFingerprint", y_fpr, "doc.txt", true, "Signature verified!\n\n"},
           row{"Tampered", y, "tampered.txt", false, "Bad Signature!"},
           row{"OtherKey", x, "doc.txt", false, rejected},
           row{"UserIdHoldsTheChosenTail", y, "by x.txt", false, rejected},
           row{"ChosenIdCutToEight", y.Right(8), "doc.txt", false, rejected},
       })
    check(r);
  // One for each row expected to be good; the refused rows must not announce an acceptance.
  EXPECT_EQ(rec.count("Signature accepted!"), 3);

  // The dialog shows the colours.
  gpg_verify_logic logic(tools.env());
  verify_fields f;
  logic.open(f);
  f.key_id = y;
  f.document = wfile("doc.txt");
  f.signature = wfile("doc.txt.sig");
  logic.on_verify(f);
  EXPECT_EQ(f.colour, verdict_colour::good) << utf8(f.verdict);
  // The same fields are used again, so a colour left over from the good verdict would show.
  f.document = wfile("by x.txt");
  f.signature = wfile("by x.txt.sig");
  logic.on_verify(f);
  EXPECT_EQ(f.colour, verdict_colour::bad);
  EXPECT_EQ(utf8(f.verdict).rfind(rejected, 0), 0u);
}

}  // namespace
