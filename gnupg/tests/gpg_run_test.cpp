#include <gtest/gtest.h>

#include <algorithm>

#include "gnupg/gpg_run.h"
#include "gnupg_test_util.h"

using namespace gnupg_test;

namespace {

// About 200 KB on standard error in 4000 lines: far more than a pipe holds.
const char* const flood_stderr =
    "i=0; while [ $i -lt 4000 ]; do echo \"error line $i: padding padding padding\" >&2;"
    " i=$((i+1)); done";

enum class runner { plain, pw };

struct run_case {
  const char* name;
  runner kind;
  std::string body;  // the script called gpg; empty: no such program
  const char* search;
  bool found;
  bool started;
  std::vector<std::string> out;  // expected standard output lines
  std::size_t err_count;
};

std::ostream& operator<<(std::ostream& os, const run_case& c) { return os << c.name; }

class FakeChild : public fake_path_test, public ::testing::WithParamInterface<run_case> {};

TEST_P(FakeChild, RunsToTheEndWithSeparateLists) {
  const run_case& c = GetParam();
  if (!c.body.empty()) script("gpg", c.body);
  gnupg_state st;
  st.gpg1_version = "gpg (GnuPG) 1.4.23";  // no loopback for these
  gpg_env env{st, [](const wxString&, wxString&) {}, 20000};
  wxArrayString out = args({"stale"}), err = args({"stale"});
  const wxArrayString argv = args({"gpg", "--status-fd", "1"});
  const run_result r = c.kind == runner::plain
                           ? gpg_run(env, argv, wxArrayString(), out, err, c.search)
                           : gpg_run_pw(env, argv, out, err, c.search);
  EXPECT_EQ(r.found, c.found);
  EXPECT_EQ(r.started, c.started);
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(utf8(out), c.out);
  if (c.started) {
    EXPECT_EQ(err.size(), c.err_count);
  }
  if (c.err_count == 4000) {
    EXPECT_EQ(err[0], "error line 0: padding padding padding");
    EXPECT_EQ(err[3999], "error line 3999: padding padding padding");
  }
  EXPECT_FALSE(st.gpg_running);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FakeChild,
    ::testing::Values(
        run_case{"SilentNoError", runner::plain, "exit 0", "no error", true, true, {}, 0},
        run_case{"OneStderrLine", runner::plain, "echo oops >&2", "no error", false, true, {}, 1},
        run_case{"NoErrorInALine", runner::plain, "echo 'no error at all'", "no error", true, true,
                 {"no error at all"}, 0},
        run_case{"MissingProgram", runner::plain, "", "no error", false, false, {}, 0},
        run_case{"MissingProgramPw", runner::pw, "", "", false, false, {}, 0},
        run_case{"FoundOnStderr", runner::plain, "echo first; echo 'bad SEC' >&2; echo last",
                 "SEC", true, true, {"first", "last"}, 1},
        run_case{"PwSearchesStdoutOnly", runner::pw, "echo 'SEC' >&2; echo out", "SEC", false,
                 true, {"out"}, 1},
        run_case{"EmptySearchFoundInFirstLine", runner::plain, "echo x", "", true, true, {"x"}, 0},
        run_case{"LineEnds", runner::plain, "printf 'a\\r\\nb\\rc\\n\\n\\r\\n   \\nd'", "d", true,
                 true, {"a", "b", "c", "   ", "d"}, 0},
        run_case{"Latin1FromTheFirstInvalidByte", runner::plain,
                 "printf 'caf\\303\\251\\nx\\377y\\n\\303\\251\\n'", "x", true, true,
                 {"caf\xc3\xa9", "x\xc3\xbfy", "\xc3\x83\xc2\xa9"}, 0},
        run_case{"FloodOnStderr", runner::plain, std::string(flood_stderr) + "; echo done",
                 "done", true, true, {"done"}, 4000},
        run_case{"FloodOnStderrPw", runner::pw, std::string(flood_stderr) + "; echo done",
                 "done", true, true, {"done"}, 4000},
        run_case{"PartialLineThenFullStderr", runner::plain,
                 "printf 'part'; " + std::string(flood_stderr) + "; printf 'ial\\n'", "partial",
                 true, true, {"partial"}, 4000},
        run_case{"PartialLineThenFullStderrPw", runner::pw,
                 "printf 'part'; " + std::string(flood_stderr) + "; printf 'ial\\n'", "partial",
                 true, true, {"partial"}, 4000}),
    [](const ::testing::TestParamInfo<run_case>& i) { return std::string(i.param.name); });

class Runner : public fake_path_test {
protected:
  gnupg_state st;
  std::vector<std::string> prompts;
  std::vector<std::string> answers;
  gpg_env env{st,
              [this](const wxString& text, wxString& result) {
                prompts.push_back(utf8(text));
                if (prompts.size() <= answers.size()) result = wx(answers[prompts.size() - 1]);
              },
              20000};
  wxArrayString out, err;
};

TEST_F(Runner, InputLinesAreWrittenAndStdinClosed) {
  script("gpg", "/bin/cat");
  const run_result r =
      gpg_run(env, args({"gpg"}), args({"one\n", "t\xc3\xa4o\n", "three"}), out,
              err, "three");
  EXPECT_TRUE(r.found);
  EXPECT_EQ(utf8(out), (std::vector<std::string>{"one", "t\xc3\xa4o", "three"}));
}

TEST_F(Runner, AChildThatNeverClosesStdoutIsEndedAtTheTimeOut) {
  recording_reporter rec;
  script("gpg", "echo started; exec /bin/sleep 60");
  for (runner kind : {runner::plain, runner::pw}) {
    env.timeout_ms = 300;
    st.gpg1_version = "gpg (GnuPG) 1.4.23";
    const auto t0 = std::chrono::steady_clock::now();
    const run_result r = kind == runner::plain
                             ? gpg_run(env, args({"gpg"}), wxArrayString(), out, err, "started")
                             : gpg_run_pw(env, args({"gpg"}), out, err, "started");
    EXPECT_TRUE(r.started);
    EXPECT_TRUE(r.timed_out);
    EXPECT_FALSE(r.found) << "a run that timed out failed";
    EXPECT_EQ(utf8(out), (std::vector<std::string>{"started"}));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(30));
  }
  const shown notice{"throw", "GnuPG did not answer in time.\nRun cancelled.", gpg_timeout_seconds};
  EXPECT_EQ(shown_log(rec), (std::vector<shown>{notice, notice}));
}

TEST_F(Runner, TwoPassphraseRequestsCallThePromptTwiceWithTheLatestHint) {
  script("gpg",
         "echo '[GNUPG:] USERID_HINT AAAA1111 First <f@x.org>'\n"
         "echo '[GNUPG:] GET_HIDDEN passphrase.enter'\n"
         "read p1\n"
         "echo '[GNUPG:] USERID_HINT BBBB2222 Second <s@x.org>'\n"
         "echo '[GNUPG:] GET_HIDDEN passphrase.enter'\n"
         "read p2\n"
         "[ \"$p1\" = 'first secret' ] && [ \"$p2\" = 'z\xc3\xa4hler' ] && echo '[GNUPG:] BOTH_RIGHT'\n"
         "echo '[GNUPG:] END'");
  st.gpg1_version = "gpg (GnuPG) 1.4.23";
  answers = {"first secret", "z\xc3\xa4" "hler"};
  const run_result r = gpg_run_pw(env, args({"gpg"}), out, err, "BOTH_RIGHT");
  EXPECT_TRUE(r.found);
  const std::string head = "Enter password for GnuPG private key access! \n";
  EXPECT_EQ(prompts, (std::vector<std::string>{
                         head + "First <f@x.org>", head + "Second <s@x.org>"}));
  for (const std::string& line : utf8(out)) EXPECT_EQ(line.find("secret"), std::string::npos);
}

TEST_F(Runner, APromptWithoutAnswerSendsThePassphraseHeld) {
  script("gpg",
         "echo '[GNUPG:] GET_HIDDEN passphrase.enter'; read p1\n"
         "echo 'passphrase to unlock'; read p2\n"
         "[ -z \"$p1\" ] && [ -z \"$p2\" ] && echo EMPTY_TWICE");
  st.gpg1_version = "gpg (GnuPG) 1.4.23";
  const run_result r = gpg_run_pw(env, args({"gpg"}), out, err, "EMPTY_TWICE");
  EXPECT_TRUE(r.found);
  EXPECT_EQ(prompts.size(), 2u);
}

TEST_F(Runner, AGetBoolRequestIsAnsweredByClosingStdin) {
  script("gpg",
         "echo '[GNUPG:] GET_BOOL delete_key.okay'\n"
         "if read answer; then echo \"[GNUPG:] ANSWERED $answer\"; else echo '[GNUPG:] CANCELLED'; fi");
  st.gpg1_version = "gpg (GnuPG) 1.4.23";
  env.timeout_ms = 10000;
  const run_result r = gpg_run_pw(env, args({"gpg"}), out, err, "CANCELLED");
  EXPECT_TRUE(r.found);
  EXPECT_FALSE(r.timed_out);
  EXPECT_TRUE(prompts.empty());
}

TEST_F(Runner, EachValueIsOneElementInAnEnglishEnvironmentWithoutThePassphrase) {
  script("gpg",
         "echo \"argc=$#\"\n"
         "for a in \"$@\"; do echo \"arg=[$a]\"; done\n"
         "/usr/bin/env | /bin/grep -E '^(LC_|LANGUAGE)' | /usr/bin/sort\n"
         "echo '[GNUPG:] GET_HIDDEN passphrase.enter'; read p\n"
         "echo \"length=${#p}\"");
  scoped_env all("LC_ALL", std::string("de_DE.UTF-8"));
  scoped_env language("LANGUAGE", std::string("de:en"));
  scoped_env messages("LC_MESSAGES", std::string("fr_FR.UTF-8"));
  scoped_env ctype("LC_CTYPE", std::string("it_IT.UTF-8"));
  st.gpg1_version = "gpg (GnuPG) 1.4.23";
  answers = {"top secret"};
  const wxArrayString argv = args({"gpg", "two words", "it's \"quoted\"", "back\\slash",
                                   "-leading dash", "", "t\xc3\xa4" "b\tx"});
  const run_result r = gpg_run_pw(env, argv, out, err, "length=10");
  EXPECT_TRUE(r.found);
  EXPECT_EQ(utf8(out), (std::vector<std::string>{
                           "argc=6", "arg=[two words]", "arg=[it's \"quoted\"]",
                           "arg=[back\\slash]", "arg=[-leading dash]", "arg=[]",
                           "arg=[t\xc3\xa4" "b\tx]", "LC_CTYPE=de_DE.UTF-8", "LC_MESSAGES=C",
                           "[GNUPG:] GET_HIDDEN passphrase.enter", "length=10"}));
  for (const wxArrayString* list : {&out, &err})
    for (const std::string& line : utf8(*list)) EXPECT_EQ(line.find("secret"), std::string::npos);
}

TEST_F(Runner, GpgOfVersion21OrLaterGetsLoopbackRightAfterTheProgramName) {
  script("gpg",
         "if [ \"$1\" = --version ]; then echo \"$FAKE_VERSION\"; echo 'Copyright (C) 2022'; exit 0; fi\n"
         "echo \"$*\"");
  struct version_case {
    const char* line;
    const char* args;
  };
  for (const version_case& v : {version_case{"gpg (GnuPG) 2.2.40", "--pinentry-mode loopback --sign x"},
                                version_case{"gpg (GnuPG) 2.1.0", "--pinentry-mode loopback --sign x"},
                                version_case{"gpg (GnuPG) 1.4.23", "--sign x"},
                                version_case{"gpg (GnuPG) 2.0.30", "--sign x"}}) {
    scoped_env version("FAKE_VERSION", std::string(v.line));
    st.gpg1_version.clear();
    const run_result r = gpg_run_pw(env, args({"gpg", "--sign", "x"}), out, err, "x");
    EXPECT_TRUE(r.found);
    EXPECT_EQ(utf8(out), (std::vector<std::string>{v.args})) << v.line;
    EXPECT_EQ(utf8(st.gpg1_version), v.line) << "asked once and kept";
    // The plain runner passes the words as they are.
    gpg_run(env, args({"gpg", "--list-keys"}), wxArrayString(), out, err, "x");
    EXPECT_EQ(utf8(out), (std::vector<std::string>{"--list-keys"}));
  }
}

TEST_F(Runner, ARunAskedForDuringARunIsRefused) {
  script("gpg", "echo '[GNUPG:] GET_HIDDEN passphrase.enter'; read p; echo '[GNUPG:] DONE'");
  st.gpg1_version = "gpg (GnuPG) 1.4.23";
  run_result inner;
  env.prompt = [&](const wxString&, wxString&) {
    wxArrayString o, e;
    inner = gpg_run(env, args({"gpg"}), wxArrayString(), o, e, "no error");
  };
  EXPECT_TRUE(gpg_run_pw(env, args({"gpg"}), out, err, "DONE").found);
  EXPECT_FALSE(inner.started);
  EXPECT_FALSE(inner.found);
}

TEST_F(Runner, AValueWithANulCharacterIsNeverCutShort) {
  script("gpg", "echo ran");
  wxArrayString argv = args({"gpg", "--recipient"});
  argv.Add(wxString("ann\0@evil", 10));
  const run_result r = gpg_run(env, argv, wxArrayString(), out, err, "no error");
  EXPECT_FALSE(r.started);
  EXPECT_FALSE(r.found);
  EXPECT_TRUE(out.empty());
}

TEST_F(Runner, ProbeCommandLinesAreSplitNotShelled) {
  script("gpg", "echo \"argc=$#\"; for a in \"$@\"; do echo \"[$a]\"; done");
  gpg_run_line(env, "gpg 'a;b' $HOME `x` \\| --version", wxArrayString(), out, err, "");
  EXPECT_EQ(utf8(out),
            (std::vector<std::string>{"argc=5", "[a;b]", "[$HOME]", "[`x`]", "[|]", "[--version]"}));
}

TEST(FindAnyStr, Table) {
  const wxArrayString lines = args({"gpg: key 1234: public key imported:", "Bad passphrase here"});
  EXPECT_TRUE(find_any_str("imported:", lines));
  EXPECT_FALSE(find_any_str("", lines));
  EXPECT_FALSE(find_any_str("x", wxArrayString()));
  EXPECT_FALSE(find_any_str("bad passphrase", lines)) << "the exact search keeps case";
  EXPECT_TRUE(find_any_str_nocase("bad passphrase", lines));
  EXPECT_TRUE(find_any_str_nocase("BAD PASSPHRASE", lines));
  EXPECT_FALSE(find_any_str_nocase("", lines));
  EXPECT_FALSE(find_any_str_nocase("missing", lines));
}

TEST(GpgFail, ShowsThePrefixAndSwitchesGnupgOff) {
  recording_reporter rec;
  gnupg_state st;
  st.gpg_prefix = "gpg2 ";
  st.gpg_probed = st.gpg1_ok = st.gpg2_ok = true;
  gpg_fail(st);
  EXPECT_EQ(shown_log(rec), (std::vector<shown>{{"throw", "Invoking GnuPG failed\n disabling gpg2 ", 2}}));
  EXPECT_EQ(st.gpg_prefix, "none");
  EXPECT_FALSE(st.gpg_probed || st.gpg1_ok || st.gpg2_ok);
}

TEST(GpgCommand, TheProgramOfThePrefixThenEachValueAsOneElement) {
  gnupg_state st;
  st.gpg_prefix = "gpg2 ";
  EXPECT_EQ(utf8(gpg_command(st, {"-k", "--with-colons", "a b \"c\""})),
            (std::vector<std::string>{"gpg2", "-k", "--with-colons", "a b \"c\""}));
}

}  // namespace
