// A throw-away GNUPGHOME for tests and benchmarks that run the real gpg.
//
// gnupg_home home;  makes a folder with a short name (the agent's socket
//   path is limited to about 107 characters) by mkdtemp in the system's
//   temporary folder, mode 0700, with a gpg.conf and a dirmngr.conf that
//   keep gpg off the network ("auto-key-locate local",
//   "no-auto-key-retrieve"; "disable-http", "disable-ldap").
//   ok() is false when any of that failed; path() is the folder.
// add_conf(name, text) writes one more file into the folder (for example
//   gpg-agent.conf); false when it could not be written.
// ~gnupg_home stops every daemon gpg started under the folder ("gpgconf
//   --kill all" with GNUPGHOME set to it) and removes the folder with
//   everything in it.
//
// The helper sets no environment variable itself; the caller exports
// GNUPGHOME where its children must see it.
#pragma once

#include <string>

namespace testsupport {

class gnupg_home {
public:
  gnupg_home();
  ~gnupg_home();
  gnupg_home(const gnupg_home&) = delete;
  gnupg_home& operator=(const gnupg_home&) = delete;

  bool ok() const { return ok_; }
  const std::string& path() const { return path_; }
  bool add_conf(const std::string& name, const std::string& text) const;

private:
  void stop_daemons() const;

  std::string path_;
  std::string gpgconf_;  // found on PATH when the home was made
  bool ok_ = false;
};

}  // namespace testsupport
