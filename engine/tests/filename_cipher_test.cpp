// File-name encipherment: round trips, the form of the enciphered name,
// names whose scrambled form has zero top bytes, and the renames that must
// not happen (existing targets, unusable restored names, missing files).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/filename_cipher.h"
#include "primitives/lonu_code.h"
#include "rsa_engine_test_support.h"
#include "testsupport/assert_watch.h"

namespace {

using namespace rsa_engine_test;

// Renames real files in a test folder to their enciphered names and back, and checks names,
// contents and return values, where 1 means done and 0 refused. The expected hidden name is
// computed by encoding the name directly with the same key, apart from the rename code. That also
// lets a test plant a file under a hidden name whose plain form could never be a file name. Most
// checks end with the folder listing, so a stray or lost file is noticed.
constexpr std::uint32_t test_key_value = 0x5eed1234u;

class FilenameCipher : public folder_test {
protected:
  void SetUp() override {
    folder_test::SetUp();
    key_.set_int(test_key_value);
  }
  std::vector<std::string> listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    // A directory iterator gives no fixed order, so the names are sorted to be comparable with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
  }
  // The enciphered name as the encoding gives it, computed apart from the
  // file operations.
  std::string enciphered(const std::string& name) {
    // lonu_encode replaces the number with its coded form in place, so the hex must be taken
    // afterwards.
    longnumber x(8);
    x.set_utf8(wxString::FromUTF8(name));
    EXPECT_EQ(x.lonu_encode(key_, "Yeffg_7_1"), 1);
    return lonu_coded_hex(x).ToStdString();
  }
  std::string only_file() const {
    const auto names = listing();
    EXPECT_EQ(names.size(), 1u);
    // EXPECT_EQ does not stop the function, so an empty folder must be caught here before names[0]
    // is read.
    return names.empty() ? std::string() : names[0];
  }

  // The names with zero top bytes in RoundTrips were chosen for this key. Another key value needs
  // other names.
  longnumber key_{8};
};

bool lowercase_hex(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
}

TEST_F(FilenameCipher, RoundTrips) {
  // 17-byte names whose 18-byte scrambled form has one or two zero top bytes
  // under the test key: a recounting hex form would lose them.
  const std::vector<std::string> names = {"a.txt",
                                          "noext",
                                          ".hidden",
                                          "two.dots.tar.gz",
                                          "exactly14bytes",
                                          "fifteen-bytes-x",
                                          "G\xc3\xbc\xc3\x9f" "e.txt",
                                          "report-000142.txt",
                                          "report-045949.txt",
                                          std::string(100, 'n')};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string content = "content of " + name;
    write_file(path(name), content);
    wxString new_path;
    ASSERT_EQ(ciph_filename(wpath(name), key_, &new_path), 1);
    const std::string hidden = only_file();
    EXPECT_EQ(new_path.utf8_string(), path(hidden));
    EXPECT_TRUE(lowercase_hex(hidden));
    EXPECT_EQ(hidden, enciphered(name));
    // The coded form has at least 14 bytes and otherwise the name's length rounded up to even,
    // with two hex digits per byte. "a.txt" gives 28 digits, the 15-byte name 32, the 17-byte
    // names 36 and the 100-byte name 200.
    const std::size_t bytes = std::max<std::size_t>(14, name.size() + name.size() % 2);
    EXPECT_EQ(hidden.size(), 2 * bytes);
    ASSERT_EQ(deciph_filename(new_path, key_), 1);
    EXPECT_EQ(listing(), std::vector<std::string>{name});
    EXPECT_EQ(read_text(path(name)), content);
    // only_file expects a single file, so each round must clear the folder for the next.
    fs::remove(path(name));
  }
  // These two checks keep the zero-byte cases real: if the names no longer began with one and two
  // zero bytes, the round trips would still pass but leave that case untested.
  EXPECT_EQ(enciphered("report-000142.txt").substr(0, 2), "00");
  EXPECT_EQ(enciphered("report-045949.txt").substr(0, 4), "0000");
}

TEST_F(FilenameCipher, AnExtensionAddedLaterIsIgnored) {
  write_file(path("notes.md"), "x");
  wxString new_path;
  ASSERT_EQ(ciph_filename(wpath("notes.md"), key_, &new_path), 1);
  const std::string with_ext = path(only_file() + ".bak");
  fs::rename(new_path.utf8_string(), with_ext);
  ASSERT_EQ(deciph_filename(wxString::FromUTF8(with_ext), key_), 1);
  EXPECT_EQ(listing(), std::vector<std::string>{"notes.md"});
}

TEST_F(FilenameCipher, TheRestoredNameIsShown) {
  write_file(path("shown.txt"), "x");
  wxString new_path;
  ASSERT_EQ(ciph_filename(wpath("shown.txt"), key_, &new_path), 1);
  // Created after the enciphering, so the list holds only what the deciphering shows.
  recording_reporter rec;
  ASSERT_EQ(deciph_filename(new_path, key_), 1);
  EXPECT_EQ(rec.shown_texts(), std::vector<std::string>{"shown.txt"});
}

TEST_F(FilenameCipher, ExistingTargetsAreNotOverwritten) {
  write_file(path("a.txt"), "plain");
  write_file(path(enciphered("a.txt")), "already there");
  {
    recording_reporter rec;
    EXPECT_EQ(ciph_filename(wpath("a.txt"), key_), 0);
    EXPECT_EQ(rec.shown_texts().size(), 1u);
  }
  EXPECT_EQ(read_text(path("a.txt")), "plain");
  EXPECT_EQ(read_text(path(enciphered("a.txt"))), "already there");

  // Deciphering onto a name that came back meanwhile.
  fs::remove(path(enciphered("a.txt")));
  wxString new_path;
  ASSERT_EQ(ciph_filename(wpath("a.txt"), key_, &new_path), 1);
  write_file(path("a.txt"), "a newer a.txt");
  EXPECT_EQ(deciph_filename(new_path, key_), 0);
  EXPECT_EQ(read_text(path("a.txt")), "a newer a.txt");
  EXPECT_EQ(read_text(new_path.utf8_string()), "plain");

  // A folder of the target name counts as well.
  fs::remove(path("a.txt"));
  fs::create_directory(path("a.txt"));
  EXPECT_EQ(deciph_filename(new_path, key_), 0);
  EXPECT_TRUE(fs::exists(new_path.utf8_string()));
}

TEST_F(FilenameCipher, UnusableRestoredNamesAreRefused) {
  // With this folder in place "inner/x" is a path a rename could reach, so the refusal must come
  // from the name and not from a missing folder.
  fs::create_directory(path("inner"));
  for (const std::string& bad : {std::string(".."), std::string("."), std::string("inner/x"),
                                 std::string("../escape")}) {
    SCOPED_TRACE(bad);
    // The hidden name is a correct encoding under the right key, so deciphering does arrive at the
    // bad name.
    const std::string hidden = enciphered(bad);
    write_file(path(hidden), "data");
    EXPECT_EQ(deciph_filename(wpath(hidden), key_), 0);
    EXPECT_EQ(read_text(path(hidden)), "data");
    fs::remove(path(hidden));
  }
  EXPECT_EQ(listing(), std::vector<std::string>{"inner"});
  EXPECT_TRUE(fs::is_empty(path("inner")));
}

// A restored name that is not UTF-8 reading back to its own bytes (as a
// wrong key gives) never reaches the toolkit's encoder: its bytes count one
// character each, as for any other name that is not UTF-8.
TEST_F(FilenameCipher, RestoredBytesThatAreNotTextGiveOneCharacterPerByte) {
  // After 0xf4 UTF-8 allows only 0x80 to 0x8f, so 0x9b makes the sequence invalid. Each byte is
  // then taken as a character of its own: 0xf4 becomes U+00F4, written c3 b4, and 0x9b becomes
  // U+009B, written c2 9b. The 6 raw bytes thus give a name of 10 bytes.
  const std::string raw = "ab\xf4\x9b\x9a\x99";
  longnumber x(8);
  // Set as raw bytes, because enciphered() goes through a text conversion that these bytes would
  // not survive.
  x.set_bytes(reinterpret_cast<const std::uint8_t*>(raw.data()), std::int32_t(raw.size()));
  ASSERT_EQ(x.lonu_encode(key_, "Yeffg_7_1"), 1);
  const std::string hidden = lonu_coded_hex(x).ToStdString();
  write_file(path(hidden), "data");
  testsupport::assert_watch w;
  EXPECT_EQ(deciph_filename(wpath(hidden), key_), 1);
  EXPECT_EQ(w.count(), 0);
  EXPECT_EQ(listing(), std::vector<std::string>{"ab\xc3\xb4\xc2\x9b\xc2\x9a\xc2\x99"});
}

TEST_F(FilenameCipher, AnotherKeyGivesAnotherName) {
  write_file(path("a.txt"), "x");
  wxString new_path;
  ASSERT_EQ(ciph_filename(wpath("a.txt"), key_, &new_path), 1);
  longnumber other(8);
  other.set_int(test_key_value + 1);
  // Either result is accepted, since the garbled name may or may not be usable. In both cases one
  // file must remain, not under its old name, and after a success the hidden name must be gone.
  const int r = deciph_filename(new_path, other);
  const auto names = listing();
  ASSERT_EQ(names.size(), 1u);
  EXPECT_NE(names[0], "a.txt");
  if (r == 1) {
    EXPECT_NE(names[0], fs::path(new_path.utf8_string()).filename().string());
  }
}

TEST_F(FilenameCipher, MissingFilesAndZeroKeysFail) {
  EXPECT_EQ(ciph_filename(wpath("absent"), key_), 0);
  EXPECT_EQ(deciph_filename(wpath("00112233"), key_), 0);
  write_file(path("a.txt"), "x");
  longnumber zero(8);
  EXPECT_EQ(ciph_filename(wpath("a.txt"), zero), 0);
  EXPECT_EQ(listing(), std::vector<std::string>{"a.txt"});
  write_file(path("zzzz"), "y");  // no hex digit in the name
  EXPECT_EQ(deciph_filename(wpath("zzzz"), key_), 0);
  EXPECT_EQ(listing(), (std::vector<std::string>{"a.txt", "zzzz"}));
}

TEST_F(FilenameCipher, SelfTest) {
  const wxString secrets = wxString::FromUTF8(dir_.string());
  {
    recording_reporter rec;
    EXPECT_EQ(test_filename_ciph(secrets), 0);
    EXPECT_EQ(rec.shown_texts(), std::vector<std::string>{"File not found cannot test"});
  }
  // The self-test looks for this exact name in the folder it is given. The call above, made while
  // the folder was empty, reports that the file is not found.
  write_file(path("DiesIstMeinFilenameTest.txt"), "test file");
  recording_reporter rec;
  EXPECT_EQ(test_filename_ciph(secrets), 1);
  // A single text is expected: the restored name shown by the deciphering. The enciphering adds
  // none.
  EXPECT_EQ(rec.shown_texts(), std::vector<std::string>{"DiesIstMeinFilenameTest.txt"});
  EXPECT_EQ(listing(), std::vector<std::string>{"DiesIstMeinFilenameTest.txt"});
  EXPECT_EQ(read_text(path("DiesIstMeinFilenameTest.txt")), "test file");
}

}  // namespace
