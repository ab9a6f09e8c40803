// The hash-a-file tool: every row on small fixtures (published answers,
// mbed TLS as the SHA oracle, get_lonu_hash for the Gruvs rows, a golden
// file for all 17), empty files, long paths, failed writes and drops.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <mbedtls/sha256.h>
#include <mbedtls/sha512.h>

#include "bignum/longnumber.h"
#include "engine/file_hash.h"
#include "symm_test_util.h"
#include "symmetric/makehash_logic.h"

using namespace symm_test;

namespace {

std::string data(const std::string& name) { return dl_test::data_file(name); }

// Writes the high half of each byte first and keeps leading zeros, so 0x0f becomes "0f" and n
// bytes give exactly 2n digits.
std::string to_lower_hex(const unsigned char* p, std::size_t n) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (std::size_t i = 0; i < n; ++i) {
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}

std::string lower(std::string s) {
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Reads two digits per byte. An odd last digit is dropped, so "abc" gives the single byte 0xab,
// and std::stoi throws on a pair that does not start with a hex digit.
std::string unhex(const std::string& h) {
  std::string out;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2)
    out += char(std::stoi(h.substr(i, 2), nullptr, 16));
  return out;
}

class HashTool : public ::testing::Test {
protected:
  dl_test::temp_folder tmp;
  // Not handed to makehash_logic, yet the messages of make_hash are read back from here.
  testsupport::recording_reporter rec;
  // The environment refers to this string instead of copying it: the drop test calls on_drop and
  // then finds the new folder in this member.
  wxString last_docdir;
  wxString docpath = "/doc/path";
  makehash_env env() { return {last_docdir, docpath}; }

  // Hashes `file` with the row; the written text, or "(none)".
  std::string hash(const std::string& file, int row, makehash_fields* out = nullptr) {
    // Logic and fields are made anew on each call, so one row cannot pass on a result or path to
    // the next.
    makehash_logic logic(env());
    makehash_fields f;
    f.path = symm_world::wx(file);
    f.choice = row;
    const bool ok = logic.make_hash(f);
    if (out != nullptr) *out = f;
    // The output lands next to the input with the row's id appended: row 0 on small.txt writes
    // small.txt.sha2.
    const std::string written = file + "." + hash_rows()[row].id;
    // A third answer, "(left)", means make_hash failed while something already stood under the
    // output name. "(none)" therefore also proves that no output was created.
    if (!ok) return fs::exists(written) ? "(left)" : "(none)";
    EXPECT_EQ(std::string(f.result.ToAscii()), get(written));
    return get(written);
  }
  // Hash files appear beside their input, so tests work on a copy in the temporary folder and the
  // data folder gets no new files.
  std::string copy_in(const std::string& name) {
    const std::string p = tmp.path(name);
    put(p, get(data(name)));
    return p;
  }
};

}  // namespace

TEST_F(HashTool, EveryRowWritesTwiceItsDigestBytesOfLowercaseHex) {
  const std::string file = copy_in("small.txt");
  std::ifstream golden(data("hash_tool_golden.txt"));
  std::map<std::string, std::string> frozen;
  for (std::string line; std::getline(golden, line);) {
    // Blank lines and lines starting with # are skipped; the others hold a row id and its digest,
    // separated by white space.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string id, value;
    fields >> id >> value;
    frozen[id] = value;
  }
  // A repeated id overwrites its earlier entry and makes the map smaller, so this count also
  // catches duplicates. An id missing from the map would read as an empty string below and fail
  // the comparison.
  ASSERT_EQ(frozen.size(), std::size_t(makehash_format::rows));
  for (int r = 0; r < makehash_format::rows; ++r) {
    const hash_row& row = hash_rows()[r];
    const std::string text = hash(file, r);
    EXPECT_EQ(text.size(), 2 * std::size_t(row.digest_bytes)) << row.id;
    EXPECT_TRUE(std::regex_match(text, std::regex("[0-9a-f]*"))) << row.id;
    EXPECT_EQ(text, frozen[row.id]) << row.id;
    // Rows hashed by name get a second, independent reference from get_lonu_hash, besides the
    // golden file.
    if (row.routine == hash_routine::by_name) {
      longnumber ref(8);
      ASSERT_TRUE(get_lonu_hash(ref, symm_world::wx(file), row.length, row.id, false, 0));
      ref.setsize(true);
      ASSERT_LE(ref.used, row.digest_bytes);
      // The reference may use fewer bytes than the digest has, so just its own length is compared:
      // with used at 127, the first 254 digits. The digits after that are covered by the golden
      // comparison above.
      EXPECT_EQ(text.substr(0, 2 * ref.used), to_lower_hex(ref.buf, ref.used)) << row.id;
    }
  }
  // This message comes from row 0, the first pass of the loop, so the reporter must still hold it
  // after the later rows have run.
  EXPECT_TRUE(rec.saw("Hashing  " + symm_world::wx(file) + "\nTextfile: " +
                       symm_world::wx(file) + ".sha2 created in hex notation, hibyte left"));
}

TEST_F(HashTool, ShaRowsEqualTheStandardDigestsAlsoWithAZeroLastByte) {
  for (const char* name : {"small.txt", "zero_tail.txt"}) {
    const std::string file = copy_in(name);
    const std::string bytes = get(file);
    unsigned char d256[32], d512[64];
    // The last argument 0 picks SHA-256 rather than SHA-224; in the next call it picks SHA-512
    // rather than SHA-384.
    mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), d256,
                       0);
    mbedtls_sha512_ret(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), d512,
                       0);
    EXPECT_EQ(hash(file, 0), to_lower_hex(d256, 32)) << name;
    EXPECT_EQ(hash(file, 1), to_lower_hex(d512, 64)) << name;
  }
  // Digits 62 and 63 are the 32nd and last byte. This proves that the fixture really has a digest
  // ending in a zero byte, which must be written as "00" and not dropped.
  EXPECT_EQ(hash(tmp.path("zero_tail.txt"), 0).substr(62), "00");
}

TEST_F(HashTool, JhAndSkeinRowsEqualPublishedAnswers) {
  std::ifstream in(data("published_digests.txt"));
  std::string line, kind, len, msg;
  int checked = 0;
  // Each line updates the latest kind, length or message, and an MD line closes the record. A kind
  // stays in force until the next Hash line, so one heading can serve many records.
  while (std::getline(in, line)) {
    if (line.rfind("Hash = ", 0) == 0) kind = line.substr(7);
    if (line.rfind("Len = ", 0) == 0) len = line.substr(6);
    if (line.rfind("Msg = ", 0) == 0) msg = line.substr(6);
    if (line.rfind("MD = ", 0) != 0) continue;
    const int row = kind == "JH-512" ? 2 : kind == "Skein-1024-1024" ? 3 : -1;
    // Len counts bits, while a file holds whole bytes: 24 gives a three-byte file, 23 is skipped.
    // Records of other algorithms are passed over too.
    if (row < 0 || std::stoi(len) % 8 != 0) continue;
    const std::string file = tmp.path("kat" + std::to_string(checked));
    // With Len 0 the file must be empty whatever the Msg line holds, so the message is not
    // decoded.
    put(file, len == "0" ? std::string() : unhex(msg));
    EXPECT_EQ(hash(file, row), lower(line.substr(5))) << kind << " " << len;
    ++checked;
  }
  // Without a lower bound, a file that is absent or has no matching records would pass with
  // nothing compared.
  EXPECT_GE(checked, 5);
}

TEST_F(HashTool, EmptyFileStandardDigestOrGruvsDummy) {
  const std::string file = tmp.path("empty");
  put(file, "");
  EXPECT_EQ(hash(file, 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  std::string dummy_hex;
  for (const char* c = empty_file_dummy; *c; ++c)
    dummy_hex += to_lower_hex(reinterpret_cast<const unsigned char*>(c), 1);
  // 214 digits are the 107 characters of the dummy text at two digits each.
  ASSERT_EQ(dummy_hex.size(), 214u);
  for (int r = 4; r < makehash_format::rows; ++r) {
    makehash_fields f;
    // From row 4 on, an empty input makes make_hash return false and write no file, yet the result
    // field still shows the dummy text in hex. Row 0 above writes a normal digest.
    EXPECT_EQ(hash(file, r, &f), "(none)") << r;
    EXPECT_EQ(std::string(f.result.ToAscii()), dummy_hex) << r;
  }
}

TEST_F(HashTool, OverlongPathWritesNothingForTheStandardRows) {
  std::string dir = tmp.dir().string();
  // Each pass adds 101 characters, keeping single folder names short while the whole path grows. A
  // 20-character start ends at 727, and the file name then takes 73, since 727 + 1 + 73 = 801.
  while (dir.size() < 700) {
    dir += "/" + std::string(100, 'd');
    fs::create_directories(dir);
  }
  const std::string file = dir + "/" + std::string(801 - dir.size() - 1, 'f');
  ASSERT_EQ(file.size(), 801u);
  put(file, "some content");
  for (int r = 0; r < 4; ++r) EXPECT_EQ(hash(file, r), "(none)") << r;
  // This is the path without its last character, the name an output would get if its path were cut
  // after 800 characters.
  EXPECT_FALSE(fs::exists(file.substr(0, 800)));
}

TEST_F(HashTool, NoFileMessageAndAReplacedOrKeptHashFile) {
  makehash_logic logic(env());
  makehash_fields f;  // "-"
  // The default path "-" names no file, so the call fails with a message and the result keeps its
  // "-".
  EXPECT_FALSE(logic.make_hash(f));
  EXPECT_TRUE(rec.saw("file to hash does not exist!\nDo Nothing."));
  EXPECT_EQ(f.result, "-");

  const std::string file = copy_in("small.txt");
  put(file + ".sha2", "older");
  const std::string text = hash(file, 0);
  EXPECT_EQ(get(file + ".sha2"), text);
  struct stat st;
  ASSERT_EQ(::stat((file + ".sha2").c_str(), &st), 0);
  // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
  // 022 the new file must have mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);

  // A target that cannot be replaced (a folder of that name) stays.
  fs::create_directory(file + ".sha4");
  // A file inside keeps the folder from being removed by a plain remove, so neither replacing nor
  // deleting the target can succeed.
  put(file + ".sha4/inside", "kept");
  // Drops the messages of the earlier run, so the check below sees just those of the failed one.
  rec.clear();
  EXPECT_EQ(hash(file, 1), "(left)");
  EXPECT_EQ(get(file + ".sha4/inside"), "kept");
  EXPECT_FALSE(rec.saw("Hashing  " + symm_world::wx(file) + "\nTextfile: " +
                        symm_world::wx(file) + ".sha4 created in hex notation, hibyte left"));
  // The listing includes hidden names, so a temporary file left behind by the failed write would
  // show up as an extra entry.
  EXPECT_EQ(listing(tmp.dir()),
            (std::set<std::string>{"small.txt", "small.txt.sha2", "small.txt.sha4"}));
}

TEST_F(HashTool, DropsMoveLastDocdirAndTheSelectorNothing) {
  const std::string a = copy_in("small.txt");
  const std::string b = copy_in("zero_tail.txt");
  makehash_logic logic(env());
  makehash_fields f;
  EXPECT_EQ(f.choice, 3);
  wxArrayString two;
  two.Add(symm_world::wx(a));
  two.Add(symm_world::wx(b));
  // Two files at once are refused and the path stays "-"; a single file sets the path and moves
  // last_docdir to its folder.
  EXPECT_FALSE(logic.on_drop(f, two));
  EXPECT_EQ(f.path, "-");
  wxArrayString one;
  one.Add(symm_world::wx(a));
  EXPECT_TRUE(logic.on_drop(f, one));
  EXPECT_EQ(f.path, symm_world::wx(a));
  EXPECT_EQ(last_docdir, symm_world::wx(tmp.dir().string()));
  // A marker value: neither select_folder, which answers with docpath, nor on_file_chosen may
  // change it. An empty chosen name also leaves the path as it was.
  last_docdir = "/kept";
  EXPECT_EQ(logic.select_folder(), "/doc/path");
  EXPECT_FALSE(logic.on_file_chosen(f, ""));
  EXPECT_EQ(f.path, symm_world::wx(a));
  EXPECT_TRUE(logic.on_file_chosen(f, symm_world::wx(b)));
  EXPECT_EQ(f.path, symm_world::wx(b));
  EXPECT_EQ(last_docdir, "/kept");
  EXPECT_EQ(docpath, "/doc/path");
}
