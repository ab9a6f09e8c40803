// Shared pieces of the application's tests beyond the common test helpers:
// the messages as the tests compare them, the pool's stand-ins of the
// window tests, and fakes for the layers and dialogs the start-up and the
// menu call.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/context.h"
#include "app/host.h"
#include "app/program_services.h"
#include "app/startup.h"
#include "primitives/rand_pool.h"
#include "testsupport/files.h"
#include "testsupport/folders.h"
#include "testsupport/recording_reporter.h"
#include "testsupport/shown.h"

namespace fs = std::filesystem;

namespace app_test {

using namespace testsupport;

inline std::string utf8(const wxString& s) {
  const wxScopedCharBuffer b = s.utf8_str();
  return std::string(b.data(), b.length());
}

// The pool's file selector always answers `file` (and counts the
// selections); typed input is cancelled.
class one_file_prompts : public pool_prompts {
public:
  wxString file;
  int selections = 0;
  wxString select_file(const wxString&) override {
    ++selections;
    return file;
  }
  int ask_input(const wxString&, wxString& answer) override {
    answer.clear();
    return 0;
  }
};

// A stand-in for the file hash: byte i is i * mul + add.
template <int mul, int add>
int pattern_hash(longnumber& out, const wxString&, int length, const wxString&, std::uint8_t,
                 std::uint32_t) {
  std::vector<std::uint8_t> b(static_cast<std::size_t>(length));
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = std::uint8_t(i * mul + add);
  out.set_bytes(b.data(), length);
  return 1;
}

class fake_environment : public environment {
public:
  std::map<std::string, std::string> vars;
  std::optional<wxString> get(const wxString& name) override {
    auto it = vars.find(utf8(name));
    if (it == vars.end()) return std::nullopt;
    return wxString::FromUTF8(it->second.c_str());
  }
};

// The real file system, except that folders cannot be made when told so.
class test_file_system : public real_file_system {
public:
  bool refuse_mkdir = false;
  bool make_dirs(const wxString& path, int mode) override {
    if (refuse_mkdir) return false;
    return real_file_system::make_dirs(path, mode);
  }
};

// Records the order of what the start-up does with the pool and the login,
// and what the login key held at each pool access.
struct call_log {
  std::vector<std::string> calls;
};

class fake_dialogs : public startup_dialogs {
public:
  int yes_no_answer = 0;
  wxString folder_answer;
  int dom_mac_answer = -1;
  std::vector<std::string> asked;  // questions and prompts, in order
  std::vector<std::string>* calls = nullptr;  // also notes the dom_mac question here
  int ask_yes_no(const wxString& q) override {
    asked.push_back("ask:" + utf8(q));
    return yes_no_answer;
  }
  wxString choose_folder(const wxString& prompt) override {
    asked.push_back("folder:" + utf8(prompt));
    return folder_answer;
  }
  int dom_mac() override {
    asked.push_back("dom_mac");
    if (calls != nullptr) calls->push_back("dom_mac");
    return dom_mac_answer;
  }
};

class fake_pool : public pool_service {
public:
  fake_pool(program_context& ctx, call_log& log) : ctx_(ctx), log_(log) {}
  bool initialised = false;
  int init_result = 1;
  struct store_call {
    std::string path;
    std::vector<std::uint8_t> key;
    int logged_in;
  };
  std::vector<store_call> stores;
  std::vector<std::vector<std::uint8_t>> init_keys;

  bool needs_init() override { return !initialised; }
  int init() override {
    log_.calls.push_back("pool_init");
    init_keys.push_back(key_bytes());
    if (init_result == 1) initialised = true;
    return init_result;
  }
  int store(const wxString& p) override {
    stores.push_back({utf8(p), key_bytes(), ctx_.login.logged_in});
    return 1;
  }
  std::vector<std::uint8_t> key_bytes() {
    longnumber& k = ctx_.login.login_key;
    k.setsize(true);
    return std::vector<std::uint8_t>(k.buf, k.buf + k.used);
  }

private:
  program_context& ctx_;
  call_log& log_;
};

// A login that succeeds (result 1) by putting a derived key in place, or
// fails with the given result.
class fake_login : public login_service {
public:
  fake_login(program_context& ctx, call_log& log) : ctx_(ctx), log_(log) {}
  int result = 1;
  int run_login() override { return run("login"); }
  int run_first_run() override { return run("first_run"); }

private:
  int run(const char* what) {
    log_.calls.push_back(what);
    if (result == 1) {
      std::uint8_t derived[login_key_len_default];
      for (int i = 0; i < login_key_len_default; ++i) derived[i] = std::uint8_t(0xa0 + i);
      ctx_.login.login_key.set_bytes(derived, login_key_len_default);
      ctx_.login.logged_in = 1;
    }
    return result;
  }
  program_context& ctx_;
  call_log& log_;
};

// The real curve-layer services, noting calls.
class fake_domains : public program_domain_services {
public:
  fake_domains(program_context& ctx, call_log& log)
      : program_domain_services(ctx), log_(log) {}
  // The real load, noted in the log.
  domlist_load_result load_list(const dom_mac_asker& ask) override {
    log_.calls.push_back("load_list");
    return program_domain_services::load_list(ask);
  }
  void add_maintainer_key() override {
    log_.calls.push_back("maintainer_key");
    program_domain_services::add_maintainer_key();
  }

private:
  call_log& log_;
};

}  // namespace app_test
