/*
 * Pins the bytes of settings.txt and the way they are read back. A context is filled and written
 * with write_settings, and the result is compared with a data file or read by read_settings into a
 * second context. Messages shown meanwhile are collected by a recording_reporter, which is created
 * before the call it observes. Further tests break the write at a numbered disk step, by an error
 * or by a crash, and check that the file is still one whole version.
 */
#include <gtest/gtest.h>

#include "app/settings_file.h"
#include "app_test_util.h"
#include "testsupport/assert_watch.h"
#include "testsupport/step_faults.h"

using namespace app_test;

namespace {

// Binary mode keeps the line ends as they are, so a comparison is byte for byte. A file that
// cannot be opened gives an empty string and so a failed comparison, not an exception.
std::string data_file(const char* name) {
  std::ifstream in(std::string(QK_TEST_DATA) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Points secrets_dir at the test's own folder, so that write_settings and read_settings work on
// the same settings.txt that file() names.
class SettingsFile : public folder_test {
protected:
  void SetUp() override {
    folder_test::SetUp();
    ctx.secrets_dir = wxString::FromUTF8(dir_.string().c_str());
  }
  std::string file() const { return path("settings.txt"); }
  program_context ctx;
};

}  // namespace

TEST_F(SettingsFile, KnownValuesGiveTheGoldenBytes) {
  ctx.docpath = "/home/ann/Signed Docs";
  ctx.cryptpath = "/home/ann/ciphers";
  ctx.def_pubkey = "bob_Smith-1a2b";
  ctx.def_privkey = "ann-3c4d";
  ctx.def_cip = 1;
  ctx.def_hash = 2;
  ASSERT_EQ(write_settings(ctx), 1);
  EXPECT_EQ(get_text(file()), data_file("settings_golden.txt"));
  EXPECT_EQ(listing(), std::vector<std::string>{"settings.txt"}) << "nothing staged stays";
}

TEST_F(SettingsFile, UnsetValuesWriteEmptyAndTheWriterFallbacks) {
  // Both codes are still -1 here, which no list contains, so the cipher and hash lines take the
  // writer's fallbacks.
  ASSERT_EQ(write_settings(ctx), 1);
  EXPECT_EQ(get_text(file()), data_file("settings_unset.txt"));
}

TEST_F(SettingsFile, CodesOutsideTheListsWriteTheWriterFallbacks) {
  struct row {
    cip_code cip;
    hash_code hash;
    const char* cip_name;
    const char* hash_name;
  };
  // The lists hold nine ciphers and six hashes, so {8, 5} is the last pair inside them and {9, 6}
  // the first outside. In the last row Gruvs_b is not a fallback: it is the name of hash code 3
  // itself.
  const row rows[] = {{0, 0, "aes", "sha512"},       {8, 5, "chimera", "Gruvs_d"},
                      {9, 6, "F_cnt_lc", "Gruvs_b"}, {-1, -1, "F_cnt_lc", "Gruvs_b"},
                      {-7, 1000, "F_cnt_lc", "Gruvs_b"}, {3, 3, "F_cnt_lb", "Gruvs_b"}};
  for (const row& r : rows) {
    ctx.def_cip = r.cip;
    ctx.def_hash = r.hash;
    const std::string s = settings_bytes(ctx);
    // The pattern takes in the line break before the label and the blank and line break after the
    // name, so a longer name with the same beginning does not match.
    EXPECT_NE(s.find(std::string("\n def_cip: ") + r.cip_name + " \n"), std::string::npos) << s;
    EXPECT_NE(s.find(std::string("\n def_hash: ") + r.hash_name + " \n"), std::string::npos) << s;
  }
}

TEST_F(SettingsFile, FolderWithBlanksAndNonAsciiSurvivesWriteAndRead) {
  // The doubled, trailing and leading blanks belong to the values. The reader may take off just
  // the one blank that the format puts on each side: the cryptpath line holds two blanks after its
  // colon, and the second one is part of the path.
  ctx.docpath = wxString::FromUTF8("/home/ann/My Documents/Grüße  doppelt ");
  ctx.cryptpath = wxString::FromUTF8(" /leading blank");
  ctx.def_pubkey = "Bob Smith";
  ctx.def_privkey = wxString::FromUTF8("Ann-Ωμέγα");
  ctx.def_cip = 7;
  ctx.def_hash = 5;
  ASSERT_EQ(write_settings(ctx), 1);
  // The literal is split before the e, because \x9fe would be read as one hex escape.
  EXPECT_NE(get_text(file()).find("Gr\xc3\xbc\xc3\x9f" "e"), std::string::npos) << "written as UTF-8";

  program_context back;
  back.secrets_dir = ctx.secrets_dir;
  recording_reporter rec;
  read_settings(back);
  EXPECT_TRUE(shown_log(rec).empty());
  EXPECT_EQ(back.docpath, ctx.docpath);
  EXPECT_EQ(back.cryptpath, ctx.cryptpath);
  EXPECT_EQ(back.def_pubkey, ctx.def_pubkey);
  EXPECT_EQ(back.def_privkey, ctx.def_privkey);
  EXPECT_EQ(back.def_cip, 7);
  EXPECT_EQ(back.def_hash, 5);
}

TEST_F(SettingsFile, UnsetCodesComeBackAsTheWriterFallbacks) {
  ASSERT_EQ(write_settings(ctx), 1);
  program_context back;
  back.secrets_dir = ctx.secrets_dir;
  recording_reporter rec;
  read_settings(back);
  // Writing turns -1 into names, and the names read back as codes: F_cnt_lc is 4 and Gruvs_b is 3.
  // A context that was never configured is therefore no longer unset after one write and read.
  EXPECT_EQ(back.def_cip, 4);
  EXPECT_EQ(back.def_hash, 3);
  EXPECT_TRUE(back.docpath.empty());
  EXPECT_TRUE(back.cryptpath.empty());
  EXPECT_TRUE(back.def_pubkey.empty());
  EXPECT_TRUE(back.def_privkey.empty());
  // The writer puts the word empty for an unset text. The reader clears all four such values but
  // speaks up for docpath alone; a label with nothing after it would give the message "docpath
  // info missing" instead.
  const std::vector<shown> expected = {{"throw", "docpath still empty", 1}};
  EXPECT_EQ(shown_log(rec), expected);
}

TEST_F(SettingsFile, MissingFileReadsNothingAndShowsNothing) {
  // A value is set beforehand to show that the read does not clear the context when there is no
  // file.
  ctx.docpath = "kept";
  recording_reporter rec;
  read_settings(ctx);
  EXPECT_TRUE(shown_log(rec).empty());
  EXPECT_EQ(ctx.docpath, "kept");
  EXPECT_EQ(ctx.def_cip, -1);
  EXPECT_EQ(ctx.def_hash, -1);
}

// Runs the reader over hand-written files. The four text values start as "old", so an expected
// "old" means that the record was not taken, while an expected empty string means that it was
// reached and cleared.
TEST_F(SettingsFile, ReaderTable) {
  struct row {
    const char* name;
    std::string content;
    std::vector<shown> messages;
    const char* docpath;
    const char* cryptpath;
    const char* pubkey;
    const char* privkey;
    cip_code cip;
    hash_code hash;
  };
  const std::string tail =
      "\n\n pubkey: pk \n\n privkey: sk \n\n def_cip: aes \n\n def_hash: JH \n";
  // Two kinds of failure end differently. A name that is on no list, such as AES in capitals or
  // F_cnt_1c with a digit, gives cipher 4 and hash 1; a record that is missing or comes after a
  // damaged label leaves the code at -1. Hash 1 is the reader's own fallback and differs from the
  // writer's, which is code 3.
  const std::vector<row> rows = {
      {"written by an older version",
       " docpath: /d \n\n cryptpath: /c" + tail, {}, "/d", "/c", "pk", "sk", 0, 1},
      {"docpath empty word",
       " docpath: empty \n\n cryptpath: /c" + tail,
       {{"throw", "docpath still empty", 1}}, "", "/c", "pk", "sk", 0, 1},
      {"docpath written with no value",
       " docpath:  \n\n cryptpath: /c" + tail,
       {{"throw", "docpath info missing", 1}}, "", "/c", "pk", "sk", 0, 1},
      {"other empty words are cleared silently",
       " docpath: /d \n\n cryptpath: empty \n\n pubkey: empty \n\n privkey: empty \n\n"
       " def_cip: chimera \n\n def_hash: Gruvs_d \n",
       {}, "/d", "", "", "", 8, 5},
      {"names on no list",
       " docpath: /d \n\n cryptpath: /c \n\n pubkey: pk \n\n privkey: sk \n\n"
       " def_cip: AES \n\n def_hash: sha256 \n",
       {{"throw", "Warning, could not assign default cipher.", 3},
        {"throw", "Warning, could not assign default hash.", 3}},
       "/d", "/c", "pk", "sk", 4, 1},
      {"engine spelling is not the settings spelling",
       " docpath: /d \n\n cryptpath: /c \n\n pubkey: pk \n\n privkey: sk \n\n"
       " def_cip: F_cnt_1c \n\n def_hash: gruvs_b \n",
       {{"throw", "Warning, could not assign default cipher.", 3},
        {"throw", "Warning, could not assign default hash.", 3}},
       "/d", "/c", "pk", "sk", 4, 1},
      {"file ends after the key ids",
       " docpath: /d \n\n cryptpath: /c \n\n pubkey: pk \n\n privkey: sk \n",
       {{"throw", "default cipher still undetermined!", 1},
        {"throw", "default hash still undetermined!", 1}},
       "/d", "/c", "pk", "sk", -1, -1},
      {"a damaged label fails that record and every later one",
       " docpath: /d \n\n cryptpath: /c \n\n pubkee: pk \n\n privkey: sk \n\n"
       " def_cip: aes \n\n def_hash: JH \n",
       {{"throw", "default public key still empty!", 1},
        {"throw", "default private key still empty!", 1},
        {"throw", "default cipher still undetermined!", 1},
        {"throw", "default hash still undetermined!", 1}},
       "/d", "/c", "old", "old", -1, -1},
      {"no docpath label",
       "garbage",
       {{"throw", "Could not read docpath parameter!", 2},
        {"throw", "cryptpath still empty!", 1},
        {"throw", "default public key still empty!", 1},
        {"throw", "default private key still empty!", 1},
        {"throw", "default cipher still undetermined!", 1},
        {"throw", "default hash still undetermined!", 1}},
       "old", "old", "old", "old", -1, -1},
      {"lines ended by CR LF",
       " docpath: /d \r\n\r\n cryptpath: /c \r\n\r\n pubkey: pk \r\n\r\n privkey: sk \r\n\r\n"
       " def_cip: aes \r\n\r\n def_hash: JH \r\n",
       {}, "/d", "/c", "pk", "sk", 0, 1},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Each row gets a new context, because codes left by the row before would hide a record that
    // was not read.
    program_context c;
    c.secrets_dir = ctx.secrets_dir;
    c.docpath = c.cryptpath = c.def_pubkey = c.def_privkey = "old";
    put(file(), r.content);
    recording_reporter rec;
    read_settings(c);
    EXPECT_EQ(shown_log(rec), r.messages);
    EXPECT_EQ(utf8(c.docpath), r.docpath);
    EXPECT_EQ(utf8(c.cryptpath), r.cryptpath);
    EXPECT_EQ(utf8(c.def_pubkey), r.pubkey);
    EXPECT_EQ(utf8(c.def_privkey), r.privkey);
    EXPECT_EQ(c.def_cip, r.cip);
    EXPECT_EQ(c.def_hash, r.hash);
  }
}

TEST_F(SettingsFile, LongValueIsReadWhole) {
  // The path is 701 bytes long. The cryptpath check below fails too if the reader stops early and
  // loses its place in the file.
  const std::string deep = "/" + std::string(700, 'x');
  ctx.docpath = deep;
  ctx.cryptpath = "/c";
  ASSERT_EQ(write_settings(ctx), 1);
  program_context back;
  back.secrets_dir = ctx.secrets_dir;
  recording_reporter rec;
  read_settings(back);
  EXPECT_EQ(utf8(back.docpath), deep);
  EXPECT_EQ(back.cryptpath, "/c");
}

// Every disk step of the replacement failing in turn (write, close, fsync,
// rename): the old file stays byte for byte, nothing staged stays behind,
// and the failure is said once.
TEST_F(SettingsFile, FailedWriteKeepsTheOldFileAndSaysSo) {
  using store_io::step_kind;
  const step_kind expected[] = {step_kind::write, step_kind::close, step_kind::fsync,
                                step_kind::rename};
  // Steps count from 1 and kinds() from 0: for at = 3 the failing step is kinds()[2], the fsync.
  // Both error codes must lead to the same outcome.
  for (int at = 1; at <= 4; ++at) {
    for (int error : {EIO, ENOSPC}) {
      SCOPED_TRACE(at);
      put(file(), "old content");
      // Taken with the old file in place, so a leftover temporary file shows up as an extra name
      // afterwards.
      const std::vector<std::string> names = listing();
      recording_reporter rec;
      {
        // The faults live in this inner block alone, so the file reads below run undisturbed.
        step_faults faults;
        faults.fail_at(at, error);
        EXPECT_EQ(write_settings(ctx), 0);
        // At least, not exactly: further steps after the failed one are allowed.
        ASSERT_GE(faults.kinds().size(), std::size_t(at));
        EXPECT_EQ(faults.kinds()[std::size_t(at - 1)], expected[at - 1]);
      }
      ASSERT_EQ(shown_log(rec).size(), 1u);
      EXPECT_EQ(shown_log(rec)[0].kind, "throw");
      EXPECT_NE(shown_log(rec)[0].text.find("Could not save the settings"), std::string::npos);
      EXPECT_EQ(get_text(file()), "old content");
      EXPECT_EQ(listing(), names);
    }
  }
  // A name in the way of the old temporary name blocks nothing any more.
  fs::create_directory(file() + ".tmp");
  EXPECT_EQ(write_settings(ctx), 1);
}

// A crash before each disk step: the settings are the old or the new file
// whole, and the next write succeeds.
TEST_F(SettingsFile, CrashAtEveryStepLeavesOneWholeFile) {
  const std::string older = "old content";
  put(file(), older);
  // Step 1000 lies far beyond the last one, so the child finishes normally and leaves the complete
  // new file as the reference.
  ASSERT_EQ(crash_child_at(1000, [&] { write_settings(ctx); }), 0);
  const std::string newer = get_text(file());
  ASSERT_NE(newer, older);
  int steps = 0, new_seen = 0;
  // There is no upper bound here: the loop ends when the child gets through without reaching step
  // at. With five steps that is at = 6.
  for (int at = 1;; ++at) {
    // Restored in each round, since a crash after the rename leaves the new file behind.
    put(file(), older);
    const int r = crash_child_at(at, [&] { write_settings(ctx); });
    if (r == 0) break;
    ASSERT_EQ(r, crashed_at_step);
    ++steps;
    const std::string now = get_text(file());
    EXPECT_TRUE(now == older || now == newer) << "step " << at << ": " << now.size() << " bytes";
    if (now == newer) ++new_seen;
  }
  EXPECT_EQ(steps, 5);  // write, close, fsync, rename, folder flush
  // Step 4 is the rename, and the crash comes before the step, so the new file is seen just once,
  // when the child dies at step 5 before the folder flush.
  EXPECT_EQ(new_seen, 1);
  EXPECT_EQ(write_settings(ctx), 1);
  EXPECT_EQ(get_text(file()), newer);
}

TEST_F(SettingsFile, RewriteReplacesTheWholeFile) {
  // The old content is longer than the new, so writing over it without cutting it off would leave
  // a tail of z.
  put(file(), std::string(5000, 'z'));
  ASSERT_EQ(write_settings(ctx), 1);
  EXPECT_EQ(get_text(file()), data_file("settings_unset.txt"));
}

// A value that is not UTF-8 the toolkit can give back (F4 9B 9A 99 decodes
// beyond U+10FFFF, E5 61 not at all) is refused: the value keeps its
// default, and the next write gives the line back as it was, until the
// value is changed.
TEST_F(SettingsFile, UndecodableValuesKeepTheDefaultAndTheirLine) {
  // Each row spoils one value, so exactly one message is expected and the other three texts are
  // read normally.
  const struct {
    const char* name;
    std::string content;
    const char* setting;
  } rows[] = {
      {"docpath beyond Unicode",
       " docpath: \xf4\x9b\x9a\x99 \n\n cryptpath: /c \n\n pubkey: pk \n\n privkey: sk \n\n"
       " def_cip: aes \n\n def_hash: JH \n",
       "docpath"},
      {"cryptpath cut sequence",
       " docpath: /d \n\n cryptpath: /c/\xe5" "a \n\n pubkey: pk \n\n privkey: sk \n\n"
       " def_cip: aes \n\n def_hash: JH \n",
       "cryptpath"},
      {"pubkey beyond Unicode",
       " docpath: /d \n\n cryptpath: /c \n\n pubkey: \xf4\x9b\x9a\x99 \n\n privkey: sk \n\n"
       " def_cip: aes \n\n def_hash: JH \n",
       "pubkey"},
      {"privkey invalid byte",
       " docpath: /d \n\n cryptpath: /c \n\n pubkey: pk \n\n privkey: s\xffk \n\n"
       " def_cip: aes \n\n def_hash: JH \n",
       "privkey"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    program_context c;
    c.secrets_dir = ctx.secrets_dir;
    c.docpath = c.cryptpath = c.def_pubkey = c.def_privkey = "old";
    put(file(), r.content);
    testsupport::assert_watch w;
    {
      recording_reporter rec;
      read_settings(c);
      const std::vector<shown> expected = {
          {"throw", std::string("The ") + r.setting +
                        " setting is not valid text:\nthe default stays, the line is kept.",
           3}};
      EXPECT_EQ(shown_log(rec), expected);
    }
    // The two arrays run in parallel: the index that matches the setting's name picks its value in
    // the context.
    wxString* values[] = {&c.docpath, &c.cryptpath, &c.def_pubkey, &c.def_privkey};
    const char* names[] = {"docpath", "cryptpath", "pubkey", "privkey"};
    for (int i = 0; i < 4; ++i)
      if (std::string(names[i]) == r.setting) {
        EXPECT_EQ(*values[i], "old");
      }
    ASSERT_EQ(write_settings(c), 1);
    // The context now holds "old" for the refused value, yet the file must come back byte for
    // byte. The writer therefore has to use the kept line as long as the value has not been
    // changed.
    EXPECT_EQ(get_text(file()), r.content);
    // A value changed after the read is written as it is.
    for (int i = 0; i < 4; ++i)
      if (std::string(names[i]) == r.setting) *values[i] = "/new";
    ASSERT_EQ(write_settings(c), 1);
    EXPECT_NE(get_text(file()).find(std::string(r.setting) + ": /new \n"), std::string::npos);
    EXPECT_EQ(w.count(), 0);
  }
}

TEST_F(SettingsFile, AValueWithoutUtf8FormIsNeverWrittenEmpty) {
  put(file(), "old content");
  // The value is put into the context directly, so there is no kept line to fall back on. The save
  // has to fail before the rename, or the stored folder would be replaced by an empty value.
  ctx.docpath = wxString::FromUTF8("/d/\xf4\x9b\x9a\x99");
  testsupport::assert_watch w;
  recording_reporter rec;
  EXPECT_EQ(write_settings(ctx), 0);
  ASSERT_EQ(shown_log(rec).size(), 1u);
  EXPECT_NE(shown_log(rec)[0].text.find("Could not save the settings"), std::string::npos);
  EXPECT_EQ(get_text(file()), "old content");
  EXPECT_EQ(listing(), std::vector<std::string>{"settings.txt"}) << "nothing staged stays";
  EXPECT_EQ(w.count(), 0);
}
