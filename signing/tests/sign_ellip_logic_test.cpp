// The signing dialog's logic with the recording thread runner (the worker's
// body runs on the test thread): opening, the placeholder rules, both
// signing actions, the worker's starts and joins, the timer and the
// failures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "sign_test_util.h"
#include "signing/hash_choice.h"

using namespace sign_test;
namespace st = sign_text;

namespace {

// Calls the dialog's logic directly, as the buttons and the timer would, without a window. A test
// sets the keys, defaults and queued answers, opens the logic and then checks the messages, the
// signature file and the worker's record. Actions return an empty optional while the dialog stays
// open, 0 when the guard or the timeout ends it and 1 for the exit button. The runner executes the
// worker's body on the test thread, at the start or, with run_at_join, at the join, so the order
// of starts and joins is repeatable. Whatever opening reads must be set before open_dialog().
class SignLogic : public sign_case {
protected:
  // The logic lives on the heap so that a test can destroy it early with reset() and look at what
  // its destructor did. The result of open() is kept in the fixture because the pointer is
  // returned even when opening was refused.
  std::unique_ptr<sign_ellip_logic> open_dialog() {
    auto l = std::make_unique<sign_ellip_logic>(env());
    opened = l->open();
    return l;
  }
  // Loads a stored key as the current one (before opening).
  void current(const wxString& id) { ASSERT_TRUE(load(id)); }
  bool opened = false;
};

// Names as they stand in the signature's hash line, in the order of the dialog's rows, so an index
// passed to a signing action also finds the expected name here.
const char* const kNames[] = {"sha2", "sha4", "JH", "skein",
                              "Gruvs_lx3", "Gruvs_c", "Gruvs_d", "Gruvs_b"};

// ---- Opening -------------------------------------------------------------------------

TEST_F(SignLogic, OpeningOnTheStartupPlaceholderLoadsTheDefaultKey) {
  // Code 3 is a stored setting and not a row: it preselects row 7, as checked below.
  def_hash = 3;
  auto dlg = open_dialog();
  ASSERT_TRUE(opened);
  EXPECT_EQ(cur_privkey.id, "alice");
  EXPECT_EQ(dlg->view().key_id, "alice");
  EXPECT_EQ(dlg->view().holder, "Alice_Doe");
  EXPECT_EQ(dlg->view().key_domain_name, "p256r1");
  EXPECT_EQ(dlg->view().current_domain, "p256r1");
  EXPECT_EQ(dlg->view().hash_choice, 7);
  EXPECT_EQ(dlg->busy, 0);
  EXPECT_EQ(dlg->tick_count, 0);
  // The first precomputation ran on a copy of the key's domain.
  EXPECT_EQ(runner.starts, 1);
  // The body has already run, but the flag means started and not yet joined, so it stays 1 until
  // an action, the exit or the timeout joins the worker.
  EXPECT_EQ(dlg->worker_running, 1);
  EXPECT_EQ(dlg->record().ready, 1);
  // ready tells that the computation finished, used that its key is spent. Only ready 1 with used
  // 0 is a key that a signature can take.
  EXPECT_EQ(dlg->record().used, 0);
  EXPECT_EQ(dlg->record().dom_name, "p256r1");
}

TEST_F(SignLogic, OpeningOnTheWipedPlaceholderLoadsTheDefaultKey) {
  current("bob");
  wipe_keys(login, cur_privkey, cur_domain);
  ASSERT_TRUE(is_placeholder_key(cur_privkey));
  auto dlg = open_dialog();
  EXPECT_EQ(cur_privkey.id, "alice");
  // One load by current("bob") and one for the default key on opening; the wiped bob must not
  // count as a real key.
  EXPECT_EQ(loads, 2);
}

TEST_F(SignLogic, OpeningOnARealKeyLoadsNothing) {
  current("bob");
  // Setting bob as the current key has already counted one load, so the counter restarts here.
  loads = 0;
  auto dlg = open_dialog();
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(cur_privkey.id, "bob");
}

TEST_F(SignLogic, GuardRefusingAtOpeningBuildsNothing) {
  guard_ok = false;
  auto dlg = open_dialog();
  EXPECT_FALSE(opened);
  // The guard comes before the default key is read and before the worker starts, so a refusal
  // leaves neither behind.
  EXPECT_EQ(loads, 0);
  EXPECT_EQ(runner.starts, 0);
}

TEST_F(SignLogic, UnloadableDefaultKeyLeavesThePlaceholderAndBothActionsRefuse) {
  // This id is not in the store. The failed load replaces the setting by "empty", so the next
  // opening would treat it as unset and stay silent.
  def_privkey = "nobody";
  auto dlg = open_dialog();
  EXPECT_TRUE(log.saw(st::no_default_key));
  EXPECT_EQ(log.seconds_of(st::no_default_key), 5);
  EXPECT_EQ(def_privkey, "empty");
  // The placeholder's own id is shown after a failed load, whereas an unset default leaves the
  // field blank.
  EXPECT_EQ(dlg->view().key_id, "42");
  const wxString d = doc("a.txt");
  chosen_files.Add(d);
  log.clear();
  EXPECT_FALSE(dlg->on_sign_file(d, 0, false));
  EXPECT_FALSE(dlg->on_sign_files(0, false));
  // One refusal from the single action and one from the batch.
  EXPECT_EQ(log.count(st::placeholder_key), 2);
  EXPECT_EQ(log.seconds_of(st::placeholder_key), 10);
  EXPECT_TRUE(signature_of(d).empty());
  EXPECT_FALSE(log.saw(st::created));
  EXPECT_EQ(def_privkey, "empty");
}

// A default key never set, or left "empty" by a failed load, is no fault:
// nothing is loaded, nothing is said, the key fields are empty and both
// actions still refuse the placeholder.
TEST_F(SignLogic, AnUnsetDefaultKeyOpensWithEmptyFieldsAndNoMessage) {
  // Both spellings count as unset: the initial empty string and the mark that a failed load
  // leaves.
  for (const char* unset : {"", "empty"}) {
    SCOPED_TRACE(std::string("default key \"") + unset + "\"");
    def_privkey = unset;
    loads = 0;
    log.clear();
    auto dlg = open_dialog();
    ASSERT_TRUE(opened);
    EXPECT_EQ(loads, 0);
    EXPECT_TRUE(log.log.empty()) << "nothing is said at opening";
    EXPECT_TRUE(is_placeholder_key(cur_privkey));
    // Opening does not normalise the setting: an empty string stays empty and is not turned into
    // "empty".
    EXPECT_EQ(def_privkey, unset);
    EXPECT_TRUE(dlg->view().key_id.empty());
    EXPECT_TRUE(dlg->view().holder.empty());
    EXPECT_TRUE(dlg->view().key_domain_name.empty());
    // The current domain is shown even without a key; just the three key fields are blank.
    EXPECT_EQ(dlg->view().current_domain, "p256r1");
    const wxString d = doc("a.txt");
    EXPECT_FALSE(dlg->on_sign_file(d, 0, false));
    EXPECT_EQ(log.count(st::placeholder_key), 1);
    EXPECT_TRUE(signature_of(d).empty());
    dlg->on_exit();
  }
}

TEST_F(SignLogic, AfterAGuardThatWipedAndLoggedInAgainBothActionsRefuse) {
  auto dlg = open_dialog();
  // The key is real at the button press and becomes the placeholder while the guard runs. The
  // refusal therefore works only if the key is examined after the guard and not before it.
  on_guard = [this] { wipe_keys(login, cur_privkey, cur_domain); };
  const wxString d = doc("a.txt");
  chosen_files.Add(d);
  EXPECT_FALSE(dlg->on_sign_file(d, 0, true));
  EXPECT_FALSE(dlg->on_sign_files(0, true));
  EXPECT_EQ(log.count(st::placeholder_key), 2);
  EXPECT_TRUE(signature_of(d).empty());
  EXPECT_TRUE(log.questions().empty()) << "no word is asked for";
}

TEST_F(SignLogic, AStoredKeyWithId42Signs) {
  // The placeholder shows the same id 42, so a test on the id alone would refuse this real key.
  def_privkey = "42";
  auto dlg = open_dialog();
  ASSERT_EQ(cur_privkey.id, "42");
  ASSERT_FALSE(is_placeholder_key(cur_privkey));
  const wxString d = doc("a.txt");
  EXPECT_FALSE(dlg->on_sign_file(d, 0, false));
  EXPECT_TRUE(log.saw(st::created));
  EXPECT_TRUE(verifies(d, "42"));
}

TEST_F(SignLogic, HashPreselectionFollowsDefHash) {
  // Pairs of setting and expected row. The values -1 and 6 lie outside the known codes and select
  // nothing; rows 0 and 4 have no code and can be reached only by the user's choice.
  const std::pair<int, int> table[] = {{-1, -1}, {0, 1}, {1, 2}, {2, 3}, {3, 7},
                                       {4, 5},   {5, 6}, {6, -1}};
  for (const auto& [code, row] : table) {
    def_hash = code;
    // The row is chosen in open(), so each code needs a fresh object.
    sign_ellip_logic l(env());
    ASSERT_TRUE(l.open());
    EXPECT_EQ(l.view().hash_choice, row) << code;
  }
}

TEST_F(SignLogic, KeyDomainNotInThePortfolioStartsNoWorker) {
  def_privkey = "dave";
  auto dlg = open_dialog();
  EXPECT_TRUE(log.saw(st::no_key_domain));
  EXPECT_EQ(runner.starts, 0);
  // The domain in use before stays as the key domain, which is why the later press reports a
  // mismatch and does not work with an unset domain.
  EXPECT_EQ(dlg->key_domain().name, "p256r1");
  // Every press refuses; the timer still ends the dialog.
  const wxString d = doc("a.txt");
  EXPECT_FALSE(dlg->on_sign_file(d, 0, false));
  EXPECT_TRUE(log.saw(st::domain_mismatch));
  EXPECT_EQ(log.seconds_of(st::domain_mismatch), 10);
  EXPECT_TRUE(signature_of(d).empty());
  std::optional<int> end;
  // The refused press must not have moved the idle count, so 31 ticks have to be enough to end the
  // dialog.
  for (int i = 0; i < 31 && !end; ++i) end = dlg->on_tick();
  EXPECT_EQ(end, std::optional<int>(0));
}

// ---- Signing one file -------------------------------------------------------------

TEST_F(SignLogic, EveryOfferedHashRoundTripsAndATamperedDocumentFails) {
  auto dlg = open_dialog();
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(kNames[i]);
    const wxString d = doc(std::string("doc") + std::to_string(i) + ".bin", 1500, 20 + i);
    // The log is emptied for each hash, so that an earlier success cannot satisfy the check for
    // this one.
    log.clear();
    EXPECT_FALSE(dlg->on_sign_file(d, i, false));
    ASSERT_TRUE(log.saw(st::created)) << log.all();
    wxString hash;
    EXPECT_TRUE(verifies(d, "alice", &hash));
    EXPECT_EQ(hash, kNames[i]);
    // One changed byte of the document.
    bytes b = get(std::string(d.utf8_str()));
    // Flips the lowest bit of one byte and leaves the signature file alone, so the failure has to
    // come from the document's digest.
    b[700] ^= 0x01;
    put(std::string(d.utf8_str()), b);
    EXPECT_FALSE(verifies(d, "alice"));
  }
}

TEST_F(SignLogic, NoHashSelectedSignsWithJHAfterTheMessage) {
  auto dlg = open_dialog();
  const wxString d = doc("a.txt");
  // Index -1 stands for no selection. The single action says so and goes on with JH; the batch
  // falls back to another hash without a word.
  dlg->on_sign_file(d, -1, true);
  EXPECT_TRUE(log.saw(st::no_hash));
  EXPECT_EQ(log.seconds_of(st::no_hash), 3);
  wxString hash;
  EXPECT_TRUE(verifies(d, "alice", &hash));
  EXPECT_EQ(hash, "JH");
}

TEST_F(SignLogic, TheFileFieldsFirstLineNamesTheDocument) {
  auto dlg = open_dialog();
  const wxString d = doc("a.txt");
  // The text after the line break must not become part of the path, or the document would not be
  // found.
  dlg->on_sign_file(d + "\nsecond line", 0, true);
  EXPECT_TRUE(verifies(d, "alice"));
}

TEST_F(SignLogic, WrittenFileHasNoMarkAndTheLayout) {
  auto dlg = open_dialog();
  const wxString d = doc("a.txt");
  dlg->on_sign_file(d, 0, true);
  const std::string text = signature_of(d);
  ASSERT_FALSE(text.empty());
  // Searching backwards from position 0 can match only at the very start, so any leading byte
  // makes this fail.
  EXPECT_EQ(text.rfind("Domnam: p256r1\n r: ", 0), 0u) << "no byte-order mark";
  // The tail is 12 characters long: the line break, "Hash:", a blank, "sha2" and the closing
  // blank, 1 + 5 + 1 + 4 + 1.
  EXPECT_EQ(text.substr(text.size() - 12), "\nHash: sha2 ");
  EXPECT_EQ(text.find("\r"), std::string::npos);
  const std::size_t r_end = text.find("\n s: ");
  ASSERT_NE(r_end, std::string::npos);
  EXPECT_NE(text[r_end - 1], ' ') << "no blank after r";
}

TEST_F(SignLogic, DeterministicSignaturesRepeatAndFollowTheWord) {
  auto dlg = open_dialog();
  const wxString d = doc("a.txt");
  // Queues the word and a yes for the overwrite question, which arises from the second call on
  // because the file of the first one is still there.
  auto sign_with = [&](std::optional<wxString> word) {
    log.inputs.push_back(word);
    log.yes_no.push_back(1);
    dlg->on_sign_file(d, 0, true);
    return signature_of(d);
  };
  // Cancelling the word does not cancel the signature; the file is signed without a word.
  const std::string cancelled = sign_with(std::nullopt);
  const std::string again = sign_with(std::nullopt);
  EXPECT_EQ(cancelled, again);
  // An empty answer is the same as a cancelled input.
  EXPECT_EQ(sign_with(wxString()), cancelled);
  const std::string worded = sign_with(wxString("apple tree"));
  EXPECT_NE(worded, cancelled);
  EXPECT_EQ(sign_with(wxString("apple tree")), worded);
  // A 101-character word signs as its first 100 characters.
  const wxString w100 = wxString('q', 99) + "z";
  const std::string hundred = sign_with(w100);
  log.clear();
  EXPECT_EQ(sign_with(w100 + "Y"), hundred);
  // The log was cleared after the 100-character word, so this message belongs to the 101-character
  // one.
  EXPECT_TRUE(log.saw(st::word_long));
  EXPECT_TRUE(verifies(d, "alice"));
}

TEST_F(SignLogic, TwoRandomSignaturesDiffer) {
  auto dlg = open_dialog();
  const wxString d = doc("a.txt");
  // Takes the key precomputed at opening. The worker started afterwards supplies the key of the
  // second signature, so the same k is not used twice.
  dlg->on_sign_file(d, 0, false);
  const std::string first = signature_of(d);
  // The second signature finds the first one's file and needs a yes to replace it.
  log.yes_no.push_back(1);
  dlg->on_sign_file(d, 0, false);
  EXPECT_NE(signature_of(d), first);
  EXPECT_TRUE(verifies(d, "alice"));
}

TEST_F(SignLogic, MissingFileEmptyFieldOrFolderAborts) {
  auto dlg = open_dialog();
  // Three inputs that name no document: an empty field, a path that does not exist and an existing
  // folder. The last shows that existence alone is not enough.
  for (const wxString& field : {wxString(), wpath("missing.txt"), wdir_}) {
    log.clear();
    EXPECT_FALSE(dlg->on_sign_file(field, 0, false));
    EXPECT_TRUE(log.saw(st::no_file)) << field;
    EXPECT_EQ(log.seconds_of(st::no_file), 4);
  }
  // An aborted attempt does not touch the idle count, so pressing the button on a bad path cannot
  // keep the dialog open.
  EXPECT_EQ(dlg->tick_count, 0);
  EXPECT_EQ(dlg->busy, 0);
}

TEST_F(SignLogic, OverwriteQuestionNoKeepsTheOldFile) {
  auto dlg = open_dialog();
  const wxString d = doc("a.txt");
  put(std::string(signing::signature_path(d).utf8_str()), std::string("old bytes"));
  // The answer No. The question comes after the signature has been computed, so the old file is
  // kept but the precomputed key is already spent, and the next random signature needs a new one.
  log.yes_no.push_back(0);
  const int starts = runner.starts;
  EXPECT_FALSE(dlg->on_sign_file(d, 0, false));
  EXPECT_TRUE(log.saw(st::overwrite));
  EXPECT_EQ(signature_of(d), "old bytes");
  EXPECT_FALSE(log.saw(st::created));
  // The worker was joined for this attempt, and the refusal returns before the next one is
  // started.
  EXPECT_EQ(dlg->worker_running, 0);
  EXPECT_EQ(runner.starts, starts);
  EXPECT_EQ(dlg->tick_count, 0);
  // The next random-k signature has no fresh key and starts a worker.
  log.clear();
  log.yes_no.push_back(1);
  dlg->on_sign_file(d, 0, false);
  EXPECT_TRUE(log.saw(st::no_worker));
  EXPECT_FALSE(log.saw(st::used_twice)) << "the new worker's key is fresh";
  EXPECT_EQ(runner.starts, starts + 2);  // the one waited for, then the next
  // "Ok" replaces it.
  EXPECT_TRUE(verifies(d, "alice"));
}

TEST_F(SignLogic, SuccessSetsTheDefaultKeyAndTheCount) {
  // The current key and the default differ here, so the change of the default to "bob" can come
  // only from the successful signature.
  current("bob");
  def_privkey = "alice";
  auto dlg = open_dialog();
  const wxString d = doc("a.txt");
  dlg->on_sign_file(d, 0, true);
  EXPECT_EQ(def_privkey, "bob");
  // A success sets the count to 10 whatever it was before, which leaves 21 ticks until the end at
  // 31.
  EXPECT_EQ(dlg->tick_count, 10);
  EXPECT_EQ(log.seconds_of(st::created), 5);
}

// ---- The worker ---------------------------------------------------------------------

TEST_F(SignLogic, SigningRightAfterOpeningWaitsAndUsesThePrecomputedKey) {
  runner.run_at_join = true;  // the worker has not finished when the user signs
  auto dlg = open_dialog();
  ASSERT_EQ(runner.events, std::vector<std::string>{"start"});
  ASSERT_TRUE(runner.pending());
  const wxString d = doc("a.txt");
  dlg->on_sign_file(d, 0, false);
  EXPECT_FALSE(log.saw(st::no_worker));
  EXPECT_FALSE(log.saw(st::used_twice));
  // The precomputed r is the one written; then a new worker starts.
  const std::vector<std::string> want = {"start", "join", "start"};
  // The join must come before the record is read, and the next start after the signature has taken
  // its key, since the new worker overwrites the record.
  EXPECT_EQ(runner.events, want);
  EXPECT_EQ(dlg->worker_running, 1);
  EXPECT_TRUE(verifies(d, "alice"));
  runner.run_at_join = false;
}

TEST_F(SignLogic, RandomSignatureTakesTheFreshKeyOfTheRecord) {
  auto dlg = open_dialog();
  // The body ran at the start: the record holds a fresh key.
  wxString r_hex;
  // Read before signing: the action spends the key and the next worker replaces it in the record.
  dlg->record().r.to_hex(r_hex, false);
  const wxString d = doc("a.txt");
  dlg->on_sign_file(d, 0, false);
  // The line breaks on both sides make this a match of the whole r line and not of a part of it.
  EXPECT_NE(signature_of(d).find(std::string("\n r: ") + r_hex.ToStdString() + "\n"),
            std::string::npos);
  // The record was spent and a new key made.
  wxString next;
  dlg->record().r.to_hex(next, false);
  // The new worker has run at its start, so the record already holds the replacement here.
  EXPECT_NE(next, r_hex);
  EXPECT_EQ(dlg->record().used, 0);
}

TEST_F(SignLogic, DeterministicSignatureStartsNoWorker) {
  auto dlg = open_dialog();
  const wxString d = doc("a.txt");
  dlg->on_sign_file(d, 0, true);
  const std::vector<std::string> want = {"start", "join"};
  // The worker is joined even though a deterministic signature does not take its key. That key
  // stays in the record unspent, so no new start is needed.
  EXPECT_EQ(runner.events, want);
  EXPECT_EQ(dlg->worker_running, 0);
  // The finished worker's key is still fresh: the next random signature
  // uses it without the notice and starts the next worker after it.
  wxString r_hex;
  dlg->record().r.to_hex(r_hex, false);
  log.yes_no.push_back(1);
  dlg->on_sign_file(d, 0, false);
  EXPECT_FALSE(log.saw(st::no_worker));
  EXPECT_NE(signature_of(d).find(r_hex.ToStdString()), std::string::npos);
  // The start at opening and the one after the random signature; the deterministic one adds none.
  EXPECT_EQ(runner.starts, 2);
}

TEST_F(SignLogic, RandomBatchFinishesTheWorkerStartsNoneAndKeepsItsKey) {
  runner.run_at_join = true;
  auto dlg = open_dialog();
  chosen_files.Add(doc("a.txt"));
  chosen_files.Add(doc("b.txt", 900, 6));
  // The batch joins the pending worker but makes its own k for its files, so the record comes
  // through with its key unspent.
  dlg->on_sign_files(0, false);
  const std::vector<std::string> want = {"start", "join"};
  EXPECT_EQ(runner.events, want);
  EXPECT_EQ(dlg->worker_running, 0);
  EXPECT_TRUE(verifies(chosen_files[0], "alice"));
  EXPECT_TRUE(verifies(chosen_files[1], "alice"));
  // The key made before the batch serves the next single signature.
  wxString r_hex;
  dlg->record().r.to_hex(r_hex, false);
  const wxString d = doc("c.txt");
  // From here on a worker's body runs at its start, so the one started after the next signature is
  // not left unfinished.
  runner.run_at_join = false;
  dlg->on_sign_file(d, 0, false);
  EXPECT_FALSE(log.saw(st::no_worker));
  EXPECT_NE(signature_of(d).find(r_hex.ToStdString()), std::string::npos);
}

TEST_F(SignLogic, KeyChangeRestartsTheWorkerOnlyForAnotherDomain) {
  auto dlg = open_dialog();
  ASSERT_EQ(runner.starts, 1);
  // Stands in for the user's pick: the hook runs inside the chooser and makes another key the
  // current one.
  on_choose_key = [this] { load("bob"); };
  EXPECT_FALSE(dlg->on_select_key());
  // The precomputed value depends on the domain and not on the private key. Alice and bob share
  // p256r1, so the record stays valid and is kept.
  EXPECT_EQ(runner.starts, 1);
  // Choosing a key makes it the default at once, without waiting for a signature.
  EXPECT_EQ(def_privkey, "bob");
  EXPECT_EQ(dlg->view().key_id, "bob");
  EXPECT_EQ(dlg->view().holder, "Bob_Roe");
  on_choose_key = [this] { load("carol"); };
  dlg->on_select_key();
  // Carol's key lies in another domain, where the precomputed point would be useless, so a second
  // worker fills the record for that domain.
  EXPECT_EQ(runner.starts, 2);
  EXPECT_EQ(dlg->key_domain().name, "brenic_768_1");
  EXPECT_EQ(dlg->record().dom_name, "brenic_768_1");
  EXPECT_EQ(dlg->view().key_domain_name, "brenic_768_1");
  const wxString d = doc("a.txt");
  dlg->on_sign_file(d, 0, false);
  EXPECT_TRUE(verifies(d, "carol"));
  // Guard first, then the chooser; both after the worker was joined.
  EXPECT_EQ(chooser_runs, 2);
}

TEST_F(SignLogic, KeyOfAnUnknownDomainKeepsThePreviousKeyDomain) {
  auto dlg = open_dialog();
  on_choose_key = [this] { load("dave"); };
  dlg->on_select_key();
  EXPECT_TRUE(log.saw(st::key_domain_unknown));
  EXPECT_EQ(log.seconds_of(st::key_domain_unknown), 8);
  // The key itself has changed to dave although its domain could not be found. The pair no longer
  // fits, and the later signing attempt has to refuse it.
  EXPECT_EQ(dlg->key_domain().name, "p256r1");
  // The record's domain differs from the key's: recomputed on the old one.
  EXPECT_EQ(runner.starts, 2);
  const wxString d = doc("a.txt");
  log.clear();
  dlg->on_sign_file(d, 0, false);
  EXPECT_TRUE(log.saw(st::domain_mismatch));
  EXPECT_TRUE(signature_of(d).empty());
}

TEST_F(SignLogic, GuardRefusingInAnActionEndsTheDialogWithZero) {
  auto dlg = open_dialog();
  guard_ok = false;
  const wxString d = doc("a.txt");
  // An optional holding 0 ends the dialog, unlike the empty one returned by ordinary refusals and
  // successes.
  EXPECT_EQ(dlg->on_sign_file(d, 0, false), std::optional<int>(0));
  EXPECT_EQ(dlg->on_sign_files(0, false), std::optional<int>(0));
  EXPECT_EQ(dlg->on_select_key(), std::optional<int>(0));
  // The guard comes before the chooser, so a refusal must not let the user pick a key.
  EXPECT_EQ(chooser_runs, 0);
  EXPECT_TRUE(signature_of(d).empty());
  // The worker was finished before the first guard.
  EXPECT_EQ(runner.events.front(), "start");
  // The join precedes the refusal, so the dialog does not end with a worker still using its
  // record.
  EXPECT_EQ(runner.events[1], "join");
}

TEST_F(SignLogic, WorkerThatCannotStartLeavesTheRecordUsable) {
  // Makes the start at opening fail before a thread exists.
  runner.next_start = signing::thread_start::not_created;
  auto dlg = open_dialog();
  EXPECT_TRUE(log.saw(st::not_created));
  EXPECT_EQ(log.seconds_of(st::not_created), 3);
  EXPECT_EQ(dlg->worker_running, 0);
  // No thread will finish the record, so a failed start must leave its busy mark cleared along
  // with worker_running.
  EXPECT_EQ(dlg->record().busy.load(), 0);
  // The other way to fail, now during signing: the thread exists but does not run. Precomputation
  // is a shortcut and not a condition, so the signature is still written.
  runner.next_start = signing::thread_start::not_run;
  const wxString d = doc("a.txt");
  dlg->on_sign_file(d, 0, false);
  EXPECT_TRUE(log.saw(st::not_run));
  EXPECT_TRUE(log.saw(st::no_worker));
  EXPECT_TRUE(log.saw(st::created)) << log.all();
  EXPECT_TRUE(verifies(d, "alice"));
}

// ---- Timer, exit and end ---------------------------------------------------------------

TEST_F(SignLogic, WithoutASignatureTheDialogEndsAtTick31) {
  auto dlg = open_dialog();
  // Ticks 1 to 30 return nothing; the limit is reached with the 31st.
  for (int i = 1; i <= 30; ++i) ASSERT_FALSE(dlg->on_tick()) << i;
  EXPECT_EQ(wipes, 0);
  EXPECT_EQ(dlg->on_tick(), std::optional<int>(0));
  // Ending by timeout wipes the key, which leaves the placeholder as the current one.
  EXPECT_EQ(wipes, 1);
  EXPECT_TRUE(is_placeholder_key(cur_privkey));
  EXPECT_TRUE(log.saw(st::timeout)) << "the worker ran";
  EXPECT_EQ(dlg->worker_running, 0);
}

TEST_F(SignLogic, ASignatureAtTick16MovesTheEndToTick37) {
  auto dlg = open_dialog();
  for (int i = 1; i <= 16; ++i) ASSERT_FALSE(dlg->on_tick());
  // The count stands at 16 and the success sets it back to 10. Reaching 31 takes 21 more ticks,
  // and 16 + 21 = 37.
  dlg->on_sign_file(doc("a.txt"), 0, true);
  for (int i = 17; i <= 36; ++i) ASSERT_FALSE(dlg->on_tick()) << i;
  EXPECT_EQ(dlg->on_tick(), std::optional<int>(0));
}

TEST_F(SignLogic, ATickWhileBusyOnlyCounts) {
  auto dlg = open_dialog();
  dlg->busy = 1;
  // Runs well past the limit of 31: a busy dialog goes on counting but must not end under an open
  // box.
  for (int i = 1; i <= 40; ++i) ASSERT_FALSE(dlg->on_tick());
  EXPECT_EQ(dlg->tick_count, 40);
  EXPECT_EQ(wipes, 0);
  dlg->busy = 0;
  // The count is now 41, so the end has to be tested as reached or passed; a test for exactly 31
  // would have been missed while busy.
  EXPECT_EQ(dlg->on_tick(), std::optional<int>(0));
}

TEST_F(SignLogic, ATickDuringTheKeyChooserDoesNotEndTheDialog) {
  auto dlg = open_dialog();
  for (int i = 1; i <= 30; ++i) dlg->on_tick();
  // This is tick 31, which would end an idle dialog. It arrives inside the chooser, where busy
  // must be set.
  on_choose_key = [&] { EXPECT_FALSE(dlg->on_tick()); };
  dlg->on_select_key();
  // Choosing a key does not restart the count, so the first tick after the chooser ends the
  // dialog.
  EXPECT_EQ(dlg->on_tick(), std::optional<int>(0));
}

TEST_F(SignLogic, ExitFinishesTheWorkerAndEndsWithOne) {
  runner.run_at_join = true;
  auto dlg = open_dialog();
  // The exit button gives 1, which tells the caller apart a user's exit from the 0 of a timeout or
  // a refusing guard.
  EXPECT_EQ(dlg->on_exit(), std::optional<int>(1));
  EXPECT_FALSE(runner.pending());
  EXPECT_EQ(dlg->worker_running, 0);
}

TEST_F(SignLogic, EndingWithTheWorkerRunningCleansUp) {
  runner.run_at_join = true;
  auto dlg = open_dialog();
  // Destroys the logic without on_exit(), as the close box does. The destructor has to join the
  // worker first, because the worker writes into a record owned by this object.
  dlg.reset();
  EXPECT_TRUE(log.saw(st::obsolete_worker));
  EXPECT_EQ(log.seconds_of(st::obsolete_worker), 1);
  EXPECT_FALSE(runner.pending());
  const std::vector<std::string> want = {"start", "join"};
  EXPECT_EQ(runner.events, want);
}

// ---- Choosing and dropping a file ------------------------------------------------------

TEST_F(SignLogic, FileChooserStartsInTheLastFolderAndMovesIt) {
  auto dlg = open_dialog();
  chosen_file = wpath("sub/x.txt");
  dlg->on_select_file();
  EXPECT_EQ(chooser_messages.back(), st::select_file);
  EXPECT_EQ(chooser_starts.back(), "/doc/path");
  EXPECT_EQ(dlg->view().file, wpath("sub/x.txt"));
  EXPECT_EQ(last_docdir, wpath("sub"));
  // An empty choice stands for a cancelled chooser: neither the file field nor the remembered
  // folder may change.
  chosen_file.reset();
  dlg->on_select_file();
  EXPECT_EQ(chooser_starts.back(), wpath("sub"));
  EXPECT_EQ(dlg->view().file, wpath("sub/x.txt"));
  // A dropped file moves the remembered folder just as a chosen one does.
  dlg->on_dropped_file("/else/y.bin");
  EXPECT_EQ(dlg->view().file, "/else/y.bin");
  EXPECT_EQ(last_docdir, "/else");
  EXPECT_EQ(dlg->busy, 0);
}

// ---- Refusals and failures ----------------------------------------------------------------

TEST_F(SignLogic, DomainNameOver50BytesIsRefusedBeforeHashing) {
  ell_domain longer;
  // One byte more than the limit; the name is plain ASCII, so characters and bytes agree.
  longer.name = wxString('n', 51);
  domlist_add(portfolio, &longer, 0);
  store["long"] = {"L", longer.name, 16};
  def_privkey = "long";
  auto dlg = open_dialog();
  const wxString d = doc("a.txt");
  chosen_files.Add(d);
  EXPECT_FALSE(dlg->on_sign_file(d, 0, true));
  EXPECT_FALSE(dlg->on_sign_files(0, true));
  EXPECT_EQ(log.count(st::domain_name_long), 2);
  EXPECT_TRUE(signature_of(d).empty());
  // Both calls asked for deterministic signatures, which would lead to the question for a word.
  // The length must be checked before that.
  EXPECT_TRUE(log.questions().empty()) << "refused before the word";
  // 50 bytes are read back and sign.
  ell_domain fifty;
  fifty.name = wxString('n', 50);
  domlist_add(portfolio, &fifty, 0);
  // Changes the domain name on the current key directly and not through the chooser, so the
  // signing action itself has to pick up the new domain.
  cur_privkey.dom_name = fifty.name;
  dlg->on_sign_file(d, 0, true);
  EXPECT_TRUE(log.saw(st::created));
}

TEST_F(SignLogic, PathOver800CharactersIsRefusedForEveryHash) {
  // Nested folders to a document path of 801 characters.
  std::string dir = dir_.string();
  while (dir.size() < 700) dir += "/" + std::string(90, 'f');
  std::string name = dir + "/";
  // Pads the file name to a total of exactly 801. The folder part ends between 700 and 790
  // characters, so with the slash 10 to 100 remain, short enough for one file name.
  name += std::string(801 - name.size(), 'x');
  ASSERT_EQ(name.size(), 801u);
  put(name, std::string("content"));
  const wxString d = wxString::FromUTF8(name);
  auto dlg = open_dialog();
  for (int i = 0; i < 8; ++i) {
    log.clear();
    EXPECT_FALSE(dlg->on_sign_file(d, i, false));
    EXPECT_TRUE(log.saw(st::path_long)) << kNames[i];
  }
  chosen_files.Add(d);
  log.clear();
  // A batch reports the same refusal for the path, counts the file as failed and still gives its
  // closing summary.
  dlg->on_sign_files(4, false);
  EXPECT_TRUE(log.saw(st::path_long));
  EXPECT_TRUE(log.saw("signed 0 files out of 1 requests\n 1 signjobs failed."));
  EXPECT_FALSE(exists(name + ".ecsg"));
}

TEST_F(SignLogic, ReadOnlyFolderGivesAMessageAndNoFile) {
  auto dlg = open_dialog();
  const wxString d = doc("ro/a.txt");
  const wxString kept = doc("ro/b.txt");
  // The documents and the old signature must be in place before the folder is made read-only
  // below.
  put(path("ro/b.txt.ecsg"), std::string("old signature"));
  permission_checks_on checks;
  read_only_folder ro(dir_ / "ro");
  EXPECT_FALSE(dlg->on_sign_file(d, 0, true));
  // The message ends with the full path of the signature file that could not be written.
  EXPECT_TRUE(log.saw(wxString(st::write_failed) + d + ".ecsg")) << log.all();
  EXPECT_FALSE(log.saw(st::created));
  EXPECT_FALSE(exists(path("ro/a.txt.ecsg")));
  EXPECT_EQ(def_privkey, "alice");
  EXPECT_EQ(dlg->tick_count, 0);
  // An existing signature file survives a failed rewrite.
  log.yes_no.push_back(1);
  EXPECT_FALSE(dlg->on_sign_file(kept, 0, true));
  // The old bytes survive even after a yes to overwriting, so the old file must not be opened for
  // truncation before the new content is safely written.
  EXPECT_EQ(get_text(path("ro/b.txt.ecsg")), "old signature");
  // In a batch both count as failed.
  chosen_files.Add(d);
  chosen_files.Add(kept);
  log.clear();
  dlg->on_sign_files(0, false);
  EXPECT_TRUE(log.saw("signed 0 files out of 2 requests\n 2 signjobs failed."));
  EXPECT_EQ(get_text(path("ro/b.txt.ecsg")), "old signature");
  // No temporary file is left behind.
  EXPECT_EQ(testsupport::listing(dir_ / "ro"),
            (std::vector<std::string>{"a.txt", "b.txt", "b.txt.ecsg"}));
}

// ---- Signing many files ----------------------------------------------------------------

TEST_F(SignLogic, BatchOfThreeWithOneDeleted) {
  auto dlg = open_dialog();
  chosen_files.Add(doc("a.txt"));
  chosen_files.Add(doc("b.txt", 800, 7));
  chosen_files.Add(doc("c.txt", 700, 8));
  // Removed after being chosen and before the batch runs, so the middle file is missing while its
  // neighbours are fine. The loop has to go on past it.
  std::filesystem::remove(path("b.txt"));
  EXPECT_FALSE(dlg->on_sign_files(1, false));
  EXPECT_EQ(log.count(st::skipped), 1);
  EXPECT_EQ(log.seconds_of(st::skipped), 1);
  EXPECT_TRUE(log.saw("signed 2 files out of 3 requests\n 1 signjobs failed."));
  EXPECT_TRUE(verifies(chosen_files[0], "alice"));
  EXPECT_TRUE(verifies(chosen_files[2], "alice"));
  EXPECT_FALSE(exists(path("b.txt.ecsg")));
  // One skipped file does not stop the batch from moving the idle count.
  EXPECT_EQ(dlg->tick_count, 10);
  EXPECT_EQ(chooser_messages.back(), st::select_files);
  // The progress display: n + 1 steps, one value per file.
  ASSERT_EQ(log.gauges.size(), 1u);
  EXPECT_EQ(log.gauges[0]->title, st::progress_title);
  EXPECT_EQ(log.gauges[0]->message, st::progress_message);
  // Three files give a range of 4, and the values 0 to 2 are the positions of the files. The
  // skipped one takes its step too, and the display is closed without reaching its maximum.
  EXPECT_EQ(log.gauges[0]->maximum, 4);
  EXPECT_EQ(log.gauges[0]->values, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(log.gauges[0]->closed);
}

TEST_F(SignLogic, BatchWithoutHashSignsWithYeffgSilentlyAndReplaces) {
  auto dlg = open_dialog();
  const wxString a = doc("a.txt");
  put(path("a.txt.ecsg"), std::string("old"));
  chosen_files.Add(a);
  // With no hash selected the batch takes Yeffg_7_1 where the single action takes JH, and it
  // neither mentions this nor asks before replacing an old signature.
  dlg->on_sign_files(-1, false);
  EXPECT_FALSE(log.saw(st::no_hash));
  EXPECT_FALSE(log.saw(st::overwrite));
  wxString hash;
  EXPECT_TRUE(verifies(a, "alice", &hash));
  EXPECT_EQ(hash, "Yeffg_7_1");
}

TEST_F(SignLogic, DeterministicBatchEqualsTheSingleSignature) {
  auto dlg = open_dialog();
  const wxString a = doc("a.txt");
  dlg->on_sign_file(a, 2, true);  // word cancelled
  const std::string single = signature_of(a);
  chosen_files.Add(a);
  log.inputs.push_back(std::nullopt);
  dlg->on_sign_files(2, true);
  // Equal bytes show that the batch derives k in the same way as the single action when no word is
  // given.
  EXPECT_EQ(signature_of(a), single);
  // The worker is left alone by a deterministic batch.
  EXPECT_EQ(runner.starts, 1);
  // A long word is cut once for the whole batch.
  log.clear();
  log.inputs.push_back(wxString('w', 120));
  dlg->on_sign_files(2, true);
  EXPECT_EQ(log.count(st::word_long), 1);
}

TEST_F(SignLogic, BatchCancelledOrRefusedChangesLittle) {
  auto dlg = open_dialog();
  dlg->on_sign_files(0, false);
  // The list of chosen files is empty here, which is how a cancelled chooser looks to the action.
  EXPECT_TRUE(log.saw(st::nothing_chosen));
  EXPECT_EQ(log.seconds_of(st::nothing_chosen), 2);
  EXPECT_EQ(dlg->tick_count, 0);
  // A key of an unknown domain: refused after the choice moved the folder.
  load("dave");
  chosen_files.Add(wpath("x/one.txt"));
  chosen_files.Add(wpath("y/two.txt"));
  log.clear();
  dlg->on_sign_files(0, false);
  EXPECT_TRUE(log.saw(st::domain_mismatch));
  // The folder follows the last file of the list and not the first, and it has moved although the
  // batch was refused.
  EXPECT_EQ(last_docdir, wpath("y"));
  EXPECT_EQ(dlg->busy, 0);
  EXPECT_EQ(dlg->tick_count, 0);
}

TEST_F(SignLogic, BatchWhereEveryFileFailsStillSetsKeyAndCount) {
  current("bob");
  def_privkey = "alice";
  auto dlg = open_dialog();
  chosen_files.Add(wpath("gone1.txt"));
  dlg->on_sign_files(0, false);
  EXPECT_TRUE(log.saw("signed 0 files out of 1 requests\n 1 signjobs failed."));
  // Unlike a failed single signature, a batch that ran to its end changes the default key and the
  // idle count even when it signed nothing.
  EXPECT_EQ(def_privkey, "bob");
  EXPECT_EQ(dlg->tick_count, 10);
}

TEST_F(SignLogic, NonAsciiDocumentPath) {
  auto dlg = open_dialog();
  // The name is given as UTF-8 bytes. The signature must appear under the same bytes with the
  // suffix added, so the path has to survive the conversion to wxString and back.
  const wxString d = doc("d\xc3\xa9j\xc3\xa0 vu.txt");
  dlg->on_sign_file(d, 0, false);
  EXPECT_TRUE(exists(path("d\xc3\xa9j\xc3\xa0 vu.txt.ecsg")));
  EXPECT_TRUE(verifies(d, "alice"));
}

}  // namespace

namespace {

// A pool that cannot give bytes: the precomputation fails (the record stays
// used), the random-k signature warns, fails in the signing routine and
// writes nothing.
TEST_F(SignLogic, FailedPrecomputationAndFailedSigningWriteNothing) {
  // The replacement must be in place before opening, because the first precomputation draws from
  // the pool there.
  pool = std::make_unique<rand_pool>(penv);
  auto dlg = open_dialog();
  EXPECT_EQ(dlg->record().ready, 1);
  // The worker finished but produced no key, so the record is ready and still marked as used. A
  // later signature must not take it.
  EXPECT_EQ(dlg->record().used, 1);
  const wxString d = doc("a.txt");
  log.clear();
  EXPECT_FALSE(dlg->on_sign_file(d, 0, false));
  EXPECT_TRUE(log.saw(st::used_twice)) << log.all();
  EXPECT_FALSE(log.saw(st::created));
  EXPECT_TRUE(signature_of(d).empty());
  EXPECT_EQ(dlg->tick_count, 0);
  EXPECT_EQ(def_privkey, "alice");
  // In a batch the failure is counted and named by its number.
  chosen_files.Add(d);
  log.clear();
  dlg->on_sign_files(0, false);
  // Batch numbers start at 0, so this is the first and only file.
  EXPECT_TRUE(log.saw("signing failed at signature number 0"));
  EXPECT_TRUE(log.saw("signed 0 files out of 1 requests\n 1 signjobs failed."));
  EXPECT_TRUE(signature_of(d).empty());
}

}  // namespace

namespace {

// A document that exists but cannot be read: the digest fails inside the
// signing routine, which says so; no signature file, no success message,
// the default key and the idle count stay, and a random-k attempt leaves no
// worker running. In a batch the file is counted as failed by its number.
TEST_F(SignLogic, UnreadableDocumentFailsInTheDigestAndWritesNothing) {
  auto dlg = open_dialog();
  // Made current after opening, so the default stays "alice" while the key is bob's. Any attempt
  // that wrongly counted as a success would change the default and be noticed.
  current("bob");
  const wxString d = doc("locked.txt");
  put(path("locked.txt.ecsg"), std::string("old signature"));
  // Takes away all permissions after the document was written: the file still passes the test for
  // existence and fails only when it is read.
  ASSERT_EQ(::chmod(path("locked.txt").c_str(), 0), 0);
  permission_checks_on checks;
  struct row {
    const char* what;
    bool deterministic;
  } rows[] = {{"deterministic", true}, {"random k, precomputed", false}, {"random k, fresh", false}};
  // The order matters: the second row takes the key precomputed at opening, and the third finds
  // that key spent and needs a fresh one.
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    log.clear();
    // A yes waits in the queue, so if the overwrite question were asked after all, the old
    // signature would be replaced and the check of its bytes would fail.
    log.yes_no.push_back(1);
    EXPECT_FALSE(dlg->on_sign_file(d, 0, r.deterministic));
    EXPECT_TRUE(log.saw(" hash calculation failed")) << log.all();
    EXPECT_FALSE(log.saw(st::overwrite)) << "nothing to write, nothing to ask";
    EXPECT_FALSE(log.saw(st::created));
    EXPECT_EQ(get_text(path("locked.txt.ecsg")), "old signature");
    EXPECT_EQ(def_privkey, "alice");
    EXPECT_EQ(dlg->tick_count, 0);
    EXPECT_EQ(dlg->busy, 0);
    if (!r.deterministic) {
      EXPECT_EQ(dlg->worker_running, 0);
    }
  }
  // A readable file beside it in the same batch still signs.
  const wxString fine = doc("fine.txt");
  chosen_files.Add(fine);
  chosen_files.Add(d);
  log.clear();
  dlg->on_sign_files(0, false);
  // Number 1 is the second file, the locked one; number 0 was signed.
  EXPECT_TRUE(log.saw("signing failed at signature number 1")) << log.all();
  EXPECT_TRUE(log.saw("signed 1 files out of 2 requests\n 1 signjobs failed."));
  EXPECT_EQ(get_text(path("locked.txt.ecsg")), "old signature");
  EXPECT_TRUE(verifies(fine, "bob"));
  // The whole folder is listed, so a leftover temporary file from any of the four attempts would
  // show up here.
  EXPECT_EQ(testsupport::listing(dir_),
            (std::vector<std::string>{"fine.txt", "fine.txt.ecsg", "locked.txt", "locked.txt.ecsg",
                                      "seed.bin"}));
}

}  // namespace
