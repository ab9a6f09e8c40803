// First-level header streams: written for every elliptic base cipher and
// held to the file cipher of the same name over the joined files; stream
// names deciphered in one pass into the stored name, block names through
// decipher_by_algo2; the end mark across blocks and worker rounds, the
// counter reader on real kdev_thr workers, progress steps, naming and its
// generations, and the failures that must leave every file as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/cipher_dispatch.h"
#include "engine/file_join.h"
#include "engine/hdr_decipher.h"
#include "engine/hdr_stream.h"
#include "hdr_test_util.h"
#include "testsupport/assert_watch.h"
#include "primitives/rand_pool.h"

namespace {

using namespace hdr_test;

// The expected listings are in sorted order, so where this name falls matters: after "O",
// "annual_report_X__2024.txt" and "given.bin", before "name.txt" and "plain.txt". Renaming it
// means reordering those lists.
constexpr const char* cipher_name_on_disk = "letter.ecry";

// The inputs live in src and the cipher file in out, so a listing of out shows exactly what a call
// left beside the cipher file: a plain file, a moved-aside file or a forgotten temporary one.
class hdr_files : public folder_test {
protected:
  void SetUp() override {
    folder_test::SetUp();
    fs::create_directory(dir_ / "src");
    fs::create_directory(dir_ / "out");
  }
  std::string src(const std::string& n) const { return (dir_ / "src" / n).string(); }
  std::string out(const std::string& n) const { return (dir_ / "out" / n).string(); }
  // Folders are listed as well as files. The sort is needed because directory_iterator gives
  // entries in no fixed order; it goes by byte value, so capitals come before small letters.
  std::vector<std::string> out_listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "out"))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Writes the elliptic header, the first-level header file and the plain
  // file, and appends the stream.
  bool make(const std::string& name, const cipher_triple& t, const bytes& header,
            const bytes& plain, pool_tap& tap, bool progress = false) {
    // Kept for appended() and body_offset(), which both measure from the length of this header. A
    // test that writes the cipher file without make() must set ehdr_ itself before it calls either
    // of them.
    ehdr_ = elliptic_header(name);
    header_ = header;
    plain_ = plain;
    // The cipher file begins as the elliptic header alone, so all that lies beyond ehdr_.size()
    // afterwards was appended by the call below.
    put(cipher(), to_bytes(ehdr_));
    put(src("hdr1"), header);
    put(src("plain"), plain);
    return encipher_hdr_by_algo(tap, cipher(), src("hdr1"), src("plain"), test_key().data(),
                                int(test_key().size()), t.rounds, t.depth, t.half, 1, name,
                                progress);
  }
  std::string cipher() const { return out(cipher_name_on_disk); }
  // Needs a file at least as long as ehdr_; with a shorter one the start of the copied range would
  // lie past its end.
  bytes appended() const {
    const bytes all = get(cipher());
    return bytes(all.begin() + std::ptrdiff_t(ehdr_.size()), all.end());
  }
  // The position found is that of the first byte after the mark, which is where the appended
  // stream begins. The checks are EXPECT because gtest's ASSERT macros can't be used in a function
  // that returns a value.
  std::uint64_t body_offset() {
    std::uint64_t pos = 0;
    EXPECT_TRUE(seek_terminator(cipher(), hdr_end_mark, pos, elliptic_header_seek_limit));
    EXPECT_EQ(pos, ehdr_.size());
    return pos;
  }
  // plain_name goes both ways. Passed in empty, it asks for the name stored in the header and
  // comes back as the full path beside the cipher file; passed in filled, it is the path to write
  // to.
  bool decipher(const std::string& name, const cipher_triple& t, wxString& plain_name,
                bool progress = false) {
    return decipher_hdr_file(body_offset(), cipher(), plain_name, test_key().data(),
                             int(test_key().size()), t.rounds, t.depth, t.half, 1, name,
                             progress);
  }

  std::string ehdr_;
  bytes header_;
  bytes plain_;
};

// ---- Every elliptic name: the stream is the file cipher's body over P ----------

class HdrEveryName : public hdr_files, public ::testing::WithParamInterface<std::string> {};

// Two taps with one seed hand out the same bytes, so the header stream and the file cipher can be
// compared byte for byte. This holds only while both draw from the pool in the same order and
// amount; a change to the draws of one must be made in the other.
TEST_P(HdrEveryName, StreamIsTheFileCipherBodyOverTheJoinedFiles) {
  const std::string name = GetParam();
  const cipher_triple t = triple_of(name);
  const bytes header = first_level_header("minutes.txt", 41);
  const bytes plain = seeded_bytes(2600, 0x70);
  seeded_tap tap(0x21), twin(0x21);
  ASSERT_TRUE(make(name, t, header, plain, tap));
  EXPECT_TRUE(get(src("hdr1")) == header && get(src("plain")) == plain) << "inputs changed";
  const bytes all = get(cipher());
  // Guards the std::equal below, which reads ehdr_.size() bytes from all without looking at its
  // end.
  ASSERT_GE(all.size(), ehdr_.size());
  EXPECT_TRUE(std::equal(ehdr_.begin(), ehdr_.end(), all.begin())) << "header changed";

  // The same bytes from the file cipher over one file holding P, with the
  // pool giving the same bytes (F_cnt_1d there on its worker code 10).
  put(src("joined"), cat(header, plain));
  ASSERT_TRUE(encipher_by_algo(twin, src("joined").c_str(), test_key().data(),
                               int(test_key().size()), t.rounds, t.depth, t.half, 1, name,
                               false));
  // The file cipher writes beside its input, under the input's name with the cipher's marker
  // added. Its output has no elliptic header, so the whole of it is compared with what was
  // appended.
  const bytes body = get(src("joined") + find_cipher(name)->marker);
  EXPECT_EQ(appended().size(), body.size());
  EXPECT_TRUE(appended() == body) << name;
  // Equal bodies alone would not show a draw whose bytes were thrown away; equal counts do.
  EXPECT_EQ(tap.drawn, twin.drawn);
  EXPECT_EQ(out_listing(), std::vector<std::string>{cipher_name_on_disk});
}

// The first flag of elliptic_names picks the stream names and the second the block names, as the
// two suites further down use one each. The cipher name serves as the test's suffix, so it may
// hold nothing but letters, digits and underscores, as gtest demands.
INSTANTIATE_TEST_SUITE_P(Elliptic, HdrEveryName,
                         ::testing::ValuesIn(elliptic_names(true, true)),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

// ---- Stream names: lengths and the one-pass decipherment -------------------------

class HdrStreamNames : public hdr_files, public ::testing::WithParamInterface<std::string> {};

// The name asked for holds an "X:" of its own, which would look like the end mark if it stood in
// the header. It comes back with the blanks and the colon as underscores, so "X: 2024" has become
// "X__2024".
TEST_P(HdrStreamNames, RoundTripRestoresTheStoredName) {
  const std::string name = GetParam();
  const cipher_triple t = triple_of(name);
  const int U = iv_bytes(name, t);
  // Length 0 leaves a stream that ends with the header, and the empty plain file must still be
  // made; 1 is the shortest tail after the mark; 3000 runs over further data.
  for (std::size_t L : {std::size_t(0), std::size_t(1), std::size_t(3000)}) {
    SCOPED_TRACE(L);
    // A plain file left from the round before would hold the stored name, and the reader would
    // move it aside to an "_old" name, which would upset the listing.
    fs::remove_all(dir_ / "out");
    fs::create_directory(dir_ / "out");
    const bytes header = first_level_header("annual report X: 2024.txt", 17);
    const bytes plain = seeded_bytes(L, 0x71 + L);
    seeded_tap tap(0x22);
    ASSERT_TRUE(make(name, t, header, plain, tap));
    // A stream is the IV of U bytes followed by P, the header and plain file joined, at its own
    // length: no padding and no size text. The count of drawn bytes below confirms that nothing
    // but the IV comes from the pool.
    EXPECT_EQ(appended().size(), std::size_t(U) + header.size() + L);
    EXPECT_EQ(tap.drawn, std::uint64_t(U));

    // Made after make(), so that what it holds comes from the decipherment; a clean run must
    // report nothing.
    recording_reporter rep;
    wxString plain_name;
    ASSERT_TRUE(decipher(name, t, plain_name)) << rep.all();
    const std::string stored = "annual_report_X__2024.txt";
    EXPECT_EQ(plain_name.ToStdString(), out(stored));
    EXPECT_TRUE(get(out(stored)) == plain);
    EXPECT_EQ(out_listing(), (std::vector<std::string>{stored, cipher_name_on_disk}));
    EXPECT_TRUE(rep.messages().empty()) << rep.all();
  }
}

TEST_P(HdrStreamNames, EndMarkAcrossTwoBlocksIsFound) {
  // "X" ends block 0 of P and ":" begins block 1.
  const std::string name = GetParam();
  const cipher_triple t = triple_of(name);
  const int U = iv_bytes(name, t);
  const std::string stored = "split.bin";
  // The bytes a header takes without padding: 30 random ones, 7 for " fnam: ", the name, and 3 for
  // " X:". For "split.bin" that is 30 + 7 + 9 + 3 = 49.
  const std::size_t fixed = std::size_t(hdr_random_prefix_bytes) + 7 + stored.size() + 3;
  // The second argument is the padding, chosen to make the header U + 1 bytes: "X" then has index
  // U - 1, the last of block 0, and ":" index U, the first of block 1. U must be at least 48, or
  // the unsigned subtraction wraps.
  const bytes header = first_level_header(stored, std::size_t(U) + 1 - fixed);
  ASSERT_EQ(header.size(), std::size_t(U) + 1);
  ASSERT_EQ(header[std::size_t(U) - 1], 'X');
  // P is then U + 1 + 3U + 5 = 4U + 6 bytes, so whole blocks and a short tail still follow the
  // block in which the mark ends.
  const bytes plain = seeded_bytes(3 * std::size_t(U) + 5, 0x72);
  seeded_tap tap(0x23);
  ASSERT_TRUE(make(name, t, header, plain, tap));
  wxString plain_name;
  ASSERT_TRUE(decipher(name, t, plain_name));
  EXPECT_TRUE(get(out(stored)) == plain) << "the byte after the mark must begin the plain file";
}

INSTANTIATE_TEST_SUITE_P(Elliptic, HdrStreamNames,
                         ::testing::ValuesIn(elliptic_names(true, false)),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

// ---- Block names: lengths, and decipher_by_algo2 gives header | plain --------------

class HdrBlockNames : public hdr_files, public ::testing::WithParamInterface<std::string> {};

// Block names are not read by decipher_hdr_file, so the body goes through decipher_by_algo2 from
// the offset after the elliptic header, and gives the header and plain file back as one file.
TEST_P(HdrBlockNames, BodyDeciphersToHeaderThenPlain) {
  const std::string name = GetParam();
  const cipher_triple t = triple_of(name);
  const std::size_t B = std::size_t(iv_bytes(name, t));
  for (std::size_t L : {std::size_t(0), std::size_t(700)}) {
    SCOPED_TRACE(L);
    const bytes header = first_level_header("table.ods", 5);
    const bytes plain = seeded_bytes(L, 0x73);
    seeded_tap tap(0x24);
    ASSERT_TRUE(make(name, t, header, plain, tap));
    const std::size_t P = header.size() + L;
    // P + 50 rounded up to whole blocks. For L = 700 the header is 30 + 7 + 9 + 5 + 3 = 54 bytes
    // and P is 754; with blocks of 16 bytes, 804 would give n = 51 and a body of 816 bytes.
    const std::size_t n = (P + 50 + B - 1) / B;
    EXPECT_EQ(appended().size(), n * B);
    EXPECT_GE(appended().size(), P + 50);
    // Besides P the body holds the size text, 4 bytes, the digits of P and 1 more, and the rest is
    // random filler. With P = 754 and a body of 816 that is 816 - 754 - 8 = 54 drawn bytes.
    // Nothing else is drawn, so an extra draw anywhere fails here.
    EXPECT_EQ(tap.drawn, n * B - P - (4 + std::to_string(P).size() + 1));
    ASSERT_TRUE(decipher_by_algo2(body_offset(), cipher().c_str(), src("both").c_str(),
                                  test_key().data(), int(test_key().size()), t.rounds, t.depth,
                                  t.half, 1, name, false));
    EXPECT_TRUE(get(src("both")) == cat(header, plain));
  }
}

INSTANTIATE_TEST_SUITE_P(Elliptic, HdrBlockNames,
                         ::testing::ValuesIn(elliptic_names(false, true)),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

// ---- Counter mode: the worker forms, rounds and progress ------------------------

class HdrCounter : public hdr_files {};

// Writer and reader take different routes to the same key stream, so this shows that the two codes
// agree, and that the search for the mark carries over from one round of workers to the next.
TEST_F(HdrCounter, SingleThreadCodeDeciphersOnWorkersAcrossARound) {
  // F_cnt_1d written with code 13 throughout, read on real kdev_thr
  // workers with code 10; the mark straddles blocks 3 and 4 of P, the end
  // of the reader's first round of workers. Nine whole blocks: two rounds.
  const std::string name = "F_cnt_1d";
  const cipher_triple t = triple_of(name);
  const std::size_t U = std::size_t(t.half);
  const std::string stored = "rounds.dat";
  const std::size_t fixed = std::size_t(hdr_random_prefix_bytes) + 7 + stored.size() + 3;
  // Makes the header 4U + 1 bytes long, so "X" is the last byte of block 3 and ":" the first of
  // block 4. A search that began afresh with each round would miss the mark.
  const bytes header = first_level_header(stored, 4 * U + 1 - fixed);
  ASSERT_EQ(header[4 * U - 1], 'X');
  // P is 9U + 100 bytes: blocks 0 to 3 and 4 to 7 go to workers, and block 8 and the 100-byte tail
  // are left over.
  const bytes plain = seeded_bytes(9 * U + 100 - header.size(), 0x74);
  seeded_tap tap(0x25);
  {
    // The inner scope ends this recorder before the reader's own is made, so the gauges of the two
    // calls are counted apart.
    recording_reporter rep;
    ASSERT_TRUE(make(name, t, header, plain, tap, true));
    ASSERT_EQ(rep.gauges.size(), 1u);
    EXPECT_EQ(rep.gauges[0]->title, "Enciphering Progress");
    EXPECT_EQ(rep.gauges[0]->message, "Computer is working hard :-)");
    // Batches at blocks 0 and 4, then block 8 alone: 0 (not shown), 50, 100.
    EXPECT_EQ(rep.gauges[0]->values, (std::vector<int>{50, 100}));
  }
  recording_reporter rep;
  counting_thread_runner workers;
  wxString plain_name;
  ASSERT_EQ(decipher_cnt_hdr_mt(body_offset(), cipher(), plain_name, test_key().data(),
                                int(test_key().size()), t.depth, t.half, hdr_iv_depth, name,
                                true, &workers),
            1)
      << rep.all();
  // Two rounds of four workers. The ninth block and the tail are handled without starting one.
  EXPECT_EQ(workers.starts, 8);
  EXPECT_TRUE(get(out(stored)) == plain);
  ASSERT_EQ(rep.gauges.size(), 1u);
  EXPECT_EQ(rep.gauges[0]->title, "Deciphering Progress");
  // Rounds at blocks 0 and 4 only.
  EXPECT_EQ(rep.gauges[0]->values, std::vector<int>{50});
}

// The rule is tested anew before each batch: with 8 whole blocks one batch leaves 4, which is not
// more than four, so no second one starts; with 9 it leaves 5, and a second batch runs. Writer and
// reader must keep to the same rule.
TEST_F(HdrCounter, WorkerBatchesOnlyWhileMoreThanFourBlocksRemain) {
  const std::string name = "F_cnt_1c";
  const cipher_triple t = triple_of(name);
  const std::size_t U = std::size_t(t.half);
  const bytes header = first_level_header("m.bin", 3);
  struct row {
    std::size_t whole_blocks;
    int starts;
  };
  // The rows sit on both sides of each step: 4 and 5 for the first batch, 8 and 9 for the second.
  for (const row& r : {row{4, 0}, row{5, 4}, row{8, 4}, row{9, 8}}) {
    SCOPED_TRACE(r.whole_blocks);
    put(cipher(), to_bytes(elliptic_header(name)));
    // make() is not used here, because the writer is called directly to count its workers, so
    // ehdr_ has to be set for body_offset().
    ehdr_ = elliptic_header(name);
    put(src("hdr1"), header);
    // P comes to whole_blocks * U + 7 bytes. The 7 odd bytes don't count as a block: the row with
    // 4 whole blocks still starts no worker.
    put(src("plain"), seeded_bytes(r.whole_blocks * U - header.size() + 7, 0x75));
    counting_thread_runner writer_workers;
    seeded_tap tap(0x26);
    ASSERT_EQ(encipher_cnt_hdr_mt(tap, cipher(), src("hdr1"), src("plain"), test_key().data(),
                                  int(test_key().size()), t.depth, t.half, hdr_iv_depth, name,
                                  false, &writer_workers),
              1);
    EXPECT_EQ(writer_workers.starts, r.starts);
    counting_thread_runner reader_workers;
    // A caller's name is overwritten in place, so later rows can write to the same path without
    // leaving an "_old" file or raising a question.
    wxString plain_name = wxString::FromUTF8(out("given").c_str());
    ASSERT_EQ(decipher_cnt_hdr_mt(body_offset(), cipher(), plain_name, test_key().data(),
                                  int(test_key().size()), t.depth, t.half, hdr_iv_depth, name,
                                  false, &reader_workers),
              1);
    EXPECT_EQ(reader_workers.starts, r.starts);
    EXPECT_TRUE(get(out("given")) == get(src("plain")));
  }
}

// The steps are the block index times 100 over 8, the index of the last of the nine whole blocks,
// cut to a whole number: block 1 gives 12, block 3 gives 37 and block 8 gives 100.
TEST_F(HdrCounter, FlightReaderMovesTheGaugeEveryBlock) {
  const std::string name = "flight";
  const cipher_triple t = triple_of(name);
  const std::size_t U = std::size_t(t.half);
  const bytes header = first_level_header("g.bin", 3);
  seeded_tap tap(0x27);
  ASSERT_TRUE(make(name, t, header, seeded_bytes(9 * U + 3 - header.size(), 0x76), tap));
  recording_reporter rep;
  wxString plain_name;
  ASSERT_TRUE(decipher(name, t, plain_name, true));
  ASSERT_EQ(rep.gauges.size(), 1u);
  EXPECT_EQ(rep.gauges[0]->values, (std::vector<int>{12, 25, 37, 50, 62, 75, 87, 100}));
}

// The failure comes after a whole batch has been enciphered, so it shows that finished blocks
// don't reach the cipher file when a later batch fails.
TEST_F(HdrCounter, WorkerFailureInTheSecondBatchLeavesTheCipherFileAsItWas) {
  const std::string name = "W_ryo_9h";
  const cipher_triple t = triple_of(name);
  const std::size_t U = std::size_t(t.half);
  ehdr_ = elliptic_header(name);
  put(cipher(), to_bytes(ehdr_));
  put(src("hdr1"), first_level_header("w.bin", 3));
  // At least ten whole blocks, enough for two batches, so that worker 5 is reached.
  put(src("plain"), seeded_bytes(10 * U, 0x77));
  // The cipher file is not written afresh between the two kinds of failure, so the second pass
  // also relies on the first having left it alone.
  for (kdev_start how : {kdev_start::create_failed, kdev_start::run_failed}) {
    recording_reporter rep;
    failing_runner runner(5, how);  // the second worker of the second batch
    seeded_tap tap(0x28);
    EXPECT_EQ(encipher_cnt_hdr_mt(tap, cipher(), src("hdr1"), src("plain"), test_key().data(),
                                  int(test_key().size()), t.depth, t.half, hdr_iv_depth, name,
                                  false, &runner),
              0);
    // Workers 0 to 3 and worker 4 were started and must be waited for before the call returns;
    // worker 5 did not start, so there is nothing to wait for.
    EXPECT_EQ(runner.waits, 4 + 1) << "the first batch and the started worker are joined";
    ASSERT_EQ(rep.messages().size(), 2u) << rep.all();
    EXPECT_EQ(rep.messages()[0], how == kdev_start::create_failed ? "Can't create the thread!"
                                                                : "Can't Run the thread!");
    // The number after "t" is the place within the batch and not the overall count: worker 5 is
    // place 1 of the second batch. The runner's own cause is reported first.
    EXPECT_EQ(rep.messages()[1], "error in encipher file cntmode multithread t1");
    EXPECT_TRUE(get(cipher()) == to_bytes(ehdr_));
    EXPECT_EQ(out_listing(), std::vector<std::string>{cipher_name_on_disk});
  }
}

// The very first worker fails, so no block has been deciphered; neither a plain file nor a name
// may come out of the call. The reader reports with the writer's wording, here with place 0.
TEST_F(HdrCounter, WorkerFailureWhileReadingLeavesNothing) {
  const std::string name = "F_cnt_1c";
  const cipher_triple t = triple_of(name);
  const std::size_t U = std::size_t(t.half);
  seeded_tap tap(0x29);
  ASSERT_TRUE(make(name, t, first_level_header("r.bin", 3), seeded_bytes(10 * U, 0x78), tap));
  const bytes before = get(cipher());
  recording_reporter rep;
  failing_runner runner(0, kdev_start::create_failed);
  wxString plain_name;
  EXPECT_EQ(decipher_cnt_hdr_mt(body_offset(), cipher(), plain_name, test_key().data(),
                                int(test_key().size()), t.depth, t.half, hdr_iv_depth, name,
                                false, &runner),
            0);
  EXPECT_NE(rep.all().find("error in encipher file cntmode multithread t0"), std::string::npos);
  EXPECT_TRUE(plain_name.empty());
  EXPECT_EQ(out_listing(), std::vector<std::string>{cipher_name_on_disk});
  EXPECT_TRUE(get(cipher()) == before);
}

// ---- Naming ------------------------------------------------------------------------

class HdrNaming : public hdr_files {
protected:
  const std::string name_ = "flight";
  cipher_triple t_ = triple_of("flight");

  // Writes the cipher file anew and then reads it, returning the reader's result so that refusals
  // can be tested too. Other files in out are left in place, and the tests of generations build on
  // that. A name passed in filled counts as the caller's.
  bool round(const bytes& header, const bytes& plain, wxString& plain_name,
             std::uint64_t seed = 0x30) {
    seeded_tap tap(seed);
    EXPECT_TRUE(make(name_, t_, header, plain, tap));
    return decipher(name_, t_, plain_name);
  }
};

// The raw header stores the name as it is given, folders included. What follows the last "/" is
// taken and placed beside the cipher file, whether the stored path was relative or absolute.
TEST_F(HdrNaming, StoredNameWithFoldersUsesItsLastComponent) {
  for (const char* stored : {"../../evil/name.txt", "/etc/name.txt", "a/b/name.txt"}) {
    SCOPED_TRACE(stored);
    fs::remove_all(dir_ / "out");
    fs::create_directory(dir_ / "out");
    const bytes plain = seeded_bytes(900, 0x79);
    wxString plain_name;
    ASSERT_TRUE(round(raw_first_level_header(stored), plain, plain_name));
    EXPECT_EQ(plain_name.ToStdString(), out("name.txt"));
    EXPECT_TRUE(get(out("name.txt")) == plain);
    EXPECT_EQ(out_listing(), (std::vector<std::string>{cipher_name_on_disk, "name.txt"}));
  }
  EXPECT_FALSE(exists((dir_ / "evil").string()));
}

TEST_F(HdrNaming, UnusableStoredNamesAreRefused) {
  // The last ones are not UTF-8 that gives back its own bytes: refused
  // before the toolkit sees them.
  testsupport::assert_watch w;
  // "sub/" and "/" have nothing after the last "/", and "." and ".." name folders, also behind
  // "x/". Of the byte strings, the first lies beyond the Unicode range, the second breaks off a
  // three-byte sequence, the third is an overlong form, and 0xff occurs nowhere in UTF-8. The
  // literal is split before "a" because "\xe5a" would be read as one escape.
  for (const char* stored : {"sub/", "/", ".", "..", "x/..", "x/.", "\xf4\x9b\x9a\x99", "d/\xe5" "a",
                             "n\xc0\xafme", "x\xff"}) {
    SCOPED_TRACE(stored);
    recording_reporter rep;
    wxString plain_name;
    EXPECT_FALSE(round(raw_first_level_header(stored), seeded_bytes(50, 0x7a), plain_name));
    EXPECT_TRUE(plain_name.empty());
    EXPECT_EQ(out_listing(), std::vector<std::string>{cipher_name_on_disk});
    EXPECT_NE(rep.all().find("stored plain filename is not usable"), std::string::npos)
        << rep.all();
  }
  // The toolkit must not have raised an assertion for any of the names: a refusal has to come
  // before such bytes are made into a wxString.
  EXPECT_EQ(w.count(), 0);
}

// The name is read as a token that runs to the next blank, so a mark written against it comes
// along and has to be taken off. Just one mark goes: "a/nameXX:" loses its folder and "X:" and
// gives "nameX", with the first X kept.
TEST_F(HdrNaming, EndMarkIsNeverPartOfTheStoredName) {
  // An empty name leaves the mark as the only token after " fnam: "; a
  // name written against the mark loses nothing but the mark.
  const struct {
    const char* text;   // the header after the 30 random bytes
    const char* lands;  // empty: refused as unusable
  } rows[] = {{" fnam:    X:", ""},          {" fnam: X:", ""},
              {" fnam: /X:", ""},            {" fnam: nameX:", "name"},
              {" fnam: a/nameXX:", "nameX"}, {" fnam: plain.txt X:", "plain.txt"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    fs::remove_all(dir_ / "out");
    fs::create_directory(dir_ / "out");
    bytes header = first_level_header("x", 0);
    // Keeps just the random prefix of a normal header, so the text of the row can take the place
    // of name, padding and mark.
    header.resize(std::size_t(hdr_random_prefix_bytes));
    header.insert(header.end(), r.text, r.text + std::strlen(r.text));
    const bytes plain = seeded_bytes(70, 0x7e);
    recording_reporter rep;
    wxString plain_name;
    const bool ok = round(header, plain, plain_name);
    if (*r.lands) {
      ASSERT_TRUE(ok) << rep.all();
      EXPECT_EQ(plain_name.ToStdString(), out(r.lands));
      EXPECT_TRUE(get(out(r.lands)) == plain);
      EXPECT_EQ(out_listing(), (std::vector<std::string>{cipher_name_on_disk, r.lands}));
    } else {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(plain_name.empty());
      EXPECT_EQ(out_listing(), std::vector<std::string>{cipher_name_on_disk});
      EXPECT_NE(rep.all().find("stored plain filename is not usable"), std::string::npos)
          << rep.all();
    }
  }
}

// Without a caller's name the same kind of header is refused as unusable. Here the stored name
// decides nothing, but the mark must still be found for the plain data to begin at the right byte.
TEST_F(HdrNaming, CallerNameServesWithAnEmptyStoredName) {
  // The caller's name is used as it is; the stored one is only read.
  bytes header = first_level_header("x", 0);
  header.resize(std::size_t(hdr_random_prefix_bytes));
  const std::string text = " fnam:   X:";
  header.insert(header.end(), text.begin(), text.end());
  const bytes plain = seeded_bytes(80, 0x7f);
  const std::string given = out("given.bin");
  wxString plain_name = wxString::FromUTF8(given.c_str());
  ASSERT_TRUE(round(header, plain, plain_name));
  EXPECT_TRUE(get(given) == plain);
  EXPECT_EQ(out_listing(), (std::vector<std::string>{"given.bin", cipher_name_on_disk}));
}

TEST_F(HdrNaming, AStoredNameBeyondAsciiServes) {
  testsupport::assert_watch w;
  wxString plain_name;
  // The bytes are the UTF-8 form of "Grüße.txt". The literal is split before "e" because a hex
  // escape takes in all the hex digits that follow it.
  ASSERT_TRUE(round(raw_first_level_header("d/Gr\xc3\xbc\xc3\x9f" "e.txt"), seeded_bytes(50, 0x7d),
                    plain_name));
  EXPECT_EQ(plain_name, wxString::FromUTF8(out("Gr\xc3\xbc\xc3\x9f" "e.txt").c_str()));
  EXPECT_TRUE(exists(out("Gr\xc3\xbc\xc3\x9f" "e.txt")));
  EXPECT_EQ(w.count(), 0);
}

// The end mark is present and the tag before the name is wrong, so this is a failure of reading
// the name and not of finding the end of the header.
TEST_F(HdrNaming, UnreadableStoredNameFailsWithNothingLeft) {
  bytes header = first_level_header("x", 0);
  header.resize(std::size_t(hdr_random_prefix_bytes));
  const std::string text = " name: oops X:";
  header.insert(header.end(), text.begin(), text.end());
  recording_reporter rep;
  wxString plain_name;
  EXPECT_FALSE(round(header, seeded_bytes(50, 0x7b), plain_name));
  EXPECT_NE(rep.all().find("Error could not read plain filename"), std::string::npos);
  EXPECT_EQ(out_listing(), std::vector<std::string>{cipher_name_on_disk});
}

TEST_F(HdrNaming, StoredNameIsReadToFourHundredBytes) {
  // Folders in front of the name: 392 bytes of them and an 8-byte name make
  // 400 and are read whole; 400 bytes of folders put the name beyond the
  // limit, and what is read ends in "/".
  std::string folders;
  while (folders.size() < 392) folders += "d/";
  const std::string whole = folders + "name.txt";
  // Ties the test to the limit: if hdr_stored_name_max changes, this stops the test before the
  // lengths below lose their meaning.
  ASSERT_EQ(whole.size(), std::size_t(hdr_stored_name_max));
  wxString n1;
  ASSERT_TRUE(round(raw_first_level_header(whole), seeded_bytes(60, 0x7c), n1));
  EXPECT_EQ(n1.ToStdString(), out("name.txt"));

  // 392 bytes of folders and 8 more from "d/d/d/d/" fill the 400, so reading stops right before
  // "name.txt". The last component is then empty, which is refused rather than taken for a
  // shortened name.
  const std::string cut = folders + "d/d/d/d/name.txt";
  recording_reporter rep;
  wxString n2;
  EXPECT_FALSE(round(raw_first_level_header(cut), seeded_bytes(60, 0x7c), n2));
  EXPECT_NE(rep.all().find("stored plain filename is not usable"), std::string::npos);
}

// A caller's name wins over the stored one, may lie in another folder and replaces an existing
// file. Unlike a stored name it makes no "_old" copy, and the listings of both folders show that
// nothing else was left.
TEST_F(HdrNaming, CallerNameIsHonoured) {
  fs::create_directory(dir_ / "elsewhere");
  const std::string given = (dir_ / "elsewhere" / "given.bin").string();
  put(given, to_bytes("to be replaced"));
  const bytes plain = seeded_bytes(1234, 0x7d);
  wxString plain_name = wxString::FromUTF8(given.c_str());
  ASSERT_TRUE(round(first_level_header("stored.txt", 4), plain, plain_name));
  EXPECT_EQ(plain_name.ToStdString(), given);
  EXPECT_TRUE(get(given) == plain);
  EXPECT_EQ(out_listing(), std::vector<std::string>{cipher_name_on_disk});
  std::vector<std::string> there;
  for (const auto& e : fs::directory_iterator(dir_ / "elsewhere"))
    there.push_back(e.path().filename().string());
  EXPECT_EQ(there, std::vector<std::string>{"given.bin"});
}

// The files go through these states: O = a; then O = b with O_old = a; no change after No; then O
// = a with O_old = b after Yes. The question is about losing O_old, so it isn't asked while that
// name is free.
TEST_F(HdrNaming, GenerationsKeepOneOldFileAndAskBeforeReplacingIt) {
  const bytes header = first_level_header("O", 6);
  const bytes a = seeded_bytes(700, 0xa);
  const bytes b = seeded_bytes(800, 0xb);
  const std::string O = out("O"), old = out("O_old");

  recording_reporter rep;
  // Each round needs an empty name of its own: one filled by an earlier round would count as the
  // caller's name and bypass the generations.
  wxString n1, n2, n3, n4;
  ASSERT_TRUE(round(header, a, n1));
  EXPECT_TRUE(get(O) == a);
  ASSERT_TRUE(round(header, b, n2));
  EXPECT_TRUE(get(O) == b && get(old) == a);
  EXPECT_TRUE(rep.questions().empty()) << "no question while O_old is free";
  EXPECT_NE(rep.all().find("Attention, File with orig name already exists"), std::string::npos);

  rep.answer = 0;
  EXPECT_FALSE(round(header, a, n3));
  // The recorder lives through all four rounds, so questions add up: one after the No and two
  // after the Yes.
  EXPECT_EQ(rep.questions().size(), 1u);
  EXPECT_TRUE(n3.empty());
  EXPECT_TRUE(get(O) == b && get(old) == a) << "No keeps both files";
  EXPECT_EQ(out_listing(), (std::vector<std::string>{"O", "O_old", cipher_name_on_disk}));

  rep.answer = 1;
  ASSERT_TRUE(round(header, a, n4));
  EXPECT_EQ(rep.questions().size(), 2u);
  EXPECT_EQ(n4.ToStdString(), O);
  EXPECT_TRUE(get(O) == a && get(old) == b);
  EXPECT_EQ(out_listing(), (std::vector<std::string>{"O", "O_old", cipher_name_on_disk}));
}

TEST_F(HdrNaming, FailedRenamesLeaveEveryFileAsItWas) {
  const bytes header = first_level_header("O", 6);
  // O is a folder: the plain file cannot take its name.
  fs::create_directory(dir_ / "out" / "O");
  // A file inside the folder makes any removal or replacement of O show up in the check below.
  put(out("O/inside"), to_bytes("kept"));
  {
    recording_reporter rep;
    wxString n;
    EXPECT_FALSE(round(header, seeded_bytes(100, 0xc), n));
    EXPECT_NE(rep.all().find("error, could not rename plain file"), std::string::npos);
    EXPECT_EQ(out_listing(), (std::vector<std::string>{"O", cipher_name_on_disk}));
    EXPECT_TRUE(get(out("O/inside")) == to_bytes("kept"));
  }
  // O is a file but O_old a folder: O cannot move aside.
  fs::remove_all(dir_ / "out" / "O");
  put(out("O"), to_bytes("current"));
  fs::create_directory(dir_ / "out" / "O_old");
  {
    recording_reporter rep;
    // Yes is set in advance so that a question, if one were asked, would not stop the rename. None
    // may be asked, since O can't be moved onto a folder whatever the answer is.
    rep.answer = 1;
    wxString n;
    EXPECT_FALSE(round(header, seeded_bytes(100, 0xd), n));
    EXPECT_TRUE(rep.questions().empty());
    EXPECT_TRUE(get(out("O")) == to_bytes("current"));
    EXPECT_EQ(out_listing(), (std::vector<std::string>{"O", "O_old", cipher_name_on_disk}));
  }
  // A caller's name in a folder that is not there.
  {
    recording_reporter rep;
    // The path is the caller's, so the failure comes at opening the file for writing; the missing
    // folder must not be created.
    wxString n = wxString::FromUTF8((dir_ / "nowhere" / "x").c_str());
    EXPECT_FALSE(round(header, seeded_bytes(100, 0xe), n));
    EXPECT_NE(rep.all().find("couldn't open plainheader for writing"), std::string::npos);
    EXPECT_FALSE(exists((dir_ / "nowhere").string()));
  }
}

// ---- Failures -----------------------------------------------------------------------

class HdrFailures : public hdr_files {};

// The three names take the checks through different ciphers. The second row lacks both the header
// and the plain file and expects the header's message, which fixes the order of checks: cipher
// file, header, plain file.
TEST_F(HdrFailures, MissingFilesAppendNothing) {
  struct row {
    const char* name;
    bool cipher, header, plain;
    const char* message;
  };
  for (const char* name : {"Gruvs_lc", "F_cnt_1c", "chimera"}) {
    const cipher_triple tn = triple_of(name);
    for (const row& r : {row{name, false, true, true,
                             "File to append cipher to does not exist!!\nAborting."},
                         row{name, true, false, false,
                             "File for first level header does not exist!!\nAborting."},
                         row{name, true, true, false, "Plainfile does not exist!!\nAborting."}}) {
      SCOPED_TRACE(std::string(name) + " " + r.message);
      fs::remove_all(dir_ / "out");
      fs::remove_all(dir_ / "src");
      fs::create_directory(dir_ / "out");
      fs::create_directory(dir_ / "src");
      ehdr_ = elliptic_header(name);
      if (r.cipher) put(cipher(), to_bytes(ehdr_));
      if (r.header) put(src("hdr1"), first_level_header("n", 1));
      if (r.plain) put(src("plain"), seeded_bytes(10, 1));
      recording_reporter rep;
      seeded_tap tap(1);
      EXPECT_FALSE(encipher_hdr_by_algo(tap, cipher(), src("hdr1"), src("plain"),
                                        test_key().data(), int(test_key().size()), tn.rounds,
                                        tn.depth, tn.half, 1, name, false));
      ASSERT_EQ(rep.messages().size(), 1u) << rep.all();
      EXPECT_EQ(rep.messages()[0], r.message);
      // The checks come before the first draw, so a refused call uses up no pool bytes.
      EXPECT_EQ(tap.drawn, 0u);
      if (r.cipher) {
        EXPECT_TRUE(get(cipher()) == to_bytes(ehdr_));
      }
      // With the cipher file missing, the folder must stay empty: opening for append would
      // otherwise create the file.
      EXPECT_EQ(out_listing().size(), r.cipher ? 1u : 0u) << "nothing created";
    }
  }
}

TEST_F(HdrFailures, BlockLengthsAndNamesAreChecked) {
  struct row {
    const char* name;
    int half;
    const char* message;  // null: refused without a message
  };
  // Names are matched exactly: "AES" is refused while "aes" works below, and "F_cnt_lc" with a
  // small L is not "F_cnt_1c" with a one. Some refusals carry no message, and the rows pin down
  // which.
  for (const row& r : {row{"Gruvs_lb", 25, nullptr}, row{"AES", 16, nullptr},
                       row{"threefish", 100, "blocklength error  in threefish call"},
                       row{"chimera", 500, "blocklength error  in chimera call"},
                       row{"F_cnt_lc", 480, "unknown algorithm! \n aborting (1)"},
                       row{"flight", 481, nullptr}}) {
    SCOPED_TRACE(r.name);
    ehdr_ = elliptic_header(r.name);
    put(cipher(), to_bytes(ehdr_));
    put(src("hdr1"), first_level_header("n", 1));
    put(src("plain"), seeded_bytes(10, 1));
    recording_reporter rep;
    seeded_tap tap(1);
    EXPECT_FALSE(encipher_hdr_by_algo(tap, cipher(), src("hdr1"), src("plain"),
                                      test_key().data(), int(test_key().size()), 4, 3, r.half, 1,
                                      r.name, false));
    if (r.message == nullptr) {
      EXPECT_TRUE(rep.messages().empty()) << rep.all();
    } else {
      EXPECT_NE(rep.all().find(r.message), std::string::npos) << rep.all();
    }
    EXPECT_TRUE(get(cipher()) == to_bytes(ehdr_));
    EXPECT_EQ(out_listing(), std::vector<std::string>{cipher_name_on_disk});
  }
  // "aes" works on 16-byte blocks whatever half says.
  seeded_tap tap(2);
  ASSERT_TRUE(make("aes", cipher_triple{0, 1, 3}, first_level_header("n", 1),
                   seeded_bytes(10, 1), tap));
  EXPECT_EQ(appended().size() % 16, 0u);
}

TEST_F(HdrFailures, AesRefusesAStreamWhoseSizeTextDoesNotFitItsFirstBlock) {
  ehdr_ = elliptic_header("aes");
  put(cipher(), to_bytes(ehdr_));
  put(src("hdr1"), first_level_header("n", 1));
  // A sparse plain file: L of eleven digits, no disk space used.
  {
    std::FILE* f = std::fopen(src("plain").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    // ftruncate extends the file without writing data, so ten thousand million bytes cost no disk
    // space. This needs an off_t wider than 32 bits.
    ASSERT_EQ(::ftruncate(::fileno(f), off_t(10000000000LL)), 0);
    std::fclose(f);
  }
  recording_reporter rep;
  seeded_tap tap(3);
  EXPECT_FALSE(encipher_hdr_by_algo(tap, cipher(), src("hdr1"), src("plain"), test_key().data(),
                                    int(test_key().size()), 0, 1, 16, 1, "aes", false));
  // The refusal depends on the length alone and must come before the data is read; otherwise the
  // test would encipher the whole ten thousand million bytes.
  EXPECT_NE(rep.all().find("File too large for this cipher!"), std::string::npos) << rep.all();
  EXPECT_TRUE(get(cipher()) == to_bytes(ehdr_));
  EXPECT_EQ(out_listing(), std::vector<std::string>{cipher_name_on_disk});
}

TEST_F(HdrFailures, IncompleteIvLeavesNothing) {
  for (const char* name : {"F_cnt_1c", "flight", "threefish", "chimera"}) {
    SCOPED_TRACE(name);
    const cipher_triple t = triple_of(name);
    seeded_tap tap(4);
    ASSERT_TRUE(make(name, t, first_level_header("n", 1), seeded_bytes(10, 1), tap));
    bytes all = get(cipher());
    // Leaves the elliptic header and one byte less than a whole IV, the longest body that must
    // still be refused. The header itself stays whole, so body_offset() still finds its mark.
    all.resize(ehdr_.size() + std::size_t(iv_bytes(name, t)) - 1);
    put(cipher(), all);
    recording_reporter rep;
    wxString plain_name;
    EXPECT_FALSE(decipher(name, t, plain_name));
    // The recorder ends each message with "|", so equality here also means that this was the only
    // one.
    EXPECT_EQ(rep.all(), "Error, couldn't get IV|");
    EXPECT_EQ(out_listing(), std::vector<std::string>{cipher_name_on_disk});
    // An offset past the end of the file is no better.
    EXPECT_FALSE(decipher_hdr_file(all.size() + 10, cipher(), plain_name, test_key().data(),
                                   int(test_key().size()), t.rounds, t.depth, t.half, 1, name,
                                   false));
    EXPECT_EQ(out_listing(), std::vector<std::string>{cipher_name_on_disk});
  }
}

TEST_F(HdrFailures, MissingEndMarkFailsWithNothingLeft) {
  // Neither the header nor the plain file holds an "X:".
  bytes header = first_level_header("n", 1);
  // Cuts off the last three bytes, " X:", and leaves the name readable, so the missing mark is the
  // sole cause of the failure.
  header.resize(header.size() - 3);
  bytes plain(3000);
  // Small letters from a to z in turn, so the plain data can't supply an "X:" by chance, as random
  // bytes might.
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = std::uint8_t('a' + i % 26);
  for (const char* name : {"F_cnt_1c", "threefish"}) {
    SCOPED_TRACE(name);
    const cipher_triple t = triple_of(name);
    seeded_tap tap(5);
    ASSERT_TRUE(make(name, t, header, plain, tap));
    recording_reporter rep;
    wxString plain_name;
    EXPECT_FALSE(decipher(name, t, plain_name));
    EXPECT_NE(rep.all().find("end of the first level header not found"), std::string::npos)
        << rep.all();
    EXPECT_TRUE(plain_name.empty());
    EXPECT_EQ(out_listing(), std::vector<std::string>{cipher_name_on_disk});
  }
}

// The cipher file is a good "flight" stream throughout, and just the name or half given to the
// reader is wrong. Block names such as "Gruvs_lc" and "aes" are unknown to this reader, and its
// message ends in (2) where the writer's ends in (1).
TEST_F(HdrFailures, ReaderRefusals) {
  const cipher_triple t = triple_of("flight");
  seeded_tap tap(6);
  ASSERT_TRUE(make("flight", t, first_level_header("n", 1), seeded_bytes(10, 1), tap));
  struct row {
    const char* name;
    int half;
    const char* message;
  };
  for (const row& r : {row{"Gruvs_lc", 480, "unknown algorithm! \n aborting (2)"},
                       row{"aes", 16, "unknown algorithm! \n aborting (2)"},
                       row{"threefish", 480, "blocklength error  in threefish call"},
                       row{"chimera", 480, "blocklength error  in chimera call"},
                       row{"flight", 0, nullptr}}) {
    SCOPED_TRACE(r.name);
    recording_reporter rep;
    wxString plain_name;
    EXPECT_FALSE(decipher_hdr_file(body_offset(), cipher(), plain_name, test_key().data(),
                                   int(test_key().size()), 2, 1, r.half, 1, r.name, false));
    if (r.message == nullptr) {
      EXPECT_TRUE(rep.messages().empty()) << rep.all();
    } else {
      // Calling back() on an empty list is undefined, so the test stops here if nothing was
      // reported.
      ASSERT_FALSE(rep.messages().empty());
      EXPECT_EQ(rep.messages().back(), r.message);
    }
    EXPECT_EQ(out_listing(), std::vector<std::string>{cipher_name_on_disk});
  }
  recording_reporter rep;
  wxString plain_name;
  EXPECT_FALSE(decipher_hdr_file(0, out("missing"), plain_name, test_key().data(),
                                 int(test_key().size()), 2, 1, 480, 1, "flight", false));
  EXPECT_EQ(rep.all(), "Cipherfile does not exist!!\nAborting.|");
}

// ---- The program's pool --------------------------------------------------------

class HdrRealPool : public hdr_files {
protected:
  void SetUp() override {
    hdr_files::SetUp();
    secrets_ = wxString::FromUTF8(dir_.c_str());
    env_ = std::make_unique<pool_env>(pool_env{secrets_, login_key_, logged_in_, scratch_});
    // Returns the same bytes for a given length whatever it is asked to hash, so the pool's start
    // doesn't vary between runs. The last byte has its top bit set and so is not zero; length must
    // be above zero for back() to be valid.
    auto hash = [](longnumber& out, const wxString&, int length, const wxString&, std::uint8_t,
                   std::uint32_t) {
      bytes h = seeded_bytes(std::size_t(length), 0x5eed);
      h.back() |= 0x80;
      return out.set_bytes(h.data(), length);
    };
    pool_ = std::make_unique<rand_pool>(*env_, hash, nullptr);
    // A fixed time, so any difference between two enciphered files comes from the pool moving on
    // and not from the clock.
    pool_->set_clock([] { return std::int64_t(0x5F5E1234); });
    put(path("seed"), seeded_bytes(4000, 0x5eed));
    recording_reporter quiet;
    // gtest doesn't run the test body after a fatal failure in SetUp, so no test goes on with a
    // pool that was not primed.
    ASSERT_EQ(pool_->prime_pool(wxString::FromUTF8(path("seed").c_str()), rand_pool::prime_length),
              1);
  }
  void TearDown() override {
    // The pool was built on *env_, so it goes first; the base class cleans up last, once nothing
    // of the pool is left.
    pool_.reset();
    env_.reset();
    hdr_files::TearDown();
  }

  wxString secrets_;
  longnumber login_key_{64};
  std::uint8_t logged_in_ = 0;
  longnumber scratch_{8};
  std::unique_ptr<pool_env> env_;
  std::unique_ptr<rand_pool> pool_;
};

TEST_F(HdrRealPool, BlockAndStreamNamesRoundTrip) {
  const bytes header = first_level_header("pool.txt", 9);
  const bytes plain = seeded_bytes(5000, 0x7e);
  for (const char* name : {"Gruvs_lc", "F_cnt_1c"}) {
    SCOPED_TRACE(name);
    fs::remove_all(dir_ / "out");
    fs::create_directory(dir_ / "out");
    const cipher_triple t = triple_of(name);
    ehdr_ = elliptic_header(name);
    put(cipher(), to_bytes(ehdr_));
    put(src("hdr1"), header);
    put(src("plain"), plain);
    ASSERT_TRUE(encipher_hdr_by_algo(*pool_, cipher(), src("hdr1"), src("plain"),
                                     test_key().data(), int(test_key().size()), t.rounds,
                                     t.depth, t.half, 1, name, false));
    const bytes first = get(cipher());
    // Puts the cipher file back to the header alone. Otherwise the second stream would follow the
    // first, and the files would differ by length whatever the pool gave.
    put(cipher(), to_bytes(ehdr_));
    ASSERT_TRUE(encipher_hdr_by_algo(*pool_, cipher(), src("hdr1"), src("plain"),
                                     test_key().data(), int(test_key().size()), t.rounds,
                                     t.depth, t.half, 1, name, false));
    EXPECT_FALSE(get(cipher()) == first) << "fresh pool bytes each time";
    // The two families need different readers: block names give header and plain file joined in
    // one file, stream names give the plain file under its stored name.
    if (is_block_family(find_cipher(name)->family)) {
      ASSERT_TRUE(decipher_by_algo2(body_offset(), cipher().c_str(), src("both").c_str(),
                                    test_key().data(), int(test_key().size()), t.rounds,
                                    t.depth, t.half, 1, name, false));
      EXPECT_TRUE(get(src("both")) == cat(header, plain));
    } else {
      wxString plain_name;
      ASSERT_TRUE(decipher(name, t, plain_name));
      EXPECT_TRUE(get(out("pool.txt")) == plain);
    }
  }
  // The join's filler from the same pool.
  put(src("pilot"), to_bytes("head"));
  ASSERT_TRUE(join_files_ex(*pool_, src("pilot"), src("plain"), src("joined"),
                            "end_header_info::", 300));
  const bytes j = get(src("joined"));
  // "head" is 4 bytes, the mark "end_header_info::" 17 and the filler 300, so with the 5000 plain
  // bytes the file has 5321. The mark stands before the filler, so the search ends at 4 + 17 = 21.
  EXPECT_EQ(j.size(), 4 + 17 + 300 + plain.size());
  std::uint64_t pos = 0;
  EXPECT_TRUE(seek_terminator(src("joined"), "end_header_info::", pos, 2000));
  EXPECT_EQ(pos, 21u);
}

}  // namespace
