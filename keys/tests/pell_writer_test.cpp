// The ".pell" writer: what it writes reads back, what could not read back is
// refused, and a failed export keeps the old file.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include "keys/pell_writer.h"
#include "keys_test_util.h"

namespace {

using namespace keys_test;

// Runs write_pell in a scratch folder and checks what it leaves there. Good values must give an
// exact text that read_pell takes back, values outside the limits must be refused before a file
// exists, and a failed write must leave the folder's earlier content alone. The fixture adds
// nothing of its own to keys_case. Each test compares the returned pell_result with the messages
// gathered in rep, so a result and its text are checked together.
class pell_writer : public keys_case {};

TEST_F(pell_writer, a_written_file_reads_back_with_a_non_ascii_holder) {
  const stored_key k = key_on(cur, 3, "bob-1a2b", "Jürgen_Ølsen");
  const pell_values v{wxString::FromUTF8(k.id), wxString::FromUTF8(k.holder),
                      wxString::FromUTF8(k.domain), k.x, k.y};
  const wxString file = wpath("bob.pell");
  ASSERT_EQ(write_pell(file, v), pell_result::written);
  EXPECT_EQ(rep.kind_of(wxString(pell_text_msg::exported) + file), "thrown 5");
  // Each value is followed by a blank and a newline; the comparison is byte for byte, so labels,
  // order and blanks are all fixed here.
  EXPECT_EQ(get_text(path("bob.pell")), "ID_of_key: bob-1a2b \nName_of_Keyholder: Jürgen_Ølsen \n"
                                        "EllipCurve_Domain_Name: p256r1 \nAx: " +
                                            k.x + " \nAy: " + k.y + " \n");
  ell_pubkey back;
  ASSERT_EQ(read_pell(back, file), 1);
  EXPECT_EQ(back.id, v.id);
  EXPECT_EQ(back.holder, v.holder);
  EXPECT_EQ(back.dom_name, v.domain);
  EXPECT_EQ(hex_of(back.Q.x), k.x);
  EXPECT_EQ(hex_of(back.Q.y), k.y);
  // Nothing but the target may remain, so a leftover work file would fail here.
  EXPECT_EQ(listing(), std::vector<std::string>{"bob.pell"});
}

TEST_F(pell_writer, values_the_reader_cannot_take_are_refused_and_nothing_is_written) {
  const pell_values good{"id", "holder", "p256r1", "0a", "0b"};
  const std::string long_text(std::size_t(pell_text_max) + 1, 'a');
  const std::string long_coord(std::size_t(pell_coord_max) + 1, 'a');
  // Nine copies of accepted values, each spoilt in one field below, so a refusal can be traced to
  // that field.
  std::vector<pell_values> bad(9, good);
  bad[0].id = "";
  bad[1].holder = "two words";
  bad[2].domain = "tab\there";
  bad[3].id = long_text;
  bad[4].x_hex = long_coord;
  bad[5].y_hex = "";
  bad[6].x_hex = "0x12";
  bad[7].holder = "line\nbreak";
  bad[8].domain = long_text;
  for (const pell_values& v : bad) {
    // Without this, the refusal text of an earlier round would satisfy the check below.
    rep.clear();
    EXPECT_EQ(write_pell(wpath("k.pell"), v), pell_result::refused);
    EXPECT_TRUE(rep.saw(pell_text_msg::refused));
    EXPECT_FALSE(exists(path("k.pell")));
  }
  // Values exactly at the limits are accepted, and so are upper-case hex digits; the second write
  // also replaces the file of the first.
  std::vector<pell_values> fine(2, good);
  fine[0].holder = std::string(std::size_t(pell_text_max), 'h');
  fine[1].x_hex = std::string(std::size_t(pell_coord_max), 'F');
  for (const pell_values& v : fine) EXPECT_EQ(write_pell(wpath("k.pell"), v), pell_result::written);
}

TEST_F(pell_writer, cancel_a_long_path_and_an_unwritable_folder_have_their_texts) {
  const pell_values v{"id", "holder", "p256r1", "0a", "0b"};
  EXPECT_EQ(write_pell("", v), pell_result::cancelled);
  EXPECT_EQ(rep.kind_of(pell_text_msg::cancelled), "thrown 3");
  // The filler brings the path to 801 characters: a folder name of 21 gives 21 + 1 + 779.
  const wxString long_path = wdir_ + "/" + wxString('a', 801 - wdir_.length() - 1);
  ASSERT_EQ(long_path.length(), 801u);
  EXPECT_EQ(write_pell(long_path, v), pell_result::path_too_long);
  EXPECT_EQ(rep.kind_of(pell_text_msg::too_long), "thrown 5");
  fs::create_directory(dir_ / "ro");
  {
    read_only_folder ro(dir_ / "ro");
    permission_checks_on checks;
    const wxString target = wpath("ro/k.pell");
    EXPECT_EQ(write_pell(target, v), pell_result::not_written);
    EXPECT_EQ(rep.kind_of(wxString(pell_text_msg::open_head) + target + pell_text_msg::open_tail),
              "news")
        << rep.all();
  }
  EXPECT_TRUE(fs::is_empty(dir_ / "ro"));
  EXPECT_FALSE(rep.saw_part(pell_text_msg::exported));
}

// A file size limit below the file's size makes the write itself fail.
TEST_F(pell_writer, a_failed_write_keeps_the_old_file_and_shows_no_success) {
  const std::string old = std::string(200, 'o');
  put_text(path("k.pell"), old);
  const pell_values v{"id", "holder", "p256r1", std::string(100, 'a'), std::string(100, 'b')};
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // By default SIGXFSZ ends the process; ignored, it lets the write return an error instead.
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Lowering the soft limit alone lets the process raise it again afterwards. The two coordinates
  // already need 200 bytes, well over 64.
  small.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is checked after the limit is lifted, because the limit would also hold for files
  // the test runner writes.
  const pell_result r = write_pell(wpath("k.pell"), v);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(r, pell_result::not_written);
  EXPECT_EQ(get_text(path("k.pell")), old);
  EXPECT_EQ(listing(), std::vector<std::string>{"k.pell"});
  EXPECT_FALSE(rep.saw_part(pell_text_msg::exported));
}

}  // namespace
