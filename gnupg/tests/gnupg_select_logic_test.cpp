/*
 * Checks how the choice between gpg and gpg2 is probed, shown and stored, with a PATH of links to
 * the installed gpg deciding which of the two can be found. Building a gnupg_select_logic probes
 * once, and again only after gpg_fail(), and leaves its findings in the shared st, so each test
 * sets its links before it builds the logic. The labels, picks and closing calls are then checked
 * together with st.gpg_prefix, the start of later gpg command lines.
 */
#include <gtest/gtest.h>

#include "gnupg/gnupg_select_logic.h"
#include "gnupg/gpg_version.h"
#include "gnupg_test_util.h"

using namespace gnupg_test;

namespace {

const char* const real_gpg = "/usr/bin/gpg";
const char* const real_which = "/usr/bin/which";
const std::string no_gpg_text =
    "Weird! no GnuPG in Path!\ncannot access gpg!\nis there such thing as Linux without "
    "gpg???\nif gpg was installed -> update Path-variable";

class VersionChoice : public fake_path_test {
protected:
  void SetUp() override {
    fake_path_test::SetUp();
    st.gpg_prefix = gpg_prefix_initial;
  }
  std::string first_version_line() {
    wxArrayString out, err;
    // The expected text is taken from the installed gpg itself, so the tests hold for whatever
    // version it has. With no output the result is empty, which the caller has to rule out before
    // comparing.
    gpg_run(env, args({"gpg", "--version"}), wxArrayString(), out, err, "");
    return out.empty() ? std::string() : utf8(out[0]);
  }
  recording_reporter rec;
  gnupg_state st;
  // Built from st, so st has to stay declared above it.
  gpg_env env{st, nullptr, 20000};
};

TEST_F(VersionChoice, OnlyGpg2FoundSetsItsPrefixAndPreselectsIt) {
  link("which", real_which);
  link("gpg2", real_gpg);
  gnupg_select_logic logic(env);
  EXPECT_EQ(st.gpg_prefix, "gpg2 ");
  EXPECT_TRUE(st.gpg_probed);
  EXPECT_FALSE(st.gpg1_ok);
  EXPECT_TRUE(st.gpg2_ok);
  EXPECT_EQ(logic.preselected(), 2);
  EXPECT_EQ(logic.label(0), "disable GnuPG");
  EXPECT_EQ(logic.label(1), "GnuPG 1 not present");
  EXPECT_EQ(utf8(logic.label(2)).rfind("GnuPG 2: gpg (GnuPG) ", 0), 0u) << utf8(logic.label(2));
  // Entry 1 is absent, so the pick springs back to the found entry 2 and tells the user.
  EXPECT_EQ(logic.on_pick(1), 2);
  EXPECT_EQ(shown_log(rec), (std::vector<shown>{{"throw", "gpg not accressible", 1}}));
  EXPECT_EQ(logic.on_ok(2), 2);
  EXPECT_EQ(st.gpg_prefix, "gpg2 ");
  wxArrayString out, err;
  EXPECT_TRUE(gpg_run(env, gpg_command(st, {"--version"}), wxArrayString(), out, err, "Copyright").found)
      << "the prefix runs";
}

TEST_F(VersionChoice, BothFoundPreferGpgAndEntryOneShowsItsVersionLine) {
  link("which", real_which);
  link("gpg", real_gpg);
  link("gpg2", real_gpg);
  gnupg_select_logic logic(env);
  EXPECT_EQ(st.gpg_prefix, "gpg ");
  EXPECT_EQ(logic.preselected(), 1);
  const std::string line = first_version_line();
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(utf8(logic.label(1)), "GnuPG 1: " + line);
  EXPECT_EQ(utf8(logic.label(2)), "GnuPG 2: " + line);
  EXPECT_EQ(utf8(st.gpg1_version), line);
  EXPECT_TRUE(shown_log(rec).empty());
  // Switching GnuPG off is a result of its own: it returns 10 and stores "none ", although both
  // programs were found.
  EXPECT_EQ(logic.on_ok(0), 10);
  EXPECT_EQ(st.gpg_prefix, "none ");
}

TEST_F(VersionChoice, NeitherFoundShowsTheLongNoticeAndPicksFallBack) {
  link("which", real_which);
  gnupg_select_logic logic(env);
  EXPECT_EQ(st.gpg_prefix, "none ");
  EXPECT_EQ(logic.preselected(), 0);
  EXPECT_EQ(logic.label(1), "GnuPG 1 not present");
  EXPECT_EQ(logic.label(2), "GnuPG 2 not present");
  EXPECT_EQ(logic.on_pick(1), 0);
  EXPECT_EQ(logic.on_pick(2), 0);
  EXPECT_EQ(logic.on_pick(0), 0);
  EXPECT_EQ(shown_log(rec), (std::vector<shown>{{"throw", no_gpg_text, 20},
                                         {"throw", "gpg not accressible", 1},
                                         {"throw", "gpg2 not accressible", 1}}));
  EXPECT_EQ(logic.on_ok(gnupg_select_logic::no_entry), 0);
  EXPECT_EQ(st.gpg_prefix, "none ") << "no selection leaves the prefix";
}

TEST_F(VersionChoice, NoWhichAtAllCountsAsNothingFound) {
  link("gpg", real_gpg);
  // gpg is on the PATH here, but the probe finds programs through which, so without which it stays
  // unfound.
  gnupg_select_logic logic(env);
  EXPECT_FALSE(st.gpg1_ok);
  EXPECT_EQ(shown_log(rec), (std::vector<shown>{{"throw", no_gpg_text, 20}}));
}

TEST_F(VersionChoice, CancelAtTheFirstOpeningKeepsTheProbedPrefix) {
  link("which", real_which);
  link("gpg", real_gpg);
  gnupg_select_logic logic(env);
  EXPECT_EQ(logic.on_cancel(), 0);
  EXPECT_EQ(st.gpg_prefix, "gpg ");
}

TEST_F(VersionChoice, TheProbeRunsOnceAndAgainAfterGpgFail) {
  link("which", real_which);
  link("gpg", real_gpg);
  { gnupg_select_logic first(env); }
  EXPECT_EQ(st.gpg_prefix, "gpg ");
  // Without a new probe the flags stay, whatever PATH holds now.
  unlink_all();
  link("which", real_which);
  link("gpg2", real_gpg);
  {
    gnupg_select_logic again(env);
    EXPECT_TRUE(st.gpg1_ok);
    EXPECT_FALSE(st.gpg2_ok);
    EXPECT_EQ(again.label(1), "GnuPG 1: not present") << "found by the probe, no answer now";
    EXPECT_EQ(again.preselected(), 1);
  }
  gpg_fail(st);
  // gpg_fail() stores the word without the trailing blank that the dialog's own "none " has, so a
  // comparison has to allow for both forms.
  EXPECT_EQ(st.gpg_prefix, "none");
  gnupg_select_logic after_fail(env);
  EXPECT_TRUE(st.gpg_probed);
  EXPECT_FALSE(st.gpg1_ok);
  EXPECT_TRUE(st.gpg2_ok);
  EXPECT_EQ(st.gpg_prefix, "gpg2 ");
  EXPECT_EQ(after_fail.preselected(), 2);
}

TEST_F(VersionChoice, AVersionAnswerWithoutCopyrightReadsNotPresent) {
  link("which", real_which);
  script("gpg", "echo 'gpg (Something) 9.9'");
  gnupg_select_logic logic(env);
  EXPECT_TRUE(st.gpg1_ok);
  EXPECT_EQ(logic.label(1), "GnuPG 1: not present");
}

}  // namespace
