// The published digests of files: SHA-256/512 against sha256sum/sha512sum run
// on the same files, JH-512 and Skein-1024-1024 against their known answers,
// and the rules around them (empty files, offsets, capacities, path limit).
#include <cstring>

#include "engine/file_hash.h"
#include "hash_test_util.h"
#include "primitives/jh.h"
#include "primitives/skein.h"

namespace {

using namespace hash_test;

// One test file: its name on disk, its length and how it is filled. The name "three" is special,
// since content_of gives it the letters abc whatever the fill says.
struct sized_file {
  const char* name;
  std::size_t size;
  char fill;  // 0: pattern bytes
};

// Lengths around the 4000-byte logical block, the 1 MiB read piece and the
// SHA blocks.
const sized_file sized_files[] = {
    {"empty", 0, 'x'},          {"three", 3, 0},           {"b3999", 3999, 0},
    {"b4000", 4000, 0},         {"b4001", 4001, 0},        {"a1M", 1000000, 'a'},
    {"p1MiB", 1u << 20, 0},     {"p1MiB1", (1u << 20) + 1, 0}, {"p2M", 2100007, 0},
};

bytes content_of(const sized_file& f) {
  if (std::strcmp(f.name, "three") == 0) return bytes{'a', 'b', 'c'};
  if (f.fill != 0) return bytes(f.size, std::uint8_t(f.fill));
  // The size also serves as the seed, so files of different lengths do not merely repeat each
  // other's beginning.
  return pattern_bytes(f.size, unsigned(f.size));
}

class StandardDigest : public folder_test {};

// Runs each size through the direct call and through get_lonu_hash. The expected values come from
// separate command line tools, so an error shared by writer and reader of this code cannot hide.
TEST_F(StandardDigest, ShaEqualsTheCoreutilsToolsAndTheNameGivesTheSame) {
  for (const auto& f : sized_files) {
    SCOPED_TRACE(f.name);
    const bytes content = content_of(f);
    const wxString p = file(f.name, content);
    const std::string quoted = "'" + path(f.name) + "'";
    const std::string want256 = run_tool_word("sha256sum " + quoted);
    const std::string want512 = run_tool_word("sha512sum " + quoted);
    // A full-length word shows that the tool really ran and printed a digest, so a missing tool
    // stops the test here and is not taken for a wrong digest.
    ASSERT_EQ(want256.size(), 64u);
    ASSERT_EQ(want512.size(), 128u);

    longnumber d(8);
    ASSERT_EQ(sha_hash_file(d, p, 256, true, 0), 1);
    // A digest number has one byte more than the digest itself: 33 for 32 bytes, 65 for 64 and 129
    // for the 128 bytes of Skein.
    EXPECT_EQ(d.capacity, 33u);
    EXPECT_EQ(digest_hex(d, 32), want256);
    ASSERT_EQ(sha_hash_file(d, p, 512, true, 0), 1);
    EXPECT_EQ(d.capacity, 65u);
    EXPECT_EQ(digest_hex(d, 64), want512);

    longnumber byname(8);
    // By name, an empty file is a failure that leaves a dummy text in the number. The direct call
    // above still gave the regular digest of empty data.
    if (content.empty()) {
      EXPECT_FALSE(get_lonu_hash(byname, p, 512, "sha2", false, 0));
      wxString text;
      byname.to_text(text, false);
      EXPECT_EQ(text.utf8_string(), empty_file_dummy);
    } else {
      // The name alone decides the digest length here: "sha2" gives 32 bytes although 512 is
      // passed, and "sha4" gives 64 although 77 is passed.
      ASSERT_TRUE(get_lonu_hash(byname, p, 512, "sha2", false, 0));
      EXPECT_EQ(digest_hex(byname, 32), want256);
      ASSERT_TRUE(get_lonu_hash(byname, p, 77, "sha4", false, 0));
      EXPECT_EQ(digest_hex(byname, 64), want512);
    }
  }
}

TEST_F(StandardDigest, StreamedJhAndSkeinEqualTheOneShotDigests) {
  for (const auto& f : sized_files) {
    SCOPED_TRACE(f.name);
    const bytes content = content_of(f);
    const wxString p = file(f.name, content);
    std::uint8_t want[128];
    // jh_hash counts its input in bits, hence the factor 8.
    jh_hash(512, content.data(), std::uint64_t(content.size()) * 8, want);
    longnumber d(8);
    ASSERT_EQ(jh_hash_file(d, p, 512, true, 0), 1);
    EXPECT_EQ(d.capacity, 65u);
    EXPECT_EQ(digest_hex(d, 64), to_hex(want, 64));
    jh_hash(256, content.data(), std::uint64_t(content.size()) * 8, want);
    ASSERT_EQ(jh_hash_file(d, p, 256, true, 0), 1);
    EXPECT_EQ(d.capacity, 33u);
    EXPECT_EQ(digest_hex(d, 32), to_hex(want, 32));

    skein_ctx ctx;
    skein_ctx_prepare(ctx, 1024);
    skein_init(ctx, 1024);
    // The expected value takes the whole content in one update. The file version reads in pieces,
    // so equality shows that the piece limits do not influence the digest.
    skein_update(ctx, content.data(), content.size());
    skein_final(ctx, want);
    ASSERT_EQ(get_lonu_hash_skein(d, p, false, 0), 1);
    EXPECT_EQ(d.capacity, 129u);
    EXPECT_EQ(digest_hex(d, 128), to_hex(want, 128));
  }
}

TEST_F(StandardDigest, JhAndSkeinEqualThePublishedKnownAnswers) {
  int seen = 0;
  // Each entry of the answer file carries its message in hex and its length in bits; the message
  // is written to a file so that the file functions are what gets tested.
  for (const auto& e : read_kat(QK_TEST_DATA "/published_digests.txt")) {
    const std::string hash = e.at("Hash");
    // The keyed entries are passed over, as the file functions used here take no key.
    if (hash == "Skein-1024-1024-MAC") continue;
    const std::size_t len = std::stoul(e.at("Len")) / 8;
    bytes msg = from_hex(e.at("Msg"));
    // Cuts the message to the stated length. For Len 0 this gives a truly empty message even if
    // the Msg field holds a placeholder byte.
    msg.resize(len);
    const wxString p = file("kat", msg);
    longnumber d(8);
    if (hash == "JH-512") {
      ASSERT_EQ(jh_hash_file(d, p, 512, true, 0), 1);
      EXPECT_EQ(digest_hex(d, 64), lower(e.at("MD"))) << "JH-512 Len " << len * 8;
      // By name an empty file gives the dummy and false, so the zero-length entry can only be
      // checked through the direct call.
      if (len > 0) {
        ASSERT_TRUE(get_lonu_hash(d, p, 512, "JH", false, 0));
        EXPECT_EQ(digest_hex(d, 64), lower(e.at("MD")));
      }
    } else {
      ASSERT_EQ(get_lonu_hash_skein(d, p, false, 0), 1);
      EXPECT_EQ(digest_hex(d, 128), lower(e.at("MD"))) << "Skein Len " << len * 8;
    }
    ++seen;
  }
  // Guards against a loop that passes because the file was missing, cut short or read wrongly and
  // so compared little or nothing.
  EXPECT_EQ(seen, 7);
}

TEST_F(StandardDigest, EmptyFileGivesTheEmptyDigestDirectlyAndTheDummyByName) {
  const wxString p = file("empty", bytes{});
  recording_reporter rec;
  longnumber d(8);
  std::uint8_t want[128];
  jh_hash(512, nullptr, 0, want);
  EXPECT_EQ(jh_hash_file(d, p, 512, true, 0), 1);
  EXPECT_EQ(digest_hex(d, 64), to_hex(want, 64));
  // The direct SHA and JH calls treat an empty file as ordinary input and stay silent even with
  // reporting on.
  EXPECT_EQ(sha_hash_file(d, p, 256, true, 0), 1);
  EXPECT_EQ(digest_hex(d), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_TRUE(rec.shown_texts().empty());
  // Skein answers 1 too, but warns.
  EXPECT_EQ(get_lonu_hash_skein(d, p, true, 0), 1);
  EXPECT_EQ(rec.shown_texts(), std::vector<std::string>{
                             "Warning:\ndetermine hash of empty (or near empty) file? \nreturning dummy!"});

  // The dummy is the same for every name in this list: 107 bytes starting with 'E'. Callers must
  // look at the return value, since the number is not left empty.
  for (const char* name : {"sha2", "sha4", "JH", "Gruvs_lc", "Yeffg_7_1", "skein"}) {
    longnumber byname(8);
    EXPECT_FALSE(get_lonu_hash(byname, p, 256, name, false, 0)) << name;
    EXPECT_EQ(byname.used, 107u) << name;
    EXPECT_EQ(byname.buf[0], 'E');
  }
}

TEST_F(StandardDigest, OffsetsSkipLeadingBytes) {
  const bytes content = pattern_bytes(5000, 9);
  // Skipping 1234 of the 5000 bytes must equal hashing a file that holds just the remaining 3766.
  const bytes tail(content.begin() + 1234, content.end());
  const wxString whole = file("whole", content);
  const wxString part = file("tail", tail);
  for (int bits : {256, 512}) {
    longnumber a(8), b(8);
    ASSERT_EQ(sha_hash_file(a, whole, bits, false, 1234), 1);
    ASSERT_EQ(sha_hash_file(b, part, bits, false, 0), 1);
    EXPECT_EQ(a.compare(b), 0);
    ASSERT_EQ(jh_hash_file(a, whole, bits, false, 1234), 1);
    ASSERT_EQ(jh_hash_file(b, part, bits, false, 0), 1);
    EXPECT_EQ(a.compare(b), 0);
  }
  longnumber a(8), b(8);
  ASSERT_EQ(get_lonu_hash_skein(a, whole, false, 1234), 1);
  ASSERT_EQ(get_lonu_hash_skein(b, part, false, 0), 1);
  EXPECT_EQ(a.compare(b), 0);

  // Offset = length: the digest of empty data; beyond it: a failure, except
  // for Skein, which gives the empty digest for any offset not below the length.
  longnumber e(8);
  ASSERT_EQ(sha_hash_file(e, whole, 256, false, 5000), 1);
  EXPECT_EQ(digest_hex(e), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  recording_reporter rec;
  longnumber kept(8);
  // A known value in the target shows whether a failed call writes to it; 77 has to survive both
  // refusals.
  kept.set_int(77);
  EXPECT_EQ(sha_hash_file(kept, whole, 256, true, 5001), 0);
  EXPECT_EQ(jh_hash_file(kept, whole, 512, true, 5001), 0);
  EXPECT_EQ(kept.low_u32(), 77u);
  // The SHA call adds one message and the JH call two, first the short read and then the general
  // failure, in this order.
  EXPECT_EQ(rec.shown_texts(), (std::vector<std::string>{" reading file to sign failed",
                                                   "could not read enough bytes from file!",
                                                   " reading file to sign failed"}));
  // Succeeds where the other two failed, and so overwrites the 77.
  EXPECT_EQ(get_lonu_hash_skein(kept, whole, false, 6000), 1);
  std::uint8_t want[128];
  skein_ctx ctx;
  skein_ctx_prepare(ctx, 1024);
  skein_init(ctx, 1024);
  // Finishing without any update gives the digest of empty data to compare with.
  skein_final(ctx, want);
  EXPECT_EQ(digest_hex(kept, 128), to_hex(want, 128));
}

TEST_F(StandardDigest, JhRefusesTheLengthsItDoesNotOffer) {
  const wxString p = file("f", "some bytes");
  // The number must keep its 5 for each refused length. A length of 0 brings one message more than
  // 224 and 384 do.
  for (int bits : {224, 384, 0}) {
    recording_reporter rec;
    longnumber d(8);
    d.set_int(5);
    EXPECT_EQ(jh_hash_file(d, p, bits, true, 0), 0);
    EXPECT_EQ(d.low_u32(), 5u);
    EXPECT_TRUE(rec.saw("wrong rh-hashlength!")) << bits;
    EXPECT_TRUE(rec.saw(" reading file to sign failed")) << bits;
    EXPECT_EQ(rec.saw("Bullshit error! \n negative bitlength of JH Hash required ?!?"), bits == 0);
  }
  longnumber d(8);
  EXPECT_EQ(sha_hash_file(d, p, 1024, true, 0), 0);  // more than SHA-512 has
  // Lengths up to 512 other than 256 are cut from the SHA-512 digest. This is not the standard
  // SHA-384, which starts from other values, so it is compared with the first 96 hex digits from
  // sha512sum.
  EXPECT_EQ(sha_hash_file(d, p, 384, true, 0), 1);   // the first 48 SHA-512 bytes
  const std::string full = run_tool_word("sha512sum '" + path("f") + "'");
  EXPECT_EQ(digest_hex(d, 48), full.substr(0, 96));
}

TEST_F(StandardDigest, MissingFilesAndReadErrorsFail) {
  recording_reporter rec;
  longnumber d(8);
  d.set_int(9);
  const wxString missing = wpath("nothing_here");
  EXPECT_EQ(sha_hash_file(d, missing, 512, true, 0), 0);
  EXPECT_EQ(jh_hash_file(d, missing, 512, true, 0), 0);
  EXPECT_EQ(get_lonu_hash_skein(d, missing, true, 0), 0);
  // Each of the three direct calls shows exactly one message, and it contains the path.
  EXPECT_EQ(rec.shown_texts(), std::vector<std::string>(3, "File: " + path("nothing_here") +
                                                         " is not readable"));
  // A folder opens for reading but every read fails: the workers report it.
  fs::create_directory(dir_ / "folder");
  const std::string folder = path("folder");
  std::uint8_t out[128];
  // The raw workers return codes: 2 when reading fails, and 1 when the file cannot be opened, as
  // the path below the folder shows.
  EXPECT_EQ(sha2_file_offs(folder.c_str(), out, 0, 0), 2);
  EXPECT_EQ(sha4_file_offs(folder.c_str(), out, 0, 0), 2);
  EXPECT_EQ(jh_hash_file_raw(512, folder.c_str(), out, 0, 4000), 2);
  EXPECT_EQ(sha2_file_offs((folder + "/none").c_str(), out, 0, 0), 1);
  // The file is missing as well, yet the answer is 2 and not 1, so the negative offset is what
  // decides.
  EXPECT_EQ(sha2_file_offs(path("nothing_here").c_str(), out, 0, -1), 2);
  // The Skein worker has a code of its own, 5, for a file that is not there.
  EXPECT_EQ(skein_hash_file(missing, out, 0, 4000, false), 5);
  // None of the failures above touched the number.
  EXPECT_EQ(d.low_u32(), 9u);
}

TEST_F(StandardDigest, SkeinProgressMovesOnlyForMoreThanTenBlocks) {
  recording_reporter rec;
  longnumber d(8);
  // 44000 bytes are 11 whole blocks of 4000, the smallest count that moves the display; the ten
  // values climb in steps of 10.
  ASSERT_EQ(get_lonu_hash_skein(d, file("n11", pattern_bytes(44000, 3)), true, 0), 1);
  EXPECT_EQ(rec.updates(), (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  EXPECT_EQ(rec.calls()[0].text, "Hashing Progress|Skein Hashing......");
  rec.clear();
  // One byte less leaves 10 whole blocks and a tail, which does not count, so the display opens
  // but is never moved.
  ASSERT_EQ(get_lonu_hash_skein(d, file("n10", pattern_bytes(43999, 3)), true, 0), 1);
  EXPECT_TRUE(rec.updates().empty());
  EXPECT_EQ(rec.calls().size(), 1u);  // the display alone
  rec.clear();
  // Far more blocks than percentages: each value once, never above 100.
  ASSERT_EQ(get_lonu_hash_skein(d, file("big", pattern_bytes(4000 * 450 + 17, 3)), true, 0), 1);
  const std::vector<int> u = rec.updates();
  ASSERT_EQ(u.size(), 100u);
  EXPECT_EQ(u.front(), 1);
  EXPECT_EQ(u.back(), 100);
  rec.clear();
  // With reporting off not even the display is opened.
  ASSERT_EQ(get_lonu_hash_skein(d, file("n11", pattern_bytes(44000, 3)), false, 0), 1);
  EXPECT_TRUE(rec.calls().empty());
}

TEST_F(StandardDigest, OverLongPathsAreRefusedNotCut) {
  // A real file whose path is longer than 800 characters, and the file that
  // its first 800 characters name.
  fs::path deep = dir_;
  while (deep.string().size() < 640) deep /= std::string(60, 'd');
  fs::create_directories(deep);
  // Fills the last name so that the whole path has 851 characters: the folder, one slash and 850
  // less the folder's length. The long part is spread over folders because a single name is
  // limited to 255 bytes on common file systems.
  const std::string long_path = (deep / std::string(850 - deep.string().size(), 'f')).string();
  ASSERT_GT(long_path.size(), 800u);
  write_file(long_path, "the long one");
  const wxString p = wxString::FromUTF8(long_path);
  // Compared after the calls, to see that the refusal does not shorten the caller's own path.
  const wxString copy = p;

  recording_reporter rec;
  longnumber d(8);
  EXPECT_EQ(sha_hash_file(d, p, 512, true, 0), 0);
  EXPECT_EQ(jh_hash_file(d, p, 512, true, 0), 0);
  EXPECT_EQ(get_lonu_hash_skein(d, p, true, 0), 0);
  EXPECT_FALSE(get_lonu_hash(d, p, 512, "sha4", false, 0));
  EXPECT_EQ(p, copy);
  const std::string alert =
      "Alert! Filename excessively long\n truncating!\nmust check for malicious attack!";
  // One alert for each of the four refused calls.
  EXPECT_EQ(rec.shown_texts(), std::vector<std::string>(4, alert));
  rec.clear();
  // With reporting off the path is refused just the same, only without a message.
  EXPECT_EQ(sha_hash_file(d, p, 512, false, 0), 0);
  EXPECT_TRUE(rec.shown_texts().empty());
  // The Gruvs names take any path.
  EXPECT_TRUE(get_lonu_hash(d, p, 64, "Gruvs_x2", false, 0));
  // Exactly 800 characters is still accepted.
  const std::string p800 = long_path.substr(0, deep.string().size() + 1) +
                           std::string(800 - deep.string().size() - 1, 'g');
  // Shares the folder and slash with the long path and fills up with 'g' to exactly 800, so the
  // limit itself is tested beside the refusal above.
  ASSERT_EQ(p800.size(), 800u);
  write_file(p800, "abc");
  EXPECT_EQ(sha_hash_file(d, wxString::FromUTF8(p800), 256, false, 0), 1);
}

}  // namespace
