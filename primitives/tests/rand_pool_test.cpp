// The random pool against stand-ins for the application: initialisation,
// the output block, the pool file, the logged-in rule and the failures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <thread>

#include "../src/rand_pool_internal.h"
#include "testsupport/pool_test_util.h"
#include "testsupport/step_faults.h"

using namespace pool_test;

namespace {

// Expected when a first draw starts the initialisation; kDamaged is expected when a pool file of a
// rejected length was found. The tests tell the two paths apart by these texts.
const wxString kNeedsInit =
    "Random Pool needs secure initialisation for proper hatching!\nSelect file to initialize "
    "from\ne.g.choose an arbitrary picture YOU took recently\nwhich has never been published "
    "anywhere\n and which is bad enough to be deleted afterwards ;-)";
const wxString kDamaged =
    "random pool has not been found or seems damaged...\nselect file to initialize pool "
    "from\ne.g.choose an arbitrary picture YOU took recently\nwhich has never been published "
    "anywhere\nand which is bad enough to be deleted afterwards ;-)";
const wxString kAlert =
    "Alert! Error in PRNG development!\n stop crypto-ops immediately!\nrestart quilmk and "
    "\nmanually refresh PRNG! ";
const wxString kHashFailed = "error creating pool from file\nselect something reasonable!!";

// Goes through next_byte for each byte and does not look at draw_failed(), so zeros from a failed
// draw are returned like any others. Tests that care have to ask the pool afterwards.
bytes draw(rand_pool& p, std::size_t n) {
  bytes b(n);
  for (auto& x : b) x = p.next_byte();
  return b;
}

// The state a pool file holds, deciphered the way the pool reads it.
bytes file_state(const std::string& file, longnumber& key) {
  // The reader recounts the number and loses zero top bytes, so the length taken from the file
  // goes to lonu_decode as well. The result is then cut from the working length to state_bytes,
  // which makes it comparable with a state of 2011 bytes.
  longnumber x(8);
  std::uint32_t stored = 0;
  EXPECT_EQ(pool_file::read_enciphered(x, wxString::FromUTF8(file), stored), 1);
  EXPECT_EQ(x.lonu_decode(key, "Gruvs_l", stored), 1);
  x.resize(rand_pool::state_bytes, false);
  x.setsize(true);
  return capacity_bytes(x);
}

struct stat_result {
  bool exists;
  bytes content;
  std::int64_t mtime_ns;
};
// Keeps the modification time in nanoseconds next to the content, so that a rewrite with identical
// bytes still shows up as a change. A file that cannot be examined gives exists = false and no
// content.
stat_result look(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return {false, {}, 0};
  return {true, read_file(file), std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace

class RandPool : public pool_case {};

TEST_F(RandPool, CreatedPoolHoldsThePlaceholderInLockedMemory) {
  EXPECT_EQ(pool->needs_init, 1);
  EXPECT_EQ(pool->reseed_limit, 2u);
  EXPECT_EQ(pool->develop_count, 0u);
  EXPECT_EQ(pool->out_pos, 0);
  EXPECT_EQ(pool->state.capacity, 8u);
  EXPECT_EQ(pool->state.used, 1u);
  EXPECT_TRUE(pool->state.is_secure());
  EXPECT_TRUE(pool->output.is_secure());
  EXPECT_FALSE(pool->ready());
}

// A refused initialisation is remembered: of all the draws below only the first puts a question to
// the user, and the others fail at once with zeroed results.
TEST_F(RandPool, UninitialisedPoolHandsOutNothingAndAsksOnlyOnce) {
  // The user chooses nothing: the initialisation gives up.
  EXPECT_EQ(pool->next_byte(), 0);
  EXPECT_TRUE(pool->draw_failed());
  EXPECT_EQ(prompts.selections, 1);
  EXPECT_TRUE(log.saw("you didn't select a file!\nQuillmark will be closing down"));
  // Filled with 0xAA beforehand, so the check for zeros proves that the failed draw wiped the
  // buffer and did not just leave it alone.
  bytes b(64, 0xAA);
  EXPECT_EQ(pool->get_bytes(int(b.size()), b.data()), 0);
  EXPECT_EQ(b, bytes(64, 0));
  longnumber x(8);
  EXPECT_EQ(pool->fill_lonu(&x, 16), 0);
  EXPECT_EQ(pool->get_u32(), 0u);
  EXPECT_EQ(pool->mix_pool_time(), 0);
  EXPECT_EQ(prompts.selections, 1) << "draws after a refused initialisation must not ask again";
  EXPECT_EQ(pool->needs_init, 1);
  // An explicit initialisation asks again, and then draws work.
  prime(*pool);
  EXPECT_EQ(pool->get_bytes(int(b.size()), b.data()), 1);
  EXPECT_FALSE(pool->draw_failed());
  EXPECT_NE(b, bytes(64, 0));
}

TEST_F(RandPool, FirstDrawInitialisesOnDemand) {
  prompts.files.push_back(prime_file());
  prompts.typed.push_back("abc");
  pool->next_byte();
  EXPECT_FALSE(pool->draw_failed());
  EXPECT_EQ(pool->needs_init, 0);
  EXPECT_TRUE(log.saw(kNeedsInit));
  EXPECT_EQ(hash.calls, 1);
}

TEST_F(RandPool, OutputBlockGives2008BytesThenDevelops) {
  prime(*pool);
  ASSERT_EQ(pool->state.capacity, 2011u);
  // The recount drops zero top bytes, so a used length of 2011 means that the top byte is not
  // zero. This rests on the pinned priming inputs; changing them may break the assertion without
  // any fault in the pool.
  pool->state.setsize(true);
  ASSERT_EQ(pool->state.used, 2011u) << "the pinned inputs give a 2011-byte state";
  // Copied before the first draw, because the development at the end of the block replaces the
  // output.
  const bytes block = capacity_bytes(pool->output);
  const bytes first = draw(*pool, 2007);
  EXPECT_EQ(pool->develop_count, 0u);
  EXPECT_EQ(pool->out_pos, 2007);
  // The development happens inside the call that hands out the last byte, not at the start of the
  // next one. The byte itself must therefore be taken from the old block before the output is
  // renewed.
  const std::uint8_t last = pool->next_byte();
  EXPECT_EQ(pool->develop_count, 1u) << "the 2008th byte ends the block";
  EXPECT_EQ(pool->out_pos, 0);
  EXPECT_TRUE(std::equal(first.begin(), first.end(), block.begin()));
  EXPECT_EQ(last, block[2007]);
  const bytes next_block = capacity_bytes(pool->output);
  EXPECT_NE(next_block, block);
  const bytes second = draw(*pool, 2008);
  EXPECT_TRUE(std::equal(second.begin(), second.end(), next_block.begin()));
  EXPECT_EQ(pool->develop_count, 2u);
}

TEST_F(RandPool, BlockCopiesEqualByteByByteDraws) {
  prime(*pool);
  auto twin = make_pool();
  prime(*twin);
  // Equal states at the start are the precondition of the comparison: from here on, a difference
  // can come only from the way the bytes are drawn.
  ASSERT_EQ(capacity_bytes(twin->state), capacity_bytes(pool->state));
  const bytes one = draw(*pool, 7000);
  bytes other(7000);
  // The pieces add up to 7000 and meet the block ends at 2008, 4016 and 6024 in different ways.
  // The first two stop at 2007, one byte short; the 3 runs across to 2010; the 2008 goes from 2010
  // to 4018; and 2964 crosses the third end. Both pools finish with three developments and 7000 -
  // 6024 = 976 bytes taken from the current block.
  const int pieces[] = {1, 2006, 3, 2008, 1, 17, 2964};
  std::size_t at = 0;
  for (int n : pieces) {
    ASSERT_EQ(twin->get_bytes(n, other.data() + at), 1);
    at += std::size_t(n);
  }
  ASSERT_EQ(at, other.size());
  EXPECT_EQ(one, other);
  EXPECT_EQ(twin->out_pos, pool->out_pos);
  EXPECT_EQ(twin->develop_count, pool->develop_count);
  // Words are formed first byte lowest.
  const std::uint8_t b0 = pool->next_byte(), b1 = pool->next_byte();
  // Bytes 0x34 and then 0x12 give 0x1234. The twin stands at the same position, so its word is
  // made of the same two bytes.
  EXPECT_EQ(twin->get_u16(), std::uint16_t(b0 | b1 << 8));
}

TEST_F(RandPool, StoreWritesThe2016ByteFileOfTheState) {
  prime(*pool);
  ASSERT_EQ(pool->store_pool(wxString::FromUTF8(pool_file())), 1);
  // The 2011-byte state is enciphered as 2012 bytes and four zero bytes follow, which makes 2016.
  EXPECT_EQ(read_file(pool_file()).size(), 2016u);
  for (const std::string& name : listing(dir_))
    EXPECT_EQ(name.find("randpool.rnpl."), std::string::npos) << name << ": nothing staged stays";
  // The state kept its value (after the time mix): the file deciphers to it.
  EXPECT_EQ(pool->state.used, 2012u) << "the state keeps the working length until the next mix";
  EXPECT_EQ(pool->state.capacity, 2016u);
  longnumber s(8);
  // Works on a copy, since the resize that cuts the working length back to 2011 must not touch the
  // pool's own state.
  s.copy(pool->state, false);
  s.resize(2011, false);
  EXPECT_EQ(file_state(pool_file(), login_key), capacity_bytes(s));
  // A second store with the same pinned time still changes the file: the
  // time mix develops the state.
  const bytes before = read_file(pool_file());
  ASSERT_EQ(pool->store_pool(wxString::FromUTF8(pool_file())), 1);
  EXPECT_EQ(pool->state.capacity, 2016u);
  EXPECT_NE(read_file(pool_file()), before);
}

// Priming stores the pool by itself: no store_pool call is made here, yet the file is there at
// full length.
TEST_F(RandPool, PrimingWhileLoggedInWritesThePoolFile) {
  prime(*pool);
  EXPECT_EQ(read_file(pool_file()).size(), 2016u);
}

// Checks both ends of the accepted range with a length just inside and one just outside. A file
// that is turned down leads to the file selector and the damage text, and either way the pool ends
// up ready and its file is rewritten.
TEST_F(RandPool, LoadAcceptsOnlyLengthsFrom2007To2311) {
  struct length_case {
    std::size_t size;
    bool loads;
  } cases[] = {{2006, false}, {2007, true}, {2016, true}, {2311, true}, {2312, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    log.clear();
    prompts.selections = 0;
    // These bytes were never produced by a store, and they load all the same: the length alone
    // decides between loading and priming.
    write_file(pool_file(), lcg_bytes(c.size, std::uint32_t(c.size)));
    auto p = make_pool();
    // Answers are queued for the loading cases too, so that a wrong question shows up in the
    // selection count. Where they stay unused they are cleared below, or they would be left over
    // for the next case.
    prompts.files.push_back(prime_file());
    prompts.typed.push_back("typed");
    EXPECT_EQ(p->init_pool(), 1);
    EXPECT_EQ(p->needs_init, 0);
    EXPECT_TRUE(p->ready());
    EXPECT_EQ(prompts.selections, c.loads ? 0 : 1);
    EXPECT_EQ(log.saw(kDamaged), !c.loads);
    prompts.files.clear();
    prompts.typed.clear();
    EXPECT_EQ(p->state.capacity, 2011u);
    // Loaded or primed, the file is rewritten as a 2011-byte state.
    EXPECT_EQ(read_file(pool_file()).size(), 2016u);
  }
}

// Each load also rewrites the file. Otherwise two starts from one stored pool would begin with the
// same state and hand out the same bytes.
TEST_F(RandPool, FileChangesAfterEveryLoad) {
  prime(*pool);
  ASSERT_EQ(pool->store_pool(wxString::FromUTF8(pool_file())), 1);
  pool.reset();
  prompts.selections = 0;
  bytes previous = read_file(pool_file());
  std::vector<bytes> outputs;
  for (int run = 0; run < 3; ++run) {
    auto p = make_pool();
    ASSERT_EQ(p->init_pool(), 1);
    EXPECT_EQ(prompts.selections, 0);
    const bytes now = read_file(pool_file());
    EXPECT_NE(now, previous) << "run " << run;
    previous = now;
    outputs.push_back(draw(*p, 64));
  }
  EXPECT_NE(outputs[0], outputs[1]);
  EXPECT_NE(outputs[1], outputs[2]);
}

TEST_F(RandPool, LoadedPoolDependsOnTheLoginKey) {
  prime(*pool);
  ASSERT_EQ(pool->store_pool(wxString::FromUTF8(pool_file())), 1);
  const bytes stored = read_file(pool_file());
  prompts.selections = 0;
  auto a = make_pool();
  ASSERT_EQ(a->init_pool(), 1);
  // The load by the first pool has rewritten the file, so the saved bytes are put back. Both pools
  // then start from the same content and differ only in one bit of the key.
  write_file(pool_file(), stored);
  login_key.buf[5] ^= 1;
  auto b = make_pool();
  ASSERT_EQ(b->init_pool(), 1);
  // A changed key is not noticed as damage: the file still loads without a question and simply
  // deciphers to another state.
  EXPECT_EQ(prompts.selections, 0);
  EXPECT_NE(capacity_bytes(a->state), capacity_bytes(b->state));
}

TEST_F(RandPool, NotLoggedInNeitherReadsNorWritesThePoolFile) {
  prime(*pool);
  ASSERT_EQ(pool->store_pool(wxString::FromUTF8(pool_file())), 1);
  pool.reset();
  const stat_result before = look(pool_file());
  ASSERT_TRUE(before.exists);
  logged_in = 0;
  prompts.selections = 0;
  auto p = make_pool();
  // The pool file exists and has a good length, so being logged out is the sole reason why a
  // priming file is needed here.
  prompts.files.push_back(prime_file(7));
  prompts.typed.push_back("typed");
  EXPECT_EQ(p->init_pool(), 1);
  EXPECT_EQ(prompts.selections, 1) << "primes instead of reading the file";
  EXPECT_EQ(p->store_pool(wxString::FromUTF8(pool_file())), 0);
  wxString path = wxString::FromUTF8(pool_file());
  EXPECT_EQ(p->load_pool(&path), 0);
  // 5000 bytes pass at least two block ends, so developments during drawing are shown to leave the
  // file alone as well.
  draw(*p, 5000);
  const stat_result after = look(pool_file());
  EXPECT_EQ(after.content, before.content);
  EXPECT_EQ(after.mtime_ns, before.mtime_ns);
  // Nor is a missing file created.
  fs::remove(pool_file());
  auto q = make_pool();
  // No typed text is queued this time, which is what brings up the warning about the char-line
  // below. The initialisation succeeds without it.
  prompts.files.push_back(prime_file(8));
  EXPECT_EQ(q->init_pool(), 1);
  EXPECT_EQ(q->store_pool(wxString::FromUTF8(pool_file())), 0);
  EXPECT_FALSE(fs::exists(pool_file()));
  EXPECT_TRUE(log.saw("Warning\nno additional entropy from char-line given"));
}

TEST_F(RandPool, ReseedLimitTable) {
  for (std::uint32_t L = 0; L <= 24; ++L) {
    SCOPED_TRACE(L);
    // Each value has L bytes of 0x11 below a zero top byte, so it is the significant length that
    // must count and not the number of bytes given. With L = 8 nine bytes are set and the limit is
    // 256; with L = 7 eight bytes are set and the limit stays at 10.
    bytes v(L + 1, 0x11);
    v[L] = 0;
    pool->state.set_bytes(v.data(), std::int32_t(v.size()));
    const std::uint64_t want = L >= 20   ? 0x7F000000u
                               : L >= 16 ? 1u << 24
                               : L >= 12 ? 1u << 16
                               : L >= 8  ? 1u << 8
                                         : 10u;
    // The return value is 1 just for the highest step, from 20 significant bytes on; the shorter
    // states get their limit but report 0.
    EXPECT_EQ(pool->set_reseed_limit(), L >= 20 ? 1 : 0);
    EXPECT_EQ(pool->reseed_limit, want);
  }
}

TEST_F(RandPool, SelectionRulesMissingEmptyAndFourAttempts) {
  const std::string two = path("two.bin"), three = path("three.bin");
  write_file(two, {1, 2});
  write_file(three, {1, 2, 3});
  // Files that cannot be found and files that are too short use up attempts alike. Two bytes are
  // refused and three are enough, so the fourth and last attempt succeeds.
  prompts.files = {wxString::FromUTF8(path("missing.bin")), wxString::FromUTF8(two),
                   wxString::FromUTF8(path("missing2.bin")), wxString::FromUTF8(three)};
  EXPECT_EQ(pool->init_pool(), 1) << "the fourth selection is still taken";
  EXPECT_EQ(prompts.selections, 4);
  EXPECT_TRUE(log.saw("Error, File does not exist!\nSelect somethin reasonable!!"));
  EXPECT_TRUE(log.saw("Error, File is empty (or near empty)\nselect something reasonable!!"));

  // The successful start above wrote a pool file; with it in place the next pool would load and
  // ask nothing.
  fs::remove(pool_file());
  auto p = make_pool();
  prompts.selections = 0;
  // The fifth answer would be acceptable, but must never be reached: the initialisation gives up
  // after four selections.
  prompts.files = {wxString::FromUTF8(two), wxString::FromUTF8(two), wxString::FromUTF8(two),
                   wxString::FromUTF8(two), wxString::FromUTF8(three)};
  EXPECT_EQ(p->init_pool(), 0);
  EXPECT_EQ(prompts.selections, 4);
  EXPECT_TRUE(log.saw("no success after four attempts\nQuillmark will be closing down"));
  EXPECT_EQ(p->needs_init, 1);
}

TEST_F(RandPool, FailedHashLeavesThePoolUninitialisedAndAsksAgain) {
  hash.fail_next = 1;
  bool placeholder_at_second_question = false;
  // Looks into the pool at the moment of the second question, between the failed hash and the next
  // attempt. The state must still be the one-byte placeholder and be marked uninitialised, so that
  // nothing from the failed attempt can be drawn.
  prompts.on_select = [&] {
    if (prompts.selections == 2)
      placeholder_at_second_question = pool->needs_init == 1 && pool->state.used == 1 &&
                                       pool->state.buf[0] == rand_pool::placeholder_value;
  };
  prompts.files = {prime_file(1), prime_file(2)};
  prompts.typed.push_back("typed");
  EXPECT_EQ(pool->init_pool(), 1);
  EXPECT_TRUE(placeholder_at_second_question);
  EXPECT_TRUE(log.saw(kHashFailed));
  EXPECT_EQ(hash.calls, 2);
  // The callback refers to a local variable and counts selections of the first pool, so it is
  // taken out before the second pool starts to ask.
  prompts.on_select = nullptr;

  // A hash that never works: the start fails and nothing is handed out.
  hash.fail_always = true;
  fs::remove(pool_file());
  auto p = make_pool();
  // One file for each of the four attempts, so that the start fails because of the hash and not
  // for want of a selection.
  for (std::uint32_t s = 1; s <= 4; ++s) prompts.files.push_back(prime_file(s));
  EXPECT_EQ(p->init_pool(), 0);
  EXPECT_EQ(p->needs_init, 1);
  bytes b(32, 0x55);
  EXPECT_EQ(p->get_bytes(32, b.data()), 0);
  EXPECT_EQ(b, bytes(32, 0));
  longnumber r(8);
  // A user of the pool has to fail with it: makerand leaves the number at length zero instead of
  // filling it from the placeholder.
  r.makerand(16, *p);
  r.setsize(true);
  EXPECT_EQ(r.used, 0u) << "no random number from a placeholder";
}

// The retry after a failed hash also works when the initialisation was started by a rejected file.
// The damage text comes first, then the hash error, and the second selection primes the pool.
TEST_F(RandPool, FailedHashWhenTheFileIsDamagedAsksAgain) {
  write_file(pool_file(), lcg_bytes(100, 3));  // damaged: too short
  hash.fail_next = 1;
  prompts.files = {prime_file(1), prime_file(2)};
  EXPECT_EQ(pool->init_pool(), 1);
  EXPECT_TRUE(log.saw(kDamaged));
  EXPECT_TRUE(log.saw(kHashFailed));
  EXPECT_TRUE(log.saw("pool preset from filename."));
  EXPECT_EQ(prompts.selections, 2);
}

TEST_F(RandPool, TruncatedPoolFileLeadsToPriming) {
  prime(*pool);
  ASSERT_EQ(pool->store_pool(wxString::FromUTF8(pool_file())), 1);
  bytes stored = read_file(pool_file());
  // The cuts include 2006, one byte below the shortest accepted length, and 0, a file that exists
  // but is empty. Each pass cuts from the saved bytes, because priming has meanwhile rewritten the
  // file at full length.
  for (std::size_t cut : {std::size_t(1500), std::size_t(2006), std::size_t(4), std::size_t(0)}) {
    SCOPED_TRACE(cut);
    write_file(pool_file(), bytes(stored.begin(), stored.begin() + std::ptrdiff_t(cut)));
    prompts.selections = 0;
    log.clear();
    auto p = make_pool();
    prompts.files.push_back(prime_file(9));
    EXPECT_EQ(p->init_pool(), 1);
    EXPECT_EQ(prompts.selections, 1);
    EXPECT_TRUE(log.saw(kDamaged));
    EXPECT_TRUE(p->ready());
  }
}

TEST_F(RandPool, LoadKeepsTheWorkingLengthOfTheFile) {
  // A stored state whose enciphered form came out with its two top bytes
  // zero: the reader's recount makes it 2010 bytes long; the file's length
  // gives back the 2012 bytes it was enciphered as.
  bytes content = lcg_bytes(2012, 5);
  // The lowest byte comes first in the buffer, so the last two indexes are the top bytes that a
  // recount drops: 2012 becomes 2010.
  content[2010] = content[2011] = 0;
  longnumber enc(8);
  enc.set_bytes(content.data(), 2012);
  longnumber want(8);
  want.copy(enc, false);
  ASSERT_EQ(want.lonu_decode(login_key, "Gruvs_l", 2012), 1);
  // The counterexample: the same bytes deciphered without a length, which then runs over the
  // recounted 2010 bytes. It proves that the length matters to every byte range compared below and
  // not just to the two at the top.
  longnumber shortened(8);
  shortened.copy(enc, false);
  ASSERT_EQ(shortened.lonu_decode(login_key, "Gruvs_l"), 1);
  // The tail of four zero bytes makes a file of 2016 bytes, from which the reader has to work out
  // 2012 again.
  content.insert(content.end(), 4, 0);
  write_file(pool_file(), content);

  longnumber x(8);
  std::uint32_t stored = 0;
  ASSERT_EQ(pool_file::read_enciphered(x, wxString::FromUTF8(pool_file()), stored), 1);
  EXPECT_EQ(stored, 2012u);
  EXPECT_EQ(x.used, 2010u);
  ASSERT_EQ(x.lonu_decode(login_key, "Gruvs_l", stored), 1);
  EXPECT_EQ(bytes(x.buf, x.buf + 2012), bytes(want.buf, want.buf + 2012));
  EXPECT_NE(bytes(x.buf, x.buf + 2010), bytes(shortened.buf, shortened.buf + 2010))
      << "without the stored length it would decipher to another state";
}

// Stores with one time after another until the state's top byte is zero
// (about one store in 256); the clock value that gave it, or -1.
static std::int64_t store_until_top_byte_zero(rand_pool& p, const std::string& file) {
  // Each store mixes in the time and so develops a new state. With a chance of 1 in 256 per store,
  // about 78 hits are expected in 20000 tries, and finding none is practically impossible.
  for (std::int64_t t = 0; t < 20000; ++t) {
    // The clock holds its own copy of t, so it stays usable after this function returns; the pool
    // keeps the last time that was set.
    p.set_clock([t] { return t; });
    if (p.store_pool(wxString::FromUTF8(file)) != 1) return -1;
    // Checked right after the store and before anything else changes the state, so the file on
    // disk holds this very state when the function returns.
    if (p.state.buf[rand_pool::state_bytes - 1] == 0) return t;
  }
  return -1;
}

TEST_F(RandPool, StateWithZeroTopByteIsStoredAtFullLengthAndLoadsBack) {
  prime(*pool);
  const std::int64_t t = store_until_top_byte_zero(*pool, pool_file());
  ASSERT_GE(t, 0) << "no state with a zero top byte came up";
  EXPECT_EQ(read_file(pool_file()).size(), 2016u)
      << "the file's length must not depend on the state's value";
  longnumber s(8);
  // The store leaves the state at its working length in memory, so a copy is cut to 2011 bytes.
  // Its zero top byte stays part of the comparison because capacity_bytes is used rather than the
  // recounted length.
  s.copy(pool->state, false);
  s.resize(rand_pool::state_bytes, false);
  const bytes stored = capacity_bytes(s);
  EXPECT_EQ(file_state(pool_file(), login_key), stored);

  // Byte for byte the state enciphered at its full length, then the tail.
  longnumber enc(8);
  enc.set_bytes(stored.data(), std::int32_t(stored.size()));
  // The explicit length keeps the zero top byte in the enciphered form. Without it the cipher
  // would run over the recounted 2010 bytes, as the next test does on purpose.
  ASSERT_EQ(enc.lonu_encode(login_key, "Gruvs_l", rand_pool::state_bytes), 1);
  EXPECT_EQ(enc.used, 2012u);
  bytes want(enc.buf, enc.buf + enc.used);
  want.insert(want.end(), 4, 0);
  EXPECT_EQ(read_file(pool_file()), want);
  prompts.selections = 0;
  auto a = make_pool();
  ASSERT_EQ(a->init_pool(), 1);
  EXPECT_EQ(prompts.selections, 0) << "the file was loaded, not primed again";
  EXPECT_EQ(read_file(pool_file()).size(), 2016u);
}

TEST_F(RandPool, OlderShorterFileOfAZeroTopByteStateStillLoads) {
  // Earlier versions enciphered such a state at its recounted 2010 bytes and
  // wrote a 2014-byte file.
  prime(*pool);
  const std::int64_t t = store_until_top_byte_zero(*pool, pool_file());
  ASSERT_GE(t, 0);
  longnumber s(8);
  s.copy(pool->state, false);
  s.resize(rand_pool::state_bytes, false);
  const bytes stored = capacity_bytes(s);
  longnumber old(8);
  old.set_bytes(stored.data(), std::int32_t(stored.size()));
  // set_bytes recounts, so of the 2011 bytes given only 2010 remain in use. The byte below the top
  // one must not be zero for this to hold, which the pinned inputs provide.
  ASSERT_EQ(old.used, 2010u);
  ASSERT_EQ(old.lonu_encode(login_key, "Gruvs_l"), 1);
  ASSERT_EQ(old.used, 2010u);
  bytes content(old.buf, old.buf + old.used);
  // 2010 + 4 = 2014 bytes, inside the accepted range from 2007 to 2311.
  content.insert(content.end(), 4, 0);
  write_file(pool_file(), content);
  EXPECT_EQ(file_state(pool_file(), login_key), stored);
  prompts.selections = 0;
  auto p = make_pool();
  ASSERT_EQ(p->init_pool(), 1);
  EXPECT_EQ(prompts.selections, 0) << "the older file was loaded, not primed again";
  EXPECT_EQ(read_file(pool_file()).size(), 2016u) << "and rewritten at full length";

  // The same state in today's 2016-byte form loads to the same pool.
  longnumber full(8);
  full.set_bytes(stored.data(), std::int32_t(stored.size()));
  ASSERT_EQ(full.lonu_encode(login_key, "Gruvs_l", rand_pool::state_bytes), 1);
  bytes today(full.buf, full.buf + full.used);
  today.insert(today.end(), 4, 0);
  ASSERT_EQ(today.size(), 2016u);
  write_file(pool_file(), today);
  auto q = make_pool();
  ASSERT_EQ(q->init_pool(), 1);
  EXPECT_EQ(prompts.selections, 0);
  // Both files decipher to the same state, and what the load mixes in afterwards is the same for
  // both, so the pools must agree in their states and in the bytes they draw.
  EXPECT_EQ(capacity_bytes(q->state), capacity_bytes(p->state));
  EXPECT_EQ(draw(*q, 64), draw(*p, 64));
}

TEST_F(RandPool, FailedWriteKeepsTheOldFile) {
  prime(*pool);
  ASSERT_EQ(pool->store_pool(wxString::FromUTF8(pool_file())), 1);
  const bytes before = read_file(pool_file());
  // The folder is listed while it holds just a finished store, as the measure for finding staged
  // files left behind by a failed one.
  const std::vector<std::string> names = listing(dir_);
  // Every step before the rename, and the rename itself, failing in turn.
  using store_io::step_kind;
  for (int at : {1, 2}) {
    for (int error : {EIO, ENOSPC}) {
      SCOPED_TRACE(at);
      log.clear();
      {
        step_faults faults;
        // Step 1 is the fsync of the staged file and step 2 the rename. Both come before the pool
        // file is replaced, so its old content must survive, although the state in memory has
        // already moved on with the time mix.
        faults.fail_at(at, error);
        EXPECT_EQ(pool->store_pool(wxString::FromUTF8(pool_file())), 0);
        ASSERT_EQ(faults.kinds().back(), at == 1 ? step_kind::fsync : step_kind::rename);
      }
      EXPECT_EQ(read_file(pool_file()), before);
      EXPECT_EQ(listing(dir_), names) << "no staged file stays behind";
      EXPECT_TRUE(log.saw(wxString::FromUTF8("lonufil write error\n for: " + pool_file())))
          << log.all();
      EXPECT_TRUE(pool->ready()) << "the pool works on in memory";
    }
  }
  // The folder that cannot be flushed after the rename: reported too.
  log.clear();
  {
    step_faults faults;
    // Step 3 flushes the folder, when the rename has already put the new file in place. The store
    // reports failure because the replacement may not outlast a crash, but the old content is
    // gone, hence the check of the length alone.
    faults.fail_at(3, EIO);
    EXPECT_EQ(pool->store_pool(wxString::FromUTF8(pool_file())), 0);
    EXPECT_EQ(faults.kinds().back(), step_kind::sync_folder);
  }
  EXPECT_TRUE(log.saw(wxString::FromUTF8("lonufil write error\n for: " + pool_file())));
  EXPECT_EQ(read_file(pool_file()).size(), 2016u);
  EXPECT_EQ(listing(dir_), names);
}

TEST_F(RandPool, FullDiskAtTheCloseKeepsTheOldFile) {
  prime(*pool);
  ASSERT_EQ(pool->store_pool(wxString::FromUTF8(pool_file())), 1);
  const bytes before = read_file(pool_file());
  const std::vector<std::string> names = listing(dir_);
  {
    // The pool fits a stdio buffer: only the close meets the full disk.
    file_size_cap cap(1000);
    ASSERT_TRUE(cap.ok());
    EXPECT_EQ(pool->store_pool(wxString::FromUTF8(pool_file())), 0);
  }
  EXPECT_EQ(read_file(pool_file()), before);
  EXPECT_EQ(listing(dir_), names);
  EXPECT_TRUE(log.saw_part("lonufil write error")) << log.all();
}

// A crash before any disk step of the replacement, swept over every step:
// the pool file is then the older or the newer one whole, and a leftover
// staged file never blocks the next store.
TEST_F(RandPool, CrashAtEveryStepOfTheReplacementKeepsOnePoolWhole) {
  prime(*pool);
  const wxString file = wxString::FromUTF8(pool_file());
  ASSERT_EQ(pool->store_pool(file), 1);
  const bytes older = read_file(pool_file());
  const auto store = [&] { pool->store_pool(file); };
  // The change made whole in a child: the newer file.
  ASSERT_EQ(crash_child_at(1000, store), 0);
  const bytes newer = read_file(pool_file());
  ASSERT_EQ(newer.size(), 2016u);
  ASSERT_NE(newer, older);
  int steps = 0, old_seen = 0, new_seen = 0;
  // Moves the crash one step further each time until a child gets through, which ends the loop.
  // New steps in the replacement are swept without a change here, but the counts below then have
  // to follow.
  for (int at = 1;; ++at) {
    write_file(pool_file(), older);
    const int r = crash_child_at(at, store);
    if (r == 0) break;
    ASSERT_EQ(r, crashed_at_step) << at;
    ++steps;
    const bytes now = read_file(pool_file());
    if (now == older) ++old_seen;
    else if (now == newer) ++new_seen;
    else ADD_FAILURE() << "step " << at << ": " << now.size() << " bytes of neither pool";
  }
  EXPECT_EQ(steps, 3);  // fsync, rename, folder flush
  // Crashes before the fsync and before the rename leave the older file. Before the folder flush
  // the rename is done, so the newer one is seen.
  EXPECT_EQ(old_seen, 2);
  EXPECT_EQ(new_seen, 1);
  // Leftover staged files block nothing: the next store and load succeed.
  write_file(pool_file(), older);
  EXPECT_EQ(pool->store_pool(file), 1);
  const int asked = prompts.selections;
  auto q = make_pool();
  EXPECT_EQ(q->init_pool(), 1);
  EXPECT_EQ(prompts.selections, asked) << "the stored pool loads";
}

TEST_F(RandPool, FailedDevelopmentFailsTheDrawAndRepeatsNothing) {
  prime(*pool);
  // Kept to show at the end that the recovered pool does not hand out bytes again that were drawn
  // before the failure.
  const bytes seen = draw(*pool, 3000);
  // A one-byte state cannot be developed.
  longnumber v(8);
  v.set_int(77);
  log.clear();
  // The second argument is the length the state is to have afterwards, so 1 shrinks it to a single
  // byte. The mix-in itself reports the failure and raises the alert.
  EXPECT_EQ(pool->mix_pool_lonu(&v, 1), 0);
  EXPECT_EQ(pool->state.capacity, 1u);
  EXPECT_FALSE(pool->ready());
  EXPECT_TRUE(log.saw(kAlert));
  EXPECT_EQ(pool->next_byte(), 0);
  EXPECT_TRUE(pool->draw_failed());
  // An explicit development fails too, with the alert.
  log.clear();
  EXPECT_EQ(pool->develop_pool(1), 0);
  EXPECT_TRUE(log.saw(kAlert));
  // Cleared after the explicit development, so that what follows shows the draws alone: they fail
  // quietly, while explicit calls raise the alert again.
  log.clear();
  bytes b(100, 0x33);
  EXPECT_EQ(pool->get_bytes(100, b.data()), 0);
  EXPECT_EQ(b, bytes(100, 0));
  EXPECT_EQ(capacity_bytes(pool->output), bytes(pool->output.capacity, 0))
      << "the output never holds the undeveloped state";
  EXPECT_TRUE(log.texts().empty()) << "failed draws do not repeat the alert";
  // A mix-in back to full length brings the pool back.
  pool->mix_pool_time();
  EXPECT_EQ(pool->state.capacity, 2011u);
  EXPECT_TRUE(pool->ready());
  const bytes after = draw(*pool, 64);
  EXPECT_FALSE(pool->draw_failed());
  // Looks for the first 16 new bytes anywhere in the 3000 old ones, not just at the same position.
  // Reaching the end means no repetition; a match by chance is out of the question at that length.
  EXPECT_EQ(std::search(seen.begin(), seen.end(), after.begin(), after.begin() + 16), seen.end());
}

TEST_F(RandPool, MixInsRenewTheOutputAndKeepTheirLength) {
  prime(*pool);
  draw(*pool, 100);
  const bytes out_before = capacity_bytes(pool->output);
  const bytes state_before = capacity_bytes(pool->state);
  EXPECT_EQ(pool->mix_pool_text("a remix text", 0), 1);
  EXPECT_EQ(pool->state.capacity, 2011u);
  // 100 bytes of the block had been drawn. The mix-in drops the rest and starts a new block at
  // position 0, so no byte of the old output is handed out after it.
  EXPECT_EQ(pool->out_pos, 0);
  EXPECT_EQ(pool->develop_count, 0u);
  EXPECT_NE(capacity_bytes(pool->state), state_before);
  EXPECT_NE(capacity_bytes(pool->output), out_before);
  longnumber v(8);
  v.set_int(12345);
  // The last argument sets the length of the state: 3000 is taken over, 0 keeps what is there, and
  // the time mix always goes back to 2011.
  EXPECT_EQ(pool->mix_pool_value(1, &v, 3000), 1);
  EXPECT_EQ(pool->state.capacity, 3000u);
  EXPECT_EQ(pool->mix_pool_lonu(&v, 0), 1);
  EXPECT_EQ(pool->state.capacity, 3000u);
  EXPECT_EQ(pool->mix_pool_time(), 1);
  EXPECT_EQ(pool->state.capacity, 2011u);
}

TEST_F(RandPool, OffTheMainThreadAnUninitialisedPoolRefusesWithoutAsking) {
  int r = -1;
  std::uint8_t b = 1;
  std::thread t([&] {
    b = pool->next_byte();
    // Asked inside the thread, because draw_failed() answers for the thread that calls it. The
    // start values -1 and 1 make sure that both results really come from the thread.
    r = pool->draw_failed() ? 0 : 1;
  });
  t.join();
  EXPECT_EQ(r, 0);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(prompts.selections, 0);
}

TEST_F(RandPool, SelfTestStaysBelowTheThreshold) {
  prime(*pool);
  log.clear();
  pool->ciquad_test();
  ASSERT_EQ(log.texts().size(), 2u);
  double value = 1e9;
  ASSERT_TRUE(log.texts()[0].StartsWith("Ciquad value is: "));
  // The prefix checked above is 17 characters long, and the number runs from there to the next
  // space. ToCDouble expects a decimal point whatever the locale is.
  log.texts()[0].Mid(17).BeforeFirst(' ').ToCDouble(&value);
  EXPECT_LT(value, 400.0);
}

namespace {

// Writes lower-case digits, unlike to_hex in published_kat.h. The golden values are compared as
// text, so they have to be lower case too.
std::string hex_of(const bytes& b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (std::uint8_t v : b) {
    s += d[v >> 4];
    s += d[v & 15];
  }
  return s;
}

std::map<std::string, std::string> load_golden() {
  std::map<std::string, std::string> g;
  // A file that cannot be opened gives an empty map, which the golden test turns into a failure.
  // The separator must be exactly " = ", and nothing is trimmed, so blanks at the end of a line
  // become part of the value.
  std::ifstream in(std::string(QK_TEST_DATA) + "/pool_golden.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find(" = ");
    if (eq != std::string::npos) g[line.substr(0, eq)] = line.substr(eq + 3);
  }
  return g;
}

}  // namespace

// The pool's bytes for fixed inputs (priming file, typed text, time, key),
// frozen: priming, drawing across a development, storing, loading.
TEST_F(RandPool, GoldenBytes) {
  const auto golden = load_golden();
  ASSERT_FALSE(golden.empty());
  std::map<std::string, std::string> got;
  prime(*pool);
  got["primed_draw_48"] = hex_of(draw(*pool, 48));
  // Stops at 48 + 1952 = 2000, eight bytes before the end of the block. The next 16 bytes are then
  // eight from the old block and eight from the developed one.
  draw(*pool, 2008 - 48 - 8);
  got["across_develop_16"] = hex_of(draw(*pool, 16));
  ASSERT_EQ(pool->store_pool(wxString::FromUTF8(pool_file())), 1);
  const bytes file = read_file(pool_file());
  got["stored_size"] = std::to_string(file.size());
  got["stored_head_32"] = hex_of(bytes(file.begin(), file.begin() + 32));
  // The order of the steps is part of the frozen values: one more draw, store or mix-in anywhere
  // above changes the entries after it.
  got["after_store_draw_16"] = hex_of(draw(*pool, 16));
  pool.reset();
  auto p = make_pool();
  ASSERT_EQ(p->init_pool(), 1);
  got["loaded_draw_48"] = hex_of(draw(*p, 48));
  // Not the file stored above but the one that the load wrote in its place.
  const bytes rewritten = read_file(pool_file());
  got["rewritten_head_32"] = hex_of(bytes(rewritten.begin(), rewritten.begin() + 32));
  ASSERT_EQ(pool_remix(*p, scratch, "Type something irregular into this field"), 1);
  got["remixed_draw_16"] = hex_of(draw(*p, 16));
  // Goes through the values obtained here, so a value without a golden entry fails, while a golden
  // entry that no step produces goes unnoticed.
  for (const auto& [k, v] : got) {
    SCOPED_TRACE(k);
    const auto it = golden.find(k);
    EXPECT_TRUE(it != golden.end() && it->second == v) << k << " = " << v;
  }
}

TEST_F(RandPool, RemixWithTypedTextWarnsForShortTexts) {
  const wxString warning = "Warning!!!\n Random Longnumber too short\n WEAK random numbers!";
  const wxString success = "PRNG has been successfully remixed \nwith input string";
  prime(*pool);
  struct remix_case {
    wxString text;
    bool warns;
  } cases[] = {{"", false},
               {"x", false},
               {"xy", true},
               {wxString('a', 24), true},
               {wxString('a', 25), false},
               {wxString::FromUTF8("\xc3\xa4\xc3\xb6\xc3\xbc\xc3\x9f irregular"), true},
               {"Type something irregular into this field", false}};
  // Texts of no or one character pass without a warning, those of 2 and 24 bring it, and 25 is
  // long enough. The text with umlauts has 14 characters or 18 bytes in UTF-8, so it is short by
  // either count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.utf8_string());
    log.clear();
    const bytes before = capacity_bytes(pool->state);
    EXPECT_EQ(pool_remix(*pool, scratch, c.text), 1);
    EXPECT_EQ(log.saw(warning), c.warns);
    ASSERT_FALSE(log.texts().empty());
    EXPECT_EQ(log.texts().back(), success);
    EXPECT_NE(capacity_bytes(pool->state), before) << "even an empty text remixes";
    EXPECT_EQ(pool->state.capacity, 2011u);
    EXPECT_TRUE(pool->ready());
  }
  // A one-byte text is absorbed unscrambled: it stays as typed.
  pool_remix(*pool, scratch, "q");
  scratch.setsize(true);
  EXPECT_EQ(scratch.used, 1u);
  EXPECT_EQ(scratch.buf[0], 'q');
}

// One drawer at a time: a draw that a second thread starts while the first
// thread's draw runs (here: while that draw waits for the file selector of
// its on-demand initialisation) is refused, zeroed, reported and counted,
// and leaves the running draw and the pool as they were.
TEST_F(RandPool, DrawOfASecondThreadDuringADrawIsRefused) {
  prompts.files.push_back(prime_file());
  prompts.typed.push_back("abc");
  bytes other(32, 0xAA);
  int other_result = -1;
  bool other_failed = false;
  longnumber other_lonu(8);
  int other_fill = -1;
  std::uint8_t other_byte = 0xEE;
  std::uint32_t other_u32 = 1;
  std::uint16_t other_u16 = 1;
  int other_mix = -1;
  // The callback runs in the middle of the first draw, so the second thread's calls surely overlap
  // with it. Waiting for that thread here works only because the pool refuses at once; if it made
  // the second drawer wait for the first, join would never return.
  prompts.on_select = [&] {
    std::thread t([&] {
      other_result = pool->get_bytes(int(other.size()), other.data());
      other_failed = pool->draw_failed();
      other_fill = pool->fill_lonu(&other_lonu, 8);
      other_byte = pool->next_byte();
      other_u32 = pool->get_u32();
      other_u16 = pool->get_u16();
      other_mix = pool->mix_pool_time();
    });
    t.join();
  };
  pool->next_byte();
  // Failure is kept per thread: the refusals seen by the other thread leave the running draw and
  // its result untouched.
  EXPECT_FALSE(pool->draw_failed());
  EXPECT_EQ(pool->needs_init, 0);
  EXPECT_EQ(other_result, 0);
  EXPECT_TRUE(other_failed);
  EXPECT_EQ(other, bytes(32, 0));
  EXPECT_EQ(other_fill, 0);
  EXPECT_EQ(other_byte, 0);
  EXPECT_EQ(other_u32, 0u);
  EXPECT_EQ(other_u16, 0u);
  EXPECT_EQ(other_mix, 0);
  // One for each of the six calls in the thread: get_bytes, fill_lonu, next_byte, get_u32, get_u16
  // and mix_pool_time. A mix-in counts like a draw, while asking draw_failed() does not.
  EXPECT_EQ(pool->refused_draws(), 6u);
  EXPECT_EQ(log.count(rand_pool::draw_refused_text), 6u);

  // Afterwards another thread draws as usual, and its draw_failed() is its own.
  prompts.on_select = nullptr;
  bool later_failed = true;
  int later = -1;
  std::thread t([&] {
    later = pool->get_bytes(int(other.size()), other.data());
    later_failed = pool->draw_failed();
  });
  t.join();
  EXPECT_EQ(later, 1);
  EXPECT_FALSE(later_failed);
  EXPECT_EQ(pool->refused_draws(), 6u);
}
