// The stream file ciphers (F_cnt, flight, threefish, chimera) through the
// entry points and their own operations: round trips for every name and
// caller triple, body lengths, the body's structure checked with the
// primitives alone, worker batching and thread failures, naming, refusals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cipher_test_util.h"
#include "engine/cipher_dispatch.h"
#include "engine/cipher_table.h"
#include "engine/gruvfish_file.h"
#include "engine/stream_cnt.h"
#include "engine/stream_flight.h"
#include "engine/threefish_file.h"
#include "primitives/gruvs.h"
#include "primitives/threefish.h"

namespace {

using namespace cipher_test;

// One parameter of the round trip suite: a cipher name with one set of rounds, depth and half that
// a real caller uses for it.
struct stream_case {
  std::string name;
  cipher_triple t;
};

// GoogleTest finds this function by its name and uses it to show the parameter in failure
// messages; without it the struct would be printed as raw bytes.
void PrintTo(const stream_case& c, std::ostream* os) {
  *os << c.name << " (" << c.t.rounds << ", " << c.t.depth << ", " << c.t.half << ")";
}

// Collects the cases from the cipher table itself, so a stream cipher added there is tested
// without a change here. Block ciphers are skipped, and so is a caller that has no triple for a
// name.
std::vector<stream_case> all_stream_cases() {
  std::vector<stream_case> cases;
  for (const cipher_info* c = cipher_table_begin(); c != cipher_table_end(); ++c) {
    if (is_block_family(c->family)) continue;
    // Starts afresh for each cipher. Callers often share a triple, and two equal cases would get
    // the same test name, which GoogleTest does not accept within one suite.
    std::vector<cipher_triple> seen;
    for (cipher_caller who : {cipher_caller::locking, cipher_caller::store_writer,
                              cipher_caller::password_tool}) {
      cipher_triple t{};
      if (!caller_triple(c->name, who, t)) continue;
      bool dup = false;
      for (const cipher_triple& s : seen)
        dup = dup || (s.rounds == t.rounds && s.depth == t.depth && s.half == t.half);
      if (!dup) {
        seen.push_back(t);
        cases.push_back({c->name, t});
      }
    }
  }
  return cases;
}

// Builds the test name from the same four values that are used to drop duplicates, so names stay
// distinct. GoogleTest allows only letters, digits and underscores here.
std::string case_name(const ::testing::TestParamInfo<stream_case>& info) {
  const stream_case& c = info.param;
  return c.name + "_" + std::to_string(c.t.rounds) + "_" + std::to_string(c.t.depth) + "_" +
         std::to_string(c.t.half);
}

// Length of the IV block of a stream body.
int iv_bytes(const stream_case& c) {
  const cipher_family f = find_cipher(c.name)->family;
  // Threefish and gruvfish have an IV block of fixed length whatever the triple says; the
  // remaining stream ciphers use half, for example 480 or 512.
  if (f == cipher_family::threefish) return 128;
  if (f == cipher_family::gruvfish) return 512;
  return c.t.half;
}

// Shortens the calls to the three entry points by filling in the test key and the arguments that
// do not vary. enc and dec let the engine form the output path from the marker, while dec2 names
// the output and skips a given number of leading bytes.
class stream_files : public folder_test {
protected:
  bool enc(const std::string& plain, const std::string& name, cipher_triple t, pool_tap& tap) {
    return encipher_by_algo(tap, plain.c_str(), test_key().data(), int(test_key().size()),
                            t.rounds, t.depth, t.half, 1, name, false);
  }
  bool dec(const std::string& cipher, const std::string& name, cipher_triple t) {
    return decipher_by_algo(cipher.c_str(), test_key().data(), int(test_key().size()), t.rounds,
                            t.depth, t.half, 1, name, false);
  }
  // The cipher body starts at offset in the file, so a body stored behind a header can be read
  // without copying it out first.
  bool dec2(std::uint64_t offset, const std::string& file, const std::string& out,
            const std::string& name, cipher_triple t) {
    return decipher_by_algo2(offset, file.c_str(), out.c_str(), test_key().data(),
                             int(test_key().size()), t.rounds, t.depth, t.half, 1, name, false);
  }
  const std::uint8_t* key() const { return test_key().data(); }
  int keylen() const { return int(test_key().size()); }
};

class StreamRoundTrip : public stream_files, public ::testing::WithParamInterface<stream_case> {};

TEST_P(StreamRoundTrip, SizesAroundTheBlockThroughAllThreeEntries) {
  const stream_case& sc = GetParam();
  const cipher_info* c = find_cipher(sc.name);
  const std::int64_t n = iv_bytes(sc);
  seeded_tap tap(0x52);
  const std::string plain = path("plain.dat");
  const std::string cipher = plain + c->marker;
  // The sizes cover the empty file, both sides of one block, and 4 and 5 as well as 8 and 9
  // blocks, where the counter mode changes from the calling thread to batches of workers.
  for (std::int64_t size : {std::int64_t(0), std::int64_t(1), n - 1, n, n + 1, 4 * n, 5 * n,
                            8 * n, 9 * n + 3}) {
    SCOPED_TRACE("size " + std::to_string(size));
    const bytes data = seeded_bytes(std::size_t(size), std::uint64_t(size) + 5);
    put(plain, data);
    ASSERT_TRUE(enc(plain, sc.name, sc.t, tap));
    // The body is the IV block followed by as many bytes as the plain file has; nothing is padded.
    // With a 480-byte IV block, one plain byte gives 481.
    EXPECT_EQ(length(cipher), n + size);
    EXPECT_EQ(get(plain), data);
    // With the plain file gone, the comparison below can only succeed if deciphering wrote it
    // anew.
    std::filesystem::remove(plain);
    ASSERT_TRUE(dec(cipher, sc.name, sc.t));
    EXPECT_EQ(get(plain), data);

    ASSERT_TRUE(dec2(0, cipher, path("out0"), sc.name, sc.t));
    EXPECT_EQ(get(path("out0")), data);
    // Puts 40 unrelated bytes in front of the body, to check that the offset is applied to the IV
    // block and to the data alike.
    bytes framed = seeded_bytes(40, 9);
    const bytes body = get(cipher);
    framed.insert(framed.end(), body.begin(), body.end());
    put(path("framed"), framed);
    ASSERT_TRUE(dec2(40, path("framed"), path("out40"), sc.name, sc.t));
    EXPECT_EQ(get(path("out40")), data);
    for (const char* f : {"out0", "out40", "framed"}) std::filesystem::remove(path(f));
    // Both the cipher and the framed copies are removed in each round, so that the final listing
    // shows any temporary file the engine leaves behind.
    std::filesystem::remove(cipher);
  }
  EXPECT_EQ(listing(), std::vector<std::string>{"plain.dat"});
}

INSTANTIATE_TEST_SUITE_P(AllNames, StreamRoundTrip, ::testing::ValuesIn(all_stream_cases()),
                         case_name);

// ---- Worker batching ----------------------------------------------------------

// Counts the workers started, and fails one start or one development on
// request; the work itself goes to an inner runner.
class counting_runner : public kdev_runner {
public:
  explicit counting_runner(kdev_runner& inner) : inner_(inner) {}
  // The count goes up before the failure is decided, so a refused start is included in started.
  // The inner runner never sees that job, and there is nothing to join for it.
  kdev_start start(kdev_job& job) override {
    const int index = started++;
    if (index == fail_start_at) return fail_with;
    const kdev_start s = inner_.start(job);
    return s;
  }
  // Joins the inner worker first and only then clears the result, as the worker could otherwise
  // still write to it. Joins are counted from 0 for this purpose.
  void wait(kdev_job& job) override {
    inner_.wait(job);
    ++joined;
    if (joined - 1 == fail_result_at) job.result = 0;
  }
  int started = 0;
  int joined = 0;
  // Counts from 0, and -1 matches no start, so by default the runner only counts. fail_result_at
  // works in the same way.
  int fail_start_at = -1;
  kdev_start fail_with = kdev_start::create_failed;
  int fail_result_at = -1;

private:
  kdev_runner& inner_;
};

using CounterWorkers = stream_files;

TEST_F(CounterWorkers, BatchesOfFourWhileMoreThanFourBlocksRemain) {
  const int n = 480;
  struct row {
    int blocks;
    int workers;
  };
  // A batch of four starts only while more than four whole blocks are left. With 8 blocks one
  // batch leaves 4, which stay on the calling thread; with 9 blocks a second batch runs, making 8
  // workers.
  for (const row& r : {row{0, 0}, row{4, 0}, row{5, 4}, row{8, 4}, row{9, 8}, row{13, 12}}) {
    // A tail of 17 bytes must not change the number of workers, since only whole blocks count.
    for (int extra : {0, 17}) {
      SCOPED_TRACE(std::to_string(r.blocks) + " blocks + " + std::to_string(extra));
      const bytes data = seeded_bytes(std::size_t(r.blocks * n + extra), 3);
      put(path("p"), data);
      kdev_inline_runner inline_runner;
      counting_runner counting(inline_runner);
      seeded_tap tap(11);
      ASSERT_EQ(encipher_cnt_mt(tap, path("p").c_str(), key(), keylen(), 3, n, 2, "F_cnt_1c",
                                false, &counting),
                1);
      EXPECT_EQ(counting.started, r.workers);
      EXPECT_EQ(counting.joined, r.workers);
      // Moves the first result aside, as the threaded runs below write to the same path.
      std::filesystem::rename(path("p_1c"), path("inline_1c"));
      // The same file with real threads: the same bytes.
      for (int kind = 0; kind < 2; ++kind) {
        kdev_thread_runner threads;
        kdev_pool_runner pool;
        // A fresh tap with the same seed gives the same IV. Without it the files would differ even
        // if the threads worked correctly.
        seeded_tap again(11);
        ASSERT_EQ(encipher_cnt_mt(again, path("p").c_str(), key(), keylen(), 3, n, 2, "F_cnt_1c",
                                  false, kind == 0 ? static_cast<kdev_runner*>(&threads) : &pool),
                  1);
        EXPECT_EQ(get(path("p_1c")), get(path("inline_1c"))) << "runner " << kind;
      }
      // Deciphering has to split the work in the same way, so it is counted with a new runner.
      counting_runner dcount(inline_runner);
      ASSERT_EQ(decipher_cnt_mt(0, path("p_1c").c_str(), path("back").c_str(), key(), keylen(), 3,
                                n, 2, "F_cnt_1c", false, &dcount),
                1);
      EXPECT_EQ(dcount.started, r.workers);
      EXPECT_EQ(get(path("back")), data);
    }
  }
}

TEST_F(CounterWorkers, ThreadedEqualsSingleThreadForEveryName) {
  // 23 whole blocks and a tail: five batches of four, then three blocks and the tail on the
  // calling thread.
  const bytes data = seeded_bytes(23 * 512 + 100, 4);
  put(path("p"), data);
  for (const char* name : {"F_cnt_1c", "F_cnt_1d", "W_ryo_9h"}) {
    SCOPED_TRACE(name);
    kdev_inline_runner single;
    seeded_tap t1(12), t2(12);
    ASSERT_EQ(encipher_cnt_mt(t1, path("p").c_str(), key(), keylen(), 4, 512, 2, name, false,
                              &single),
              1);
    const std::string marker = find_cipher(name)->marker;
    const bytes one = get(path("p") + marker);
    // No runner is passed, so this run uses the function's default one and is compared with the
    // inline result read just before.
    ASSERT_EQ(encipher_cnt_mt(t2, path("p").c_str(), key(), keylen(), 4, 512, 2, name, false), 1);
    EXPECT_EQ(get(path("p") + marker), one);
  }
}

TEST_F(CounterWorkers, ThreadFailuresEndTheRunWithTheirMessages) {
  // 20 blocks give several batches, so a start can fail both in the first batch and in a later
  // one.
  put(path("p"), seeded_bytes(20 * 480, 5));
  struct row {
    // Start 4 is the first of the second batch and brings the text with t0 again, like start 0.
    // Starts 2 and 7, later in their batches, bring t1.
    int fail_at;
    kdev_start how;
    const char* first;
    const char* second;
  };
  const row rows[] = {
      {0, kdev_start::create_failed, "Can't create the thread!",
       "error in encipher file cntmode multithread t0"},
      {2, kdev_start::create_failed, "Can't create the thread!",
       "error in encipher file cntmode multithread t1"},
      {4, kdev_start::create_failed, "Can't create the thread!",
       "error in encipher file cntmode multithread t0"},
      {7, kdev_start::run_failed, "Can't Run the thread!",
       "error in encipher file cntmode multithread t1"},
  };
  // An older cipher file stands at the output path; every failed run must leave it as it is.
  put(path("p_1c"), bytes{'o', 'l', 'd'});
  for (const row& r : rows) {
    SCOPED_TRACE(r.fail_at);
    kdev_thread_runner threads;
    counting_runner failing(threads);
    failing.fail_start_at = r.fail_at;
    failing.fail_with = r.how;
    seeded_tap tap(1);
    recording_reporter rec;
    EXPECT_EQ(encipher_cnt_mt(tap, path("p").c_str(), key(), keylen(), 3, 480, 2, "F_cnt_1c",
                              false, &failing),
              0);
    ASSERT_EQ(rec.messages().size(), 2u);
    EXPECT_EQ(rec.messages()[0], r.first);
    EXPECT_EQ(rec.messages()[1], r.second);
    // Both messages are timed ones of three seconds: first what went wrong with the thread, then
    // where.
    EXPECT_EQ(rec.thrown_seconds(), (std::vector<int>{3, 3}));
    // Starts are counted from 0, so a failure at start 2 means that workers 0 and 1 were running.
    // They use memory of the run and must be joined before it returns.
    EXPECT_EQ(failing.joined, r.fail_at) << "every worker started is joined";
    EXPECT_EQ(get(path("p_1c")), (bytes{'o', 'l', 'd'})) << "no output, the older file kept";
  }
  // The decipherment shows the same texts.
  kdev_inline_runner single;
  seeded_tap tap(1);
  // This run succeeds and replaces the old file, which gives the decipherment below a valid body
  // to work on.
  ASSERT_EQ(encipher_cnt_mt(tap, path("p").c_str(), key(), keylen(), 3, 480, 2, "F_cnt_1c",
                            false, &single),
            1);
  counting_runner failing(single);
  failing.fail_start_at = 0;
  recording_reporter rec;
  EXPECT_EQ(decipher_cnt_mt(0, path("p_1c").c_str(), path("back").c_str(), key(), keylen(), 3,
                            480, 2, "F_cnt_1c", false, &failing),
            0);
  ASSERT_EQ(rec.messages().size(), 2u);
  EXPECT_EQ(rec.messages()[1], "error in encipher file cntmode multithread t0");
  // A failed decipherment must leave no partial plain file.
  EXPECT_FALSE(exists(path("back")));
}

TEST_F(CounterWorkers, AFailedDevelopmentInAWorkerFailsTheRun) {
  put(path("p"), seeded_bytes(20 * 480, 5));
  kdev_pool_runner pool;
  counting_runner failing(pool);
  // The sixth join, counted from 0, reports a failed development. It belongs to the second batch,
  // so one good batch has already passed.
  failing.fail_result_at = 5;
  seeded_tap tap(1);
  recording_reporter rec;
  EXPECT_EQ(encipher_cnt_mt(tap, path("p").c_str(), key(), keylen(), 3, 480, 2, "F_cnt_1c",
                            false, &failing),
            0);
  // The failure is seen at join index 5, so six joins must have taken place. The pool may have
  // started more work by then, which is why no exact number is asked for.
  EXPECT_GE(failing.joined, 6);
  EXPECT_EQ(failing.joined, failing.started)
      << "every block started ahead is joined before the run ends";
  EXPECT_EQ(rec.messages().size(), 1u);
  // The first batch had succeeded, yet nothing of it may remain at the output path.
  EXPECT_FALSE(exists(path("p_1c")));
}

// ---- Body structure, checked with the primitives ----------------------------------

using StreamStructure = stream_files;

TEST_F(StreamStructure, CounterModeIvBlockAndCounterStartAtTheIv) {
  // An all-0xFF IV: K(0) is the development of FF..FF, K(1) that of zero.
  class ff_tap : public pool_tap {
  public:
    // Answers every request with 0xFF, whether a single byte or a block is asked for, so the IV is
    // known and its first increment has to carry through all bytes.
    bool next_byte(std::uint8_t& out) override {
      out = 0xFF;
      return true;
    }
    bool get_bytes(std::uint8_t* out, int count) override {
      std::memset(out, 0xFF, std::size_t(count));
      return true;
    }
  } tap;
  const int n = 480;
  // The plain data is all zero, so what follows the IV block in the body is the key stream itself.
  put(path("z"), bytes(std::size_t(2 * n + 5), 0));
  ASSERT_EQ(encipher_cnt_mt(tap, path("z").c_str(), key(), keylen(), 3, n, 2, "F_cnt_1c", false),
            1);
  const bytes body = get(path("z_1c"));
  // The IV block of 480 bytes, two whole blocks and the tail of 5.
  ASSERT_EQ(body.size(), std::size_t(3 * n + 5));
  bytes iv(static_cast<std::size_t>(n));
  // The body holds the IV in enciphered form. With a round count of -4 the Feistel step runs
  // backwards and gives the IV itself back.
  ASSERT_TRUE(feistel_block(n, keylen(), body.data(), iv.data(), key(), -4, 2, 0, nullptr, 9));
  EXPECT_EQ(iv, bytes(std::size_t(n), 0xFF));
  // The counter is little-endian: all 0xFF plus one wraps to zero, and the next step sets byte 0
  // to 1. Each value is then developed in place into its key stream block.
  bytes k0(std::size_t(n), 0xFF), k1(std::size_t(n), 0), k2(std::size_t(n), 0);
  k2[0] = 1;
  for (bytes* k : {&k0, &k1, &k2})
    ASSERT_TRUE(k_develop_f4(n, k->data(), 0, nullptr, keylen(), key(), 3, 9, nullptr));
  // The first data block uses the IV unchanged; counting starts after it. Threefish and chimera
  // differ here, as they add one before the first use.
  EXPECT_EQ(bytes(body.begin() + n, body.begin() + 2 * n), k0);
  EXPECT_EQ(bytes(body.begin() + 2 * n, body.begin() + 3 * n), k1);
  // The tail takes just the first 5 bytes of the third key stream block.
  EXPECT_EQ(bytes(body.begin() + 3 * n, body.end()), bytes(k2.begin(), k2.begin() + 5));
}

TEST_F(StreamStructure, FlightUsesItsOwnCodeOnTheCallingThread) {
  const int n = 512;
  const bytes data = seeded_bytes(std::size_t(6 * n), 8);
  put(path("f"), data);
  seeded_tap tap(21);
  ASSERT_TRUE(enc(path("f"), "flightx", {3, 1, 512}, tap));
  const bytes body = get(path("f_fx"));
  // The same seed again, to learn which IV the cipher drew.
  seeded_tap again(21);
  bytes iv(static_cast<std::size_t>(n)), got(static_cast<std::size_t>(n));
  again.get_bytes(iv.data(), n);
  // The last argument is 16 for flightx where F_cnt_1c uses 9. With the wrong one the IV would not
  // come back.
  ASSERT_TRUE(feistel_block(n, keylen(), body.data(), got.data(), key(), -4, 2, 0, nullptr, 16));
  EXPECT_EQ(got, iv);
  bytes k = iv;
  for (int i = 0; i < 6; ++i) {
    // Develops a copy, because k_develop_f4 works in place and the counter itself is still needed
    // for the next block.
    bytes ks = k;
    ASSERT_TRUE(k_develop_f4(n, ks.data(), 0, nullptr, keylen(), key(), 1, 16, nullptr));
    for (int j = 0; j < n; ++j) ks[j] ^= data[i * n + j];
    EXPECT_EQ(bytes(body.begin() + (i + 1) * n, body.begin() + (i + 2) * n), ks) << i;
    // Adds one to the little-endian counter. The whole work is in the loop condition, which moves
    // to the next byte only when the current one has wrapped to zero.
    for (int j = 0; j < n && ++k[j] == 0; ++j) {
    }
  }
  // A flightx body under the name "flight": right length, other bytes.
  std::filesystem::remove(path("f"));
  // The call reports success although the name does not match the body, because the name only
  // selects the developing code. The mismatch shows in the content alone.
  ASSERT_TRUE(dec2(0, path("f_fx"), path("f"), "flight", {3, 1, 512}));
  EXPECT_EQ(length(path("f")), std::int64_t(data.size()));
  EXPECT_NE(get(path("f")), data);
}

// The Threefish key and tweak the file ciphers derive from the test key.
threefish_key threefish_ctx(const bytes& key) {
  std::uint8_t* m = develop_o_malloc(int(key.size()), key.data(), 2, 2, 144, 0);
  threefish_key ctx;
  threefish_set_key(ctx, 1024, m, m + 128);
  std::free(m);
  return ctx;
}

// Little-endian increment over n bytes with carry; all 0xFF wraps to zero. It stops at the first
// byte that does not wrap.
void add_one(std::uint8_t* c, std::size_t n) {
  for (std::size_t i = 0; i < n && ++c[i] == 0; ++i) {
  }
}

TEST_F(StreamStructure, ThreefishIvBlockAndKeyStream) {
  const bytes data = seeded_bytes(1000, 2);
  put(path("t"), data);
  seeded_tap tap(31);
  ASSERT_TRUE(enc(path("t"), "threefish", {0, 0, 128}, tap));
  const bytes body = get(path("t_tf"));
  // 128 bytes of IV block and the 1000 data bytes without padding.
  ASSERT_EQ(body.size(), 1128u);
  const threefish_key ctx = threefish_ctx(test_key());
  bytes iv(128);
  // The IV block is the IV enciphered as a single Threefish block under the same key and tweak as
  // the data.
  threefish_decrypt_block_bytes(ctx, body.data(), iv.data());
  seeded_tap again(31);
  bytes drawn(128);
  again.get_bytes(drawn.data(), 128);
  EXPECT_EQ(iv, drawn);
  // Bytes 128k.. meet E(IV + 1 + k): 7 whole blocks and a 104-byte tail use
  // IV + 1 to IV + 8.
  bytes counter = iv, ks(128);
  for (std::size_t k = 0; k * 128 < data.size(); ++k) {
    // Counts before the first use: the IV itself has already been enciphered for the IV block, and
    // using it again would make the first key stream block equal to that stored block.
    add_one(counter.data(), 128);
    threefish_encrypt_block_bytes(ctx, counter.data(), ks.data());
    for (std::size_t j = 0; j < 128 && k * 128 + j < data.size(); ++j)
      ASSERT_EQ(body[128 + k * 128 + j] ^ ks[j], data[k * 128 + j]) << k << " " << j;
  }
}

TEST_F(StreamStructure, GruvfishIvBlockAndBothKeyStreams) {
  // One byte more than a block of 512, so the second round of both key streams is needed for just
  // one byte.
  const bytes data = seeded_bytes(513, 3);
  put(path("g"), data);
  seeded_tap tap(41);
  ASSERT_TRUE(enc(path("g"), "chimera", {4, 3, 512}, tap));
  const bytes body = get(path("g_ff"));
  ASSERT_EQ(body.size(), 1025u);
  // Second key, developed to 512 bytes for the Feistel step and the flight key stream. It is
  // allocated with malloc and freed at the end of the test.
  std::uint8_t* gk = develop_o_malloc(keylen(), key(), 3, 2, 512, 0);
  bytes iv(512);
  ASSERT_TRUE(dofeistel(512, 512, body.data(), iv.data(), gk, -4, 2, 0, nullptr, "flightx"));
  seeded_tap again(41);
  bytes drawn(512);
  again.get_bytes(drawn.data(), 512);
  EXPECT_EQ(iv, drawn);
  const threefish_key ctx = threefish_ctx(test_key());
  // The two counters share one IV: the Threefish counter starts from its first 128 bytes and the
  // flight counter from all 512.
  bytes c1(iv.begin(), iv.begin() + 128), c2 = iv;
  for (int k = 0; k < 2; ++k) {
    bytes ks(512), work(1024);
    // Four Threefish blocks of 128 bytes fill one 512-byte block, so c1 advances four times for
    // each single step of c2.
    for (int q = 0; q < 4; ++q) {
      add_one(c1.data(), 128);
      threefish_encrypt_block_bytes(ctx, c1.data(), ks.data() + 128 * q);
    }
    add_one(c2.data(), 512);
    // The work buffer takes the key in its first half and the counter in its second. After
    // dev_flight_2 only the second half is used as key stream.
    std::memcpy(work.data(), gk, 512);
    std::memcpy(work.data() + 512, c2.data(), 512);
    ASSERT_TRUE(dev_flight_2(work.data(), 1024, 1));
    // Taking both key streams off the body must give the plain byte; the order does not matter,
    // since both are applied by XOR.
    for (std::size_t j = 0; j < 512 && k * 512 + j < data.size(); ++j)
      ASSERT_EQ(body[512 + k * 512 + j] ^ ks[j] ^ work[512 + j], data[k * 512 + j]) << k << j;
  }
  std::free(gk);
}

// Bodies of many read chunks: the key stream runs on across every chunk,
// in worker batches as on the calling thread.
TEST_F(StreamStructure, KeyStreamRunsOnAcrossReadChunks) {
  const int n = 480;
  const std::size_t blocks = 300;
  // 300 whole blocks of 480 bytes and a tail of 17, together 144017 bytes.
  const bytes data = seeded_bytes(blocks * n + 17, 6);
  put(path("c"), data);
  kdev_inline_runner inline_runner;
  counting_runner counting(inline_runner);
  seeded_tap tap(51);
  ASSERT_EQ(encipher_cnt_mt(tap, path("c").c_str(), key(), keylen(), 3, n, 2, "F_cnt_1c", false,
                            &counting),
            1);
  // 74 batches of four leave exactly 4 whole blocks, which is not more than four, so these and the
  // tail are done on the calling thread.
  EXPECT_EQ(counting.started, 296) << "batches while more than four whole blocks remain";
  const bytes body = get(path("c_1c"));
  ASSERT_EQ(body.size(), data.size() + std::size_t(n));
  bytes counter(static_cast<std::size_t>(n));
  ASSERT_TRUE(
      feistel_block(n, keylen(), body.data(), counter.data(), key(), -4, 2, 0, nullptr, 9));
  for (std::size_t k = 0; k * n < data.size(); ++k) {
    bytes ks = counter;
    ASSERT_TRUE(k_develop_f4(n, ks.data(), 0, nullptr, keylen(), key(), 3, 9, nullptr));
    for (std::size_t j = 0; j < std::size_t(n) && k * n + j < data.size(); ++j)
      ASSERT_EQ(body[n + k * n + j] ^ ks[j], data[k * n + j]) << k << " " << j;
    // The counter goes up after use here, as F_cnt starts at the IV, and before use in the
    // Threefish loop further down.
    add_one(counter.data(), counter.size());
  }
  // Deciphering has to step through the same chunks and batches and arrive at the same counter
  // values.
  ASSERT_EQ(decipher_cnt_mt(0, path("c_1c").c_str(), path("back").c_str(), key(), keylen(), 3, n,
                            2, "F_cnt_1c", false, &inline_runner),
            1);
  EXPECT_EQ(get(path("back")), data);

  // 1300 whole Threefish blocks and a tail of 9 bytes, for the path that works without batches.
  const bytes tdata = seeded_bytes(1300 * 128 + 9, 7);
  put(path("t"), tdata);
  ASSERT_TRUE(enc(path("t"), "threefish", {0, 0, 128}, tap));
  const bytes tbody = get(path("t_tf"));
  ASSERT_EQ(tbody.size(), tdata.size() + 128);
  const threefish_key ctx = threefish_ctx(test_key());
  bytes tcounter(128), tks(128);
  threefish_decrypt_block_bytes(ctx, tbody.data(), tcounter.data());
  for (std::size_t k = 0; k * 128 < tdata.size(); ++k) {
    add_one(tcounter.data(), 128);
    threefish_encrypt_block_bytes(ctx, tcounter.data(), tks.data());
    for (std::size_t j = 0; j < 128 && k * 128 + j < tdata.size(); ++j)
      ASSERT_EQ(tbody[128 + k * 128 + j] ^ tks[j], tdata[k * 128 + j]) << k << " " << j;
  }
}

// ---- Naming and refusals ----------------------------------------------------------

using StreamNaming = stream_files;

TEST_F(StreamNaming, MarkerEndingsChooseThePlainPath) {
  // Each row gives one cipher path and what the two naming functions make of it. The stream
  // function knows every marker; the F_cnt one accepts only its own markers and the two ciph
  // endings.
  struct row {
    const char* cipher;
    const char* stream_plain;  // decipher_stream_by_marker
    bool stream_warns;
    const char* cnt_plain;  // decipher_cnt_by_marker
    bool cnt_warns;
  };
  const row rows[] = {
      {"a_1c", "a", false, "a", false},       {"a_1b", "a", false, "a", false},
      {"a_tf", "a", false, "a_tf.plain", true}, {"a_ff", "a", false, "a_ff.plain", true},
      {"a.ciph", "a", false, "a", false},     {"a_ciph", "a", false, "a", false},
      {"a.txt", "a.", true, "a.txt.plain", true}, {"a_1C", "a", true, "a_1C.plain", true},
  };
  for (const row& r : rows) {
    std::string plain;
    bool warned = false;
    // A known marker costs three characters and a ciph ending five. For an unknown ending the
    // stream function cuts three characters with a warning, so "a.txt" becomes "a.", whereas the
    // F_cnt function appends ".plain" and cuts nothing.
    ASSERT_TRUE(stream_plain_path(r.cipher, plain, warned));
    EXPECT_EQ(plain, r.stream_plain) << r.cipher;
    EXPECT_EQ(warned, r.stream_warns) << r.cipher;
    ASSERT_TRUE(cnt_plain_path(r.cipher, plain, warned));
    EXPECT_EQ(plain, r.cnt_plain) << r.cipher;
    EXPECT_EQ(warned, r.cnt_warns) << r.cipher;
  }
  std::string plain;
  bool warned = false;
  // Cutting the marker from "_fl" would leave an empty path, and "ab" is shorter than the three
  // characters to cut, so both are refused.
  EXPECT_FALSE(stream_plain_path("_fl", plain, warned));
  EXPECT_FALSE(stream_plain_path("ab", plain, warned));
}

TEST_F(StreamNaming, EntriesDecipherByTheEnding) {
  const bytes data = seeded_bytes(1234, 6);
  put(path("d"), data);
  seeded_tap tap(3);
  const cipher_triple cnt = {4, 3, 480};
  ASSERT_TRUE(enc(path("d"), "F_cnt_1c", cnt, tap));
  for (const char* ending : {".ciph", "_ciph"}) {
    // The two general endings say nothing about the cipher; the name passed to the call decides.
    std::filesystem::copy_file(path("d_1c"), path("e") + ending);
    ASSERT_TRUE(dec(path("e") + ending, "F_cnt_1c", cnt));
    EXPECT_EQ(get(path("e")), data);
    // Removed so that the second ending cannot pass on the file written for the first.
    std::filesystem::remove(path("e"));
  }
  // An F_cnt file with an ending of no cipher: warned, written beside it.
  std::filesystem::copy_file(path("d_1c"), path("odd.bin"));
  {
    recording_reporter rec;
    ASSERT_TRUE(dec(path("odd.bin"), "F_cnt_1c", cnt));
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0], "weird cipher extension!\n");
    // The plain file gets its own name with ".plain" added, so the cipher file is not overwritten.
    EXPECT_EQ(get(path("odd.bin.plain")), data);
  }
  // A flight file whose path ends in a dot and three letters: warned, cut 3.
  ASSERT_TRUE(enc(path("d"), "flight", {4, 3, 480}, tap));
  std::filesystem::copy_file(path("d_fl"), path("x.abc"));
  {
    recording_reporter rec;
    ASSERT_TRUE(dec(path("x.abc"), "flight", {4, 3, 480}));
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0],
              "Warning!\nno reasonable file extension found\n cutting off last 3 chars in decipher");
    EXPECT_EQ(rec.thrown_seconds(), std::vector<int>{3});
    // Three characters are cut and the dot stays, which gives the name "x.".
    EXPECT_EQ(get(path("x.")), data);
  }
  // A flight file named like an F_cnt file is still deciphered as flight.
  std::filesystem::copy_file(path("d_fl"), path("y_1c"));
  // The name chooses the cipher, and the ending only says how much of the path to cut.
  ASSERT_TRUE(dec(path("y_1c"), "flight", {4, 3, 480}));
  EXPECT_EQ(get(path("y")), data);
}

TEST_F(StreamNaming, UpperCaseMarkersAreRefused) {
  put(path("u"), seeded_bytes(300, 1));
  seeded_tap tap(3);
  ASSERT_TRUE(enc(path("u"), "threefish", {0, 0, 128}, tap));
  ASSERT_TRUE(enc(path("u"), "chimera", {4, 3, 512}, tap));
  std::filesystem::rename(path("u_tf"), path("v_TF"));
  std::filesystem::rename(path("u_ff"), path("v_FF"));
  recording_reporter rec;
  // Calls the cipher functions directly, since they look at the marker themselves. Markers are
  // compared with regard to case, so "_TF" and "_FF" are unknown.
  EXPECT_EQ(decipher_threefish(0, path("v_TF").c_str(), key(), keylen(), 0, 128, 2, "threefish",
                               false),
            0);
  EXPECT_EQ(decipher_gruvfishfish(0, path("v_FF").c_str(), key(), keylen(), 3, 512, 2, "chimera",
                                  false),
            0);
  ASSERT_EQ(rec.messages().size(), 2u);
  EXPECT_EQ(rec.messages()[0], "unknown filename marker! \n aborting (2)");
  EXPECT_EQ(rec.messages()[1], "unknown filename marker! \n aborting (2)");
  // Neither way of cutting the path may have produced a file: not three characters and not two.
  EXPECT_FALSE(exists(path("v")));
  EXPECT_FALSE(exists(path("v_")));
}

TEST_F(StreamNaming, ShortBodiesCannotGiveTheIv) {
  seeded_tap tap(3);
  put(path("s"), bytes{});
  struct row {
    const char* name;
    cipher_triple t;
  };
  for (const row& r : {row{"F_cnt_1c", {4, 3, 480}}, row{"flight", {4, 3, 480}},
                       row{"threefish", {0, 0, 128}}, row{"chimera", {4, 3, 512}}}) {
    SCOPED_TRACE(r.name);
    // The plain file is empty, so the body consists of the IV block and nothing else, the shortest
    // one that can be deciphered.
    ASSERT_TRUE(enc(path("s"), r.name, r.t, tap));
    const std::string cipher = path("s") + find_cipher(r.name)->marker;
    const bytes body = get(cipher);
    // Exactly the IV block: an empty file.
    bytes framed = seeded_bytes(40, 1);
    framed.insert(framed.end(), body.begin(), body.end());
    put(path("framed"), framed);
    ASSERT_TRUE(dec2(40, path("framed"), path("empty"), r.name, r.t));
    EXPECT_EQ(length(path("empty")), 0);
    // One byte short.
    framed.pop_back();
    put(path("framed"), framed);
    recording_reporter rec;
    EXPECT_FALSE(dec2(40, path("framed"), path("none"), r.name, r.t));
    ASSERT_EQ(rec.messages().size(), 1u);
    EXPECT_EQ(rec.messages()[0], "Error, couldn't get IV");
    EXPECT_EQ(rec.thrown_seconds(), std::vector<int>{5});
    EXPECT_FALSE(exists(path("none")));
    // An offset far beyond the end of the file fails as well and leaves no output.
    EXPECT_FALSE(dec2(100000, path("framed"), path("none"), r.name, r.t));
    EXPECT_FALSE(exists(path("none")));
  }
}

TEST_F(StreamNaming, WrongNamesAndBlockLengths) {
  put(path("w"), seeded_bytes(10, 1));
  seeded_tap tap(3);
  recording_reporter rec;
  // Names are compared with regard to case: each call with a wrong spelling is refused with the
  // text of its own cipher function.
  EXPECT_EQ(encipher_cnt_mt(tap, path("w").c_str(), key(), keylen(), 3, 480, 2, "f_cnt_1c", false),
            0);
  EXPECT_EQ(encipher_stream(tap, path("w").c_str(), key(), keylen(), 3, 480, 2, "Flight", false),
            0);
  EXPECT_EQ(encipher_threefish(tap, path("w").c_str(), key(), keylen(), 0, 128, 2, "Threefish",
                               false),
            0);
  // The name is right here, but threefish accepts only a block of 128 and gruvfish only one of
  // 512, so 480 and 128 are refused.
  EXPECT_EQ(encipher_threefish(tap, path("w").c_str(), key(), keylen(), 0, 480, 2, "threefish",
                               false),
            0);
  EXPECT_EQ(encipher_gruvfish(tap, path("w").c_str(), key(), keylen(), 0, 512, 2, "Chimera",
                              false),
            0);
  EXPECT_EQ(encipher_gruvfish(tap, path("w").c_str(), key(), keylen(), 0, 128, 2, "chimera",
                              false),
            0);
  const std::vector<wxString> expected = {
      "unknown algorithm! \n aborting (0)", "unknown algorithm! \n aborting (0)",
      "error 1 in threefish call",          "blocklength error  in threefish call",
      "error 1 in gruvfish call",           "blocklength error  in gruvfish call"};
  EXPECT_EQ(rec.messages(), expected);
  // Nothing but the plain file exists: the checks come before any output is created.
  EXPECT_EQ(listing(), std::vector<std::string>{"w"});
  // "threefish" through the marker-driven stream decipherment with half 480
  // (the body holds more than 480 bytes, so the IV block can be read).
  put(path("w"), seeded_bytes(1000, 1));
  ASSERT_TRUE(enc(path("w"), "threefish", {0, 0, 128}, tap));
  rec.clear();
  EXPECT_FALSE(dec(path("w_tf"), "threefish", {0, 0, 480}));
  ASSERT_EQ(rec.messages().size(), 1u);
  EXPECT_EQ(rec.messages()[0], "blocklength error  in threefish call");
  // The plain path formed from "w_tf" is the existing file "w", which must survive the refused
  // call.
  EXPECT_EQ(get(path("w")), seeded_bytes(1000, 1)) << "the plain file is not replaced";
}

TEST_F(StreamNaming, MissingFiles) {
  seeded_tap tap(3);
  recording_reporter rec;
  EXPECT_FALSE(enc(path("none"), "F_cnt_1c", {4, 3, 480}, tap));
  EXPECT_FALSE(enc(path("none"), "flight", {4, 3, 480}, tap));
  EXPECT_FALSE(enc(path("none"), "threefish", {0, 0, 128}, tap));
  EXPECT_FALSE(enc(path("none"), "chimera", {4, 3, 512}, tap));
  EXPECT_FALSE(dec(path("none_1c"), "F_cnt_1c", {4, 3, 480}));
  EXPECT_FALSE(dec(path("none_fl"), "flight", {4, 3, 480}));
  EXPECT_FALSE(dec(path("none_tf"), "threefish", {0, 0, 128}));
  EXPECT_FALSE(dec(path("none_ff"), "chimera", {4, 3, 512}));
  // One message for each call, four for enciphering and four for deciphering, with a different
  // text for each direction.
  ASSERT_EQ(rec.messages().size(), 8u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rec.messages()[i], "File does not exist!!\nAborting.");
  for (int i = 4; i < 8; ++i) EXPECT_EQ(rec.messages()[i], "Cipherfile does not exist!!\nAborting.");
  // No call may create an output file for an input that is missing.
  EXPECT_TRUE(listing().empty());
}

TEST_F(StreamNaming, PathLengthLimits) {
  // Paths of a given length from nested folders.
  auto make = [&](std::size_t total, const std::string& suffix, char fill = 'f') {
    std::string folder = dir_.string();
    // Keeps the last name below the 255 bytes that common file systems allow. The subtraction is
    // unsigned, so total must be larger than the folder and suffix together.
    while (total - folder.size() - suffix.size() > 200) {
      folder += "/" + std::string(150, 'd');
      std::filesystem::create_directories(folder);
    }
    std::string p = folder + "/";
    p += std::string(total - p.size() - suffix.size(), fill) + suffix;
    EXPECT_EQ(p.size(), total);
    return p;
  };
  seeded_tap tap(3);
  const bytes data = seeded_bytes(50, 1);
  recording_reporter rec;
  struct row {
    const char* name;
    cipher_triple t;
    // Longest path accepted in each direction; one character more must be refused. For chimera the
    // two limits differ, and the marker counts as part of the cipher path.
    std::size_t enc_max;
    std::size_t dec_max;
  };
  for (const row& r : {row{"F_cnt_1c", {4, 3, 480}, 598, 598}, row{"flight", {4, 3, 480}, 398, 398},
                       row{"threefish", {0, 0, 128}, 398, 398},
                       row{"chimera", {4, 3, 512}, 398, 401}}) {
    SCOPED_TRACE(r.name);
    const std::string marker = find_cipher(r.name)->marker;
    const std::string ok = make(r.enc_max, "");
    const std::string too_long = make(r.enc_max + 1, "");
    put(ok, data);
    put(too_long, data);
    EXPECT_TRUE(enc(ok, r.name, r.t, tap));
    EXPECT_FALSE(enc(too_long, r.name, r.t, tap));
    // The refusal must come before the output file is created.
    EXPECT_FALSE(exists(too_long + marker));
    // Deciphering: the cipher path itself at the limit and one above.
    const bytes body = get(ok + marker);
    // Filled with 'c' and not 'f', so these paths do not meet the plain files made above.
    const std::string dec_ok = make(r.dec_max, marker, 'c');
    const std::string dec_long = make(r.dec_max + 1, marker, 'c');
    put(dec_ok, body);
    put(dec_long, body);
    EXPECT_TRUE(dec(dec_ok, r.name, r.t));
    // Every marker here has three characters, so the plain path is the cipher path without its
    // last three.
    EXPECT_EQ(get(dec_ok.substr(0, dec_ok.size() - 3)), data);
    EXPECT_FALSE(dec(dec_long, r.name, r.t));
    EXPECT_FALSE(exists(dec_long.substr(0, dec_long.size() - 3)));
  }
  // Paths that are too long are refused without a message; only the return value tells.
  EXPECT_TRUE(rec.messages().empty());
}

TEST_F(StreamNaming, TwoEncipheringsDifferAndFailedPoolStops) {
  const bytes data = seeded_bytes(700, 1);
  put(path("p"), data);
  seeded_tap tap(3);
  for (const char* name : {"F_cnt_1c", "flight", "threefish", "chimera"}) {
    cipher_triple t{};
    ASSERT_TRUE(caller_triple(name, cipher_caller::locking, t));
    const std::string cipher = path("p") + find_cipher(name)->marker;
    ASSERT_TRUE(enc(path("p"), name, t, tap));
    const bytes first = get(cipher);
    // The same tap runs on, so the second run draws a new IV and the whole file changes although
    // key and data are the same.
    ASSERT_TRUE(enc(path("p"), name, t, tap));
    EXPECT_NE(get(cipher), first) << name;
    // This tap runs dry after a few bytes, before an IV is complete, so the run must stop.
    seeded_tap dry(3);
    dry.fail_after = 3;
    EXPECT_FALSE(enc(path("p"), name, t, dry));
    EXPECT_EQ(get(cipher).size(), first.size()) << "the older cipher file is kept";
  }
}

TEST_F(StreamNaming, ProgressOfTheCounterMode) {
  put(path("g"), seeded_bytes(30 * 480 + 3, 1));  // M = 30
  seeded_tap tap(3);
  recording_reporter rec;
  ASSERT_EQ(encipher_cnt_mt(tap, path("g").c_str(), key(), keylen(), 3, 480, 2, "F_cnt_1c", true),
            1);
  ASSERT_EQ(rec.gauges.size(), 1u);
  EXPECT_EQ(rec.gauges[0]->title, "Enciphering Progress");
  const std::vector<int>& v = rec.gauges[0]->values;
  ASSERT_FALSE(v.empty());
  // Progress is counted against the last block index, M - 1 = 29, so block 29 gives exactly 100.
  EXPECT_EQ(v.back(), 100) << "the last whole block is developed by the calling thread";
  // Batches start at 0, 4, ..., 24; blocks 28 and 29 on the calling thread.
  EXPECT_EQ(v.front(), 4 * 100 / 29);
  ASSERT_EQ(decipher_cnt_mt(0, path("g_1c").c_str(), path("back").c_str(), key(), keylen(), 3,
                            480, 2, "F_cnt_1c", true),
            1);
  ASSERT_EQ(rec.gauges.size(), 2u);
  // Deciphering sends values for batches only. The last one starts at block 24, which gives 24 *
  // 100 / 29 = 82, so a caller must not wait for 100 as the sign of the end.
  EXPECT_EQ(rec.gauges[1]->values.back(), 24 * 100 / 29) << "stops at the last batch";
}

}  // namespace
