// The plain locked form: markers and engine parameters per name, the four
// operations and their refusals.
#include <gtest/gtest.h>

#include <string>

#include "bignum/longnumber.h"
#include "engine/cipher_dispatch.h"
#include "login/locked_file.h"
#include "store_test_util.h"

namespace {

using namespace store_test;

struct plain_row {
  const char* name;
  const char* marker;
  int rounds, depth, half;
};
// The locking table, written out independently of the engine's.
const plain_row plain_table[] = {
    {"Yeffg_7_1", "_c3", 4, 2, 65}, {"Gruvs_3", "_f3", 4, 2, 65},
    {"Gruvs_4", "_f4", 5, 3, 512},  {"Gruvs_5", "_f5", 5, 3, 512},
    {"Gruvs_x2", "_x2", 5, 3, 512}, {"Gruvs_x5", "_x5", 5, 3, 512},
    {"Gruvs_o2", "_o2", 4, 2, 512}, {"Gruvs_o5", "_o5", 4, 2, 512},
    {"Gruvs_l", "_l", 4, 2, 512},   {"Gruvs_ls", "_ls", 4, 2, 480},
    {"Gruvs_l3", "_l3", 4, 3, 480}, {"Gruvs_lb", "_lb", 4, 3, 480},
    {"Gruvs_lc", "_lc", 4, 3, 480}, {"Gruvs_ld", "_ld", 4, 3, 480},
    {"aes", "_ae", 0, 1, 16},       {"F_cnt_1c", "_1c", 4, 3, 480},
    {"F_cnt_1d", "_1d", 4, 3, 480}, {"W_ryo_9h", "_1b", 4, 3, 480},
    {"flight", "_fl", 4, 3, 480},   {"flightx", "_fx", 4, 3, 480},
    {"threefish", "_tf", 0, 0, 128}, {"chimera", "_ff", 4, 3, 512},
};

class plain_form : public folder_test {};

// Every name: lock writes P + its marker, byte for byte what the engine
// writes with the table's triple and the same pool bytes; unlock restores P
// and removes the cipher.
TEST_F(plain_form, every_name_round_trips_with_its_marker_and_triple) {
  longnumber key;
  make_key(key, 11);
  const bytes plain = seeded_bytes(2500, 5);
  for (const plain_row& r : plain_table) {
    SCOPED_TRACE(r.name);
    const wxString name = wxString::FromAscii(r.name);
    const std::string p = path("doc.txt"), ref = path("ref.txt");
    put(p, plain);
    put(ref, plain);

    seeded_tap pool(77);
    ASSERT_TRUE(lock_file(pool, wpath("doc.txt"), key, name, false));
    EXPECT_FALSE(exists(p));
    ASSERT_TRUE(exists(p + r.marker));

    seeded_tap same(77);
    ASSERT_TRUE(encipher_by_algo(same, ref.c_str(), key.buf, int(key.used), r.rounds, r.depth,
                                 r.half, 1, name, false));
    EXPECT_EQ(get(p + r.marker), get(ref + r.marker));
    EXPECT_EQ(pool.drawn, same.drawn);

    ASSERT_TRUE(unlock_file(wpath("doc.txt"), key, name, false, true));
    EXPECT_EQ(get(p), plain);
    EXPECT_FALSE(exists(p + r.marker));
    fs::remove(p);
    fs::remove(ref);
    fs::remove(ref + r.marker);
    EXPECT_TRUE(listing().empty());
  }
}

TEST_F(plain_form, unlock_read_keeps_the_cipher_and_relock_removes_only_the_plain_file) {
  longnumber key;
  make_key(key, 12);
  const bytes plain = seeded_bytes(700, 6);
  put(path("f"), plain);
  seeded_tap pool(1);
  const wxString yeffg("Yeffg_7_1");
  ASSERT_TRUE(lock_file(pool, wpath("f"), key, yeffg, false));
  const bytes cipher = get(path("f_c3"));

  ASSERT_TRUE(unlock_read(wpath("f"), key, yeffg, false));
  EXPECT_EQ(get(path("f")), plain);
  EXPECT_EQ(get(path("f_c3")), cipher);
  const std::uint64_t before = pool.drawn;
  ASSERT_TRUE(relock_file(pool, wpath("f"), key, yeffg, false));
  EXPECT_FALSE(exists(path("f")));
  EXPECT_EQ(get(path("f_c3")), cipher);
  EXPECT_EQ(pool.drawn, before);  // nothing enciphered

  // After an unlock that removed the cipher, relock enciphers anew.
  ASSERT_TRUE(unlock_file(wpath("f"), key, yeffg, false, true));
  EXPECT_FALSE(exists(path("f_c3")));
  ASSERT_TRUE(relock_file(pool, wpath("f"), key, yeffg, false));
  EXPECT_FALSE(exists(path("f")));
  ASSERT_TRUE(unlock_file(wpath("f"), key, yeffg, false, true));
  EXPECT_EQ(get(path("f")), plain);
}

TEST_F(plain_form, an_unknown_name_touches_no_file) {
  longnumber key;
  make_key(key, 13);
  put(path("f"), seeded_bytes(100, 1));
  put(path("f_c3"), seeded_bytes(130, 2));
  put(path("f_g9"), seeded_bytes(130, 3));
  const auto before = snapshot();
  recording_reporter rep;
  seeded_tap pool(2);
  EXPECT_FALSE(unlock_file(wpath("f"), key, "Gruvs_9", false, true));
  EXPECT_TRUE(rep.saw("Alert! Unknown Algorithm, \nCannot unlock!"));
  EXPECT_FALSE(unlock_read(wpath("f"), key, "yeffg_7_1", false));
  EXPECT_FALSE(relock_file(pool, wpath("f"), key, "Gruvs_9", false));
  EXPECT_TRUE(rep.saw("unknown algorithm! \n aborting (1)"));
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(pool.drawn, 0u);
}

TEST_F(plain_form, a_failing_engine_leaves_the_plain_file) {
  longnumber key;
  make_key(key, 14);
  recording_reporter rep;
  seeded_tap pool(3);
  put(path("f"), seeded_bytes(100, 1));
  pool.fail_after = 0;  // no padding bytes
  EXPECT_FALSE(lock_file(pool, wpath("f"), key, "Yeffg_7_1", false));
  EXPECT_TRUE(rep.saw_part("ALERT!!!, error enciphering!!!"));
  EXPECT_EQ(listing(), std::vector<std::string>{"f"});

  // A cipher that does not decipher (cut short) stays, and no P appears.
  pool.fail_after = -1;
  ASSERT_TRUE(lock_file(pool, wpath("f"), key, "Yeffg_7_1", false));
  bytes c = get(path("f_c3"));
  c.resize(c.size() - 7);
  put(path("f_c3"), c);
  EXPECT_FALSE(unlock_file(wpath("f"), key, "Yeffg_7_1", false, true));
  EXPECT_TRUE(rep.saw("error deciphering, \n cannot proceed! \n cipherfile corrupted?"));
  EXPECT_EQ(listing(), std::vector<std::string>{"f_c3"});
  EXPECT_EQ(get(path("f_c3")), c);
}

// The two failures that leave sensitive fragments or an unreadable store
// are shown in boxes with their own captions.
TEST_F(plain_form, engine_failures_are_shown_in_titled_boxes) {
  longnumber key;
  make_key(key, 16);
  recording_reporter rep;
  seeded_tap pool(5);
  put(path("f"), seeded_bytes(100, 2));
  pool.fail_after = 0;
  EXPECT_FALSE(lock_file(pool, wpath("f"), key, "Yeffg_7_1", false));
  EXPECT_FALSE(unlock_file(wpath("missing"), key, "Yeffg_7_1", false, true));
  ASSERT_EQ(rep.log.size(), 2u) << rep.all();
  EXPECT_EQ(rep.log[0].how, recording_reporter::entry::titled);
  EXPECT_EQ(rep.log[0].caption, "RED ALERT:");
  EXPECT_EQ(rep.log[0].text,
            "ALERT!!!, error enciphering!!! \n Manual cleaning of sensitive "
            "file-fragments mandatory!!");
  EXPECT_EQ(rep.log[1].how, recording_reporter::entry::titled);
  EXPECT_EQ(rep.log[1].caption, "Grave Problem:");
  EXPECT_EQ(rep.log[1].text, "error deciphering, \n cannot proceed! \n cipherfile corrupted?");
}

// 800 characters are used as they are, 801 are refused (never cut, which
// would name another file).
TEST_F(plain_form, paths_over_800_characters_are_refused) {
  longnumber key;
  make_key(key, 15);
  const wxString yeffg("Yeffg_7_1");
  // A folder path long enough: components of 200 characters.
  std::string deep = dir_.string();
  while (deep.size() < 620) {
    deep += "/" + std::string(200 - 1, 'd');
    fs::create_directory(deep);
  }
  const std::size_t base = deep.size() + 1;
  const std::string p797 = deep + "/" + std::string(797 - base, 'p');  // + "_c3" = 800
  ASSERT_EQ(p797.size(), 797u);
  seeded_tap pool(4);
  const bytes plain = seeded_bytes(300, 7);
  put(path("short"), plain);
  ASSERT_TRUE(lock_file(pool, wpath("short"), key, yeffg, false));
  fs::copy_file(path("short_c3"), p797 + "_c3");

  recording_reporter rep;
  const wxString long_msg("Alert! Filename excessively long\n refused!\nmust check for malicious attack!");
  ASSERT_TRUE(unlock_file(wxString::FromUTF8(p797.c_str()), key, yeffg, false, true));
  EXPECT_EQ(get(p797), plain);
  EXPECT_FALSE(rep.saw(long_msg));

  const std::string p798 = p797 + "q";
  fs::copy_file(path("short_c3"), p798 + "_c3");
  EXPECT_FALSE(unlock_file(wxString::FromUTF8(p798.c_str()), key, yeffg, false, true));
  EXPECT_TRUE(rep.saw(long_msg));
  EXPECT_FALSE(exists(p798));
  EXPECT_TRUE(exists(p798 + "_c3"));

  const std::string p801 = deep + "/" + std::string(801 - base, 'z');
  put(p801, plain);
  rep.clear();
  EXPECT_FALSE(lock_file(pool, wxString::FromUTF8(p801.c_str()), key, yeffg, false));
  EXPECT_TRUE(rep.saw(long_msg));
  EXPECT_EQ(get(p801), plain);
  // At 800 the path reaches the engine (which has its own, shorter limit).
  const std::string p800 = p801.substr(0, 800);
  put(p800, plain);
  rep.clear();
  EXPECT_FALSE(lock_file(pool, wxString::FromUTF8(p800.c_str()), key, yeffg, false));
  EXPECT_FALSE(rep.saw(long_msg));
  EXPECT_TRUE(exists(p800));
}

// A key whose top byte is zero hands the engine fewer bytes; both ways
// agree.
TEST_F(plain_form, a_key_with_a_zero_top_byte_locks_and_unlocks) {
  bytes kb = seeded_bytes(64, 9);
  kb[63] = 0;
  kb[62] = 0;
  longnumber key;
  set_number(key, kb);
  ASSERT_EQ(key.used, 62u);
  const bytes plain = seeded_bytes(1000, 8);
  put(path("f"), plain);
  seeded_tap pool(5);
  for (const char* name : {"Yeffg_7_1", "W_ryo_9h", "Gruvs_l"}) {
    ASSERT_TRUE(lock_file(pool, wpath("f"), key, name, false)) << name;
    ASSERT_TRUE(unlock_file(wpath("f"), key, name, false, true)) << name;
    EXPECT_EQ(get(path("f")), plain) << name;
  }
}

}  // namespace
