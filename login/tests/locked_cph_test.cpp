// The authenticated locked form: the exact file the writer makes (rebuilt
// here from the engine, the pool bytes and the MAC), the reader's checks,
// the refusals, and the conversion of an older store.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bignum/longnumber.h"
#include "engine/cipher_dispatch.h"
#include "engine/keyed_hash.h"
#include "login/locked_cph.h"
#include "login/locked_file.h"
#include "primitives/gruvs_develop.h"
#include "store_test_util.h"
#include "testsupport/assert_watch.h"

namespace {

using namespace store_test;

struct cph_row {
  const char* name;
  const char* marker;
  int rounds, depth, half;
  const char* hash;
};
// The authenticated form's table, written out independently.
const cph_row cph_table[] = {
    {"aes", "_ae", 0, 1, 16, "sha2"},           {"Yeffg_7_1", "_c3", 4, 2, 65, "Gruvs_lc"},
    {"Gruvs_3", "_f3", 4, 2, 65, "Gruvs_lc"},    {"Gruvs_o2", "_o2", 4, 2, 512, "Gruvs_lc"},
    {"Gruvs_o5", "_o5", 4, 2, 512, "Gruvs_lc"},  {"Gruvs_l", "_l", 4, 2, 512, "Gruvs_b"},
    {"Gruvs_ls", "_ls", 4, 2, 512, "Gruvs_lc"},  {"Gruvs_l3", "_l3", 4, 3, 512, "Gruvs_lc"},
    {"Gruvs_lb", "_lb", 4, 3, 512, "Gruvs_b"},   {"Gruvs_lc", "_lc", 4, 3, 512, "Gruvs_lc"},
    {"Gruvs_ld", "_ld", 4, 3, 512, "Gruvs_d"},   {"F_cnt_1c", "_1c", 4, 3, 512, "Gruvs_c"},
    {"F_cnt_1d", "_1d", 4, 4, 512, "Gruvs_d"},   {"W_ryo_9h", "_1b", 4, 4, 512, "Gruvs_b"},
};

class cph_form : public folder_test {
protected:
  // The file the writer must make for `plain_name` under `key` with the
  // pool seeded by `seed`, rebuilt from the engine and the MAC routine.
  std::string expected_file(const cph_row& r, const std::string& plain_name, longnumber& key,
                            std::uint64_t seed, std::string* nonce_hex = nullptr,
                            std::string* mac_hex = nullptr) {
    const std::string ref = path("ref_" + plain_name);
    fs::copy_file(path(plain_name), ref, fs::copy_options::overwrite_existing);
    key.setsize(true);
    const int n = int(key.used);
    bytes K(std::max(n + 4, 64), 0);
    std::memcpy(K.data(), key.buf, std::size_t(n));
    seeded_tap pool(seed);
    EXPECT_TRUE(encipher_by_algo(pool, ref.c_str(), K.data(), int(K.size()), r.rounds, r.depth,
                                 r.half, 1, wxString::FromAscii(r.name), false));
    const std::string body_path = ref + r.marker;
    bytes nb(48);
    for (auto& b : nb) pool.next_byte(b);
    longnumber nonce;
    set_number(nonce, nb);
    bytes m(std::size_t(n + 4), 0);
    std::memcpy(m.data(), key.buf, std::size_t(n));
    EXPECT_EQ(codevelop_ln2(m.data(), int(m.size()), nonce.buf, int(nonce.used), 2, 3, 1), 1);
    while (!m.empty() && m.back() == 0) m.pop_back();
    m.resize(m.size() + 4, 0);
    if (m.size() < std::size_t(r.half)) m.resize(std::size_t(r.half), 0);
    longnumber M;
    set_number(M, m);
    longnumber mac;
    EXPECT_TRUE(get_lonu_mac(mac, wxString::FromUTF8(body_path.c_str()), M, std::uint32_t(r.half),
                             wxString::FromAscii(r.hash), false, 0));
    if (mac.capacity > 48) mac.resize(48, false);
    const std::string mh = number_hex(mac), nh = number_hex(nonce);
    if (nonce_hex != nullptr) *nonce_hex = nh;
    if (mac_hex != nullptr) *mac_hex = mh;
    std::string out = std::string("algo: ") + r.name + " \n" + "MAC: " + r.hash + "  " + mh +
                      " \n" + "nonce: " + nh + " \n" + "end_header_info::" + get_text(body_path);
    fs::remove(ref);
    fs::remove(body_path);
    return out;
  }
};

const cph_row& row_of(const char* name) {
  for (const cph_row& r : cph_table)
    if (std::strcmp(r.name, name) == 0) return r;
  return cph_table[0];
}

TEST_F(cph_form, the_public_key_file_form_is_exact_and_round_trips) {
  longnumber key;
  make_key(key, 21);
  const bytes plain = seeded_bytes(3000, 31);
  put(path("e_ell_Keyfile.kyf"), plain);
  std::string nonce_hex, mac_hex;
  const std::string want =
      expected_file(row_of("W_ryo_9h"), "e_ell_Keyfile.kyf", key, 99, &nonce_hex, &mac_hex);
  ASSERT_EQ(nonce_hex.size(), 96u);  // the seed gives a nonce whose top byte is not zero
  ASSERT_EQ(mac_hex.size(), 96u);
  EXPECT_EQ(want.compare(0, 16, "algo: W_ryo_9h \n"), 0);

  recording_reporter rep;
  seeded_tap pool(99);
  ASSERT_TRUE(lock_file_cph(pool, wdir_, wpath("e_ell_Keyfile.kyf"), key, "W_ryo_9h", false));
  EXPECT_EQ(listing(), std::vector<std::string>{"e_ell_Keyfile.kyf_cph"});
  EXPECT_EQ(get_text(path("e_ell_Keyfile.kyf_cph")), want);
  EXPECT_TRUE(rep.messages().empty()) << rep.all();

  ASSERT_TRUE(unlock_file_cph(wpath("e_ell_Keyfile.kyf"), key, false, true, true));
  EXPECT_EQ(get(path("e_ell_Keyfile.kyf")), plain);
  EXPECT_EQ(listing(), std::vector<std::string>{"e_ell_Keyfile.kyf"});
  EXPECT_TRUE(rep.messages().empty()) << rep.all();
}

// Every name of the form: the writer's triple and MAC hash are the form's
// own (ten differ from the plain form), and the reader takes them back.
TEST_F(cph_form, every_name_of_the_form_writes_its_own_parameters) {
  longnumber key;
  make_key(key, 22);
  const bytes plain = seeded_bytes(1500, 32);
  for (const cph_row& r : cph_table) {
    SCOPED_TRACE(r.name);
    put(path("p"), plain);
    const std::string want = expected_file(r, "p", key, 7);
    seeded_tap pool(7);
    ASSERT_EQ(encipher_headed(pool, wdir_, wpath("p"), wpath("p_cph"), key.buf, int(key.used),
                              r.name, false),
              0);
    EXPECT_EQ(get_text(path("p_cph")), want);
    fs::remove(path("p"));
    ASSERT_EQ(decipher_headed(wpath("p_cph"), wpath("p"), key.buf, int(key.used), false, true), 0);
    EXPECT_EQ(get(path("p")), plain);
    fs::remove(path("p"));
    fs::remove(path("p_cph"));
    EXPECT_TRUE(listing().empty());
  }
}

TEST_F(cph_form, names_outside_the_form_are_refused_and_the_plain_file_stays) {
  longnumber key;
  make_key(key, 23);
  put(path("p"), seeded_bytes(200, 1));
  recording_reporter rep;
  seeded_tap pool(8);
  for (const char* name : {"chimera", "threefish", "Gruvs_4", "Gruvs_5", "Gruvs_x2", "Gruvs_x5",
                           "nonsense"}) {
    rep.clear();
    EXPECT_FALSE(lock_file_cph(pool, wdir_, wpath("p"), key, name, false)) << name;
    EXPECT_TRUE(rep.saw("No valid or known algorithm specified! \nAborting.")) << name;
    EXPECT_EQ(listing(), std::vector<std::string>{"p"});
  }
  EXPECT_EQ(pool.drawn, 0u);

  // "flight" is written but not read.
  ASSERT_EQ(encipher_headed(pool, wdir_, wpath("p"), wpath("p_cph"), key.buf, int(key.used),
                            "flight", false),
            0);
  rep.clear();
  EXPECT_EQ(decipher_headed(wpath("p_cph"), wpath("q"), key.buf, int(key.used), false, true), -1);
  EXPECT_TRUE(rep.saw("No valid or known algorithm specified! \nAborting."));
  EXPECT_FALSE(exists(path("q")));
}

TEST_F(cph_form, a_flipped_body_byte_is_refused_without_a_question) {
  longnumber key;
  make_key(key, 24);
  const bytes plain = seeded_bytes(2000, 33);
  put(path("p"), plain);
  seeded_tap pool(9);
  ASSERT_TRUE(lock_file_cph(pool, wdir_, wpath("p"), key, "W_ryo_9h", false));
  std::string file = get_text(path("p_cph"));
  const std::size_t body = file.find("end_header_info::") + 17;
  file[body + 100] = char(file[body + 100] ^ 0x01);
  put_text(path("p_cph"), file);

  recording_reporter rep;
  EXPECT_EQ(decipher_headed(wpath("p_cph"), wpath("p"), key.buf, int(key.used), false, true), -2);
  EXPECT_TRUE(rep.questions().empty());
  EXPECT_TRUE(rep.saw("severe warning!\ncipher integrity violated!"));
  EXPECT_FALSE(exists(path("p")));
  EXPECT_FALSE(unlock_file_cph(wpath("p"), key, false, true, true));
  EXPECT_TRUE(rep.saw("Error in unlocking file 8-O"));
  EXPECT_EQ(get_text(path("p_cph")), file);

  // Not refused: the user is asked; No refuses, Ok deciphers with a warning.
  rep.clear();
  rep.answer = 0;
  EXPECT_EQ(decipher_headed(wpath("p_cph"), wpath("p"), key.buf, int(key.used), false, false), -2);
  EXPECT_EQ(rep.questions().size(), 1u);
  EXPECT_FALSE(exists(path("p")));
  rep.answer = 1;
  EXPECT_EQ(decipher_headed(wpath("p_cph"), wpath("p"), key.buf, int(key.used), false, false), 0);
  EXPECT_EQ(rep.questions().size(), 2u);
  EXPECT_TRUE(rep.saw_part("Must regard the deciphered info with suspicion!"));
  const bytes got = get(path("p"));
  ASSERT_EQ(got.size(), plain.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < got.size(); ++i) differing += got[i] != plain[i];
  EXPECT_GT(differing, 0u);

  // A wrong key is a MAC mismatch too.
  longnumber other;
  make_key(other, 25);
  fs::remove(path("p"));
  EXPECT_EQ(decipher_headed(wpath("p_cph"), wpath("p"), other.buf, int(other.used), false, true),
            -2);
}

// The end mark must begin within the first 2000 bytes.
TEST_F(cph_form, the_end_mark_is_looked_for_in_the_first_2000_bytes) {
  longnumber key;
  make_key(key, 26);
  const bytes plain = seeded_bytes(500, 34);
  put(path("p"), plain);
  seeded_tap pool(10);
  ASSERT_TRUE(lock_file_cph(pool, wdir_, wpath("p"), key, "W_ryo_9h", false));
  const std::string file = get_text(path("p_cph"));
  const std::size_t mark = file.find("end_header_info::");
  // White space before the mark is passed over by the header scan.
  const std::string at1999 =
      file.substr(0, mark) + std::string(1999 - mark, ' ') + file.substr(mark);
  const std::string at2000 =
      file.substr(0, mark) + std::string(2000 - mark, ' ') + file.substr(mark);
  ASSERT_EQ(at1999.find("end_header_info::"), 1999u);
  put_text(path("a_cph"), at1999);
  put_text(path("b_cph"), at2000);
  recording_reporter rep;
  EXPECT_EQ(decipher_headed(wpath("a_cph"), wpath("a"), key.buf, int(key.used), false, true), 0);
  EXPECT_EQ(get(path("a")), plain);
  EXPECT_EQ(decipher_headed(wpath("b_cph"), wpath("b"), key.buf, int(key.used), false, true), -1);
  EXPECT_TRUE(rep.saw("header mark not found!\naborting"));
  EXPECT_FALSE(exists(path("b")));
}

// Headers that do not read are refused with the step's message.
TEST_F(cph_form, broken_headers_are_refused) {
  longnumber key;
  make_key(key, 27);
  put(path("p"), seeded_bytes(300, 35));
  seeded_tap pool(11);
  ASSERT_TRUE(lock_file_cph(pool, wdir_, wpath("p"), key, "W_ryo_9h", false));
  const std::string file = get_text(path("p_cph"));
  const std::size_t mac_line = file.find("MAC:");
  const std::size_t nonce_line = file.find("nonce:");
  const std::size_t mark = file.find("end_header_info::");
  struct broken {
    std::string text;
    const char* message;
  };
  const broken cases[] = {
      {" " + file, "error reading algo"},
      {file.substr(0, mac_line) + file.substr(nonce_line), "Warning, no integrity check possible"},
      {file.substr(0, mac_line) + "MAK: " + file.substr(mac_line + 5),
       "Warning, no integrity check possible"},
      {file.substr(0, nonce_line) + "nonce: zz \n" + file.substr(mark),
       "error reading nonce value\n will not decipher."},
      {file.substr(0, nonce_line) + file.substr(mark), "error reading nonce value\n will not decipher."},
      {"algo: W_ryo_9h \nMAC: Gruvs_b  xyz \n" + file.substr(nonce_line),
       "error reading MAC value\n will not decipher."},
      // Names that are not UTF-8 giving back their own bytes.
      {"algo: W_ryo_\xf4\x9b\x9a\x99 \n" + file.substr(mac_line), "error reading algo"},
      {"algo: W_ryo_9h \nMAC: Gruvs_\xf4\x9b\x9a\x99 " + file.substr(file.find(' ', mac_line + 5)),
       "error reading MAC type\n will not decipher."},
      {"algo: W_ryo_9h \nMAC: Gruvs_\xe5" "a " + file.substr(file.find(' ', mac_line + 5)),
       "error reading MAC type\n will not decipher."},
  };
  testsupport::assert_watch w;
  recording_reporter rep;
  for (const broken& c : cases) {
    SCOPED_TRACE(c.message);
    rep.clear();
    put_text(path("x_cph"), c.text);
    EXPECT_EQ(decipher_headed(wpath("x_cph"), wpath("x"), key.buf, int(key.used), false, true), -1);
    EXPECT_TRUE(rep.saw(c.message)) << rep.all();
    EXPECT_FALSE(exists(path("x")));
  }
  rep.clear();
  EXPECT_EQ(decipher_headed(wpath("none_cph"), wpath("x"), key.buf, int(key.used), true, true), -1);
  EXPECT_TRUE(rep.saw("cipher does not exist!\n Do nothing."));
  EXPECT_EQ(w.count(), 0);
}

TEST_F(cph_form, relock_after_unlock_read_only_removes_the_plain_file) {
  longnumber key;
  make_key(key, 28);
  const bytes plain = seeded_bytes(800, 36);
  put(path("p"), plain);
  seeded_tap pool(12);
  recording_reporter rep;
  ASSERT_TRUE(lock_file_cph(pool, wdir_, wpath("p"), key, "W_ryo_9h", false));
  const bytes locked = get(path("p_cph"));
  ASSERT_TRUE(unlock_read_cph(wpath("p"), key, false, true));
  EXPECT_EQ(get(path("p")), plain);
  const std::uint64_t drawn = pool.drawn;
  ASSERT_TRUE(relock_file_cph(pool, wdir_, wpath("p"), key, "W_ryo_9h", false));
  EXPECT_EQ(listing(), std::vector<std::string>{"p_cph"});
  EXPECT_EQ(get(path("p_cph")), locked);
  EXPECT_EQ(pool.drawn, drawn);
  // After an unlock with removal relock enciphers anew, silently.
  ASSERT_TRUE(unlock_file_cph(wpath("p"), key, false, true, true));
  ASSERT_TRUE(relock_file_cph(pool, wdir_, wpath("p"), key, "W_ryo_9h", false));
  EXPECT_EQ(listing(), std::vector<std::string>{"p_cph"});
  EXPECT_NE(get(path("p_cph")), locked);  // a fresh nonce and IV
  EXPECT_TRUE(rep.messages().empty()) << rep.all();
}

// A store of the older version holds the public key file only in the plain
// form: the first unlock converts it and the next lock writes "_cph".
TEST_F(cph_form, a_store_holding_only_the_older_form_is_converted) {
  longnumber key;
  make_key(key, 29);
  const bytes plain = seeded_bytes(900, 37);
  put(path("e_ell_Keyfile.kyf"), plain);
  seeded_tap pool(13);
  ASSERT_TRUE(lock_file(pool, wpath("e_ell_Keyfile.kyf"), key, "Yeffg_7_1", false));
  ASSERT_EQ(listing(), std::vector<std::string>{"e_ell_Keyfile.kyf_c3"});
  recording_reporter rep;
  ASSERT_TRUE(unlock_file_cph(wpath("e_ell_Keyfile.kyf"), key, false, true, true));
  EXPECT_TRUE(rep.saw_part("will search for legacy cipher and try conversion."));
  EXPECT_TRUE(rep.saw("Conversion successful :-)"));
  EXPECT_EQ(listing(), std::vector<std::string>{"e_ell_Keyfile.kyf"});
  EXPECT_EQ(get(path("e_ell_Keyfile.kyf")), plain);
  ASSERT_TRUE(relock_file_cph(pool, wdir_, wpath("e_ell_Keyfile.kyf"), key, "W_ryo_9h", false));
  EXPECT_EQ(listing(), std::vector<std::string>{"e_ell_Keyfile.kyf_cph"});
  EXPECT_EQ(get_text(path("e_ell_Keyfile.kyf_cph")).compare(0, 16, "algo: W_ryo_9h \n"), 0);
  rep.clear();
  ASSERT_TRUE(unlock_file_cph(wpath("e_ell_Keyfile.kyf"), key, false, true, true));
  EXPECT_EQ(get(path("e_ell_Keyfile.kyf")), plain);
  EXPECT_TRUE(rep.messages().empty()) << rep.all();

  // A legacy cipher that does not unlock stays.
  fs::remove(path("e_ell_Keyfile.kyf"));
  put(path("e_ell_Keyfile.kyf_c3"), seeded_bytes(131, 3));
  EXPECT_FALSE(unlock_file_cph(wpath("e_ell_Keyfile.kyf"), key, false, true, true));
  EXPECT_TRUE(rep.saw("cannot unlock, fatal error."));
  EXPECT_EQ(listing(), std::vector<std::string>{"e_ell_Keyfile.kyf_c3"});
}

// Work files: a stale "prep_file.pre" does not stop a lock and is left as
// it was; a failed lock leaves the plain file and no work file.
TEST_F(cph_form, work_files_are_exclusive_and_never_left_behind) {
  longnumber key;
  make_key(key, 30);
  const bytes plain = seeded_bytes(400, 38);
  put(path("p"), plain);
  put_text(path("prep_file.pre"), "stale");
  seeded_tap pool(14);
  ASSERT_TRUE(lock_file_cph(pool, wdir_, wpath("p"), key, "W_ryo_9h", false));
  EXPECT_EQ(listing(), (std::vector<std::string>{"p_cph", "prep_file.pre"}));
  EXPECT_EQ(get_text(path("prep_file.pre")), "stale");
  fs::remove(path("prep_file.pre"));
  const bytes locked = get(path("p_cph"));

  // The pool fails while the nonce is drawn: nothing replaced.
  ASSERT_TRUE(unlock_read_cph(wpath("p"), key, false, true));
  seeded_tap short_pool(15);
  short_pool.fail_after = std::int64_t(pool.drawn) - 10;  // the engine's IV is drawn, the nonce not
  recording_reporter rep;
  EXPECT_FALSE(lock_file_cph(short_pool, wdir_, wpath("p"), key, "W_ryo_9h", false));
  EXPECT_TRUE(rep.saw("Error in locking file 8-O"));
  EXPECT_EQ(listing(), (std::vector<std::string>{"p", "p_cph"}));
  EXPECT_EQ(get(path("p_cph")), locked);
  EXPECT_EQ(get(path("p")), plain);
}

TEST_F(cph_form, a_key_with_a_zero_top_byte_is_padded_and_agrees) {
  bytes kb = seeded_bytes(64, 41);
  kb[63] = 0;
  longnumber key;
  set_number(key, kb);
  const bytes plain = seeded_bytes(1200, 39);
  put(path("p"), plain);
  const std::string want = expected_file(row_of("W_ryo_9h"), "p", key, 16);
  seeded_tap pool(16);
  ASSERT_TRUE(lock_file_cph(pool, wdir_, wpath("p"), key, "W_ryo_9h", false));
  EXPECT_EQ(get_text(path("p_cph")), want);
  ASSERT_TRUE(unlock_file_cph(wpath("p"), key, false, true, true));
  EXPECT_EQ(get(path("p")), plain);
}

}  // namespace
