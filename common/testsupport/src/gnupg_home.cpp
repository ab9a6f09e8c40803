/*
 * Builds a private GnuPG home and tears it down together with the daemons started under it. The
 * constructor finds gpgconf, makes the folder and writes the two configuration files; path_ is set
 * as soon as the folder exists, so the destructor cleans up even when a later step failed and ok_
 * stayed false. Stopping the daemons runs gpgconf as a child with its own copy of the environment,
 * leaving the caller's unchanged.
 */
#include "testsupport/gnupg_home.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

// POSIX leaves this declaration to the program.
extern char** environ;

namespace fs = std::filesystem;

namespace testsupport {

namespace {

// Tests change PATH; the program that stops the agent is looked up once,
// while PATH is still the caller's.
std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t from = 0;
  // With "/a:/b" the passes start at 0 and 3; the second sets from to 6, past the length 5, and
  // the loop ends.
  while (from <= dirs.size()) {
    std::size_t to = dirs.find(':', from);
    if (to == std::string::npos) to = dirs.size();
    const std::string dir = dirs.substr(from, to - from);
    // Empty elements, which a shell would take as the current folder, are skipped.
    if (!dir.empty()) {
      const std::string candidate = dir + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    from = to + 1;
  }
  return {};
}

}  // namespace

gnupg_home::gnupg_home() : gpgconf_(find_on_path("gpgconf")) {
  std::error_code ec;
  std::string pattern = (fs::temp_directory_path(ec) / "qkg_XXXXXX").string();
  if (ec || ::mkdtemp(pattern.data()) == nullptr) return;
  path_ = pattern;
  if (::chmod(path_.c_str(), 0700) != 0) return;
  ok_ = add_conf("gpg.conf", "auto-key-locate local\nno-auto-key-retrieve\n") &&
        add_conf("dirmngr.conf", "disable-http\ndisable-ldap\n");
}

gnupg_home::~gnupg_home() {
  if (path_.empty()) return;
  // Daemons go first: they keep sockets in the folder and could still write there during the
  // removal.
  stop_daemons();
  std::error_code ec;
  fs::remove_all(path_, ec);
}

bool gnupg_home::add_conf(const std::string& name, const std::string& text) const {
  // Without a folder the name would land in the root directory.
  if (path_.empty()) return false;
  std::ofstream out(path_ + "/" + name, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so good() also covers a write that fails only then.
  out.close();
  return out.good();
}

void gnupg_home::stop_daemons() const {
  if (gpgconf_.empty()) return;
  std::vector<std::string> env;
  // Drops an inherited GNUPGHOME (10 characters with the '='), so the child sees just the one
  // added below.
  for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    if (std::strncmp(*e, "GNUPGHOME=", 10) != 0) env.emplace_back(*e);
  env.push_back("GNUPGHOME=" + path_);
  // Pointers are taken once env is complete; a later push_back could move the strings.
  std::vector<char*> env_ptrs;
  for (std::string& e : env) env_ptrs.push_back(e.data());
  env_ptrs.push_back(nullptr);
  std::string prog = gpgconf_, kill = "--kill", all = "all";
  char* argv[] = {prog.data(), kill.data(), all.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // posix_spawn returns an error number; when it is not 0 there is no child to wait for.
  if (posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv, env_ptrs.data()) == 0) {
    int status = 0;
    // Waits until gpgconf has ended, and again if a signal interrupts, so the folder is not
    // removed under it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

}  // namespace testsupport
