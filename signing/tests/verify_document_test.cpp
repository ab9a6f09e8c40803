// Opening the verification dialog with the default public key, and taking
// a document by the chooser, by Enter or by a drop: the suffix question, the
// derived signature name, the missing-signature warning, last_docdir and the
// reset result.
#include "verify_test_util.h"

using namespace verify_test;

namespace {

using VerifyOpen = verify_case;

TEST_F(VerifyOpen, AShownKeyIsKeptAndTheStoreNotAsked) {
  verify_logic& l = open_logic();
  // The fixture's cur_pubkey is a real key here, so open() shows it and has no cause to call the
  // loader. The tests below first put the placeholder back in cur_pubkey to reach the loading
  // path.
  EXPECT_TRUE(loads.empty());
  EXPECT_EQ(fields[verify_field::key_id], "signer");
  EXPECT_EQ(fields[verify_field::holder], "Sig_Ner");
  EXPECT_EQ(fields[verify_field::key_domain], "p256r1");
  EXPECT_EQ(fields[verify_field::ax], hex(signer_Q.x));
  EXPECT_EQ(fields[verify_field::ay], hex(signer_Q.y));
  EXPECT_EQ(fields[verify_field::system_domain], "p256r1");
  EXPECT_EQ(result(), vt::not_evaluated);
  EXPECT_EQ(fields.colour, signing::kPendingColour);
  EXPECT_EQ(l.signer_key().id, "signer");
  EXPECT_EQ(guard_runs, 1);
}

TEST_F(VerifyOpen, ThePlaceholderLoadsTheDefaultKey) {
  // With the placeholder in cur_pubkey, open() turns to def_pubkey. Without this line the loader
  // would not run and the comparison of loads below would fail.
  pubky_init_trivial(cur_pubkey, cur);
  load_result = true;
  open_logic();
  const std::vector<wxString> asked = {"signer"};
  EXPECT_EQ(loads, asked);
  EXPECT_EQ(cur_pubkey.holder, "Loaded_Key");
  EXPECT_EQ(fields[verify_field::holder], "Loaded_Key");
  // A load that succeeds leaves the default id alone; a load that fails replaces it, as the next
  // test shows.
  EXPECT_EQ(def_pubkey, "signer");
}

TEST_F(VerifyOpen, AnUnknownDefaultKeyShowsThePlaceholderAndIsQuietNextTime) {
  pubky_init_trivial(cur_pubkey, cur);
  def_pubkey = "nobody";
  rep.clear();
  logic = std::make_unique<verify_logic>(venv);
  ASSERT_TRUE(logic->open());
  const std::vector<shown_message> expected = {thrown(vt::default_key_failed, 5)};
  EXPECT_EQ(shown(), expected);
  // The id that could not be loaded is overwritten, and this is what keeps the second opening
  // below quiet.
  EXPECT_EQ(def_pubkey, "empty");
  EXPECT_EQ(fields[verify_field::key_id], "Trivial");
  EXPECT_EQ(fields[verify_field::holder], "Do_not_use_this_Trivial_Key");
  // The placeholder names the domain "empty", yet its point is the generator of the current
  // domain, so Ax and Ay show the coordinates of cur.G.
  EXPECT_EQ(fields[verify_field::key_domain], "empty");
  EXPECT_EQ(fields[verify_field::ax], hex(cur.G.x));
  EXPECT_EQ(fields[verify_field::ay], hex(cur.G.y));

  // "empty" names no key: the next opening loads nothing and says nothing.
  rep.clear();
  // A new object on the same environment: what the first opening learned has to survive in
  // def_pubkey, not in the dialog object. loads is not cleared in between, so a single "nobody"
  // proves that the second opening asked for nothing.
  logic = std::make_unique<verify_logic>(venv);
  ASSERT_TRUE(logic->open());
  const std::vector<wxString> asked = {"nobody"};
  EXPECT_EQ(loads, asked);
  EXPECT_TRUE(shown().empty());
}

// A default key never set, or left "empty", is no fault: nothing is loaded
// or said, and the key fields are empty.
TEST_F(VerifyOpen, AnUnsetDefaultKeyOpensWithEmptyFieldsAndNoMessage) {
  for (const char* unset : {"", "empty"}) {
    SCOPED_TRACE(std::string("default key \"") + unset + "\"");
    pubky_init_trivial(cur_pubkey, cur);
    def_pubkey = unset;
    loads.clear();
    rep.clear();
    logic = std::make_unique<verify_logic>(venv);
    ASSERT_TRUE(logic->open());
    EXPECT_TRUE(loads.empty());
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(def_pubkey, unset);
    // This differs from a failed load, which fills these five fields with the placeholder's
    // values.
    for (verify_field f : {verify_field::key_id, verify_field::holder, verify_field::key_domain,
                           verify_field::ax, verify_field::ay})
      EXPECT_TRUE(fields[f].empty());
    EXPECT_EQ(fields[verify_field::system_domain], "p256r1");
    EXPECT_EQ(result(), vt::not_evaluated);
  }
}

// The real store loader: the default key comes from the locked store.
TEST_F(VerifyOpen, TheDefaultKeyComesFromTheStore) {
  pubky_init_trivial(cur_pubkey, cur);
  def_pubkey = "alice";
  // The store's own loader takes the place of the fixture's recording one. It has to be in place
  // before open_logic(), because the default key is loaded during the opening.
  venv.load_key = [this](ell_pubkey& k, const wxString& id) {
    return load_pubky_store(env, k, id);
  };
  open_logic();
  EXPECT_EQ(cur_pubkey.id, "alice");
  EXPECT_EQ(fields[verify_field::holder], "Alice_A");
  EXPECT_EQ(listing(), store_listing());
}

// The guard is asked before anything is shown: open() returns false with the key id still empty
// and the colour still at its start value, not at the pending colour of a normal opening.
TEST_F(VerifyOpen, ARefusingGuardEndsAtOnce) {
  armed = false;
  logic = std::make_unique<verify_logic>(venv);
  EXPECT_FALSE(logic->open());
  EXPECT_TRUE(fields[verify_field::key_id].empty());
  EXPECT_EQ(fields.colour, signing::kResultStartColour);
}

class VerifyDocument : public verify_case {
protected:
  void SetUp() override {
    verify_case::SetUp();
    open_logic();
    // Set to zero after the opening, so that the tests below count just the resets caused by
    // taking a document.
    fields.resets = 0;
  }
};

TEST_F(VerifyDocument, TheChooserStartsInTheLastFolderAndDerivesTheSignatureName) {
  document("report.pdf", 10);
  // The signature file has to exist beside the document, or the missing-signature warning would
  // break the check for no messages below.
  put(path("report.pdf.ecsg"), "x");
  chosen_files = {wpath("report.pdf")};
  EXPECT_EQ(logic->sel_verify_file(), std::nullopt);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].message, vt::select_document);
  EXPECT_EQ(requests[0].folder, "/docs");
  EXPECT_EQ(requests[0].wildcard, "*");
  EXPECT_TRUE(requests[0].extension.empty());
  EXPECT_EQ(fields[verify_field::document], wpath("report.pdf"));
  EXPECT_EQ(fields[verify_field::signature], wpath("report.pdf.ecsg"));
  EXPECT_EQ(logic->sig_path(), wpath("report.pdf.ecsg"));
  EXPECT_EQ(last_docdir, wdir_);
  EXPECT_EQ(fields.resets, 1);
  EXPECT_TRUE(shown().empty());

  // Now it starts in last_docdir; a cancel changes nothing.
  fields[verify_field::document] = "typed";
  // The one prepared answer was used up by the first call, so this chooser returns nothing and
  // counts as cancelled. The typed text and the reset count must both survive it.
  EXPECT_EQ(logic->sel_verify_file(), std::nullopt);
  EXPECT_EQ(requests[1].folder, wdir_);
  EXPECT_EQ(fields[verify_field::document], "typed");
  EXPECT_EQ(fields.resets, 1);

  armed = false;
  EXPECT_EQ(logic->sel_verify_file(), verify_logic::cancel_code);
  // Still two requests: the guard refused before a third chooser was opened.
  EXPECT_EQ(requests.size(), 2u);
}

TEST_F(VerifyDocument, TheSuffixQuestion) {
  document("report.pdf", 10);
  put(path("report.pdf.ecsg"), "x");
  put(path("a.ects"), "t");
  put(path("b.ECSG"), "t");
  const struct {
    const char* chosen;
    // With 0 the last suffix is cut off and the rest must name an existing file: report.pdf.ecsg
    // gives report.pdf, while missing.txt.ecsg gives missing.txt, which does not exist, so the
    // choice is dropped. With 1 the chosen name is taken as it stands, even if no such file
    // exists.
    int answer;
    // Both .ecsg and .ects raise the question. The comparison heeds case, so b.ECSG is taken as an
    // ordinary document.
    bool asked;
    const char* doc;  // null: fields unchanged
  } rows[] = {
      {"report.pdf.ecsg", 0, true, "report.pdf"},
      {"a.ects", 1, true, "a.ects"},
      {"b.ECSG", 0, false, "b.ECSG"},
      {"missing.txt.ecsg", 0, true, nullptr},
      {"missing.txt.ecsg", 1, true, "missing.txt.ecsg"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.chosen);
    // A marker text, so that a field left alone can be told from one that was cleared or
    // rewritten.
    fields[verify_field::document] = "before";
    fields[verify_field::signature] = "before";
    rep.clear();
    rep.yes_no = {r.answer};
    chosen_files = {wpath(r.chosen)};
    logic->sel_verify_file();
    EXPECT_EQ(rep.questions().size(), r.asked ? 1u : 0u);
    if (r.asked) {
      EXPECT_EQ(rep.questions()[0], vt::suffix_question);
    }
    if (!r.doc) {
      EXPECT_EQ(fields[verify_field::document], "before");
      EXPECT_EQ(fields[verify_field::signature], "before");
      continue;
    }
    EXPECT_EQ(fields[verify_field::document], wpath(r.doc));
    EXPECT_EQ(fields[verify_field::signature], wpath(std::string(r.doc) + ".ecsg"));
    // Looked up on disk: of the names taken, report.pdf alone has its signature beside it, so the
    // other rows must give the warning.
    const bool has_signature = exists(path(std::string(r.doc) + ".ecsg"));
    EXPECT_EQ(rep.saw(vt::signature_missing), !has_signature);
    if (!has_signature) {
      EXPECT_EQ(rep.seconds_of(vt::signature_missing), 10);
    }
  }
}

TEST_F(VerifyDocument, EnterDerivesTheNameAndSaysSo) {
  // Just the first line counts as the name. The signature field becomes typed.txt.ecsg, while the
  // document field keeps both lines.
  fields[verify_field::document] = wpath("typed.txt") + "\nsecond line";
  rep.clear();
  logic->enter_verify_file();
  const std::vector<shown_message> expected = {thrown(vt::signature_missing, 10),
                                               thrown(vt::name_updated, 1)};
  EXPECT_EQ(shown(), expected);
  EXPECT_EQ(fields[verify_field::signature], wpath("typed.txt.ecsg"));
  EXPECT_EQ(fields[verify_field::document], wpath("typed.txt") + "\nsecond line");
  // No signature was found, so the folder is not remembered. Below, x.ecsg itself is not written
  // either, but x.ecsg.ecsg is, and that is enough to set last_docdir.
  EXPECT_TRUE(last_docdir.empty());
  EXPECT_EQ(fields.resets, 1);

  // Beside an existing signature: no warning, the folder remembered, and
  // no suffix question on this path.
  put(path("x.ecsg.ecsg"), "s");
  fields[verify_field::document] = wpath("x.ecsg");
  rep.clear();
  logic->enter_verify_file();
  const std::vector<shown_message> only = {thrown(vt::name_updated, 1)};
  EXPECT_EQ(shown(), only);
  EXPECT_EQ(last_docdir, wdir_);
  // The one run comes from the opening: this path does not ask the guard, unlike sel_verify_file.
  EXPECT_EQ(guard_runs, 1);
}

TEST_F(VerifyDocument, ADropShowsTheNameAtOnceAndAsksAboutSignatureFiles) {
  put(path("dropped.ecsg"), "s");
  rep.yes_no = {0};
  // The document field is written before the question is put, so a choice that is then dropped
  // still leaves the new name there. The chooser leaves the old name in the same case.
  logic->drop_verify_file(wpath("dropped.ecsg"));
  // No: "dropped" does not exist, so the dropped name stays and nothing else.
  EXPECT_EQ(fields[verify_field::document], wpath("dropped.ecsg"));
  EXPECT_TRUE(fields[verify_field::signature].empty());
  EXPECT_EQ(fields.resets, 0);

  document("plain.txt", 5);
  rep.clear();
  logic->drop_verify_file(wpath("plain.txt"));
  EXPECT_EQ(fields[verify_field::signature], wpath("plain.txt.ecsg"));
  EXPECT_TRUE(rep.saw(vt::signature_missing));
  EXPECT_EQ(fields.resets, 1);
}

}  // namespace
