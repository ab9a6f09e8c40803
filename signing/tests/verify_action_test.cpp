// The verify action on signature files made by the signing routine and the
// signature writer: the round trip, a tamper table, the read errors of each
// field, the hash warnings, the domain and curve checks, the size rule
// through the thread-runner port, the refused paths, and the worker on a
// real thread.
#include <sys/stat.h>

#include <algorithm>

#include "testsupport/assert_watch.h"
#include "verify_test_util.h"

using namespace verify_test;

namespace {

class VerifyAction : public verify_case {
protected:
  // Runs the action on `name` with the fields showing it; the folder's
  // files must come out as they went in.
  void verify(const std::string& name) {
    show(name);
    const auto before = snapshot();
    rep.clear();
    EXPECT_EQ(logic->ecsg_verify(), std::nullopt);
    EXPECT_EQ(snapshot(), before) << "document and signature file unchanged";
    EXPECT_EQ(logic->ver_thread(), nullptr);
  }
  void SetUp() override {
    verify_case::SetUp();
    open_logic();
  }
  bool rejected() { return result() == vt::rejected && fields.colour == signing::kRejectedColour; }
  bool verified() { return result() == vt::verified && fields.colour == signing::kValidColour; }
  bool untouched() {
    return result() == vt::not_evaluated && fields.colour == signing::kPendingColour;
  }
};

TEST_F(VerifyAction, AValidSignatureVerifiesOnTheWorkerAfterTheTrustWarning) {
  document("report.pdf", 5000);
  sign("report.pdf");
  verify("report.pdf");
  EXPECT_TRUE(verified()) << rep.all();
  const std::vector<shown_message> expected = {thrown(vt::trust, 20),
                                               thrown(vt::verified_note, 20)};
  EXPECT_EQ(shown(), expected);
  const std::vector<std::string> events = {"start", "join"};
  EXPECT_EQ(runner.events, events);
}

// One changed byte of the document, of r or of s, or another key: rejected
// with the box, after the trust warning.
TEST_F(VerifyAction, TamperedDocumentOrSignatureIsRejected) {
  struct tamper {
    const char* what;
    std::function<void()> apply;
  };
  const tamper table[] = {
      {"document byte",
       [this] {
         bytes b = get(path("doc"));
         b[100] ^= 0x01;
         put(path("doc"), b);
       }},
      {"r digit",
       [this] {
         std::string t = get_text(path("doc.ecsg"));
         const std::size_t at = t.find(" r: ") + 6;
         t[at] = t[at] == '1' ? '2' : '1';
         put(path("doc.ecsg"), t);
       }},
      {"s digit",
       [this] {
         std::string t = get_text(path("doc.ecsg"));
         const std::size_t at = t.find(" s: ") + 6;
         t[at] = t[at] == '1' ? '2' : '1';
         put(path("doc.ecsg"), t);
       }},
      {"other key",
       [this] {
         ellpoint Q;
         longnumber d;
         d.from_hex("1234567");
         public_point(cur, d, Q);
         fields[verify_field::ax] = hex(Q.x);
         fields[verify_field::ay] = hex(Q.y);
       }},
      {"other hash name",
       [this] {
         std::string t = get_text(path("doc.ecsg"));
         t.replace(t.find("sha2"), 4, "sha4");
         put(path("doc.ecsg"), t);
       }},
  };
  for (const tamper& t : table) {
    SCOPED_TRACE(t.what);
    document("doc", 3000);
    sign("doc");
    show("doc");
    t.apply();
    const auto before = snapshot();
    rep.clear();
    logic->ecsg_verify();
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(rejected()) << rep.all();
    const std::vector<shown_message> expected = {thrown(vt::trust, 20), news(vt::rejected_note)};
    EXPECT_EQ(shown(), expected);
  }
}

// The signature file's fields, one failure each; the result field stays.
TEST_F(VerifyAction, ReadErrorsOfTheSignatureFileStopBeforeTheWarning) {
  document("doc", 700);
  const std::string good = sign("doc");
  const std::string r_hex = good.substr(good.find(" r: ") + 4, good.find("\n s:") - good.find(" r: ") - 4);
  struct row {
    const char* what;
    std::string text;
    const char* message;
  } rows[] = {
      {"empty file", "", vt::domain_error},
      {"no label", "Domain: p256r1\n r: 01", vt::domain_error},
      {"51-byte domain name", "Domnam: " + std::string(51, 'd') + "\n r: 01\n s: 02 \nHash: sha2 ",
       vt::r_error},
      {"no r", "Domnam: p256r1\n", vt::r_error},
      {"r of 801 digits", "Domnam: p256r1\n r: " + std::string(801, 'a') + "\n s: 02 \nHash: sha2 ",
       vt::s_error},
      {"no s", "Domnam: p256r1\n r: " + r_hex, vt::s_error},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    put(path("doc.ecsg"), r.text);
    verify("doc");
    const std::vector<shown_message> expected = {news(r.message)};
    EXPECT_EQ(shown(), expected);
    EXPECT_TRUE(untouched());
    EXPECT_TRUE(runner.events.empty());
  }
}

TEST_F(VerifyAction, WithoutItsHashLineTheSignatureIsVerifiedWithYeffg) {
  document("doc", 900);
  std::string text = sign("doc", "Yeffg_7_1");
  text.erase(text.find("\nHash: "));
  put(path("doc.ecsg"), text);
  verify("doc");
  EXPECT_TRUE(verified()) << rep.all();
  const std::vector<shown_message> expected = {news(vt::hash_error), thrown(vt::trust, 20),
                                               thrown(vt::verified_note, 20)};
  EXPECT_EQ(shown(), expected);
}

TEST_F(VerifyAction, AnUpperCaseHashNameIsUnknownAndRejected) {
  document("doc", 900);
  std::string text = sign("doc");
  text.replace(text.find("sha2"), 4, "SHA2");
  put(path("doc.ecsg"), text);
  verify("doc");
  EXPECT_TRUE(rejected());
  const std::vector<shown_message> expected = {
      thrown(vt::unknown_hash, 5), thrown(vt::trust, 20),
      news("Unknown Hash specifier\naborting verification!"), news(vt::rejected_note)};
  EXPECT_EQ(shown(), expected);
}

TEST_F(VerifyAction, CrLfLinesAndExtraBlanksReadTheSame) {
  document("doc", 1200);
  std::string text = sign("doc");
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += "\r\n  ";
    else crlf += c;
  }
  put(path("doc.ecsg"), crlf + "\r\n");
  verify("doc");
  EXPECT_TRUE(verified()) << rep.all();
}

TEST_F(VerifyAction, DifferingDomainsAreAConflictAndLeaveTheResult) {
  document("doc", 800);
  sign("doc");
  fields[verify_field::result] = "earlier";
  fields.colour = signing::kValidColour;
  show("doc");
  fields[verify_field::key_domain] = "P256r1";  // differs in case only
  rep.clear();
  logic->ecsg_verify();
  const std::string text =
      "Domain name conflict!\nSignature claimed domain: p256r1\n                  key claimed "
      "domain: P256r1\n You Must get this straight! \nWill not prove in ambiguous domain!";
  const std::vector<shown_message> expected = {{"news", text}};
  EXPECT_EQ(shown(), expected);
  EXPECT_EQ(result(), "earlier");
  EXPECT_EQ(fields.colour, signing::kValidColour);
}

TEST_F(VerifyAction, ADomainNeitherCurrentNorListedCannotVerify) {
  document("doc", 800);
  std::string text = sign("doc");
  text.replace(text.find("p256r1"), 6, "p384r1");
  put(path("doc.ecsg"), text);
  show("doc");
  fields[verify_field::key_domain] = "p384r1";
  rep.clear();
  logic->ecsg_verify();
  const std::vector<shown_message> expected = {thrown(vt::no_domain, 10)};
  EXPECT_EQ(shown(), expected);
  EXPECT_TRUE(untouched());
}

// A signature on the listed second domain verifies through the list.
TEST_F(VerifyAction, AListedDomainServesAsTheSignaturesDomain) {
  document("doc", 800);
  longnumber r, s;
  wxString h = "sha4";
  ASSERT_EQ(ell_sign_file(wpath("doc"), other, signer_d, r, s, h, 0, 1, nullptr, pool_.get()), 0);
  std::string text;
  ASSERT_TRUE(signing::signature_text(other.name, r, s, h, text));
  put(path("doc.ecsg"), text);
  ellpoint Q;
  public_point(other, signer_d, Q);
  show("doc");
  type_key(other.name, Q);
  rep.clear();
  logic->ecsg_verify();
  EXPECT_TRUE(verified()) << rep.all();
}

TEST_F(VerifyAction, APointOffTheCurveGetsTheBoxAndRejectionWithoutTheWarning) {
  document("doc", 800);
  sign("doc");
  show("doc");
  fields[verify_field::ay] = "0123456789abcdef";
  rep.clear();
  logic->ecsg_verify();
  const std::vector<shown_message> expected = {box(vt::off_curve)};
  EXPECT_EQ(shown(), expected);
  EXPECT_TRUE(rejected());
  EXPECT_TRUE(runner.events.empty());
}

TEST_F(VerifyAction, MissingFilesAreReported) {
  document("doc", 800);
  show("doc");
  rep.clear();
  logic->ecsg_verify();
  std::vector<shown_message> expected = {news(vt::no_signature_file)};
  EXPECT_EQ(shown(), expected);

  fields[verify_field::document] = wpath("gone");
  rep.clear();
  logic->ecsg_verify();
  expected = {{"news", "File:\n" + path("gone") + "\n does not exist !?!??"}};
  EXPECT_EQ(shown(), expected);
  EXPECT_TRUE(untouched());
}

// Names over 800 characters are refused before anything is tested: the
// 800-character cut of this one names an existing, validly signed file.
TEST_F(VerifyAction, NamesOverEightHundredCharactersAreRefused) {
  // Folders of 200 characters, so that each name stays within the file
  // system's limit.
  std::string long_name;
  const std::size_t want = 800 - (path("x").size() - 1);
  while (long_name.size() < want) {
    if (!long_name.empty()) long_name += '/';
    long_name += std::string(std::min<std::size_t>(200, want - long_name.size()), 'n');
  }
  document(long_name, 500);
  sign(long_name);
  ASSERT_EQ(wpath(long_name).length(), 800u);
  fields[verify_field::document] = wpath(long_name) + "x";
  fields[verify_field::signature] = wpath(long_name + ".ecsg");
  type_key(cur.name, signer_Q);
  rep.clear();
  logic->ecsg_verify();
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].kind, "news");
  EXPECT_EQ(shown()[0].text.rfind(vt::too_long, 0), 0u) << shown()[0].text;
  EXPECT_TRUE(untouched());

  fields[verify_field::document] = wpath(long_name);
  fields[verify_field::signature] = wpath(long_name + ".ecsg") + std::string(801, 'g');
  rep.clear();
  logic->ecsg_verify();
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].text.rfind(vt::too_long, 0), 0u);
  EXPECT_TRUE(untouched());
  EXPECT_TRUE(runner.events.empty());
}

// Bytes beyond ASCII in the number tokens reach no toolkit assertion; the
// number reader skips them like any other non-hex character.
TEST_F(VerifyAction, NonAsciiBytesInTheNumbersAreSkipped) {
  document("doc", 600);
  std::string text = sign("doc");
  text.insert(text.find(" r: ") + 5, "\xc3\xa9\xff");
  text.insert(text.find(" s: ") + 5, "\xe2\x82\xac");
  put(path("doc.ecsg"), text);
  assert_watch asserts;
  verify("doc");
  EXPECT_EQ(asserts.count(), 0);
  EXPECT_TRUE(verified()) << rep.all();
}

TEST_F(VerifyAction, ARefusingGuardEndsTheDialog) {
  document("doc", 800);
  sign("doc");
  show("doc");
  armed = false;
  rep.clear();
  EXPECT_EQ(logic->ecsg_verify(), verify_logic::cancel_code);
  EXPECT_TRUE(shown().empty());
  EXPECT_TRUE(untouched());
}

// Up to 2,000,000 bytes on the worker, beyond on the GUI thread after the
// size message, the number of megabytes rounded down.
TEST_F(VerifyAction, TheSizeRuleDecidesWhereTheVerificationRuns) {
  const struct {
    std::size_t bytes;
    bool worker;
    const char* size_message;
  } rows[] = {{2000000, true, nullptr},
              {2000001, false, "File is longer than 2 MB.\nMay take long to hash,\nno precalculation!"},
              {3000000, false, "File is longer than 3 MB.\nMay take long to hash,\nno precalculation!"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.bytes);
    document("big", r.bytes, 9);
    sign("big");
    runner.events.clear();
    verify("big");
    EXPECT_TRUE(verified()) << rep.all();
    std::vector<shown_message> expected;
    if (r.size_message) expected.push_back(thrown(r.size_message, 4));
    expected.push_back(thrown(vt::trust, 20));
    expected.push_back(thrown(vt::verified_note, 20));
    EXPECT_EQ(shown(), expected);
    const std::vector<std::string> events =
        r.worker ? std::vector<std::string>{"start", "join"} : std::vector<std::string>{};
    EXPECT_EQ(runner.events, events);
  }
}

// The worker and the GUI thread give one verdict and one message sequence
// (text, way, seconds) for a signature with the insecure hash.
TEST_F(VerifyAction, BothPathsAgreeOnAGruvsLSignature) {
  for (const bool tampered : {false, true}) {
    SCOPED_TRACE(tampered);
    document("doc", 4000, tampered ? 5 : 4);
    sign("doc", "Gruvs_l");
    if (tampered) {
      bytes b = get(path("doc"));
      b[7] ^= 0x80;
      put(path("doc"), b);
    }
    verify("doc");
    const auto on_worker = shown();
    const std::string verdict = std::string(result().utf8_str());
    EXPECT_EQ(runner.starts, 1);

    runner.next_start = signing::thread_start::not_created;
    verify("doc");
    auto direct = shown();
    ASSERT_FALSE(direct.empty());
    EXPECT_EQ(direct[0], thrown(vt::not_created, 3));
    direct.erase(direct.begin());
    EXPECT_EQ(direct, on_worker);
    EXPECT_EQ(std::string(result().utf8_str()), verdict);

    runner.next_start = signing::thread_start::not_run;
    verify("doc");
    direct = shown();
    ASSERT_FALSE(direct.empty());
    EXPECT_EQ(direct[0], thrown(vt::not_run, 3));
    direct.erase(direct.begin());
    EXPECT_EQ(direct, on_worker);

    const std::vector<shown_message> expected = {
        thrown(vt::trust, 20),
        thrown("Warning: Signature employs insecure Hash algorithm.\nWill prove anyways...", 4),
        tampered ? news(vt::rejected_note) : thrown(vt::verified_note, 20)};
    EXPECT_EQ(on_worker, expected);
    EXPECT_EQ(verdict, tampered ? vt::rejected : vt::verified);
    runner.starts = 0;
  }
}

// While the trust warning is up the worker is running (it runs at the join
// here): the worker pointer is set and a second run is refused.
TEST_F(VerifyAction, ASecondRunIsRefusedWhileTheWorkerRuns) {
  document("doc", 800);
  sign("doc");
  show("doc");
  runner.run_at_join = true;
  bool seen = false;
  rep.while_shown = [&](const wxString& text) {
    if (text != vt::trust || seen) return;
    seen = true;
    EXPECT_NE(logic->ver_thread(), nullptr);
    EXPECT_TRUE(runner.pending());
    EXPECT_EQ(logic->ecsg_verify(), std::nullopt);
    EXPECT_EQ(runner.starts, 1);
  };
  rep.clear();
  logic->ecsg_verify();
  rep.while_shown = nullptr;
  EXPECT_TRUE(seen);
  EXPECT_EQ(logic->ver_thread(), nullptr);
  EXPECT_EQ(runner.starts, 1);
  EXPECT_EQ(runner.joins, 1);
  EXPECT_TRUE(verified()) << rep.all();
}

// The real joinable thread (the ThreadSanitizer build runs this one).
TEST_F(VerifyAction, TheRealWorkerVerifiesAndIsJoined) {
  venv.runner = signing::joinable_thread_runner();
  for (const char* hash : {"sha2", "Gruvs_l"}) {
    SCOPED_TRACE(hash);
    document("doc", 20000);
    sign("doc", hash);
    verify("doc");
    EXPECT_TRUE(verified()) << rep.all();
    bytes b = get(path("doc"));
    b[0] ^= 1;
    put(path("doc"), b);
    verify("doc");
    EXPECT_TRUE(rejected()) << rep.all();
  }
}

// Files that exist but cannot be read: a signature file gives "file opening
// error" and nothing more; a document's failed digest is a rejection after
// the trust warning, on the worker as on the GUI thread. Both files stay.
TEST_F(VerifyAction, UnreadableFilesAreReportedOrRejected) {
  document("doc", 900);
  sign("doc");
  show("doc");
  const auto before = snapshot();
  for (const char* locked : {"doc.ecsg", "doc"}) {
    SCOPED_TRACE(locked);
    for (const auto how : {signing::thread_start::started, signing::thread_start::not_created}) {
      ASSERT_EQ(::chmod(path(locked).c_str(), 0), 0);
      {
        permission_checks_on checks;
        runner.next_start = how;
        rep.clear();
        EXPECT_EQ(logic->ecsg_verify(), std::nullopt);
      }
      ASSERT_EQ(::chmod(path(locked).c_str(), 0644), 0);
      EXPECT_EQ(snapshot(), before);
      EXPECT_EQ(logic->ver_thread(), nullptr);
      const std::vector<shown_message> got = shown();
      if (std::string(locked) == "doc.ecsg") {
        EXPECT_EQ(got, std::vector<shown_message>{news(vt::open_error)});
        EXPECT_TRUE(untouched());
      } else {
        ASSERT_GE(got.size(), 2u);
        EXPECT_EQ(got[how == signing::thread_start::started ? 0 : 1], thrown(vt::trust, 20));
        EXPECT_EQ(got.back(), news(vt::rejected_note)) << rep.all();
        EXPECT_TRUE(rejected());
        // The next run on the readable file verifies again.
        rep.clear();
        logic->ecsg_verify();
        EXPECT_TRUE(verified()) << rep.all();
        show("doc");
      }
    }
  }
}

}  // namespace
