// Shared pieces of the GnuPG layer's tests: a temporary PATH holding small
// scripts that stand in for gpg, and a throw-away GNUPGHOME with keys made in
// the test for the real gpg.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <fstream>

#include "testsupport/folders.h"

namespace fs = std::filesystem;
#include "common/report.h"
#include "gnupg/gpg_run.h"
#include "testsupport/gnupg_home.h"
#include "testsupport/recording_reporter.h"
#include "testsupport/shown.h"

namespace gnupg_test {

inline std::string utf8(const wxString& s) {
  const wxScopedCharBuffer b = s.utf8_str();
  return std::string(b.data(), b.length());
}

inline wxString wx(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

inline std::vector<std::string> utf8(const wxArrayString& a) {
  std::vector<std::string> v;
  for (const wxString& s : a) v.push_back(utf8(s));
  return v;
}

inline wxArrayString wx_list(const std::vector<std::string>& v) {
  wxArrayString a;
  for (const std::string& s : v) a.Add(wx(s));
  return a;
}

inline wxArrayString args(std::initializer_list<std::string> v) {
  return wx_list(std::vector<std::string>(v));
}

using testsupport::recording_reporter;
using testsupport::shown;
using testsupport::shown_log;

// Sets an environment variable for the life of the object (unset with no
// value), and puts the old value back.
class scoped_env {
public:
  scoped_env(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = std::string(old);
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~scoped_env() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

private:
  const char* name_;
  std::optional<std::string> old_;
};

// A fresh folder whose "bin" is the whole PATH while the test runs.
class fake_path_test : public testsupport::folder_test {
protected:
  void SetUp() override {
    testsupport::folder_test::SetUp();
    bin_ = dir_ / "bin";
    fs::create_directory(bin_);
    path_.emplace("PATH", bin_.string());
  }
  void TearDown() override {
    path_.reset();
    testsupport::folder_test::TearDown();
  }
  // A shell script called `name` on the PATH; it finds no other program by
  // name, so it calls them by absolute path.
  void script(const std::string& name, const std::string& body) {
    const std::string file = (bin_ / name).string();
    put(file, "#!/bin/sh\n" + body + "\n");
    ASSERT_EQ(::chmod(file.c_str(), 0755), 0);
  }
  // `name` on the PATH as a link to an installed program.
  void link(const std::string& name, const std::string& target) {
    fs::create_symlink(target, bin_ / name);
  }
  void unlink_all() {
    fs::remove_all(bin_);
    fs::create_directory(bin_);
  }

  fs::path bin_;
  std::optional<scoped_env> path_;
};

}  // namespace gnupg_test

namespace gnupg_test {

// The real gpg in a throw-away GNUPGHOME (testsupport/gnupg_home.h) that
// also keeps no passphrase in the agent's cache, exported for the test's
// children. Each test process makes its own home; keys are made in the test.
class real_gpg_test : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(home_.ok());
    ASSERT_TRUE(home_.add_conf("gpg-agent.conf", "default-cache-ttl 0\nmax-cache-ttl 0\n"));
    gnupghome_.emplace("GNUPGHOME", home_.path());
    // Never the user's own keys.
    const char* set = std::getenv("GNUPGHOME");
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(std::string(set), home_.path());
    if (const char* user = std::getenv("HOME")) {
      std::error_code ec;
      ASSERT_FALSE(fs::equivalent(fs::path(set), fs::path(user) / ".gnupg", ec));
    }
    st.gpg_prefix = "gpg ";
  }
  void TearDown() override { gnupghome_.reset(); }

  // Makes a key from a parameter block; judged by "KEY_CREATED" only (under
  // the zero cache gpg may fail to sign the revocation certificate and exit
  // with status 2 although the key exists).
  bool make_key(const std::vector<std::string>& params) {
    wxArrayString input, out, err;
    for (const std::string& p : params) input.Add(wx(p + "\n"));
    input.Add("%commit\n");
    const bool made = gpg_run(env,
                              args({"gpg", "--batch", "--status-fd", "1", "--gen-key"}),
                              input, out, err, "KEY_CREATED")
                          .found;
    if (!made)
      for (const wxArrayString* list : {&out, &err})
        for (const wxString& line : *list) ADD_FAILURE() << utf8(line);
    return made;
  }

  testsupport::gnupg_home home_;  // declared first: removed last
  std::optional<scoped_env> gnupghome_;
  gnupg_state st;
  std::vector<std::string> prompts;
  std::string answer;
  gpg_env env{st,
              [this](const wxString& text, wxString& result) {
                prompts.push_back(utf8(text));
                result = wx(answer);
              },
              120000};
};

}  // namespace gnupg_test
