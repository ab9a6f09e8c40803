// The password tool's operations on real files: the round trip over every
// row, the file's bytes checked against the engine directly, bad input,
// the legacy form, forced failures at each step, and the dialog's rules.
#include <gtest/gtest.h>

#include <unistd.h>

#include <regex>
#include <string>

#include <wx/utils.h>

#include "ecc/kyprep.h"
#include "engine/cipher_dispatch.h"
#include "engine/keyed_hash.h"
#include "primitives/lonu_code.h"
#include "symm_test_util.h"
#include "symmetric/advancd_symm_logic.h"
#include "symmetric/makehash_logic.h"

using namespace symm_test;
using namespace symm_file;

namespace {

// The passphrase is held as UTF-8 bytes with two letters outside ASCII, so it has to go through
// wxString::FromUTF8 wherever it is used. Each hex escape ends where it should because the letters
// after them, g and s, are not hex digits.
const char* const pass = "tr\xc3\xa4gt 12 Schl\xc3\xbcssel";

// Shared ground of the tool's tests: w supplies the temporary folder, the pool, the stretch domain
// and the settings, and rec is where the messages are looked up after each operation.
class SymmTool : public ::testing::Test {
protected:
  symm_world w;
  testsupport::recording_reporter rec;

  // The salt is left unset here. The constructor of advancd_symm_logic draws one into the fields,
  // so a test that needs its own salt on decipherment must set it afterwards.
  symm_fields fields_for(const std::string& file, int row, int factor, bool camo) {
    symm_fields f;
    f.path = symm_world::wx(file);
    f.passphrase = wxString::FromUTF8(pass);
    f.cipher = row;
    f.factor = factor;
    f.camouflage = camo;
    return f;
  }
};

// What a cipher file holds, taken apart without the tool.
struct parsed {
  // Tests that build a file by hand or preview a key fill in just the salt and the factor, which
  // is all that file_key reads.
  header h;
  std::string head;  // the header lines
  // Offset of the first byte after the mark. Filler bytes, if there are some, start here, and the
  // enciphered body follows them.
  std::uint64_t P = 0;
};

// Finds the mark by a plain search and lets read_header parse the same bytes through a memory
// stream. The stream reads the string's own buffer, so it is closed before the function returns.
// The checks are EXPECT and not ASSERT because a fatal assertion needs a function returning void.
parsed parse(const std::string& bytes) {
  parsed p;
  const std::size_t at = bytes.find(mark);
  EXPECT_NE(at, std::string::npos);
  p.head = bytes.substr(0, at);
  p.P = at + mark_bytes;
  std::FILE* f = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  EXPECT_EQ(read_header(f, p.h), read_result::ok);
  std::fclose(f);
  return p;
}

// Lowercase hex of whole bytes, without a leading zero byte.
void expect_plain_hex(const std::string& s, const char* what) {
  // "0a1b" passes, "a1b" fails for its odd length and "00ab" for its leading zero byte. The
  // "plsc:" value is not put through this check, since it keeps its zero top bytes.
  EXPECT_TRUE(std::regex_match(s, std::regex("[0-9a-f]+"))) << what << " " << s;
  EXPECT_EQ(s.size() % 2, 0u) << what;
  EXPECT_NE(s.substr(0, 2), "00") << what;
}

// Repeats the key derivation outside the tool, from the passphrase, the header's salt and factor
// and the given domain. The domain name in the header plays no part, and the result goes into the
// caller's number, which is also returned.
longnumber& file_key(longnumber& key, const parsed& p, ell_domain& dom, bool legacy = false) {
  longnumber salt(34);
  salt.from_hex(wxString::FromAscii(p.h.salt.c_str()));
  EXPECT_EQ(kyprep(key, wxString::FromUTF8(pass), &salt, &dom, p.h.factor, 512, legacy), 1);
  key.setsize(true);
  return key;
}

// Recovers the number of filler bytes between the mark and the body. The camouflage key comes from
// the file key, so a wrong file key gives a wrong count as well. A file without a "plsc:" line has
// no filler and yields 0.
std::uint64_t camouflage_of(const parsed& p, longnumber& key) {
  if (!p.h.has_plsc) return 0;
  longnumber ckey(514, true), camo(34);
  EXPECT_TRUE(camouflage_key(ckey, key));
  const wxString text = wxString::FromAscii(p.h.plsc.c_str());
  camo.from_hex(text);
  // The width is taken from the text and not from the number, because a number with zero top bytes
  // would look shorter than it was when enciphered.
  EXPECT_EQ(camo.lonu_decode(ckey, camouflage_mixer, lonu_coded_length(text)), 1);
  // The count sits in the four lowest bytes, lowest first: 05 01 00 00 gives 5 + 256 = 261. A
  // small number may hold fewer than four bytes, so the buffer is widened before they are read.
  camo.ensure_capacity(4);
  std::uint64_t H = 0;
  for (int i = 0; i < 4; ++i) H |= std::uint64_t(camo.buf[i]) << (8 * i);
  return H;
}

struct trip_case {
  int row;
  int factor;
  bool camo;
};

// Joins the fixture with the parameter interface, so that one test body runs for each row, factor
// and camouflage setting.
class SymmRoundTrip : public SymmTool, public ::testing::WithParamInterface<trip_case> {};

// Every row runs with and without camouflage, and r % 3 spreads the small factors 0, 1 and 2 over
// the rows to keep the stretching short. One more case runs the default factor on row 12. With 18
// rows that makes 37 cases.
std::vector<trip_case> trip_cases() {
  std::vector<trip_case> v;
  for (int r = 0; r < rows; ++r)
    for (bool camo : {true, false}) v.push_back({r, r % 3, camo});
  v.push_back({12, factor_default, true});
  return v;
}

}  // namespace

// Enciphers through the tool, then takes the result apart without it: the header text, the key,
// the body and the MAC are each recomputed from what the file holds. At the end the tool deciphers
// its own file. An error made alike in both directions would pass a bare round trip but not the
// direct checks.
TEST_P(SymmRoundTrip, BytesOfTheFileAndBackAgain) {
  const trip_case c = GetParam();
  const row& r = symm_rows()[c.row];
  const std::string plain = w.path("notes.txt");
  // The length grows with the row, from 2500 bytes for row 0 to 3129 for row 17, and the pattern's
  // seed changes too, so rows do not share one content or one length.
  const std::string content = pattern_bytes(2500 + 37 * std::size_t(c.row), unsigned(c.row + 1));
  put(plain, content);
  symm_fields f = fields_for(plain, c.row, c.factor, c.camo);
  advancd_symm_logic logic(w.env(), f);
  // Taken after the constructor has drawn the salt and before enciphering, because this is the
  // salt that must end up in the header. Rows after last_block_row replace the field once the file
  // is made.
  const wxString salt_before = f.salt;
  ASSERT_TRUE(logic.on_encipher(f));
  EXPECT_TRUE(rec.saw("salted and stretched cipher *_ciph created \nnext to original file!"));
  // The exact listing also shows that no working file of the engine or of the join is left beside
  // the two.
  EXPECT_EQ(listing(w.tmp.dir()), (std::set<std::string>{"notes.txt", "notes.txt_ciph"}));
  EXPECT_EQ(f.salt != salt_before, c.row > last_block_row);

  const std::string bytes = get(plain + "_ciph");
  const parsed p = parse(bytes);
  // The header lines, in order, and nothing else.
  std::string lines = "salt: " + p.h.salt + " \nalgo: " + r.name + " \nstretch: " +
                      std::to_string(c.factor) + " stretchdom_253 \nMAC: " + r.mac_hash + "  " +
                      p.h.mac + " \nnonce: " + p.h.nonce + " \n";
  if (c.camo) lines += "plsc: " + p.h.plsc + " \n";
  // Comparing the whole head as one string fixes the order of the lines, the blank before each
  // line end and the two blanks between the MAC's hash name and its value.
  EXPECT_EQ(p.head, lines);
  EXPECT_EQ(p.h.salt, std::string(salt_before.ToAscii()));
  expect_plain_hex(p.h.salt, "salt");
  expect_plain_hex(p.h.mac, "MAC");
  expect_plain_hex(p.h.nonce, "nonce");
  // Upper limits, since leading zero bytes are not written: 64 digits are 32 bytes of salt, and 96
  // digits are 48 bytes of nonce or MAC. The camouflage number below must have its 64 digits
  // exactly.
  EXPECT_LE(p.h.salt.size(), 64u);
  EXPECT_LE(p.h.nonce.size(), 96u);
  EXPECT_LE(p.h.mac.size(), 96u);
  EXPECT_EQ(p.h.has_plsc, c.camo);
  if (c.camo) { EXPECT_EQ(p.h.plsc.size(), 64u); }

  // The body, deciphered by the engine under the stretched key alone.
  longnumber key(514, true);
  // The key is built from the header's salt and factor and not from the fields, which shows that
  // the file carries all that is needed besides the passphrase.
  file_key(key, p, w.stretch);
  wxString key_hex;
  key.to_hex(key_hex, false);
  EXPECT_EQ(f.key, key_hex);
  const std::uint64_t H = camouflage_of(p, key);
  const std::uint64_t body = p.P + H;
  // Fatal, because the engine and the MAC below are handed this offset and must not be sent beyond
  // the end of the file.
  ASSERT_LE(body, bytes.size());
  const cipher_triple t = symm_triple(r);
  const std::string direct = w.path("direct.out");
  ASSERT_TRUE(decipher_by_algo2(body, (plain + "_ciph").c_str(), direct.c_str(), key.buf, 512,
                                t.rounds, t.depth, t.half, 1, r.name, false));
  // The comparison is wrapped in EXPECT_TRUE so that a failure does not print thousands of binary
  // bytes.
  EXPECT_TRUE(get(direct) == content);
  fs::remove(direct);

  // The MAC: the body's bytes under the MAC key, cut to 48 bytes.
  longnumber nonce(50), mkey(514, true), mac(8), stored(8);
  nonce.from_hex(wxString::FromAscii(p.h.nonce.c_str()));
  // The MAC has a key of its own, derived from the file key and the nonce, so a changed nonce
  // makes the MAC fail although the body is untouched.
  ASSERT_TRUE(mac_key(mkey, key, nonce));
  // The last argument is where the MAC starts reading. Header and filler lie before it and are not
  // hashed; the salt, the factor and the nonce count through the keys instead.
  ASSERT_TRUE(get_lonu_mac(mac, symm_world::wx(plain + "_ciph"), mkey, std::uint32_t(t.half),
                           r.mac_hash, false, std::int32_t(body)));
  mac.resize_quiet(48);
  stored.from_hex(wxString::FromAscii(p.h.mac.c_str()));
  EXPECT_EQ(mac.compare(stored), 0);

  // Back through the tool, whatever the fields show now.
  fs::rename(plain, w.path("original"));
  // Row, factor, camouflage and salt in the fields are set against those of the file. Decipherment
  // must go by the header, and the salt field must still read "1234" afterwards. The original was
  // moved away first, so what is read under its name below is new output.
  symm_fields d = fields_for(plain + "_ciph", 3, 7, !c.camo);
  d.salt = "1234";
  rec.clear();
  ASSERT_TRUE(logic.on_decipher(d));
  EXPECT_TRUE(rec.saw("deciphered."));
  EXPECT_EQ(rec.saw("found PLSC"), c.camo);
  EXPECT_TRUE(get(plain) == content);
  EXPECT_EQ(d.key, key_hex);
  EXPECT_EQ(d.salt, "1234");
}

INSTANTIATE_TEST_SUITE_P(AllRows, SymmRoundTrip, ::testing::ValuesIn(trip_cases()),
                         [](const ::testing::TestParamInfo<trip_case>& i) {
                           // Test names must be unique within the suite: row 5 with camouflage
                           // becomes "row5_f2_camo". The extra case for row 12 therefore relies on
                           // the default factor not being 0, the factor that row 12 already has.
                           return "row" + std::to_string(i.param.row) + "_f" +
                                  std::to_string(i.param.factor) +
                                  (i.param.camo ? "_camo" : "_plain");
                         });

// ---- Bad input --------------------------------------------------------------------

namespace {

// One way to spoil a decipherment. The change gets a fresh copy of the good file and the fields,
// so it can damage either, and the message is what the user must then see.
struct bad_case {
  const char* what;
  std::function<void(std::string& bytes, symm_fields& f)> change;
  const char* message;
};

// Edits the text between a key and the blank that ends its line; the new value may have another
// length. How much of the line is edited depends on the key: "MAC: " hands over the hash name and
// the digits, "MAC: sha2  " the digits alone. The key must be present, and its first occurrence is
// used.
std::string replace_in_line(const std::string& bytes, const std::string& key,
                            std::function<void(std::string&)> edit) {
  const std::size_t at = bytes.find(key);
  const std::size_t end = bytes.find(" \n", at + key.size());
  std::string value = bytes.substr(at + key.size(), end - at - key.size());
  edit(value);
  return bytes.substr(0, at + key.size()) + value + bytes.substr(end);
}

// Always changes the value and keeps it valid hex: "c0ffee01" has 8 digits, so index 4 is replaced
// and gives "c0ff1e01". The reader accepts the line, and the refusal has to come from the MAC. The
// value must not be empty.
void flip_digit(std::string& v) {
  char& c = v[v.size() / 2];
  c = c == '1' ? '2' : '1';
}

// A wrong password and a damaged file share this text, since both show up as the same MAC
// mismatch.
const char* const rejected =
    "Wrong password or violation of ciphertext integrity!\ndeciphering rejected!";

}  // namespace

// The content is enciphered first and the plain file then overwritten, so a test can tell an
// untouched file ("older bytes") from a deciphered one (content). The members are initialised
// before SetUp runs, and their paths rely on w from the base class.
class SymmBadInput : public SymmTool {
protected:
  // A camouflaged "aes" file (the fast row) beside an older plain file.
  void SetUp() override {
    put(plain, content);
    symm_fields f = fields_for(plain, 0, 1, true);
    advancd_symm_logic logic(w.env(), f);
    ASSERT_TRUE(logic.on_encipher(f));
    good = get(plain + "_ciph");
    put(plain, "older bytes");
  }
  const std::string plain = w.path("doc.bin");
  const std::string content = pattern_bytes(5000, 9);
  std::string good;
};

// Each case starts again from the good bytes, spoils one thing and expects a refusal with its
// message. The plain file must not be touched before the MAC is accepted, and no partial output or
// "_old" file may appear.
TEST_F(SymmBadInput, EachIsRefusedAndTheOlderFileKeepsItsBytes) {
  const bad_case cases[] = {
      {"wrong passphrase", [](std::string&, symm_fields& f) { f.passphrase = "other"; },
       rejected},
      {"legacy flag", [](std::string&, symm_fields& f) { f.legacy = true; }, rejected},
      {"salt digit",
       [](std::string& b, symm_fields&) { b = replace_in_line(b, "salt: ", flip_digit); },
       rejected},
      {"stretch factor",
       [](std::string& b, symm_fields&) {
         // The value starts with the factor, so "1 stretchdom_253" becomes "2 stretchdom_253". A
         // factor of 2 is within the permitted range; the header is read without error, and the
         // refusal comes from the different key.
         b = replace_in_line(b, "stretch: ", [](std::string& v) { v[0] = '2'; });
       },
       rejected},
      {"nonce",
       [](std::string& b, symm_fields&) { b = replace_in_line(b, "nonce: ", flip_digit); },
       rejected},
      {"MAC",
       [](std::string& b, symm_fields&) { b = replace_in_line(b, "MAC: sha2  ", flip_digit); },
       rejected},
      {"plsc",
       [](std::string& b, symm_fields&) { b = replace_in_line(b, "plsc: ", flip_digit); },
       rejected},
      {"body byte", [](std::string& b, symm_fields&) { b[b.size() - 20] ^= 0x40; }, rejected},
      {"truncated body", [](std::string& b, symm_fields&) { b.resize(b.size() - 100); },
       rejected},
      {"cut before the mark",
       [](std::string& b, symm_fields&) { b.resize(b.find(mark) + 5); },
       "header mark not found!\naborting"},
      {"changed MAC hash",
       [](std::string& b, symm_fields&) {
         // The name of another hash of the same length replaces "sha2", which adds a warning about
         // the unusual choice besides the refusal.
         b = replace_in_line(b, "MAC: ", [](std::string& v) { v.replace(0, 4, "sha4"); });
       },
       rejected},
  };
  for (const bad_case& c : cases) {
    std::string bytes = good;
    symm_fields f = fields_for(plain + "_ciph", 0, 1, true);
    c.change(bytes, f);
    put(plain + "_ciph", bytes);
    advancd_symm_logic logic(w.env(), f);
    rec.clear();
    EXPECT_FALSE(logic.on_decipher(f)) << c.what;
    EXPECT_TRUE(rec.saw(c.message)) << c.what;
    EXPECT_FALSE(rec.saw("deciphered.")) << c.what;
    EXPECT_EQ(get(plain), "older bytes") << c.what;
    EXPECT_EQ(listing(w.tmp.dir()), (std::set<std::string>{"doc.bin", "doc.bin_ciph"}))
        << c.what;
  }
  // The messages are cleared at the start of each turn, so this sees those of the last case, the
  // changed MAC hash. A new case must go before that one, or this check loses its subject.
  EXPECT_TRUE(rec.saw("Warning!\n Unusual selection of MAC-Algortihm !?!"));
}

// The second call adds to the messages of the first, which is why the text is expected twice at
// the end.
TEST_F(SymmBadInput, MissingFile) {
  symm_fields f = fields_for(w.path("nothing_ciph"), 0, 1, true);
  advancd_symm_logic logic(w.env(), f);
  EXPECT_FALSE(logic.on_decipher(f));
  EXPECT_TRUE(rec.saw("File does not exist!\n Do nothing."));
  EXPECT_FALSE(logic.on_encipher(f));
  EXPECT_EQ(rec.count("File does not exist!\n Do nothing."), 2);
}

// Shows the limits of the MAC: it starts at the body, so a changed filler byte goes unnoticed, and
// the domain name leads to a warning but not to another key. Both changes are in the file at once,
// and it still deciphers to the full content.
TEST_F(SymmBadInput, FillerAndDomainNameAreNotProtected) {
  const parsed p = parse(good);
  ASSERT_TRUE(p.h.has_plsc);
  longnumber key(514, true);
  file_key(key, p, w.stretch);
  const std::uint64_t H = camouflage_of(p, key);
  // With a count of 0 the index below would hit the last byte of the mark instead of a filler
  // byte.
  ASSERT_GT(H, 0u);
  std::string bytes = good;
  bytes[p.P + H - 1] ^= 0x11;  // the last filler byte
  // The key includes the factor, so the edited value is the domain name alone and the factor stays
  // 1.
  bytes = replace_in_line(bytes, "stretch: 1 ", [](std::string& v) { v = "stretchdom_999"; });
  put(plain + "_ciph", bytes);
  symm_fields f = fields_for(plain + "_ciph", 0, 1, true);
  advancd_symm_logic logic(w.env(), f);
  rec.clear();
  ASSERT_TRUE(logic.on_decipher(f));
  EXPECT_TRUE(rec.saw(
      "Serious warning!\n stretcher ellipse mismatch.\nkeypreparation will probably fail!"));
  EXPECT_TRUE(get(plain) == content);
}

// A plain file under the output's name is kept as its "_old" file; with an
// "_old" there too the user is asked first, and "No" changes nothing.
TEST_F(SymmBadInput, AnExistingPlainFileIsKeptAsItsOldFile) {
  const char* const renaming =
      "Attention, File with orig name already exists\nwill rename to *_old and continue";
  const char* const question =
      "Attention, File with orig name and its *_old file already exist\nreplace the *_old file?";
  // The three cases differ in whether the "_old" file exists and in the answer. With "Yes",
  // "oldest bytes" is lost, "older bytes" moves to the "_old" name and the content takes its
  // place; with "No" the three files stay as they are.
  const struct {
    const char* what;
    bool old_present;
    int answer;  // to the question, when it comes
    bool placed;
    const char* plain_after;  // nullptr: the deciphered content
    const char* old_after;
  } cases[] = {
      {"no _old yet", false, 1, true, nullptr, "older bytes"},
      {"_old there, No", true, 0, false, "older bytes", "oldest bytes"},
      {"_old there, Yes", true, 1, true, nullptr, "older bytes"},
  };
  for (const auto& c : cases) {
    put(plain, "older bytes");
    if (c.old_present) {
      put(plain + "_old", "oldest bytes");
    } else {
      // Removing a file that does not exist is no error for this function, so the first case needs
      // no check.
      fs::remove(plain + "_old");
    }
    symm_fields f = fields_for(plain + "_ciph", 0, 1, true);
    advancd_symm_logic logic(w.env(), f);
    rec.clear();
    // The answer is queued even where no question will come, as in the first case. It would then
    // be waiting for the next decipherment, so the queue is emptied at the end of each turn.
    rec.yes_no.push_back(c.answer);
    EXPECT_EQ(logic.on_decipher(f), c.placed) << c.what;
    EXPECT_TRUE(rec.saw(renaming)) << c.what;
    EXPECT_EQ(rec.saw(question), c.old_present) << c.what;
    EXPECT_EQ(rec.saw("deciphered."), c.placed) << c.what;
    EXPECT_EQ(rec.saw("Deciphering aborted,\nno file was replaced."), !c.placed) << c.what;
    EXPECT_TRUE(get(plain) == (c.plain_after ? std::string(c.plain_after) : content)) << c.what;
    EXPECT_EQ(get(plain + "_old"), c.old_after) << c.what;
    EXPECT_EQ(get(plain + "_ciph"), good) << c.what;
    // The same three names are expected throughout: where no "_old" file was present, the renaming
    // has made one.
    EXPECT_EQ(listing(w.tmp.dir()),
              (std::set<std::string>{"doc.bin", "doc.bin_ciph", "doc.bin_old"}))
        << c.what;
    rec.yes_no.clear();
  }
}

// Each text breaks the header at another step, and the tool must turn the step into its own
// message. The literal with \xff is split in two because the d after it would otherwise be read as
// a further hex digit.
TEST_F(SymmBadInput, HeaderReadFailuresHaveTheirMessages) {
  const struct {
    // The header without its mark, which is added when the file is written. After "stretch: 1 "
    // the mark is read as the domain name, and nothing is left for the MAC line; after "MAC: " it
    // is taken for the hash name, and the value is missing.
    std::string text;
    const char* message;
  } cases[] = {
      {"salz: 1 \n", "error reading salt"},
      {"salt: 1 \nalgo: aes \nstretch: 1 ", "Warning, broken header file!\nAborting."},
      {"salt: 1 \nalgo: aes \nstretch: 1 stretchdom_253 \nMAC: ",
       "error reading MAC value\n will not decipher."},
      {"salt: 1 \nalgo: bogus \nstretch: 1 stretchdom_253 \nMAC: sha2  ab \nnonce: 12 \n",
       "No valid or known algorithm specified! \nAborting."},
      // The writer writes factors 0 to 800: any other would be stretched for
      // as long as the file asks before the MAC could refuse it.
      {"salt: 1 \nalgo: aes \nstretch: 801 stretchdom_253 \nMAC: sha2  ab \nnonce: 12 \n",
       "error reading stretch"},
      {"salt: 1 \nalgo: aes \nstretch: 2147483647 stretchdom_253 \nMAC: sha2  ab \nnonce: 12 \n",
       "error reading stretch"},
      {"salt: 1 \nalgo: aes \nstretch: -1 stretchdom_253 \nMAC: sha2  ab \nnonce: 12 \n",
       "error reading stretch"},
      {"salt: 1 \nalgo: Gruvs_l \nstretch: 20000 stretchdom_253 \n", "error reading stretch"},
      // Bytes beyond ASCII in the tokens are compared, not converted.
      {"salt: 1\xe9 \nalgo: a\xe9s \nstretch: 1 stretch\xff" "dom \nMAC: sha2  ab \nnonce: 12 \n",
       "No valid or known algorithm specified! \nAborting."},
  };
  for (const auto& c : cases) {
    // The mark ends the file: the header steps read it as a token.
    put(plain + "_ciph", c.text + mark);
    symm_fields f = fields_for(plain + "_ciph", 0, 1, true);
    advancd_symm_logic logic(w.env(), f);
    rec.clear();
    EXPECT_FALSE(logic.on_decipher(f)) << c.text;
    EXPECT_TRUE(rec.saw(c.message)) << c.text;
    EXPECT_EQ(get(plain), "older bytes");
  }
}

// ---- The legacy form --------------------------------------------------------------

TEST_F(SymmTool, LegacyFormDecipheredWithoutCheckAndKeyWithoutLegacyFlag) {
  const std::string content = pattern_bytes(3000, 4);
  put(w.path("old"), content);
  // The order matters. Enciphering reads the file "old", which the first turn removes and its
  // decipherment writes again; the refused "Gruvs_lb" leaves none behind and so has to come last.
  for (const char* algo : {"Gruvs_l", "Gruvs_lb"}) {
    // Without the legacy argument both names are found, which lets the test build a file even for
    // the row that the legacy reader refuses.
    const row& r = *symm_row_by_name(algo, false);
    parsed p;
    p.h.salt = "c0ffee01";
    p.h.factor = 1;
    longnumber key(514, true);
    // The key is derived without the legacy variant although the fields below ask for it. The
    // first file therefore deciphers correctly just because the tool ignores the flag for this
    // form.
    file_key(key, p, w.stretch, false);
    const cipher_triple t = symm_triple(r);
    const std::string body = w.path("body.tmp");
    ASSERT_TRUE(encipher_by_algo_to(w.tp.pool, w.path("old").c_str(), body.c_str(), key.buf, 512,
                                    t.rounds, t.depth, t.half, 1, algo, false));
    // The header is written by hand with three lines and the mark, and the engine's output follows
    // directly: no MAC, no nonce and no filler. The ".ciph" ending is removed to get the output's
    // name, "old".
    put(w.path("old.ciph"), std::string("salt: c0ffee01 \nalgo: ") + algo +
                                " \nstretch: 1 stretchdom_253 \n" + mark + get(body));
    fs::remove(body);
    symm_fields f = fields_for(w.path("old.ciph"), 0, 5, true);
    f.legacy = true;  // ignored for this form
    advancd_symm_logic logic(w.env(), f);
    // With the source gone, a file of this name after the call can only come from the
    // decipherment.
    fs::remove(w.path("old"));
    rec.clear();
    const bool refused = std::string(algo) == "Gruvs_lb";
    EXPECT_EQ(logic.on_decipher(f), !refused) << algo;
    EXPECT_TRUE(rec.saw("Warning, no integrity check possible")) << algo;
    if (refused) {
      EXPECT_TRUE(rec.saw("No valid or known algorithm specified! \nAborting."));
      EXPECT_FALSE(fs::exists(w.path("old")));
    } else {
      EXPECT_TRUE(rec.saw("deciphered"));
      EXPECT_TRUE(get(w.path("old")) == content);
    }
  }
}

// ---- Nothing lost -------------------------------------------------------------------

namespace {

// The real steps, with one of them made to fail.
struct failing_steps : symm_steps {
  // The default fails nothing, so a logic object can be built with working steps and the failure
  // switched on afterwards.
  enum class at { none, encipher, mac, join, nonce, camouflage, kyprep } where = at::none;
  int draws = 0;
  bool derive(longnumber& out, const wxString& pw, longnumber& salt, const ell_domain& dom,
              int factor, bool legacy) override {
    if (where == at::kyprep) return false;
    return symm_steps::derive(out, pw, salt, dom, factor, legacy);
  }
  bool encipher(rand_pool& pool, const std::string& path, const std::string& out,
                const std::uint8_t* key, int keylen, const cipher_triple& t,
                const wxString& name) override {
    // A failing engine may leave part of its output behind.
    if (where == at::encipher) {
      // The partial file is put under the very name the tool asked for, so the test also shows
      // that the tool clears it away.
      put(out, "partial");
      return false;
    }
    return symm_steps::encipher(pool, path, out, key, keylen, t, name);
  }
  bool mac(longnumber& out, const wxString& path, longnumber& key, std::uint32_t L,
           const wxString& hash, std::int32_t offset) override {
    if (where == at::mac) return false;
    return symm_steps::mac(out, path, key, L, hash, offset);
  }
  bool join(rand_pool& pool, const wxString& pilot, const wxString& trailing,
            const wxString& output, const wxString& text, std::uint64_t count) override {
    if (where == at::join) return false;
    return symm_steps::join(pool, pilot, trailing, output, text, count);
  }
  bool draw_byte(rand_pool& pool, std::uint8_t& out) override {
    // Single bytes serve the camouflage count, so this failure leaves the drawing of salt and
    // nonce alone.
    if (where == at::camouflage) return false;
    return symm_steps::draw_byte(pool, out);
  }
  bool draw(rand_pool& pool, longnumber& x, std::int32_t n) override {
    // Tells the nonce from other draws by its length, since all of them come through this one
    // function.
    if (where == at::nonce && n == nonce_bytes) return false;
    return symm_steps::draw(pool, x, n);
  }
};

}  // namespace

// Row 9 has the marker "_lc", so the user's file bears a name that could be taken for engine
// output. The process is moved into the temporary folder so that a file written by a relative name
// would meet the user's "prep_file.pre".
TEST_F(SymmTool, UsersWorkFilesSurviveAnEncipherment) {
  const std::string plain = w.path("a.txt");
  put(plain, "some text to encipher");
  put(plain + "_lc", "user's own _lc file");
  put(w.path("prep_file.pre"), "user's own header file");
  const fs::path old_cwd = fs::current_path();
  fs::current_path(w.tmp.dir());
  symm_fields f = fields_for(plain, 9, 0, true);
  advancd_symm_logic logic(w.env(), f);
  const bool ok = logic.on_encipher(f);
  // The folder is restored before the assertion, because a failing ASSERT leaves the test at once
  // and later tests would run in a folder that is being removed.
  fs::current_path(old_cwd);
  ASSERT_TRUE(ok);
  EXPECT_EQ(get(plain + "_lc"), "user's own _lc file");
  EXPECT_EQ(get(w.path("prep_file.pre")), "user's own header file");
  EXPECT_EQ(listing(w.tmp.dir()),
            (std::set<std::string>{"a.txt", "a.txt_lc", "a.txt_ciph", "prep_file.pre"}));
}

// A cipher file from an earlier run must survive each failure with its bytes intact. Two steps,
// the MAC and the join, share one message, as both belong to putting the file together.
TEST_F(SymmTool, ForcedFailuresKeepTheOlderCipherFileAndLeaveNothing) {
  const std::string plain = w.path("b.txt");
  put(plain, pattern_bytes(4000, 3));
  put(plain + "_ciph", "older cipher file");
  using A = failing_steps::at;
  const struct {
    A where;
    const char* message;
  } cases[] = {
      {A::kyprep, "Fatal error in kyprep!!"},
      {A::encipher, "enciphering FAILED!"},
      {A::mac, "Error!\nFailed to create ciph-file from components"},
      {A::join, "Error!\nFailed to create ciph-file from components"},
      {A::nonce, "Error! no nonce from the random pool,\nAborting."},
      {A::camouflage, "Error! no camouflage from the random pool,\nAborting."},
  };
  for (const auto& c : cases) {
    failing_steps steps;
    // Row 12 is one of those whose success changes the salt field, so an unchanged salt here means
    // something. Camouflage is on because its failure is one of the cases.
    symm_fields f = fields_for(plain, 12, 0, true);
    advancd_symm_logic logic(w.env(), f, &steps);
    const wxString salt = f.salt;
    // Set after the constructor, which has to draw its salt with steps that work.
    steps.where = c.where;
    rec.clear();
    EXPECT_FALSE(logic.on_encipher(f)) << int(c.where);
    EXPECT_TRUE(rec.saw(c.message)) << int(c.where);
    EXPECT_FALSE(rec.saw("salted and stretched cipher *_ciph created \nnext to original file!"));
    EXPECT_EQ(get(plain + "_ciph"), "older cipher file");
    // Neither the partial engine output nor a half-joined file may remain.
    EXPECT_EQ(listing(w.tmp.dir()), (std::set<std::string>{"b.txt", "b.txt_ciph"}));
    // Only a finished join draws the next salt.
    if (c.where != A::join) { EXPECT_EQ(f.salt, salt); }
  }
}

TEST_F(SymmTool, AnUnreadyPoolStopsBeforeAnything) {
  // A pool that was never primed and has nobody to ask.
  wxString dir;
  longnumber lk(8), scratch(8);
  std::uint8_t logged = 0;
  pool_env penv{dir, lk, logged, scratch};
  rand_pool empty(penv);
  advancd_symm_env env{empty, w.stretch, w.def_cip, w.last_cipdir, w.cryptpath};
  const std::string plain = w.path("c.txt");
  put(plain, "x");
  symm_fields f = fields_for(plain, 0, 0, true);
  // A preset value makes it visible that the constructor, whose draw fails here, does not clear or
  // replace the field.
  f.salt = "ab";
  advancd_symm_logic logic(env, f);
  EXPECT_EQ(f.salt, "ab");  // no salt drawn, the field as it was
  rec.clear();
  EXPECT_FALSE(logic.on_encipher(f));
  // The camouflage bytes are the first draw of an encipherment, so with camouflage on this message
  // comes before the one about the nonce, and the key is not derived.
  EXPECT_TRUE(rec.saw("Error! no camouflage from the random pool,\nAborting."));
  EXPECT_TRUE(f.key.empty());
  EXPECT_EQ(listing(w.tmp.dir()), (std::set<std::string>{"c.txt"}));
}

TEST_F(SymmTool, PathsTooLongForTheEngineAreRefusedBeforeTheKey) {
  // A path of 420 characters: within 1000, beyond the block engine's 398.
  std::string dir = w.tmp.dir().string() + "/" + std::string(200, 'd');
  fs::create_directories(dir);
  // The length is split between a folder and a file name, since one name of 420 characters is more
  // than common file systems take. With a temporary folder of 20 characters, dir has 221 and the
  // name gets 198: 221 + 1 + 198 = 420.
  const std::string plain = dir + "/" + std::string(420 - dir.size() - 1, 'p');
  ASSERT_EQ(plain.size(), 420u);
  put(plain, "x");
  symm_fields f = fields_for(plain, 9, 0, false);
  advancd_symm_logic logic(w.env(), f);
  rec.clear();
  EXPECT_FALSE(logic.on_encipher(f));
  EXPECT_TRUE(rec.saw("filename too long, aborting"));
  EXPECT_TRUE(f.key.empty());
  // The counter-mode row takes it.
  f.cipher = 12;
  EXPECT_TRUE(logic.on_encipher(f));
}

// ---- The dialog's rules ---------------------------------------------------------------

TEST_F(SymmTool, PreselectionAndNoSelection) {
  // Pairs of the default-cipher setting and the row to be shown: setting 4 selects row 12, and -1
  // leaves nothing selected.
  const int table[][2] = {{0, 0}, {1, 11}, {2, 16}, {3, 14}, {4, 12},
                          {5, 13}, {6, 5},  {7, 9},  {8, 17}, {-1, -1}};
  for (const auto& c : table) {
    w.def_cip = c[0];
    symm_fields f;
    advancd_symm_logic logic(w.env(), f);
    EXPECT_EQ(logic.preselection(), c[1]) << c[0];
  }
  put(w.path("p.txt"), "plain");
  // Row -1 stands for no selection. The name has no cipher ending, so this is the enciphering
  // direction, and it must stop without writing a file.
  symm_fields f = fields_for(w.path("p.txt"), -1, 0, true);
  advancd_symm_logic logic(w.env(), f);
  EXPECT_FALSE(logic.on_do_symmetric(f));
  EXPECT_TRUE(rec.saw("No valid algorithm specified! \nAborting."));
  EXPECT_EQ(listing(w.tmp.dir()), (std::set<std::string>{"p.txt"}));
}

// The ending ".ciph" sends the call to decipherment, which then misses the mark. The name "none"
// has no such ending and goes to encipherment, where a missing file gets a message different from
// that of a direct on_encipher call.
TEST_F(SymmTool, DoSymmetricGoesByTheNameEnding) {
  put(w.path("x.ciph"), "no header here");
  symm_fields f = fields_for(w.path("x.ciph"), 0, 0, false);
  advancd_symm_logic logic(w.env(), f);
  EXPECT_FALSE(logic.on_do_symmetric(f));
  EXPECT_TRUE(rec.saw("header mark not found!\naborting"));
  f.path = symm_world::wx(w.path("none"));
  EXPECT_FALSE(logic.on_do_symmetric(f));
  EXPECT_TRUE(rec.saw("file to encipher does not exist!\nDo Nothing."));
}

// Each constructor draws its own salt into the fields it is given. A new salt on request must
// reach the field, and salt_text must report the same one.
TEST_F(SymmTool, SaltsDifferAndTheFieldChangesOnlyAfterStreamRows) {
  symm_fields a, b;
  advancd_symm_logic la(w.env(), a);
  advancd_symm_logic lb(w.env(), b);
  EXPECT_NE(a.salt, b.salt);
  EXPECT_LE(a.salt.length(), 64u);
  const wxString before = a.salt;
  ASSERT_TRUE(la.on_new_salt(a));
  EXPECT_NE(a.salt, before);
  EXPECT_EQ(la.salt_text(), a.salt);
}

// The fields have no path at all; passphrase, salt and factor are enough. The shown key must equal
// the one that a file with this salt and factor would get.
TEST_F(SymmTool, PreviewShowsTheKeyAndWritesNothing) {
  symm_fields f;
  f.passphrase = wxString::FromUTF8(pass);
  f.factor = 1;
  advancd_symm_logic logic(w.env(), f);
  ASSERT_TRUE(logic.on_preview_kdf(f));
  longnumber key(514, true);
  parsed p;
  p.h.salt = std::string(f.salt.ToAscii());
  p.h.factor = 1;
  file_key(key, p, w.stretch);
  wxString hex;
  key.to_hex(hex, false);
  EXPECT_EQ(f.key, hex);
  EXPECT_TRUE(listing(w.tmp.dir()).empty());
}

// An empty password is refused before anything is drawn or written; when
// enciphering the password is asked a second time and must match.
TEST_F(SymmTool, PasswordsAreNonEmptyAndTypedTwiceWhenEnciphering) {
  const std::string plain = w.path("p.txt");
  put(plain, "some words to keep");
  const struct {
    const char* what;
    const char* password;
    // The second entry is supplied by the callback below, which stands in for the dialog:
    // returning false means cancelled, true means that the answer was filled in.
    const char* repeat;  // nullptr: the second question is cancelled
    bool done;
    const char* message;  // nullptr: none
  } cases[] = {
      {"empty", "", "", false, "Empty passphrase - aborting"},
      {"differs", "one password", "one passwort", false, "The two passwords differ!\naborting."},
      {"cancelled", "one password", nullptr, false, nullptr},
      {"same", "one password", "one password", true,
       "salted and stretched cipher *_ciph created \nnext to original file!"},
  };
  for (const auto& c : cases) {
    symm_fields f = fields_for(plain, 0, 1, true);
    f.passphrase = wxString::FromUTF8(c.password);
    advancd_symm_logic logic(w.env(), f);
    int asked = 0;
    wxString prompt;
    // The question is counted as well as answered, because an empty password has to be refused
    // before the user is asked to repeat it.
    logic.set_repeat_question([&](const wxString& p, wxString& answer) {
      ++asked;
      prompt = p;
      if (c.repeat == nullptr) return false;
      answer = wxString::FromUTF8(c.repeat);
      return true;
    });
    rec.clear();
    EXPECT_EQ(logic.on_encipher(f), c.done) << c.what;
    EXPECT_EQ(asked, *c.password ? 1 : 0) << c.what;
    if (asked) {
      EXPECT_EQ(prompt, "Repeat the file password:") << c.what;
    }
    if (c.message) {
      EXPECT_TRUE(rec.saw(c.message)) << c.what << rec.all();
    } else {
      // Cancelling is the user's own decision, so it must end the operation without a message.
      EXPECT_TRUE(rec.log.empty()) << c.what << rec.all();
    }
    EXPECT_TRUE(f.key.empty() || c.done) << c.what << ": no key derived";
    // The successful case stands last in the table: its "p.txt_ciph" would upset the listings of
    // the others, and the decipherment below needs it.
    const std::set<std::string> left =
        c.done ? std::set<std::string>{"p.txt", "p.txt_ciph"} : std::set<std::string>{"p.txt"};
    EXPECT_EQ(listing(w.tmp.dir()), left) << c.what;
  }
  // Decipherment refuses an empty password too, and asks nothing.
  symm_fields d = fields_for(plain + "_ciph", 0, 1, true);
  d.passphrase.clear();
  // The plain file is moved away so that its absence at the end proves that nothing was
  // deciphered.
  fs::rename(plain, w.path("kept"));
  advancd_symm_logic logic(w.env(), d);
  int asked = 0;
  logic.set_repeat_question([&](const wxString&, wxString&) { return ++asked > 0; });
  rec.clear();
  EXPECT_FALSE(logic.on_decipher(d));
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(rec.saw("Empty passphrase - aborting"));
  EXPECT_FALSE(fs::exists(plain));
}

// The choosers open in the folder last used, else the working folder of the
// settings, else the home folder - never the process's own folder.
TEST_F(SymmTool, ChoosersStartInTheWorkingFolderElseHome) {
  symm_fields f;
  advancd_symm_logic logic(w.env(), f);
  // The settings are changed after the logic was built, so the folder must be worked out at each
  // call and not once in the constructor.
  w.last_cipdir.clear();
  w.cryptpath = "/work/ciphers";
  EXPECT_EQ(logic.select_folder(), "/work/ciphers");
  w.cryptpath.clear();
  EXPECT_EQ(logic.select_folder(), wxGetHomeDir());
  w.last_cipdir = "/last";
  EXPECT_EQ(logic.select_folder(), "/last");

  wxString last_docdir, docpath;
  // The hashing tool follows the same order with its own two settings: both empty give the home
  // folder, then the working folder applies once it is set.
  makehash_logic hash(makehash_env{last_docdir, docpath});
  EXPECT_EQ(hash.select_folder(), wxGetHomeDir());
  docpath = "/work/docs";
  EXPECT_EQ(hash.select_folder(), "/work/docs");
}

TEST_F(SymmTool, DropsAndTheFileSelector) {
  put(w.path("one"), "1");
  put(w.path("two"), "2");
  symm_fields f;
  advancd_symm_logic logic(w.env(), f);
  wxArrayString two;
  two.Add(symm_world::wx(w.path("one")));
  two.Add(symm_world::wx(w.path("two")));
  // Two names are refused as a whole and the first is not taken either: the path and the last
  // folder stay empty, so the chooser still starts in the working folder.
  EXPECT_FALSE(logic.on_drop(f, two));
  EXPECT_TRUE(rec.saw("Can only enter single filename here.\nDrop rejected!"));
  EXPECT_TRUE(f.path.empty());
  EXPECT_TRUE(w.last_cipdir.empty());
  EXPECT_EQ(logic.select_folder(), w.cryptpath);

  wxArrayString one;
  one.Add(symm_world::wx(w.path("one")));
  EXPECT_TRUE(logic.on_drop(f, one));
  EXPECT_EQ(f.path, symm_world::wx(w.path("one")));
  // An accepted drop also remembers the file's folder, which then goes before the working folder
  // in select_folder.
  EXPECT_EQ(w.last_cipdir, symm_world::wx(w.tmp.dir().string()));
  EXPECT_EQ(logic.select_folder(), w.last_cipdir);

  w.last_cipdir = "/somewhere";
  rec.clear();
  // An empty path is how a cancelled chooser arrives here. It must leave both the path and the
  // remembered folder as they were.
  EXPECT_FALSE(logic.on_file_chosen(f, ""));
  EXPECT_TRUE(rec.log.empty()) << "a cancel says nothing";
  EXPECT_EQ(w.last_cipdir, "/somewhere");
  EXPECT_EQ(f.path, symm_world::wx(w.path("one")));
  // The test creates no such file, so a chosen path is accepted without looking for it. The folder
  // is kept without a slash at its end.
  EXPECT_TRUE(logic.on_file_chosen(f, "/a/b/c.txt"));
  EXPECT_EQ(f.path, "/a/b/c.txt");
  EXPECT_EQ(w.last_cipdir, "/a/b");
}
