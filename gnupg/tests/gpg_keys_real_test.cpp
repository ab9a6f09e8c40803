// The key managers and key generation against the real gpg.
#include <gtest/gtest.h>

#include "gnupg/gpg_add_pub_logic.h"
#include "gnupg/gpg_manag_priv_logic.h"
#include "gnupg/gpg_new_key_logic.h"
#include "key_ring_util.h"

using namespace gnupg_test;

namespace {

const char* const public_begin = "-----BEGIN PGP PUBLIC KEY BLOCK-----";
const char* const private_begin = "-----BEGIN PGP PRIVATE KEY BLOCK-----";

bool starts_with(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) v.push_back(line);
  return v;
}

// gpg 2.2 refuses the bare "Passphrase:" line of two empty fields: the
// dialog says so with gpg's own line instead of closing silently.
TEST_F(key_ring_test, EmptyPassphraseFieldsGiveGpgsRefusal) {
  recording_reporter rec;
  gpg_new_key_logic logic(env);
  new_key_fields f;
  f.name = "Nora Empty";
  f.email = "nora@example.org";
  f.length = 0;
  const new_key_action a = logic.on_go(f);
  EXPECT_TRUE(a.end);
  EXPECT_EQ(a.code, 0);
  ASSERT_EQ(shown_log(rec).size(), 1u);
  const shown s = shown_log(rec)[0];
  EXPECT_EQ(s.kind, "throw");
  EXPECT_EQ(s.seconds, 12);
  EXPECT_TRUE(s.text.rfind("No GnuPG key made!\n\ngpg: ", 0) == 0) << s.text;
  EXPECT_NE(s.text.find("missing argument"), std::string::npos) << s.text;
  EXPECT_LE(get_privkeylist(env), 0) << "no key in the ring";
}

TEST_F(key_ring_test, TheDialogsDefaultsMakeAKeyThatTheListShows) {
  recording_reporter rec;
  gpg_new_key_logic logic(env);
  new_key_fields f;
  f.name = "Carl Maker";
  f.email = "carl@example.org";
  f.length = 0;  // 1024, for speed
  f.passphrase = "carl's words";
  f.repeat = "carl's words";
  const new_key_action a = logic.on_go(f);
  EXPECT_TRUE(a.end);
  EXPECT_EQ(a.code, 1);
  EXPECT_TRUE(f.passphrase.empty());
  EXPECT_TRUE(f.repeat.empty());
  EXPECT_TRUE(shown_log(rec).empty());

  ASSERT_EQ(get_privkeylist(env), 1);
  const gpg_key k = priv_key_at(st, 0);
  EXPECT_EQ(utf8(k.line), utf8(k.kid.Right(8)) + "   RSA 1024   Carl Maker <carl@example.org>");

  // The key expires after five years.
  wxArrayString out, err;
  gpg_run(env, args({"gpg", "--with-colons", "-k", utf8(k.kid)}), wxArrayString(), out, err, "");
  const wxArrayString pub = wxSplit(out[1].StartsWith("pub") ? out[1] : out[0], ':', '\0');
  ASSERT_GT(pub.size(), 6u);
  long made = 0, expires = 0;
  ASSERT_TRUE(pub[5].ToLong(&made));
  ASSERT_TRUE(pub[6].ToLong(&expires)) << utf8(pub[6]);
  EXPECT_NEAR(double(expires - made) / (365.25 * 86400), 5.0, 0.01);

  // The private manager lists it and "Exit" without a row keeps the choice.
  st.gpg_priv_id = "earlier";
  st.gpg_priv_sel = 3;
  gpg_manag_priv_logic priv(keys, [] { return 0; });
  const list_action opened = priv.open();
  EXPECT_TRUE(opened.refill);
  EXPECT_EQ(opened.select, wxNOT_FOUND);
  EXPECT_EQ(priv.lines().size(), 1u);
  const list_action used = priv.on_use(wxNOT_FOUND);
  EXPECT_TRUE(used.end);
  EXPECT_EQ(used.code, 1);
  EXPECT_EQ(st.gpg_priv_id, "earlier");
  EXPECT_EQ(st.gpg_priv_sel, 3);
}

// A new user's empty ring: the manager opens on an empty list without a
// message, and "Make new" makes the first key, which the list then shows.
TEST_F(key_ring_test, TheFirstKeyIsMadeFromAnEmptyList) {
  recording_reporter rec;
  gpg_manag_priv_logic priv(keys, [this] {
    make_rsa("Nia New", "nia@example.org", "nia pw");
    return 1;
  });
  const list_action opened = priv.open();
  EXPECT_TRUE(opened.refill);
  EXPECT_FALSE(opened.end);
  EXPECT_TRUE(priv.lines().empty());
  EXPECT_TRUE(shown_log(rec).empty()) << shown_log(rec)[0];
  const list_action made = priv.on_make_new();
  EXPECT_TRUE(made.refill);
  EXPECT_EQ(made.select, 0);
  ASSERT_EQ(priv.lines().size(), 1u);
  EXPECT_TRUE(priv.lines()[0].EndsWith("Nia New <nia@example.org>"));
  EXPECT_TRUE(shown_log(rec).empty()) << shown_log(rec)[0];
}

TEST_F(key_ring_test, ExportsReachExactlyTheChosenPathAndImportElsewhere) {
  recording_reporter rec;
  make_rsa("Dora Export", "dora@example.org", "dora pw");
  gpg_add_pub_logic pub(keys);
  ASSERT_TRUE(pub.open().refill);
  const std::string target = (files_ / "a \"quoted\" name.asc").string();
  chosen = wx(target);
  EXPECT_FALSE(pub.on_export(0).end);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].name, export_file_name(st.gpg_pub_lines[0]));
  EXPECT_EQ(asked[0].name.Find(' '), wxNOT_FOUND);
  EXPECT_TRUE(asked[0].name.EndsWith(".asc"));
  EXPECT_EQ(asked[0].folder, tray_);
  EXPECT_TRUE(asked[0].save);
  EXPECT_TRUE(shown_log(rec).empty()) << shown_log(rec)[0];
  const std::string exported = get(target);
  EXPECT_TRUE(starts_with(exported, public_begin)) << exported.substr(0, 80);
  EXPECT_EQ(entries(files_), (std::set<std::string>{"a \"quoted\" name.asc"}))
      << "no work folder is left";

  // An unknown id exports nothing and leaves no file.
  const std::string nowhere = (files_ / "unknown.asc").string();
  EXPECT_EQ(gpg_export_pub(env, wx(nowhere), "0123456789ABCDEF"), export_outcome::failed);
  EXPECT_EQ(shown_log(rec), (std::vector<shown>{{"throw", "nothing exported", 2}}));
  EXPECT_FALSE(exists(nowhere));
  EXPECT_EQ(entries(files_).size(), 1u);
  rec.clear();

  // The file imports into another home, once.
  in_other_home([&] {
    gnupg_state other;
    gpg_env other_env{other, nullptr, 120000};
    other.gpg_prefix = "gpg ";
    key_manager_env other_keys{other_env, tray_, [&](const file_request&) { return chosen; }};
    gpg_add_pub_logic there(other_keys);
    EXPECT_FALSE(there.open().refill);
    EXPECT_TRUE(there.close_pending());
    rec.clear();
    list_action a = there.on_import();
    EXPECT_TRUE(a.refill);
    EXPECT_EQ(a.select, 0);
    EXPECT_EQ(other.gpg_pub_lines.size(), 1u);
    EXPECT_TRUE(shown_log(rec).empty());
    // gpg tells "unchanged:" on standard error only: a key already there,
    // not a failed import.
    a = there.on_import();
    EXPECT_FALSE(a.refill);
    EXPECT_EQ(shown_log(rec), (std::vector<shown>{{"throw", "public key already in GnuPG", 2}}));
  });
}

TEST_F(key_ring_test, TheSecretExportAsksThePassphraseAndAFailureKeepsTheOldFile) {
  recording_reporter rec;
  make_rsa("Emil Secret", "emil@example.org", "emil pw");
  gpg_manag_priv_logic priv(keys, [] { return 0; });
  ASSERT_TRUE(priv.open().refill);

  const std::string target = (files_ / "secret key.asc").string();
  chosen = wx(target);
  answer = "emil pw";
  priv.on_export(0);
  EXPECT_TRUE(shown_log(rec).empty()) << shown_log(rec)[0];
  EXPECT_FALSE(prompts.empty());
  EXPECT_TRUE(starts_with(get(target), private_begin));
  EXPECT_EQ(st.gpg_priv_id, priv_key_at(st, 0).kid);

  // The exported key imports into another home without a passphrase, once.
  in_other_home([&] {
    gnupg_state other;
    other.gpg_prefix = "gpg ";
    gpg_env other_env{other, nullptr, 120000};
    key_manager_env other_keys{other_env, tray_, [&](const file_request& r) {
                                 EXPECT_FALSE(r.save);
                                 EXPECT_EQ(r.message, "Select a private key file");
                                 return chosen;
                               }};
    gpg_manag_priv_logic there(other_keys, [] { return 0; });
    list_action a = there.on_import();
    EXPECT_TRUE(a.refill);
    EXPECT_EQ(a.select, 0);
    ASSERT_EQ(other.gpg_priv_kid.size(), 1u);
    EXPECT_EQ(other.gpg_priv_kid[0], st.gpg_priv_id);
    rec.clear();
    a = there.on_import();
    EXPECT_FALSE(a.refill);
    EXPECT_EQ(shown_log(rec), (std::vector<shown>{{"throw", "private key already in GnuPG", 2}}));
    // A path with no file behind it does nothing.
    rec.clear();
    chosen = wx(target + ".missing");
    EXPECT_FALSE(there.on_import().refill);
    EXPECT_TRUE(shown_log(rec).empty());
    chosen = wx(target);
  });
  rec.clear();

  put(target, "the old bytes");
  answer = "wrong pw";
  priv.on_export(0);
  ASSERT_FALSE(shown_log(rec).empty());
  EXPECT_EQ(shown_log(rec).back(), (shown{"throw", "Warning:no export!", 2}));
  EXPECT_EQ(get(target), "the old bytes");
  EXPECT_EQ(entries(files_), (std::set<std::string>{"secret key.asc"}));

  // A cancelled chooser exports nothing and says nothing.
  rec.clear();
  chosen.clear();
  priv.on_export(0);
  EXPECT_TRUE(shown_log(rec).empty());
}

TEST_F(key_ring_test, APrivateKeyIsDeletedByItsFingerprint) {
  recording_reporter rec;
  make_rsa("Lea First", "lea@example.org", "lea pw");
  make_rsa("Max Second", "max@example.org", "max pw");
  gpg_manag_priv_logic priv(keys, [] { return 0; });
  ASSERT_TRUE(priv.open().refill);
  ASSERT_EQ(priv.lines().size(), 2u);
  const wxString kept = st.gpg_priv_kid[0];
  const wxString gone = st.gpg_priv_kid[1];
  const wxString gone_fpr = st.gpg_priv_fpr[1];
  // The question names the key; No keeps it.
  rec.yes_no.push_back(0);
  EXPECT_FALSE(priv.on_delete(1).refill);
  ASSERT_EQ(rec.questions().size(), 1u);
  EXPECT_EQ(rec.questions()[0], "Delete this private key from GnuPG?\n\nMax Second <max@example.org>\n"
                                "fingerprint: " + gone_fpr);
  EXPECT_EQ(get_privkeylist(env), 2);
  EXPECT_TRUE(shown_log(rec).empty());
  rec.yes_no.push_back(1);
  const list_action a = priv.on_delete(1);
  EXPECT_TRUE(a.refill);
  EXPECT_EQ(a.select, 0);
  EXPECT_TRUE(shown_log(rec).empty()) << shown_log(rec)[0];
  ASSERT_EQ(priv.lines().size(), 1u);
  EXPECT_EQ(st.gpg_priv_kid[0], kept);
  EXPECT_EQ(st.gpg_priv_sel, 1) << "past the end now";
  EXPECT_EQ(st.gpg_priv_id, gone) << "an index past the end leaves the id";
  EXPECT_EQ(get_pubkeylist(env), 2) << "the public part stays";
}

class pasted_text : public key_ring_test {
protected:
  void SetUp() override {
    key_ring_test::SetUp();
    work_ = files_ / "work";
    fs::create_directory(work_);
    put((work_ / "tmp_imp.asc").string(), "left here by the user");
  }
  fs::path work_;
};

TEST_F(pasted_text, APastedBlockGoesToGpgWithoutAFile) {
  recording_reporter rec;
  make_rsa("Fay Paste", "fay@example.org", "fay pw");
  wxString id;
  ASSERT_EQ(get_pubkeylist(env), 1);
  id = st.gpg_pub_kid[0];
  wxArrayString out, err;
  gpg_run(env, args({"gpg", "--armor", "--export", utf8(id)}), wxArrayString(), out, err, "");
  std::string block;
  for (const wxString& l : out) block += utf8(l) + "\n";
  ASSERT_TRUE(starts_with(block, public_begin));
  const std::vector<std::string> block_lines = lines_of(block);

  in_other_home([&] {
    testsupport::scoped_cwd cwd(work_);
    gnupg_state other;
    other.gpg_prefix = "gpg ";
    gpg_env other_env{other, nullptr, 120000};
    key_manager_env other_keys{other_env, tray_, nullptr};
    gpg_add_pub_logic there(other_keys);
    there.open();
    rec.clear();

    // 2000 lines: the block after lines of chatter that gpg skips.
    std::vector<std::string> text(gpg_text_line_limit - block_lines.size(), "chatter");
    text.insert(text.end(), block_lines.begin(), block_lines.end());
    ASSERT_EQ(text.size(), gpg_text_line_limit);
    const list_action a = there.on_import_text(wx_list(text));
    EXPECT_TRUE(a.refill);
    ASSERT_EQ(other.gpg_pub_lines.size(), 1u);
    EXPECT_EQ(a.select, 0);
    EXPECT_EQ(other.gpg_pub_kid[0], id);
    EXPECT_TRUE(shown_log(rec).empty()) << shown_log(rec)[0];
  });
  EXPECT_EQ(entries(work_), (std::set<std::string>{"tmp_imp.asc"}));
  EXPECT_EQ(get((work_ / "tmp_imp.asc").string()), "left here by the user");
}

// The ring holds our key (with its secret part) and two keys of others.
class ring_of_three : public key_ring_test {
protected:
  void SetUp() override {
    key_ring_test::SetUp();
    make_rsa("Gil Owner", "gil@example.org", "gil pw");
    ASSERT_EQ(get_privkeylist(env), 1);
    own_ = st.gpg_priv_kid[0];
    hal_ = import_foreign("Hal Other", "hal@example.org");
    ivy_ = import_foreign("Ivy Other", "ivy@example.org");
    ASSERT_EQ(get_pubkeylist(env), 3);
  }
  bool certified_by_owner(const wxString& id) {
    wxArrayString out, err;
    gpg_run(env, args({"gpg", "--with-colons", "--check-sigs", utf8(id)}), wxArrayString(), out,
            err, "");
    for (const wxString& l : out)
      if (l.StartsWith("sig:!:") && l.Find(own_) != wxNOT_FOUND) return true;
    return false;
  }
  wxString own_, hal_, ivy_;
};

TEST_F(ring_of_three, DeletionsRefuseTheOwnKeyAndShrinkTheList) {
  recording_reporter rec;
  gpg_add_pub_logic pub(keys);
  ASSERT_TRUE(pub.open().refill);

  list_action a = pub.on_delete(row_of(st.gpg_pub_kid, own_));
  EXPECT_FALSE(a.refill);
  EXPECT_EQ(shown_log(rec),
            (std::vector<shown>{{"throw", "will not delete,\nprivate key associated!", 2}}));
  EXPECT_EQ(get_pubkeylist(env), 3);
  rec.clear();

  const int hal_row = row_of(st.gpg_pub_kid, hal_);
  // No keeps the key; the question names its user id and fingerprint.
  rec.yes_no.push_back(0);
  EXPECT_FALSE(pub.on_delete(hal_row).refill);
  ASSERT_EQ(rec.questions().size(), 1u);
  EXPECT_TRUE(rec.questions()[0].StartsWith("Delete this public key from GnuPG?\n\n"));
  EXPECT_TRUE(rec.questions()[0].Contains(pub_key_at(st, hal_row).uid));
  EXPECT_TRUE(rec.questions()[0].Contains("\nfingerprint: " + gpg_key_fingerprint(env, hal_)));
  EXPECT_EQ(gpg_key_fingerprint(env, hal_).length(), 40u);
  EXPECT_EQ(get_pubkeylist(env), 3);
  EXPECT_TRUE(shown_log(rec).empty());
  rec.yes_no.push_back(1);
  a = pub.on_delete(hal_row);
  EXPECT_TRUE(a.refill);
  EXPECT_EQ(a.select, wxNOT_FOUND);
  EXPECT_TRUE(shown_log(rec).empty()) << shown_log(rec)[0];
  EXPECT_EQ(pub.lines().size(), 2u);
  EXPECT_EQ(row_of(st.gpg_pub_kid, hal_), wxNOT_FOUND);
  EXPECT_EQ(st.gpg_pub_sel, hal_row) << "the position is kept";
  EXPECT_EQ(pub.on_delete(wxNOT_FOUND).refill, false);
  EXPECT_EQ(shown_log(rec), (std::vector<shown>{{"throw", "No key selected!", 1}}));
  rec.clear();

  // The private manager refuses its only key without running gpg.
  gpg_manag_priv_logic priv(keys, [] { return 0; });
  ASSERT_TRUE(priv.open().refill);
  EXPECT_FALSE(priv.on_delete(0).refill);
  EXPECT_EQ(shown_log(rec), (std::vector<shown>{{"throw", "will not delete last private key!", 2}}));
  EXPECT_EQ(get_privkeylist(env), 1);
}

// An empty private list is no failed listing: with no private key at all
// nothing ties a public key, which goes after the question.
TEST_F(ring_of_three, WithoutAnyPrivateKeyAPublicKeyIsDeletedAfterTheQuestion) {
  recording_reporter rec;
  in_other_home([&] {
    gnupg_state other;
    other.gpg_prefix = "gpg ";
    gpg_env other_env{other, nullptr, 120000};
    // Make the second home hold public keys only: its own key leaves.
    ASSERT_EQ(get_privkeylist(other_env), 2);
    for (const wxString& fpr : other.gpg_priv_fpr) {
      wxArrayString out, err;
      gpg_run(other_env, args({"gpg", "--batch", "--yes", "--delete-secret-key", utf8(fpr)}),
              wxArrayString(), out, err, "");
    }
    key_manager_env other_keys{other_env, tray_, nullptr};
    gpg_add_pub_logic there(other_keys);
    ASSERT_TRUE(there.open().refill);
    ASSERT_EQ(there.lines().size(), 2u);
    rec.clear();
    EXPECT_EQ(get_privkeylist(other_env), 0);
    EXPECT_TRUE(shown_log(rec).empty()) << shown_log(rec)[0];
    rec.yes_no.push_back(1);
    const list_action a = there.on_delete(0);
    EXPECT_TRUE(a.refill);
    EXPECT_EQ(rec.questions().size(), 1u);
    EXPECT_TRUE(shown_log(rec).empty()) << shown_log(rec)[0];
    EXPECT_EQ(get_pubkeylist(other_env), 1);
  });
}

TEST_F(ring_of_three, SigningCertifiesOnceAndAWrongPassphraseCertifiesNothing) {
  recording_reporter rec;
  gpg_add_pub_logic pub(keys);
  ASSERT_TRUE(pub.open().refill);
  ASSERT_TRUE(st.gpg_priv_id.empty() || st.gpg_priv_id == own_);
  st.gpg_priv_id.clear();  // none chosen: the first private key signs

  answer = "gil pw";
  pub.on_sign(row_of(st.gpg_pub_kid, hal_));
  EXPECT_EQ(shown_log(rec), (std::vector<shown>{{"throw", "Public key signed", 1}}));
  EXPECT_TRUE(certified_by_owner(hal_));
  EXPECT_EQ(st.gpg_pub_id, hal_);
  rec.clear();
  prompts.clear();

  pub.on_sign(row_of(st.gpg_pub_kid, hal_));
  EXPECT_EQ(shown_log(rec), (std::vector<shown>{{"throw", "Public key signed", 1}})) << "already signed";
  rec.clear();

  answer = "not gil's";
  pub.on_sign(row_of(st.gpg_pub_kid, ivy_));
  EXPECT_EQ(shown_log(rec), (std::vector<shown>{{"throw", "Bad Passphrase", 2},
                                         {"throw", "Public key not signed!", 2}}));
  EXPECT_FALSE(certified_by_owner(ivy_));
}

}  // namespace
