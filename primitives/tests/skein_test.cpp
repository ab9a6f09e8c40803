/*
 * Checks Skein with 256, 512 and 1024 bits of state against known-answer files and against itself.
 * The one-shot helper drives a run-time context in the order it needs, which is prepare, plain or
 * keyed init, update, final, and check_records feeds it the entries of a data file. Its digests
 * then serve as the reference for split messages and for copied and reset contexts. Further tests
 * work on the fixed-size contexts underneath and rebuild the final and output stages from single
 * block calls, which pins down the chaining value, the byte counter t0 and the flag word t1.
 */
#include "primitives/skein.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include "common/bytes.h"
#include "published_kat.h"

namespace {

using bytes = std::vector<std::uint8_t>;
using published_kat::hex;
using published_kat::to_hex;

// Callers seed the generator with constants, and the standard fixes its sequence, so the messages
// are the same in every run.
bytes random_bytes(std::mt19937_64& rng, std::size_t n) {
  bytes b(n);
  for (auto& x : b) x = std::uint8_t(rng());
  return b;
}

// Skein through the run-time layer: MAC key (possibly empty) or none, a
// message of `bits` bits.
bytes skein(int state, std::uint64_t out_bits, const bytes& msg, std::uint64_t bits,
            const bytes* key = nullptr) {
  skein_ctx ctx;
  EXPECT_EQ(skein_ctx_prepare(ctx, state), 0);
  // A null pointer selects the plain hash. A pointer to an empty vector still goes through the MAC
  // setup, and MacWithEmptyKeyIsThePlainHash relies on that difference.
  if (key)
    EXPECT_EQ(skein_mac_init(ctx, key->data(), key->size(), out_bits), 0);
  else
    EXPECT_EQ(skein_init(ctx, out_bits), 0);
  EXPECT_EQ(skein_update_bits(ctx, msg.data(), bits), 0);
  // Rounds up to whole bytes: 12 bits take 2 bytes, 1 bit takes 1 and 0 bits take none.
  bytes d((out_bits + 7) / 8);
  EXPECT_EQ(skein_final(ctx, d.data()), 0);
  return d;
}

void check_records(const std::vector<published_kat::record>& recs) {
  for (const auto& r : recs) {
    const int state = std::stoi(r.at("Skein"));
    const std::uint64_t out_bits = std::stoull(r.at("OutLen"));
    std::uint64_t bits;
    // message also fills in bits, the length in bits, which need not be a multiple of 8.
    const bytes msg = published_kat::message(r, bits);
    // A record without a Key field is a plain hash, while one with an empty Key is a MAC with an
    // empty key.
    const auto k = r.find("Key");
    const bytes key = k == r.end() ? bytes() : hex(k->second);
    const bytes d = skein(state, out_bits, msg, bits, k == r.end() ? nullptr : &key);
    EXPECT_EQ(to_hex(d), r.at("MD"))
        << "Skein-" << state << "-" << out_bits << " Len " << bits << " key " << key.size();
  }
}

class SkeinKat : public ::testing::TestWithParam<int> {};

TEST_P(SkeinKat, EveryGoldenEntry) {
  const auto recs =
      published_kat::read_records("skein_golden_kat_" + std::to_string(GetParam()) + ".txt");
  // The fixed count catches a data file that was cut short or read in part; the count of keyed
  // records below makes sure that the MAC path is exercised.
  ASSERT_EQ(recs.size(), 152u);
  std::size_t macs = 0;
  for (const auto& r : recs) macs += r.count("Key");
  EXPECT_GT(macs, 0u);
  check_records(recs);
}

INSTANTIATE_TEST_SUITE_P(AllSizes, SkeinKat, ::testing::Values(256, 512, 1024));

TEST(Skein, PublishedExamples) {
  const auto recs = published_kat::read_records("skein_examples.txt");
  ASSERT_EQ(recs.size(), 9u);
  check_records(recs);
}

// The stored initial chaining values equal the configuration stage they
// stand for, and the published table.
template <int Nw>
void check_iv(std::uint64_t digest_bits, const std::vector<std::uint64_t>& published) {
  skein_ctx_n<Nw> a, b;
  // The two contexts start with different garbage, so a field that an init leaves unset cannot
  // pass the comparisons by luck.
  std::memset(&a, 0x55, sizeof a);
  std::memset(&b, 0xAA, sizeof b);
  // Only the branch for Nw is compiled. The functions take contexts of one fixed size, so the
  // other branches would not fit this type.
  if constexpr (Nw == 4) {
    skein_256_init(a, digest_bits);
    skein_256_init_ext(b, digest_bits, 0, nullptr, 0);
  } else if constexpr (Nw == 8) {
    skein_512_init(a, digest_bits);
    skein_512_init_ext(b, digest_bits, 0, nullptr, 0);
  } else {
    skein_1024_init(a, digest_bits);
    skein_1024_init_ext(b, digest_bits, 0, nullptr, 0);
  }
  // Both ways must end ready for a message: the published chaining value, no bytes counted, the
  // message start flags and an empty buffer.
  for (const auto* c : {&a, &b}) {
    EXPECT_EQ(std::vector<std::uint64_t>(c->chain, c->chain + Nw), published) << Nw << " " << digest_bits;
    EXPECT_EQ(c->digest_bits, digest_bits);
    EXPECT_EQ(c->t0, 0u);
    EXPECT_EQ(c->t1, skein_t1_msg_start);
    EXPECT_EQ(c->buffered, 0u);
  }
}

TEST(Skein, InitialChainingValuesMatchConfigurationStage) {
  std::ifstream in(published_kat::data_path("skein_iv.txt"));
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    if (line.rfind("Skein-", 0) != 0) continue;
    int state = 0;
    std::uint64_t digest = 0;
    char dash;
    std::istringstream head(line.substr(6, line.find('=') - 6));
    // For a line starting "Skein-512-256 =" the text here is "512-256 ". The dash is read as a
    // character of its own; otherwise it would be taken for the sign of the digest length.
    head >> state >> dash >> digest;
    std::istringstream is(line.substr(line.find('=') + 1));
    std::vector<std::uint64_t> w;
    for (std::string h; is >> h;) w.push_back(std::stoull(h, nullptr, 16));
    // One 64-bit word for each 64 bits of state: 4, 8 or 16.
    ASSERT_EQ(w.size(), std::size_t(state / 64)) << line;
    if (state == 256) check_iv<4>(digest, w);
    if (state == 512) check_iv<8>(digest, w);
    if (state == 1024) check_iv<16>(digest, w);
    ++count;
  }
  // Also fails when the file cannot be opened, as the loop then finds no line at all.
  EXPECT_EQ(count, 13);
  // A length without a stored value runs the configuration stage.
  skein_1024_ctx a, b;
  skein_1024_init(a, 77);
  skein_1024_init_ext(b, 77, 0, nullptr, 0);
  EXPECT_EQ(std::memcmp(a.chain, b.chain, sizeof a.chain), 0);
}

// Feeds msg in pieces whose lengths are taken from the list in rotation, the last one cut to what
// remains. The list must hold at least one length above zero, or the loop would not end.
bytes skein1024_in_pieces(const bytes& msg, const std::vector<std::size_t>& pieces) {
  skein_ctx ctx;
  skein_ctx_prepare(ctx, 1024);
  skein_init(ctx, 1024);
  std::size_t off = 0, k = 0;
  while (off < msg.size()) {
    const std::size_t n = std::min(pieces[k++ % pieces.size()], msg.size() - off);
    EXPECT_EQ(skein_update(ctx, msg.data() + off, n), 0);
    off += n;
  }
  bytes d(128);
  skein_final(ctx, d.data());
  return d;
}

TEST(Skein, StreamingEqualsOneShot) {
  std::mt19937_64 rng(1024);
  // 9001 bytes are 70 blocks of 128 and 41 more, so every split ends with a partly filled buffer.
  const bytes msg = random_bytes(rng, 9001);
  const bytes one = skein(1024, 1024, msg, msg.size() * 8);
  EXPECT_EQ(skein1024_in_pieces(msg, {1}), one);
  EXPECT_EQ(skein1024_in_pieces(msg, {7}), one);
  EXPECT_EQ(skein1024_in_pieces(msg, {4000}), one);
  EXPECT_EQ(skein1024_in_pieces(msg, {128}), one);
  std::vector<std::size_t> random_pieces;
  for (int i = 0; i < 100; ++i) random_pieces.push_back(rng() % 400);
  // A random length can be 0; this entry guarantees that the rotation makes progress.
  random_pieces.push_back(1);
  EXPECT_EQ(skein1024_in_pieces(msg, random_pieces), one);
  // Zero-length updates change nothing.
  EXPECT_EQ(skein1024_in_pieces(msg, {0, 300, 0, 0, 129}), one);
}

TEST(Skein, StreamingEqualsOneShotForEveryStateSize) {
  std::mt19937_64 rng(3);
  for (int state : {256, 512}) {
    const bytes msg = random_bytes(rng, 1000);
    skein_ctx ctx;
    skein_ctx_prepare(ctx, state);
    // 384 bits are more than the 256-bit state holds, so that size needs a second output block.
    skein_init(ctx, 384);
    for (std::size_t off = 0; off < msg.size(); off += 13)
      skein_update(ctx, msg.data() + off, std::min<std::size_t>(13, msg.size() - off));
    bytes d(48);
    skein_final(ctx, d.data());
    EXPECT_EQ(d, skein(state, 384, msg, msg.size() * 8)) << state;
  }
}

TEST(Skein, CopiedContextContinuesAlike) {
  std::mt19937_64 rng(5);
  const bytes a = random_bytes(rng, 777), b = random_bytes(rng, 500);
  skein_ctx ctx;
  skein_ctx_prepare(ctx, 1024);
  skein_init(ctx, 1024);
  skein_update(ctx, a.data(), a.size());
  // 777 bytes are six blocks and 9 bytes, so the copy has to carry buffered bytes as well as the
  // chaining value and the counters.
  skein_ctx copy = ctx;
  skein_update(ctx, b.data(), b.size());
  skein_update(copy, b.data(), b.size());
  bytes d1(128), d2(128);
  skein_final(ctx, d1.data());
  skein_final(copy, d2.data());
  bytes all = a;
  all.insert(all.end(), b.begin(), b.end());
  EXPECT_EQ(d1, d2);
  EXPECT_EQ(d1, skein(1024, 1024, all, all.size() * 8));
}

TEST(Skein, ResetRepeatsTheDigestPlainAndKeyed) {
  std::mt19937_64 rng(6);
  const bytes msg = random_bytes(rng, 4321), key = random_bytes(rng, 40);
  for (bool keyed : {false, true}) {
    skein_ctx ctx;
    skein_ctx_prepare(ctx, 1024);
    if (keyed)
      skein_mac_init(ctx, key.data(), key.size(), 1024);
    else
      skein_init(ctx, 1024);
    bytes d1(128), d2(128), d3(128);
    skein_update(ctx, msg.data(), msg.size());
    skein_final(ctx, d1.data());
    // Goes back to the state after init without being given the key again, so the keyed start must
    // be kept in the context.
    skein_reset(ctx);
    skein_update(ctx, msg.data(), msg.size());
    skein_final(ctx, d2.data());
    EXPECT_EQ(d1, d2) << keyed;
    EXPECT_EQ(d1, skein(1024, 1024, msg, msg.size() * 8, keyed ? &key : nullptr));
    // Reset in mid-message drops what was fed.
    skein_reset(ctx);
    skein_update(ctx, key.data(), key.size());
    skein_reset(ctx);
    skein_update(ctx, msg.data(), msg.size());
    skein_final(ctx, d3.data());
    EXPECT_EQ(d1, d3) << keyed;
  }
}

TEST(Skein, FullLastBlockStaysBufferedUntilFinal) {
  std::mt19937_64 rng(128);
  const bytes msg = random_bytes(rng, 128);
  skein_ctx ctx;
  skein_ctx_prepare(ctx, 1024);
  skein_init(ctx, 1024);
  skein_update(ctx, msg.data(), msg.size());
  // The last block is processed with the final flag, and update cannot know whether more will
  // follow. A full block therefore waits: nothing is counted yet and the chaining value is still
  // the one init saved.
  EXPECT_EQ(ctx.m.s1024.buffered, 128u);
  EXPECT_EQ(ctx.m.s1024.t0, 0u);
  EXPECT_EQ(std::memcmp(ctx.m.s1024.chain, ctx.saved_chain, 128), 0);
  bytes d(128);
  skein_final(ctx, d.data());
  EXPECT_EQ(d, skein1024_in_pieces(msg, {1}));
}

TEST(Skein, EmptyMessageIsOneZeroFinalBlock) {
  skein_1024_ctx c;
  skein_1024_init(c, 1024);
  // Copied before the final call, which changes the context it works on.
  skein_1024_ctx manual = c;
  bytes d(128), e(128);
  skein_1024_final(c, d.data());
  const std::uint8_t zero[128] = {};
  manual.t1 |= skein_t1_final;
  // One block is processed but 0 bytes are counted, because the zeros are padding and not message.
  skein_1024_process_block(manual, zero, 1, 0);
  skein_1024_output(manual, e.data());
  EXPECT_EQ(d, e);
  EXPECT_EQ(d, skein(1024, 1024, bytes(), 0));
}

TEST(Skein, FinalPadWritesTheRawChainingValue) {
  std::mt19937_64 rng(9);
  const bytes msg = random_bytes(rng, 50);
  skein_512_ctx a;
  skein_512_init(a, 512);
  skein_512_update(a, msg.data(), msg.size());
  skein_512_ctx b = a;
  std::uint8_t raw[64], out[64];
  // Processes the last block but leaves out the output stage, so the raw bytes are the chaining
  // words, low byte first.
  skein_512_final_pad(a, raw);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(load_le64(raw + 8 * i), a.chain[i]);
  // The output stage from that chaining value is the ordinary digest.
  skein_512_output(a, out);
  std::uint8_t d[64];
  skein_512_final(b, d);
  EXPECT_EQ(std::memcmp(out, d, 64), 0);
}

TEST(Skein, OutputLengthsWriteWholeBytesOnly) {
  const std::uint8_t m[1] = {0xFF};
  struct {
    int state;
    std::uint64_t bits;
  } cases[] = {{1024, 1024}, {256, 1024}, {512, 12}, {256, 1}, {256, 0}};
  for (const auto& c : cases) {
    const std::size_t n = (c.bits + 7) / 8;
    // 200 bytes exceed the longest digest here, 128, so there are always filled bytes behind it to
    // show an overrun.
    std::uint8_t out[200];
    std::memset(out, 0xAA, sizeof out);
    skein_ctx ctx;
    skein_ctx_prepare(ctx, c.state);
    skein_init(ctx, c.bits);
    skein_update(ctx, m, 1);
    skein_final(ctx, out);
    for (std::size_t i = n; i < sizeof out; ++i) ASSERT_EQ(out[i], 0xAA) << c.state << " " << c.bits;
  }
  // Skein-256 with a 1024-bit digest: the output stage runs with counters 0
  // to 3 from the same chaining value, one 32-byte block each.
  std::uint8_t long_out[128];
  skein_256_ctx c;
  skein_256_init(c, 1024);
  skein_256_update(c, m, 1);
  skein_256_ctx manual = c;
  skein_256_final(c, long_out);
  manual.t1 |= skein_t1_final;
  // The message byte 0xFF padded with zeros to a full block; the last argument of the call counts
  // just that one byte.
  std::uint8_t block[32] = {0xFF};
  skein_256_process_block(manual, block, 1, 1);
  for (std::uint64_t i = 0; i < 4; ++i) {
    // Each output block starts from a copy of the same context. Reusing one would chain the blocks
    // together. The counter is an 8-byte message, hence the 8 below.
    skein_256_ctx o = manual;
    std::uint8_t ctr[32] = {};
    store_le64(ctr, i);
    o.t0 = 0;
    o.t1 = skein_t1_out_start;
    skein_256_process_block(o, ctr, 1, 8);
    for (int w = 0; w < 4; ++w) EXPECT_EQ(load_le64(long_out + 32 * i + 8 * w), o.chain[w]) << i;
  }
}

TEST(Skein, MacWithEmptyKeyIsThePlainHash) {
  std::mt19937_64 rng(0);
  const bytes msg = random_bytes(rng, 300), empty;
  for (int state : {256, 512, 1024})
    EXPECT_EQ(skein(state, 512, msg, msg.size() * 8, &empty), skein(state, 512, msg, msg.size() * 8))
        << state;
}

TEST(Skein, BadStateSizeAnswersOneAndWritesNothing) {
  skein_ctx ctx;
  // Prepare answers 0 even for 300; the size is turned down by the calls that follow.
  EXPECT_EQ(skein_ctx_prepare(ctx, 300), 0);
  const skein_ctx before = ctx;
  const std::uint8_t data[10] = {1, 2, 3};
  std::uint8_t out[128];
  std::memset(out, 0x33, sizeof out);
  EXPECT_EQ(skein_init(ctx, 1024), 1);
  EXPECT_EQ(skein_mac_init(ctx, data, 10, 1024), 1);
  EXPECT_EQ(skein_update(ctx, data, 10), 1);
  EXPECT_EQ(skein_update_bits(ctx, data, 13), 1);
  // Reset returns nothing, so the comparison of the whole context at the end is what shows that it
  // changed nothing.
  skein_reset(ctx);
  EXPECT_EQ(skein_final(ctx, out), 1);
  for (std::uint8_t b : out) EXPECT_EQ(b, 0x33);
  EXPECT_EQ(std::memcmp(&before, &ctx, sizeof ctx), 0);
}

TEST(Skein, PrepareClearsTheContext) {
  skein_ctx ctx;
  std::memset(&ctx, 0xEE, sizeof ctx);
  skein_ctx_prepare(ctx, 512);
  EXPECT_EQ(ctx.state_size, 512u);
  const auto* p = reinterpret_cast<const std::uint8_t*>(&ctx);
  // Starts right behind state_size, which relies on that being the first member of the context.
  for (std::size_t i = sizeof ctx.state_size; i < sizeof ctx; ++i) ASSERT_EQ(p[i], 0) << i;
}

}  // namespace
