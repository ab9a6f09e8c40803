// A key ring for the key managers' tests: the real gpg in throw-away homes,
// keys made in the test through the program's own key generation, and the
// managers' environment with a scripted file chooser.
#pragma once

#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include <set>

#include "gnupg/gpg_key_ops.h"
#include "gnupg/gpg_keylist.h"
#include "gnupg/key_manager_env.h"
#include "gnupg_test_util.h"

namespace gnupg_test {

class key_ring_test : public real_gpg_test {
protected:
  void SetUp() override {
    real_gpg_test::SetUp();
    ASSERT_TRUE(other_.ok());
    ASSERT_TRUE(other_.add_conf("gpg-agent.conf", "default-cache-ttl 0\nmax-cache-ttl 0\n"));
    std::string pattern = (fs::temp_directory_path() / "qk_ring_XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    files_ = pattern;
    tray_ = wx(files_.string() + "/");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(files_, ec);
    real_gpg_test::TearDown();
  }

  // An RSA 1024 key (fast to make) with a passphrase, in the current home;
  // the trust database is settled afterwards, so that no later run prints
  // its "checking the trustdb" lines.
  void make_rsa(const std::string& name, const std::string& email, const std::string& pw) {
    gpg_key_params p;
    p.name = wx(name);
    p.email = wx(email);
    p.algorithm = "RSA";
    p.length = "1024";
    p.validity = "5y";
    p.passphrase = wx(pw);
    ASSERT_TRUE(gpg_make_key(env, p)) << name;
    settle_trust();
  }
  void settle_trust() {
    wxArrayString out, err;
    gpg_run(env, args({"gpg", "--batch", "--check-trustdb"}), wxArrayString(), out, err, "");
  }

  // Runs `fn` with the second home as GNUPGHOME.
  template <class fn_t>
  void in_other_home(fn_t fn) {
    scoped_env home("GNUPGHOME", other_.path());
    fn();
  }

  // A public key made in the second home, exported to a file and imported
  // into the first; its key id.
  wxString import_foreign(const std::string& name, const std::string& email) {
    const wxString file = wx((files_ / (name + ".asc")).string());
    wxString id;
    in_other_home([&] {
      make_rsa(name, email, "other pw");
      gnupg_state listed;
      wxArrayString lines;
      EXPECT_TRUE(gpg_list_pub(env, lines));
      read_pubkeylist(listed, lines);
      for (std::size_t i = 0; i < listed.gpg_pub_uid.size(); ++i)
        if (utf8(listed.gpg_pub_uid[i]).find(email) != std::string::npos)
          id = listed.gpg_pub_kid[i];
      EXPECT_EQ(gpg_export_pub(env, file, id), export_outcome::done);
    });
    EXPECT_TRUE(gpg_import_pub(env, file));
    settle_trust();
    return id;
  }

  int row_of(const wxArrayString& kids, const wxString& id) const {
    for (std::size_t i = 0; i < kids.size(); ++i)
      if (kids[i] == id) return int(i);
    return wxNOT_FOUND;
  }

  static void put(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good()) << file;
  }
  static std::string get(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static bool exists(const std::string& file) { return fs::exists(fs::path(file)); }

  // The names in a folder.
  static std::set<std::string> entries(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
  }

  testsupport::gnupg_home other_;
  fs::path files_;  // outside both homes
  wxString tray_;
  std::vector<file_request> asked;
  wxString chosen;
  key_manager_env keys{env, tray_, [this](const file_request& r) {
                         asked.push_back(r);
                         return chosen;
                       }};
};

}  // namespace gnupg_test
