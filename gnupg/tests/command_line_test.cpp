/*
 * Checks the splitting of a command line into arguments and its counterpart, the escaping of one
 * argument. The first table pins the splitting rules row by row; the second escapes a text, splits
 * the line again and expects the same text back.
 */
#include <gtest/gtest.h>

#include "gnupg/command_line.h"
#include "gnupg_test_util.h"

using namespace gnupg_test;

namespace {

struct split_case {
  const char* line;
  std::vector<std::string> words;
};

class SplitCommandLine : public ::testing::TestWithParam<split_case> {};

TEST_P(SplitCommandLine, GivesTheWords) {
  EXPECT_EQ(utf8(split_command_line(wx(GetParam().line))), GetParam().words) << GetParam().line;
}

// The rows fix these rules: blanks and tabs separate words but a line feed does not; a backslash
// escapes inside both kinds of quotes as well as outside; quotes may start within a word; an empty
// pair gives an empty word; an open quote runs to the end, and a trailing backslash is dropped.
INSTANTIATE_TEST_SUITE_P(
    Table, SplitCommandLine,
    ::testing::Values(
        split_case{"gpg --version", {"gpg", "--version"}},
        split_case{"gpg  -k --with-colons", {"gpg", "-k", "--with-colons"}},
        split_case{"  gpg\t\t-K \t x  ", {"gpg", "-K", "x"}},
        split_case{"which gpg \n", {"which", "gpg", "\n"}},
        split_case{"a b\nc", {"a", "b\nc"}},
        split_case{"gpg 'two words' \"and three here\"", {"gpg", "two words", "and three here"}},
        split_case{"x 'it\"s' \"it's\"", {"x", "it\"s", "it's"}},
        split_case{"x pre'mid dle'post", {"x", "premid dlepost"}},
        split_case{"x a\\ b c\\\\d \\'q\\\"", {"x", "a b", "c\\d", "'q\""}},
        split_case{"x 'in\\'side' \"in\\\"side\\\\\"", {"x", "in'side", "in\"side\\"}},
        split_case{"x '' \"\"", {"x", "", ""}},
        split_case{"x 'open to the end", {"x", "open to the end"}},
        split_case{"x trailing\\", {"x", "trailing"}},
        split_case{"", {}},
        split_case{" \t ", {}}));

class EscapeThenSplit : public ::testing::TestWithParam<const char*> {};

TEST_P(EscapeThenSplit, GivesBackOneArgument) {
  const wxString text = wx(GetParam());
  const wxArrayString words = split_command_line("gpg " + escape_argument(text) + " --x");
  // Stops the test here on a wrong count, as the next lines index the words; the word after the
  // argument shows that escaping did not swallow what follows.
  ASSERT_EQ(words.size(), 3u) << GetParam();
  EXPECT_EQ(utf8(words[1]), GetParam());
  EXPECT_EQ(words[2], "--x");
}

INSTANTIATE_TEST_SUITE_P(Table, EscapeThenSplit,
                         ::testing::Values("plain", "two words", "\"", "'", "\\", " ", "\t",
                                           "-starts-with-dash", "--output", "a'b\"c\\d e\tf",
                                           "line\nbreak", "\n", "  lead and trail  ",
                                           "non-ASCII \xc3\xa4\xc3\xb6\xc3\xbc \xe2\x82\xac",
                                           "\\\\\\'\\\""));

// Kept out of the table above, whose test demands three words; an empty text leaves only two.
TEST(EscapeArgument, AnEmptyTextGivesNoArgumentAtAll) {
  EXPECT_EQ(escape_argument(""), "");
  EXPECT_EQ(utf8(split_command_line("gpg " + escape_argument("") + " x")),
            (std::vector<std::string>{"gpg", "x"}));
}

}  // namespace
