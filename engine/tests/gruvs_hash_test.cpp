// The Gruvs file hashes: the streamed routines against the in-memory
// reference, the behaviour that callers rely on (names, dummy, padding
// count, chain-block digests, offsets), and failures that must not yield a
// digest (short reads, failing steps), with no window on any thread.
#include "engine/file_hash.h"
#include "file_in.h"
#include "gruvs_block.h"
#include "gruvs_reference.h"

namespace {

using namespace hash_test;

// The order is the contract: the entry at index i has hash number i + 2, so the tests go from a
// number back to its name with block_names[number - 2]. "Gruvs_lc" at index 7 is number 9 and
// "Gruvs_b" at index 12 is number 14. A new or moved entry shifts the numbers of those after it,
// and the loops that stop at 13 have to follow.
const char* const block_names[] = {"Gruvs_x2", "Gruvs_x5", "Gruvs_o2", "Gruvs_o5", "Gruvs_l",
                                   "Gruvs_lx", "Gruvs_lx3", "Gruvs_lc", "Gruvs_ld", "Gruvs_lb",
                                   "Gruvs_c",  "Gruvs_d",   "Gruvs_b"};

class GruvsHash : public folder_test {};

TEST_F(GruvsHash, NamesMapToTheirNumbers) {
  for (int i = 0; i < 13; ++i) EXPECT_EQ(gruvs_block_hash_number(block_names[i]), i + 2);
  // 0 stands for "not a block hash". The match is exact, so a lower-case g or a trailing space is
  // enough to miss. Gruvs_4 and Gruvs_5 have drivers of their own, yet they have no number here.
  for (const char* other : {"gruvs_lc", "Gruvs_4", "Gruvs_5", "Gruvs_ls", "Gruvs_l3", "skein",
                            "sha4", "", "Gruvs_lc "})
    EXPECT_EQ(gruvs_block_hash_number(other), 0) << other;
}

TEST_F(GruvsHash, BlockHashesEqualTheInMemoryForm) {
  for (std::uint32_t L : {32u, 100u}) {
    // The sizes sit around the block edges, because the first block takes the remainder and the
    // padding. With L = 32 they are 1, 31, 32, 33, 64 and 101 bytes, which make 1, 1, 1, 2, 2 and
    // 4 blocks. At 101 bytes the first block holds 5 message bytes and 27 padding bytes.
    for (std::size_t size : {std::size_t(1), std::size_t(L - 1), std::size_t(L),
                             std::size_t(L + 1), std::size_t(2 * L), std::size_t(3 * L + 5)}) {
      const bytes m = pattern_bytes(size, L + unsigned(size));
      const wxString p = file("m", m);
      for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(std::string(block_names[i]) + " L " + std::to_string(L) + " size " +
                     std::to_string(size));
        longnumber d(8);
        ASSERT_TRUE(get_lonu_hash(d, p, L, block_names[i], false, 0));
        // The number does not count zero bytes at its top, so the reference digest is trimmed the
        // same way before the comparison. Without as_number a digest that happens to end in a zero
        // byte would fail here.
        EXPECT_EQ(number_bytes(d), ref::as_number(ref::block_hash(m, L, i + 2)));
        // The room left behind follows the used bytes, not L: a digest whose top byte is zero has
        // a capacity one smaller.
        EXPECT_EQ(d.capacity, d.used + 4);
      }
    }
  }
}

// Gruvs_c, Gruvs_d and Gruvs_b develop each block on its own in batches
// ahead of the chain: files of many batches, ending inside or at the edge
// of one, keep the block-by-block bytes.
TEST_F(GruvsHash, BlockFirstHashesEqualTheInMemoryFormAcrossBatches) {
  // short_by is taken off the full length and stays below L, so the number of blocks holds and
  // only the padding changes. {32, 257, 1} gives 8223 bytes: a first block of 31 message bytes and
  // one padding byte, then 256 chain blocks. Rows with 256, 257 and 258 blocks leave 255, 256 and
  // 257 blocks for the chain.
  const struct {
    std::uint32_t L;
    std::size_t blocks;
    std::size_t short_by;
  } cases[] = {{32, 256, 0}, {32, 257, 1}, {32, 258, 31}, {32, 513, 5}, {32, 600, 0},
               {512, 64, 0}, {512, 66, 100}, {512, 200, 7}};
  for (const auto& c : cases) {
    const bytes m = pattern_bytes(c.L * c.blocks - c.short_by, c.L + unsigned(c.blocks));
    const wxString p = file("m", m);
    for (int number : {12, 13, 14}) {
      SCOPED_TRACE(std::string(block_names[number - 2]) + " L " + std::to_string(c.L) +
                   " blocks " + std::to_string(c.blocks));
      longnumber d(8);
      ASSERT_TRUE(get_lonu_hash(d, p, c.L, block_names[number - 2], false, 0));
      EXPECT_EQ(number_bytes(d), ref::as_number(ref::block_hash(m, c.L, number)));
    }
  }
}

TEST_F(GruvsHash, FixedDriversEqualTheInMemoryForm) {
  for (std::uint32_t L : {32u, 128u}) {
    for (std::size_t size : {std::size_t(1), std::size_t(L), std::size_t(L + 1),
                             std::size_t(3 * L + 7)}) {
      SCOPED_TRACE("L " + std::to_string(L) + " size " + std::to_string(size));
      const bytes m = pattern_bytes(size, 3 * unsigned(size) + L);
      const wxString p = file("m", m);
      // One number takes the digests of all four drivers in turn, so each driver also has to
      // replace what the one before it left there.
      longnumber d(8);
      ASSERT_TRUE(hash_file_yeffg_7_1(d, p, L, false, 0));
      EXPECT_EQ(number_bytes(d), ref::as_number(ref::fixed_hash(m, L, ref::fixed::yeffg_7_1)));
      ASSERT_TRUE(hash_file_gruvs_3(d, p, L, false, 0));
      EXPECT_EQ(number_bytes(d), ref::as_number(ref::fixed_hash(m, L, ref::fixed::gruvs_3)));
      ASSERT_TRUE(hash_file_gruvs_4(d, p, L, false, 0));
      EXPECT_EQ(number_bytes(d), ref::as_number(ref::fixed_hash(m, L, ref::fixed::gruvs_4)));
      ASSERT_TRUE(hash_file_gruvs_5(d, p, L, false, 0));
      EXPECT_EQ(number_bytes(d), ref::as_number(ref::fixed_hash(m, L, ref::fixed::gruvs_5)));
      EXPECT_EQ(d.capacity, d.used + 4);
      longnumber doc(8);
      ASSERT_TRUE(hash_doc_gruvs(p, doc, L));
      EXPECT_EQ(number_bytes(doc), ref::as_number(ref::fixed_hash(m, L, ref::fixed::doc)));
      EXPECT_EQ(doc.capacity, L);  // set_bytes alone
    }
  }
}

TEST_F(GruvsHash, S65WritesDecimalText) {
  const bytes m = pattern_bytes(200, 65);
  const wxString p = file("m", m);
  longnumber want(8);
  // 200 bytes at the fixed block length of 65 make four blocks, the first with 5 message bytes and
  // 60 padding bytes.
  const bytes digest = ref::fixed_hash(m, 65, ref::fixed::s65);
  want.set_bytes(digest.data(), 65);
  wxString dec;
  want.to_dec(dec);
  wxString out;
  // The third argument chooses the form of the text: 1 puts the "s_65: " label before the decimal
  // digits, 0 gives the digits alone.
  ASSERT_TRUE(hash_file_s65(out, p, 1, false));
  EXPECT_EQ(out, "s_65: " + dec);
  ASSERT_TRUE(hash_file_s65(out, p, 0, false));
  EXPECT_EQ(out, dec);
  // Even with the label asked for, an empty file leaves the bare dummy text in the output, along
  // with the false result.
  EXPECT_FALSE(hash_file_s65(out, file("e", bytes{}), 1, false));
  EXPECT_EQ(out.utf8_string(), empty_file_dummy);
}

TEST_F(GruvsHash, EmptyFilesGiveTheDummyAndFalse) {
  const wxString p = file("empty", bytes{});
  const std::string dummy = empty_file_dummy;
  // The checks on used further down count on this length, so a changed dummy text shows up here
  // first.
  ASSERT_EQ(dummy.size(), 107u);
  for (const char* name : {"Gruvs_lc", "Gruvs_b", "Yeffg_7_1", "Gruvs_3", "unknown"}) {
    longnumber d(8);
    EXPECT_FALSE(get_lonu_hash(d, p, 128, name, false, 0)) << name;
    wxString text;
    d.to_text(text, false);
    EXPECT_EQ(text.utf8_string(), dummy) << name;
    // The dummy is stored in the number as raw text, with its first character in the lowest byte.
    EXPECT_EQ(d.buf[0], 'E');
  }
  longnumber d(8);
  EXPECT_FALSE(hash_file_gruvs_4(d, p, 256, false, 0));
  EXPECT_EQ(d.used, 107u);
  EXPECT_FALSE(hash_file_gruvs_5(d, p, 256, false, 0));
  EXPECT_EQ(d.used, 107u);
  // A file not longer than the offset is empty too.
  const wxString small = file("small", "abcdef");
  // The file has 6 bytes and the offset is 6, so nothing is left to hash and the dummy appears as
  // for a file of zero bytes.
  longnumber e(8);
  EXPECT_FALSE(get_lonu_hash(e, small, 64, "Gruvs_l", false, 6));
  EXPECT_EQ(e.used, 107u);
  // The hash of the document has no dummy.
  longnumber doc(8);
  // A preset value shows that the number is left alone: it must still be 3 after the call has
  // returned false.
  doc.set_int(3);
  EXPECT_FALSE(hash_doc_gruvs(p, doc, 64));
  EXPECT_EQ(doc.low_u32(), 3u);
}

TEST_F(GruvsHash, FixedLengthNamesIgnoreTheRequestedLength) {
  const wxString p = file("m", pattern_bytes(300, 4));
  for (const char* name : {"Yeffg_7_1", "Gruvs_3"}) {
    longnumber a(8), b(8), direct(8);
    // 16 and 2011 are arbitrary lengths that must not matter; the direct driver calls below show
    // that 128 is the length really used.
    ASSERT_TRUE(get_lonu_hash(a, p, 16, name, false, 0));
    ASSERT_TRUE(get_lonu_hash(b, p, 2011, name, false, 0));
    EXPECT_EQ(a.compare(b), 0) << name;
    EXPECT_LE(a.used, 128u);
    // Top zero bytes are not counted, so a 128-byte digest may show slightly fewer used bytes. The
    // lower bound leaves room for eight of them.
    EXPECT_GE(a.used, 120u);
    if (std::string(name) == "Yeffg_7_1")
      hash_file_yeffg_7_1(direct, p, 128, false, 0);
    else
      hash_file_gruvs_3(direct, p, 128, false, 0);
    EXPECT_EQ(a.compare(direct), 0);
  }
}

TEST_F(GruvsHash, UnknownNamesHashAsGruvsLcAndSayIt) {
  const wxString p = file("m", pattern_bytes(150, 5));
  longnumber lc(8);
  ASSERT_TRUE(get_lonu_hash(lc, p, 64, "Gruvs_lc", false, 0));
  for (const char* name : {"gruvs_lc", "Gruvs_4", "Gruvs_5", "skein", ""}) {
    // A new recorder for each name, so that a message from an earlier round cannot satisfy the
    // check.
    recording_reporter rec;
    longnumber d(8);
    ASSERT_TRUE(get_lonu_hash(d, p, 64, name, true, 0));
    EXPECT_EQ(d.compare(lc), 0) << name;
    EXPECT_TRUE(rec.saw("Error, unknown hash\ndefaulting to Gruvs_lc")) << name;
  }
}

TEST_F(GruvsHash, ChainBlockNamesMatchTheirPartnersOnlyForOneBlock) {
  const std::uint32_t L = 48;
  // Both files fit in one block, one without padding and one with 43 padding bytes. In that case
  // the two names of a pair develop the first block alike and there is no chain to tell them
  // apart.
  const wxString small = file("small", pattern_bytes(L, 6));
  const wxString tiny = file("tiny", pattern_bytes(5, 6));
  // One byte more gives a second block, and there the pairs part: Gruvs_c, Gruvs_d and Gruvs_b
  // develop the block before it enters the chain, their partners enter it first and develop the
  // result.
  const wxString big = file("big", pattern_bytes(L + 1, 6));
  const char* pairs[][2] = {{"Gruvs_c", "Gruvs_lc"}, {"Gruvs_d", "Gruvs_ld"}, {"Gruvs_b", "Gruvs_lb"}};
  for (const auto& pr : pairs) {
    for (const wxString& p : {small, tiny}) {
      longnumber a(8), b(8);
      ASSERT_TRUE(get_lonu_hash(a, p, L, pr[0], false, 0));
      ASSERT_TRUE(get_lonu_hash(b, p, L, pr[1], false, 0));
      EXPECT_EQ(a.compare(b), 0) << pr[0];
    }
    longnumber a(8), b(8);
    ASSERT_TRUE(get_lonu_hash(a, big, L, pr[0], false, 0));
    ASSERT_TRUE(get_lonu_hash(b, big, L, pr[1], false, 0));
    EXPECT_NE(a.compare(b), 0) << pr[0];
  }
}

TEST_F(GruvsHash, PadCountEntersTheNumbersFromSevenOn) {
  // k bytes against the same k bytes followed by their padding to L bytes.
  const std::uint32_t L = 40, k = 13;
  bytes m = pattern_bytes(k, 7);
  const wxString short_file = file("short", m);
  // This repeats the padding rule by hand: byte 13 becomes 13 XOR m[0], byte 14 becomes 14 XOR
  // m[1], and so on. i % k stays below 13, so the bytes appended here are not read back. Both
  // files then have the same first block and differ only in the padding count, 27 against 0.
  for (std::uint32_t i = k; i < L; ++i) m.push_back(std::uint8_t(i) ^ m[i % k]);
  const wxString padded = file("padded", m);
  for (int i = 0; i < 13; ++i) {
    longnumber a(8), b(8);
    ASSERT_TRUE(get_lonu_hash(a, short_file, L, block_names[i], false, 0));
    ASSERT_TRUE(get_lonu_hash(b, padded, L, block_names[i], false, 0));
    // Numbers 2 to 6 do not take the padding count in, so they cannot tell the two files apart.
    // From 7 on the count is mixed into the first block in every round.
    if (i + 2 <= 6)
      EXPECT_EQ(a.compare(b), 0) << block_names[i];
    else
      EXPECT_NE(a.compare(b), 0) << block_names[i];
  }
}

TEST_F(GruvsHash, AnOffsetHashesTheTailAsItsOwnFile) {
  const bytes m = pattern_bytes(333, 8);
  const std::int32_t k = 101;
  const wxString whole = file("whole", m);
  // The tail has 232 bytes, which is 3 * 64 + 40, so its first block holds 40 of them. Equal
  // digests require the block cut and the padding count to come from the length after the offset,
  // not from the file size.
  const wxString tail = file("tail", bytes(m.begin() + k, m.end()));
  for (const char* name : {"Gruvs_x5", "Gruvs_l", "Gruvs_lx3", "Gruvs_lb", "Gruvs_d", "Yeffg_7_1",
                           "Gruvs_3", "sha2", "JH"}) {
    longnumber a(8), b(8);
    ASSERT_TRUE(get_lonu_hash(a, whole, 64, name, false, k)) << name;
    ASSERT_TRUE(get_lonu_hash(b, tail, 64, name, false, 0)) << name;
    EXPECT_EQ(a.compare(b), 0) << name;
  }
  longnumber a(8), b(8);
  // Gruvs_4 needs its own driver here, since get_lonu_hash would treat that name as unknown and
  // compute Gruvs_lc.
  ASSERT_TRUE(hash_file_gruvs_4(a, whole, 64, false, k));
  ASSERT_TRUE(hash_file_gruvs_4(b, tail, 64, false, 0));
  EXPECT_EQ(a.compare(b), 0);
}

TEST_F(GruvsHash, TwoBlocksMoveTheProgressOnceToItsEnd) {
  const wxString p = file("m", pattern_bytes(65, 9));
  recording_reporter rec;
  longnumber d(8);
  ASSERT_TRUE(get_lonu_hash(d, p, 64, "Gruvs_o2", true, 0));
  // The first block does not count as progress. 65 bytes make two blocks, so the single chain step
  // goes straight to 100.
  EXPECT_EQ(rec.updates(), std::vector<int>{100});
  const auto calls = rec.calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0].kind, "progress");
  EXPECT_EQ(calls[0].text, "Hashing Progress|Hashing time may be the bottleneck :-)");
  rec.clear();
  // Many blocks: every percentage at most once, rising, ending at 100.
  ASSERT_TRUE(get_lonu_hash(d, file("n", pattern_bytes(16 * 251, 9)), 16, "Gruvs_x2", true, 0));
  // 251 blocks give 250 chain steps, more than there are percentages, so steps that do not reach a
  // new percentage must stay silent.
  const std::vector<int> u = rec.updates();
  ASSERT_EQ(u.size(), 100u);
  for (std::size_t i = 0; i < u.size(); ++i) EXPECT_EQ(u[i], int(i) + 1);
  rec.clear();
  ASSERT_TRUE(hash_file_gruvs_5(d, file("g5", pattern_bytes(3 * 32, 9)), 32, true, 0));
  // Three blocks mean two chain steps, hence 50 and 100.
  EXPECT_EQ(rec.updates(), (std::vector<int>{50, 100}));
  EXPECT_EQ(rec.calls()[0].text, "Hashing Progress|Hashing time is the bottleneck :-)");
}

TEST_F(GruvsHash, AShortReadGivesNoDigest) {
  // The stream delivers fewer bytes than the length taken beforehand.
  const auto short_read = [&](const wxString& p, std::int64_t claimed, int number, int L) {
    recording_reporter rec;
    eng::file_in in(p);
    eng::block_hash_request rq;
    rq.L = L;
    rq.name = block_names[number - 2];
    rq.reporting = true;
    rq.known_length = claimed;
    longnumber d(8);
    // 42 is a marker: any digest bytes written before the failure was noticed would change it.
    d.set_int(42);
    EXPECT_FALSE(eng::run_block_hash(d, in, rq)) << claimed << " " << number;
    EXPECT_EQ(d.low_u32(), 42u);
    EXPECT_TRUE(rec.saw("Error reading File 8-O"));
  };
  const wxString p = file("m", pattern_bytes(300, 10));
  // The numbers 2, 6, 9 and 12 take one from each of the four chain forms in the reference.
  for (std::int64_t claimed : {std::int64_t(301), std::int64_t(340), std::int64_t(700)})
    for (int number : {2, 6, 9, 12}) short_read(p, claimed, number, 64);
  // The same in a later batch of the numbers that read their blocks ahead.
  const wxString many = file("many", pattern_bytes(32 * 300, 10));
  // 9640 bytes are claimed and 9600 exist. The first block takes 8 bytes, 299 whole blocks follow,
  // and the next one finds only 24 bytes, so the error comes long after the chain has started.
  for (int number : {12, 13, 14}) short_read(many, 32 * 300 + 40, number, 32);
  // A folder opens but cannot be read: the drivers that open without an
  // existence test meet the read error.
  fs::create_directory(dir_ / "folder");
  const wxString folder = wpath("folder");
  eng::file_in probe(folder);
  // Whether a folder can be opened and has a length depends on the platform, so these checks run
  // only where the probe shows both.
  if (probe.is_open() && probe.length() > 0) {
    longnumber d(8);
    d.set_int(42);
    EXPECT_FALSE(hash_file_yeffg_7_1(d, folder, 128, false, 0));
    EXPECT_FALSE(hash_file_gruvs_3(d, folder, 128, false, 0));
    EXPECT_FALSE(hash_file_gruvs_5(d, folder, 256, false, 0));
    EXPECT_FALSE(hash_doc_gruvs(folder, d, 64));
    EXPECT_EQ(d.low_u32(), 42u);
  }
}

TEST_F(GruvsHash, AFailingStepGivesNoDigest) {
  // The one-way steps refuse blocks below 2 bytes.
  const wxString p = file("m", pattern_bytes(10, 11));
  for (const char* name : {"Gruvs_x2", "Gruvs_l", "Gruvs_lc", "Gruvs_b", "Yeffg_7_1"}) {
    longnumber d(8);
    d.set_int(42);
    // Through get_lonu_hash this name would run at its fixed 128 bytes and succeed, so a block
    // length of 1 has to go to the driver directly.
    if (std::string(name) == "Yeffg_7_1")
      EXPECT_FALSE(hash_file_yeffg_7_1(d, p, 1, false, 0));
    else
      EXPECT_FALSE(get_lonu_hash(d, p, 1, name, false, 0)) << name;
    EXPECT_EQ(d.low_u32(), 42u) << name;
  }
  longnumber d(8);
  EXPECT_FALSE(get_lonu_hash(d, p, 0, "Gruvs_lc", false, 0));  // no block length at all
}

TEST_F(GruvsHash, WithReportingOffNothingReachesTheReporter) {
  const wxString missing = wpath("none");
  const wxString empty = file("empty", bytes{});
  const wxString small = file("small", "tiny");
  const wxString p = file("m", pattern_bytes(300, 12));
  // The results are ignored on purpose, since only the silence of the reporter is under test. The
  // runs cover a missing file, an empty one, one shorter than a block, an unknown name and a read
  // error.
  auto quiet_runs = [&] {
    longnumber d(8);
    get_lonu_hash(d, missing, 64, "Gruvs_lc", false, 0);
    get_lonu_hash(d, empty, 64, "Gruvs_lc", false, 0);
    get_lonu_hash(d, small, 64, "Gruvs_lc", false, 0);
    get_lonu_hash(d, p, 64, "no such hash", false, 0);
    hash_file_gruvs_4(d, missing, 256, false, 0);
    hash_file_yeffg_7_1(d, small, 128, false, 0);
    eng::file_in in(p);
    eng::block_hash_request rq;
    rq.L = 64;
    rq.name = "Gruvs_ld";
    // 100 bytes more than the file holds, to reach the read error.
    rq.known_length = 400;
    eng::run_block_hash(d, in, rq);
  };
  {
    recording_reporter rec;
    quiet_runs();
    EXPECT_TRUE(rec.calls().empty());
  }
  // On a worker thread nothing reaches it even with reporting on.
  recording_reporter rec;
  // Capturing by reference is sound because on_worker joins the thread before it returns; for the
  // same reason the recorder can be read afterwards without a lock.
  on_worker([&] {
    longnumber d(8);
    get_lonu_hash(d, missing, 64, "Gruvs_lc", true, 0);
    get_lonu_hash(d, empty, 64, "Gruvs_lc", true, 0);
    get_lonu_hash(d, small, 64, "Gruvs_lc", true, 0);
    get_lonu_hash(d, p, 64, "no such hash", true, 0);
    get_lonu_hash(d, p, 1, "Gruvs_l", true, 0);
    get_lonu_hash(d, p, 64, "Gruvs_o5", true, 0);
    hash_file_gruvs_5(d, missing, 256, true, 0);
    hash_file_gruvs_5(d, p, 256, true, 0);
    get_lonu_hash_skein(d, missing, true, 0);
    get_lonu_hash_skein(d, p, true, 0);
    sha_hash_file(d, missing, 512, true, 0);
    quiet_runs();
  });
  EXPECT_TRUE(rec.calls().empty());
}

TEST_F(GruvsHash, ThreadedAndMainThreadDigestsAgree) {
  const wxString p = file("m", pattern_bytes(500, 13));
  for (const char* name : {"Gruvs_lb", "Gruvs_d", "Gruvs_3", "sha4"}) {
    longnumber here(8), there(8);
    ASSERT_TRUE(get_lonu_hash(here, p, 128, name, false, 0));
    // The result is carried out of the lambda and asserted on the main thread, because a failing
    // ASSERT inside it would leave only the lambda and let the test go on.
    bool ok = false;
    on_worker([&] { ok = get_lonu_hash(there, p, 128, name, false, 0); });
    ASSERT_TRUE(ok);
    EXPECT_EQ(here.compare(there), 0) << name;
  }
}

}  // namespace
