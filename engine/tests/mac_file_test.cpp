// ".mac" files: the MAC, the exact text, the round trip, and every way the
// check must fail.
#include "engine/file_hash.h"
#include "engine/mac_file.h"
#include "hash_test_util.h"
#include "testsupport/assert_watch.h"

namespace {

using namespace hash_test;

// A MAC here is the file's hash scrambled by a named cipher under the login key, and it is kept as
// text beside the file together with both names. The fixture makes two different 64-byte keys, a
// 3000-byte list file and the path of its ".mac" file. Tests usually write the MAC with
// write_mac_file, then alter the key, the list or the text, and expect check_mac_file to accept or
// refuse it with an exact message. SetUp must run first, as the keys start without a value.
class MacFile : public folder_test {
protected:
  void SetUp() override {
    folder_test::SetUp();
    bytes k = pattern_bytes(64, 5);
    // Setting the top bit keeps the most significant byte nonzero, so the key really uses 64
    // bytes.
    k.back() |= 0x80;
    login_key_.set_bytes(k.data(), 64);
    bytes o = pattern_bytes(64, 6);
    o.back() |= 0x80;
    other_key_.set_bytes(o.data(), 64);
    list_ = file("ellipse_list.els", pattern_bytes(3000, 7));
    // write_mac_file is given no output path; it puts its result at the file's name plus ".mac",
    // and this has to agree with it.
    mac_path_ = list_ + ".mac";
  }

  std::string mac_text() { return read_text(mac_path_.utf8_string()); }
  void set_mac_text(const std::string& s) { write_file(mac_path_.utf8_string(), s); }

  longnumber login_key_{8};
  longnumber other_key_{8};
  wxString list_;
  wxString mac_path_;
};

TEST_F(MacFile, TheMacIsTheScrambledDigest) {
  for (const char* h : {"sha4", "Gruvs_o2", "Gruvs_lc"}) {
    longnumber want(8);
    // make_mac takes no digest length, so the expected one is chosen here by name: 256 for
    // "Gruvs_o2", 512 for the other two.
    ASSERT_TRUE(get_lonu_hash(want, list_, std::string(h) == "Gruvs_o2" ? 256 : 512, h, false, 0));
    // The login key is used as it stands, without the development step that get_lonu_mac applies
    // to its key.
    ASSERT_EQ(want.lonu_encode(login_key_, "Gruvs_l3"), 1);
    want.setsize(true);
    // Only adds room above the value; the comparison is by value and the capacity is checked
    // separately below.
    want.grow(4);
    longnumber mac(8);
    ASSERT_TRUE(make_mac(mac, list_, login_key_, h, "Gruvs_l3"));
    EXPECT_EQ(mac.compare(want), 0) << h;
    EXPECT_EQ(mac.capacity, mac.used + 4);
  }
}

TEST_F(MacFile, WritesTheExactTextAndChecksItBack) {
  ASSERT_TRUE(write_mac_file(login_key_, list_, "sha4", "Gruvs_l3"));
  longnumber mac(8);
  ASSERT_TRUE(make_mac(mac, list_, login_key_, "sha4", "Gruvs_l3"));
  wxString hex;
  mac.to_hex(hex, false);
  // Each line ends in a blank before its newline, which closes the value when the file is read
  // back.
  EXPECT_EQ(mac_text(), "MAC: " + hex.ToStdString() + " \nh_algo: sha4 \nc_algo: Gruvs_l3 \n");
  EXPECT_TRUE(check_mac_file(login_key_, list_, mac_path_, false));
  // The last argument silences the reports and must not change the verdict.
  EXPECT_TRUE(check_mac_file(login_key_, list_, mac_path_, true));
}

TEST_F(MacFile, AnotherKeyOrOneChangedByteIsAWrongMac) {
  ASSERT_TRUE(write_mac_file(login_key_, list_, "sha4", "Gruvs_l3"));
  {
    recording_reporter rec;
    EXPECT_FALSE(check_mac_file(other_key_, list_, mac_path_, false));
    // Exactly one message is expected, so a second report of the same failure would break the test
    // too.
    EXPECT_EQ(rec.shown_texts(), std::vector<std::string>{"Wrong MAC."});
  }
  std::string body = read_text(list_.utf8_string());
  // Flips the lowest bit of one byte; the length stays 3000, so only the content can give the
  // change away.
  body[1234] ^= 0x01;
  write_file(list_.utf8_string(), body);
  recording_reporter rec;
  EXPECT_FALSE(check_mac_file(login_key_, list_, mac_path_, false));
  EXPECT_EQ(rec.shown_texts(), std::vector<std::string>{"Wrong MAC."});
  rec.clear();
  EXPECT_FALSE(check_mac_file(login_key_, list_, mac_path_, true));
  EXPECT_TRUE(rec.shown_texts().empty());
}

TEST_F(MacFile, WhitespaceAndLeadingZerosDoNotMatter) {
  ASSERT_TRUE(write_mac_file(login_key_, list_, "sha4", "Gruvs_l3"));
  const std::string text = mac_text();
  // "MAC: " is five characters long, so the digits start at index 5 and run up to the blank that
  // ends them.
  const std::string hex = text.substr(5, text.find(' ', 5) - 5);
  // Blank lines and tabs before the labels, no gap after "MAC:", and no blank or newline at the
  // very end must all be accepted.
  set_mac_text("\n\t MAC:" + hex + "\n\n  h_algo:\tsha4\nc_algo:   Gruvs_l3");
  EXPECT_TRUE(check_mac_file(login_key_, list_, mac_path_, false));
  // Compared as numbers: zero digits in front read as the same value.
  set_mac_text("MAC: 0000" + hex + " \nh_algo: sha4 \nc_algo: Gruvs_l3 \n");
  EXPECT_TRUE(check_mac_file(login_key_, list_, mac_path_, false));
  // Upper-case digits are the same number too.
  std::string upper = hex;
  for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
  set_mac_text("MAC: " + upper + " \nh_algo: sha4 \nc_algo: Gruvs_l3 \n");
  EXPECT_TRUE(check_mac_file(login_key_, list_, mac_path_, false));
}

TEST_F(MacFile, TheNamesAreTakenFromTheFile) {
  ASSERT_TRUE(write_mac_file(login_key_, list_, "Gruvs_o2", "Gruvs_lc"));
  // The algorithms are not arguments of check_mac_file, so the text has to carry the names for the
  // check to repeat the same steps.
  EXPECT_NE(mac_text().find("h_algo: Gruvs_o2 \nc_algo: Gruvs_lc \n"), std::string::npos);
  EXPECT_TRUE(check_mac_file(login_key_, list_, mac_path_, false));
  // A hash name the hash does not know is hashed as "Gruvs_lc".
  ASSERT_TRUE(write_mac_file(login_key_, list_, "sha5", "Gruvs_l3"));
  longnumber a(8), b(8);
  ASSERT_TRUE(make_mac(a, list_, login_key_, "sha5", "Gruvs_l3"));
  ASSERT_TRUE(make_mac(b, list_, login_key_, "Gruvs_lc", "Gruvs_l3"));
  EXPECT_EQ(a.compare(b), 0);
  // The file still says "sha5". The check succeeds because reading it back leads to the same
  // substitute hash as writing did.
  EXPECT_TRUE(check_mac_file(login_key_, list_, mac_path_, true));
}

TEST_F(MacFile, UnreadableMacFilesFailWithTheirMessages) {
  ASSERT_TRUE(write_mac_file(login_key_, list_, "sha4", "Gruvs_l3"));
  const std::string good = mac_text();
  const std::string hex = good.substr(5, good.find(' ', 5) - 5);
  struct broken {
    std::string text;
    const char* message;
  };
  // The labels are matched exactly and in a fixed order. "mac:", "MAC :" and swapped lines are
  // refused, and the message names the first label or value that could not be read, so an error in
  // the third line is reported only when the first two were good.
  const broken cases[] = {
      {"", "Could not read docpath parameter!"},
      {"mac: " + hex + " \nh_algo: sha4 \nc_algo: Gruvs_l3 \n", "Could not read docpath parameter!"},
      {"MAC : " + hex + " \nh_algo: sha4 \nc_algo: Gruvs_l3 \n", "Could not read docpath parameter!"},
      {"MAC: " + hex + " \nc_algo: Gruvs_l3 \nh_algo: sha4 \n", "Could not read hash name!"},
      {"MAC: " + hex + " \nH_algo: sha4 \nc_algo: Gruvs_l3 \n", "Could not read hash name!"},
      {"MAC: " + hex + " \nh_algo: sha4 \n", "Could not read cipher name!"},
      {"MAC: " + hex + " \nh_algo: sha4 \nc_algo : Gruvs_l3 \n", "Could not read cipher name!"},
      // More than 4000 characters: the tail is read where the label should be.
      {"MAC: " + std::string(4001, 'a') + " \nh_algo: sha4 \nc_algo: Gruvs_l3 \n",
       "Could not read hash name!"},
      // Names that are not UTF-8 giving back their own bytes.
      {"MAC: " + hex + " \nh_algo: sha\xf4\x9b\x9a\x99 \nc_algo: Gruvs_l3 \n",
       "Could not read hash name!"},
      {"MAC: " + hex + " \nh_algo: sha4 \nc_algo: Gruvs_\xe5" "a \n", "Could not read cipher name!"},
  };
  // Counts failed assertions during all the cases: malformed text has to end in an ordinary
  // refusal, with the count still zero at the end.
  testsupport::assert_watch w;
  for (const auto& c : cases) {
    set_mac_text(c.text);
    recording_reporter rec;
    EXPECT_FALSE(check_mac_file(login_key_, list_, mac_path_, false)) << c.message;
    // The recorder is new for each case, so this list holds the messages of one check only.
    EXPECT_EQ(rec.shown_texts(), std::vector<std::string>{c.message}) << c.text.substr(0, 40);
    rec.clear();
    EXPECT_FALSE(check_mac_file(login_key_, list_, mac_path_, true));
    EXPECT_TRUE(rec.shown_texts().empty());
  }
  EXPECT_EQ(w.count(), 0);
}

TEST_F(MacFile, MissingFiles) {
  recording_reporter rec;
  EXPECT_FALSE(check_mac_file(login_key_, list_, mac_path_, true));
  // Looks at calls and not just texts: with the quiet flag a missing ".mac" file must not touch
  // the reporter in any way.
  EXPECT_TRUE(rec.calls().empty());
  EXPECT_FALSE(check_mac_file(login_key_, list_, mac_path_, false));
  EXPECT_EQ(rec.shown_texts(), std::vector<std::string>{
                             "Mac-File not found.\nchecking for master_key authorization..."});
  rec.clear();
  longnumber mac(8);
  EXPECT_FALSE(make_mac(mac, wpath("gone"), login_key_, "sha4", "Gruvs_l3"));
  EXPECT_EQ(rec.shown_texts(), std::vector<std::string>{"file to be MAC'd does not exist!\n Aborting."});
  rec.clear();
  EXPECT_FALSE(write_mac_file(login_key_, wpath("gone"), "sha4", "Gruvs_l3"));
  // A failed MAC must not leave an empty or partial ".mac" file behind.
  EXPECT_FALSE(fs::exists(path("gone.mac")));
  // Only the last message is compared, since make_mac reports its own reason before this one.
  EXPECT_EQ(rec.shown_texts().back(), "Error \nCould not make MAC\nAborting");
}

TEST_F(MacFile, AnEmptyFileHasNoMac) {
  ASSERT_TRUE(write_mac_file(login_key_, list_, "sha4", "Gruvs_l3"));
  const std::string before = mac_text();
  // The list is emptied after a good ".mac" file was written, so both writing and checking now
  // meet a hash that fails.
  write_file(list_.utf8_string(), bytes{});
  // The hash runs with its reports on.
  const std::string empty =
      "Warning:\nCannot determine hash of empty (or near empty) file\nreturning dummy!";
  recording_reporter rec;
  EXPECT_FALSE(write_mac_file(login_key_, list_, "sha4", "Gruvs_l3"));
  // The messages run from the inside out: first the hash, then make_mac, then the caller. Checking
  // below differs only in the last one.
  EXPECT_EQ(rec.shown_texts(), (std::vector<std::string>{empty, "Could not calculate hash!\n Aborting.",
                                                   "Error \nCould not make MAC\nAborting"}));
  EXPECT_EQ(mac_text(), before);  // the old ".mac" file is kept
  rec.clear();
  EXPECT_FALSE(check_mac_file(login_key_, list_, mac_path_, false));
  EXPECT_EQ(rec.shown_texts(), (std::vector<std::string>{empty, "Could not calculate hash!\n Aborting.",
                                                   "could not calculate MAC from file\nAborting."}));
}

TEST_F(MacFile, AnUnwritableMacFileIsReported) {
  fs::create_directory(path("ellipse_list.els.mac"));  // a folder where the file should go
  recording_reporter rec;
  EXPECT_FALSE(write_mac_file(login_key_, list_, "sha4", "Gruvs_l3"));
  // The MAC itself can be made here, so the failed opening is the only thing reported.
  EXPECT_EQ(rec.shown_texts(), std::vector<std::string>{"MAC File\nnot opened error"});
}

}  // namespace
