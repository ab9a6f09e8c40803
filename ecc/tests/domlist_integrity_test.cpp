// The domain list's guards and its start-up load: the built-in maintainer
// key derived again from its text, the signature check against a test key
// pair, and every branch of the load with an injected dom_mac answer.
#include <gtest/gtest.h>
#include <mbedtls/sha256.h>

#include <string>
#include <vector>

#include "domain_util.h"
#include "domlist_test_util.h"
#include "ecc/ecdsa.h"
#include "ecc/ell_mult.h"
#include "ecc/dom_mac_logic.h"
#include "ecc/domlist_integrity.h"
#include "engine/mac_file.h"

using namespace dl_test;

namespace {

// The private scalar of the test's key pair. It is below the order q of stretchdom_253 (0e5b...
// against 1b9d...), so it needs no reduction before it is used as a signing key.
const char* const kTestD = "0e5b2c7d11f0a9b8c7d6e5f40312a9b8c7d6e5f403122a1b0c9d8e7f6a5b4c3d";

// A list folder with a login key and a maintainer key pair of the test's
// own, the stretching domain and the pool.
struct list_fixture {
  // The members env is built from stand above it, because members are constructed in the order of
  // their declaration. The constructor body fills secrets, login_key, stretch and maint only
  // afterwards, so the fixture relies on env referring to these members and not to earlier copies.
  temp_folder t;
  wxString secrets;
  std::string list;
  longnumber login_key{8, true};
  dom_list portfolio;
  ell_domain cur;
  ell_domain stretch;
  ell_pubkey maint;
  longnumber d{8, true};
  test_pool tp;
  domlist_env env{secrets, login_key, portfolio, cur, stretch, maint, tp.pool};
  // Counts how often the load asked for an answer. Tests read it to tell a decision made by a
  // guard (0) from one made by the user (1).
  int asked = 0;

  list_fixture() {
    secrets = wxString::FromUTF8(t.dir().string().c_str());
    list = t.path("ellipse_list.els");
    // Each fixture works on its own copy of the list, so a test may change, move or delete it
    // without touching the data file.
    write_text(list, read_text(data_file("els/two_builtins.els")));
    // 129 hex digits, that is 516 bits. Tests that need a MAC under a wrong key take a short value
    // such as 1234 instead.
    login_key.from_hex(std::string(128, 'a') + "5");
    dom_stretch253(stretch);
    d.from_hex(kTestD);
    // The test's maintainer key: Q = d·G.
    ellpoint Q;
    ellpt_copy(Q, stretch.G);
    longnumber k(8);
    // The multiplication gets a copy, so d stays intact for sign() whatever happens to the scalar
    // on the way.
    k.copy(d, false);
    ell_mult(Q, k, stretch, 1);
    // The public point goes through hex text, so the test key enters maint by the same call as the
    // built-in key does.
    maintainer_key_setting key;
    Q.x.to_hex(key.x_hex, false);
    Q.y.to_hex(key.y_hex, false);
    add_maintainer_key(maint, stretch, key);
  }

  // The signature file: fields as the signing dialog writes them.
  void sign(const wxString& hash = "sha4", const char* domain = "stretchdom_253",
            const std::string& before = "", const std::string& r_pad = "") {
    // The signature is made with stretch and d whatever the domain argument says; that argument
    // only changes the text after Domnam. The arguments before and r_pad likewise alter the file's
    // text and leave the values of r and s as signed.
    longnumber r(8), s(8);
    wxString h = hash;
    // A failing ASSERT leaves only this helper, not the calling test, which then goes on without a
    // newly written signature file.
    ASSERT_EQ(ell_sign_file(list, stretch, d, r, s, h, 0, 1, nullptr, tp.pool), 0);
    wxString rh, sh;
    r.to_hex(rh, false);
    s.to_hex(sh, false);
    write_text(list + ".ecsm", before + "Domnam: " + domain + "\n r: " + r_pad +
                            std::string(rh.mb_str()) + "\n s: " + std::string(sh.mb_str()) +
                            "\nHash: " + std::string(h.mb_str()));
  }
  // Despite its name this signs nothing: r and s stay, and only the text after the last "Hash: "
  // is replaced. It works because sign() writes that field last, and it needs sign() to have run
  // before.
  void resign_hash_as(const std::string& name) {
    std::string text = read_text(list + ".ecsm");
    text = text.substr(0, text.rfind("Hash: ")) + "Hash: " + name;
    write_text(list + ".ecsm", text);
  }
  // Runs the start-up load with a fixed answer in place of the dialog. The lambda is called only
  // if the load gets as far as asking, which is what asked records.
  domlist_load_result load(int answer) {
    return load_domain_list(env, [this, answer] {
      ++asked;
      return answer;
    });
  }
  // The names come in portfolio order, so comparing them checks the order and duplicates as well
  // as the contents.
  std::vector<wxString> names() const {
    std::vector<wxString> n;
    for (std::uint32_t i = 0; i < portfolio.count; ++i) n.push_back(portfolio.items[i]->name);
    return n;
  }
  std::string mac_path() const { return list + ".mac"; }
};

const std::vector<wxString> kFileNames = {"p256r1", "stretchdom_253"};
const std::vector<wxString> kMinimal = {"p256r1", "stretchdom_253", "stretchdom_1024"};
// The same names as kFileNames, so the names alone cannot tell a closed dialog from an accepted
// file; the tests compare the how field too.
const std::vector<wxString> kClosed = {"p256r1", "stretchdom_253"};

}  // namespace

TEST(MaintainerKey, TheDefaultComesFromItsText) {
  // x: the SHA-256 digest of the text, top byte first, modulo p; the first
  // x from there with a point on stretchdom_253; y the root at most (p-1)/2.
  const std::string text = maintainer_key_origin_text;
  unsigned char digest[32];
  ASSERT_EQ(mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                               digest, 0),
            0);
  ell_domain s;
  dom_stretch253(s);
  mpz_holder x, p(s.p), r, y, t;
  mpz_import(x, 32, 1, 1, 0, 0, digest);
  // The digest has 256 bits but p only 253, so the number can be several times p and must be
  // reduced before the search starts.
  mpz_mod(x, x, p);
  for (;;) {
    mpz_powm_ui(r, x, 3, p);
    // There is no a·x term because a is 0 on this domain.
    mpz_add(r, r, mpz_holder(s.b));
    mpz_mod(r, r, p);
    // The symbol is 1 for a square, 0 for r = 0 and -1 for a non-square, so only a non-square
    // moves the search on to x + 1.
    if (mpz_legendre(r, p) >= 0) break;
    mpz_add_ui(x, x, 1);
  }
  // As p is 3 mod 4, r^((p+1)/4) is a root of a square r. With p = 7 and r = 2 the exponent is 8
  // >> 2 = 2, giving y = 4, and 16 mod 7 is 2 again. The other root is 7 - 4 = 3; it is the
  // smaller one and is kept.
  mpz_add_ui(t, p, 1);
  mpz_fdiv_q_2exp(t, t, 2);
  mpz_powm(y, r, t, p);
  mpz_sub(t, p, y);
  if (mpz_cmp(y, t) > 0) mpz_set(y, t);

  const maintainer_key_setting def = default_maintainer_key();
  // The setting has a fixed width of 64 digits, while the reference value is padded with zeros
  // here. A 253-bit p needs at most 64 digits, so the pad length cannot go below zero.
  EXPECT_EQ(std::string(def.x_hex.mb_str()), std::string(64 - x.hex().size(), '0') + x.hex());
  EXPECT_EQ(std::string(def.y_hex.mb_str()), std::string(64 - y.hex().size(), '0') + y.hex());
  EXPECT_EQ(def.x_hex.size(), 64u);
  EXPECT_EQ(def.y_hex.size(), 64u);

  ell_pubkey maint;
  pubky_init_trivial(maint, s);
  add_maintainer_key(maint, s, def);
  EXPECT_EQ(maint.dom_name, "stretchdom_253");
  EXPECT_EQ(maint.id, "master_01");
  EXPECT_EQ(maint.holder, "Program_Maintainer(T.Brenic)");
  EXPECT_EQ(maint.Q.inf, 0);
  EXPECT_TRUE(ellpt_on_curve(maint.Q, s));
  // A point of the group (cofactor 1): q·Q = O.
  ellpoint O;
  ellpt_copy(O, maint.Q);
  longnumber q(8);
  q.copy(s.q, false);
  ell_mult(O, q, s, 1);
  EXPECT_EQ(O.inf, 1);
  // Again: the same state.
  add_maintainer_key(maint, s, def);
  EXPECT_EQ(hex_of(maint.Q.x), x.hex());
}

TEST(ListSignature, ValidSignaturesAreAccepted) {
  list_fixture f;
  f.sign();
  recording_reporter r;
  EXPECT_EQ(check_list_signature(f.list, f.stretch, f.maint), 1);
  EXPECT_TRUE(r.log.empty());
  // The domain the file names plays no part.
  f.sign("sha4", "p256r1");
  EXPECT_EQ(check_list_signature(f.list, f.stretch, f.maint), 1);
  // Every accepted name; here "sha2" and "Gruvs_3".
  f.sign("sha2");
  EXPECT_EQ(check_list_signature(f.list, f.stretch, f.maint), 1);
  f.sign("Gruvs_3");
  EXPECT_EQ(check_list_signature(f.list, f.stretch, f.maint), 1);
}

TEST(ListSignature, EverythingElseIsRefusedSilently) {
  struct c {
    const char* what;
    std::function<void(list_fixture&)> setup;
  };
  const std::vector<c> cases = {
      {"no signature file", [](list_fixture&) {}},
      {"a blank before Domnam:", [](list_fixture& f) { f.sign("sha4", "stretchdom_253", " "); }},
      {"a line break before Domnam:",
       [](list_fixture& f) { f.sign("sha4", "stretchdom_253", "\n"); }},
      {"hash name in other case", [](list_fixture& f) {
         // r and s remain those of a good signature, so the refusal can only come from the case of
         // the name.
         f.sign();
         f.resign_hash_as("Sha4");
       }},
      {"a hash the verification knows but the list may not name",
       [](list_fixture& f) { f.sign("Gruvs_b"); }},
      {"an r token of 801 characters",
       [](list_fixture& f) {
         // Leading zeros keep the value; the token is too long all the same.
         f.sign("sha4", "stretchdom_253", "", std::string(801 - 64, '0'));
       }},
      {"a list changed by one byte",
       [](list_fixture& f) {
         // The change has to come after signing, otherwise the signature would cover the changed
         // list. Flipping the lowest bit of one byte keeps the length.
         f.sign();
         std::string l = read_text(f.list);
         l[40] ^= 1;
         write_text(f.list, l);
       }},
      {"another maintainer key",
       [](list_fixture& f) {
         // The list stays signed with the test's key, while maint is switched to the built-in key,
         // under which that signature does not verify.
         f.sign();
         add_maintainer_key(f.maint, f.stretch, default_maintainer_key());
       }},
      {"a truncated file",
       [](list_fixture& f) {
         f.sign();
         const std::string s = read_text(f.list + ".ecsm");
         // The cut leaves the domain, r and s complete and takes away only the hash name.
         write_text(f.list + ".ecsm", s.substr(0, s.find("\nHash:")));
       }},
  };
  for (const c& k : cases) {
    // A fresh fixture for each case, since the setups change the files and the maintainer key. The
    // reporter is created after the setup, so its log cannot hold messages from the signing.
    list_fixture f;
    k.setup(f);
    recording_reporter r;
    EXPECT_EQ(check_list_signature(f.list, f.stretch, f.maint), 0) << k.what;
    EXPECT_TRUE(r.log.empty()) << k.what;
  }
}

TEST(ListSignature, AnRTokenOf800CharactersIsRead) {
  list_fixture f;
  // 736 zeros and the 64 digits of r make exactly 800, the longest token accepted; the table above
  // has the 801 case. The count relies on r being printed with 64 digits.
  f.sign("sha4", "stretchdom_253", "", std::string(800 - 64, '0'));
  EXPECT_EQ(check_list_signature(f.list, f.stretch, f.maint), 1);
}

TEST(ListSignature, ListPathsOverTheLimitAreRefused) {
  list_fixture f;
  const std::string base = f.t.dir().string() + "/";
  // The length is spread over three folders because file systems commonly limit a single name to
  // about 255 characters.
  const std::string dir = base + std::string(200, 'a') + "/" + std::string(200, 'b') + "/" +
                          std::string(200, 'c') + "/";
  fs::create_directories(dir);
  for (const std::size_t len : {std::size_t(790), std::size_t(791)}) {
    // The file name fills the path up to exactly len, so the temporary folder's own path must be
    // short enough to leave room for it.
    const std::string path = dir + std::string(len - dir.size(), 'e');
    ASSERT_EQ(path.size(), len);
    write_text(path, read_text(f.list));
    // sign() works on f.list, so it must point to the long path first. List and signature are then
    // good for both lengths, and only the length can decide.
    f.list = path;
    f.sign();
    EXPECT_EQ(check_list_signature(path, f.stretch, f.maint), len == 790 ? 1 : 0) << len;
  }
}

TEST(StartupLoad, AMissingListIsReported) {
  list_fixture f;
  fs::remove(f.list);
  recording_reporter r;
  // 2 is the accepting answer. It would let a list in if the load asked, so the zero count below
  // shows that a missing file ends the load earlier.
  const domlist_load_result res = f.load(2);
  EXPECT_EQ(res.how, domlist_load::missing);
  EXPECT_EQ(r.texts(), std::vector<wxString>{"Ellipse list not found."});
  EXPECT_EQ(r.log[0].seconds, 3);
  EXPECT_EQ(f.portfolio.count, 0u);
  EXPECT_EQ(f.asked, 0);
  EXPECT_FALSE(fs::exists(f.mac_path()));
}

TEST(StartupLoad, AValidMacLoadsTheListWithoutTheSignature) {
  list_fixture f;
  ASSERT_TRUE(write_mac_file(f.login_key, f.list, "sha4", "Gruvs_l3"));
  f.sign();  // would be good too, but is not looked at
  const std::string mac_before = read_text(f.mac_path());
  // The answer 0 stands for the minimal list, which has three names. Had the MAC been passed over
  // and the question asked, the names would differ from kFileNames.
  const domlist_load_result res = f.load(0);
  EXPECT_EQ(res.how, domlist_load::by_mac);
  EXPECT_FALSE(res.mac_renewed);
  EXPECT_EQ(f.names(), kFileNames);
  EXPECT_EQ(f.asked, 0);
  EXPECT_EQ(read_text(f.mac_path()), mac_before);
}

TEST(StartupLoad, AValidSignatureRenewsTheMacAndLoads) {
  list_fixture f;
  f.sign();
  const domlist_load_result res = f.load(0);
  EXPECT_EQ(res.how, domlist_load::by_signature);
  EXPECT_TRUE(res.mac_renewed);
  EXPECT_EQ(f.names(), kFileNames);
  EXPECT_EQ(f.asked, 0);
  const std::string mac = read_text(f.mac_path());
  EXPECT_NE(mac.find("h_algo: sha4 "), std::string::npos);
  EXPECT_NE(mac.find("c_algo: Gruvs_l3 "), std::string::npos);
  EXPECT_TRUE(check_mac_file(f.login_key, f.list, f.mac_path(), true));
  // The next start goes by the MAC.
  domlist_clear(f.portfolio);
  EXPECT_EQ(f.load(0).how, domlist_load::by_mac);
  EXPECT_EQ(f.names(), kFileNames);
}

TEST(StartupLoad, AMacUnderAnotherKeyDoesNotCount) {
  list_fixture f;
  longnumber other(8);
  other.from_hex("1234");
  ASSERT_TRUE(write_mac_file(other, f.list, "sha4", "Gruvs_l3"));
  f.sign();
  EXPECT_EQ(f.load(0).how, domlist_load::by_signature);
  // The MAC made with the other key has been replaced by one under the login key.
  EXPECT_TRUE(check_mac_file(f.login_key, f.list, f.mac_path(), true));
}

TEST(StartupLoad, WithNeitherGuardTheAnswerDecides) {
  struct c {
    int answer;
    domlist_load how;
    std::vector<wxString> names;
    bool mac_written;
  };
  const std::vector<c> cases = {
      {dom_mac_minilist, domlist_load::minilist, kMinimal, false},
      {wxID_CANCEL, domlist_load::closed, kClosed, false},
      {-1, domlist_load::closed, kClosed, false},
      {dom_mac_accept, domlist_load::accepted, kFileNames, true},
      {dom_mac_check_all, domlist_load::checked, kFileNames, true},
  };
  // Three kinds of failing guard: no files at all, a wrong MAC with a
  // signature in other case, an over-long signature token.
  const std::vector<std::function<void(list_fixture&)>> guards = {
      [](list_fixture&) {},
      [](list_fixture& f) {
        longnumber other(8);
        other.from_hex("77");
        write_mac_file(other, f.list, "sha4", "Gruvs_l3");
        f.sign();
        f.resign_hash_as("SHA4");
      },
      [](list_fixture& f) { f.sign("sha4", "stretchdom_253", "", std::string(900, '0')); },
  };
  // Three guards times five answers give 15 runs, each in its own folder. The load must treat
  // every kind of failing guard alike and ask exactly once.
  for (std::size_t g = 0; g < guards.size(); ++g) {
    for (const c& k : cases) {
      list_fixture f;
      guards[g](f);
      const std::string list_before = read_text(f.list);
      // Only the second guard leaves a MAC file behind. Where the answer writes no new MAC, that
      // wrong file must stay as it was, byte for byte, and in the other cases none may appear.
      const bool had_mac = fs::exists(f.mac_path());
      const std::string mac_before = had_mac ? read_text(f.mac_path()) : "";
      const domlist_load_result res = f.load(k.answer);
      EXPECT_EQ(f.asked, 1) << g << " " << k.answer;
      EXPECT_EQ(res.how, k.how) << g << " " << k.answer;
      EXPECT_EQ(f.names(), k.names) << g << " " << k.answer;
      EXPECT_EQ(res.mac_renewed, k.mac_written) << g << " " << k.answer;
      EXPECT_EQ(read_text(f.list), list_before);
      if (k.mac_written) {
        EXPECT_TRUE(check_mac_file(f.login_key, f.list, f.mac_path(), true));
      } else {
        EXPECT_EQ(fs::exists(f.mac_path()), had_mac);
        if (had_mac) {
          EXPECT_EQ(read_text(f.mac_path()), mac_before);
        }
      }
    }
  }
}

TEST(StartupLoad, TheThoroughCheckRefusesAnUnsoundList) {
  list_fixture f;
  // The second domain's order is changed to the next prime: it fails the
  // order test; the first passes.
  std::string l = read_text(f.list);
  const std::string q = "1b9dc1440ba0b5b13f6608e30ffc15d833260cff1ce86e0a622c958dbc25a6ef";
  // The new order is 0x28 = 40 larger and has as many digits. Being prime, it cannot be caught by
  // a primality test alone. If the list no longer held q, find would give npos and replace would
  // throw.
  l.replace(l.find(q), q.size(), "1b9dc1440ba0b5b13f6608e30ffc15d833260cff1ce86e0a622c958dbc25a717");
  write_text(f.list, l);
  recording_reporter r;
  const domlist_load_result res = f.load(dom_mac_check_all);
  EXPECT_EQ(res.how, domlist_load::check_failed);
  EXPECT_FALSE(res.mac_renewed);
  // One bad domain discards the whole file, including p256r1, which passed.
  EXPECT_EQ(f.names(), kMinimal);
  EXPECT_FALSE(fs::exists(f.mac_path()));
  EXPECT_TRUE(r.saw("These domains failed the check:\nstretchdom_253\nStarting on the minimal "
                     "domain list."));
  EXPECT_TRUE(r.saw("Unsafe: \nunsound arithmetics\nq presumably is not true prime group order."));
  // The minimal list's stretchdom_253 is the program's own, not the file's.
  EXPECT_EQ(hex_of(f.portfolio.items[1]->q), q);
}

TEST(StartupLoad, TheThoroughCheckWantsADomain) {
  list_fixture f;
  // The file exists, so this is not the missing case, yet it holds no domain. A check with nothing
  // to examine must not count as passed.
  write_text(f.list, " \n END ");
  recording_reporter r;
  const domlist_load_result res = f.load(dom_mac_check_all);
  EXPECT_EQ(res.how, domlist_load::check_failed);
  EXPECT_EQ(f.names(), kMinimal);
  EXPECT_TRUE(
      r.saw("No domain could be read from the domain list.\nStarting on the minimal domain list."));
}

TEST(StartupLoad, AMacThatCannotBeWrittenIsNotCountedAsRenewed) {
  list_fixture f;
  // The folder also means that there is no valid MAC to read, so the load goes on to ask and then
  // fails when writing.
  fs::create_directory(f.mac_path());  // a folder where the MAC file would go
  recording_reporter r;
  const domlist_load_result res = f.load(dom_mac_accept);
  EXPECT_EQ(res.how, domlist_load::accepted);
  EXPECT_FALSE(res.mac_renewed);
  EXPECT_TRUE(r.saw("MAC File\nnot opened error"));
  EXPECT_EQ(f.names(), kFileNames);  // accepted for this run all the same
  EXPECT_TRUE(fs::is_directory(f.mac_path()));
}

TEST(StartupLoad, DomainsAlreadyInThePortfolioStay) {
  list_fixture f;
  ell_domain b;
  dom_brenic768(b);
  domlist_add(f.portfolio, &b, 0);
  ell_domain p;
  domlist_add(f.portfolio, &p, 0);
  f.load(dom_mac_minilist);
  // The load adds to the portfolio and does not rebuild it: brenic_768_1 keeps its first place,
  // and p256r1 appears once although the minimal list names it too.
  EXPECT_EQ(f.names(), (std::vector<wxString>{"brenic_768_1", "p256r1", "stretchdom_253",
                                              "stretchdom_1024"}));
}

TEST(DomMacLogic, EachActionEndsItOnceWithItsCode) {
  using action = std::optional<int> (dom_mac_logic::*)();
  // The codes are the answers that the load takes in the tests above.
  const struct {
    action act;
    int code;
  } cases[] = {{&dom_mac_logic::on_accept, 2},
               {&dom_mac_logic::on_check_all, 1},
               {&dom_mac_logic::on_minilist, 0},
               {&dom_mac_logic::on_close, wxID_CANCEL}};
  for (const auto& c : cases) {
    dom_mac_logic l;
    EXPECT_FALSE(l.ended());
    EXPECT_EQ((l.*c.act)(), c.code);
    EXPECT_TRUE(l.ended());
    // After the first action all four, the same one included, return nothing, so a second click
    // cannot replace the first answer.
    for (const auto& other : cases) EXPECT_EQ((l.*other.act)(), std::nullopt);
  }
}
