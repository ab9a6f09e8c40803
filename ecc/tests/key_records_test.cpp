// Key records: construction from an integer, the placeholders, copies and
// settings with their locking, wiping on free, and the ".pell" reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "domain_util.h"
#include "domlist_test_util.h"
#include "ecc/ell_mult.h"
#include "ecc/key_records.h"
#include "testsupport/assert_watch.h"

using namespace dl_test;

namespace {

std::string pell(const char* name) { return data_file(std::string("pell/") + name); }

// y^2 = x^3 + 2x + 30 over GF(10007): a group of prime order 10091.
void toy_domain(ell_domain& d) {
  // A new ell_domain starts out as p256r1, so its curve values all have to be replaced; a_m3 goes
  // to 0 because a is 2 and not -3. G fits the curve: 283^2 = 80089 = 33 mod 10007, and 1 + 2 + 30
  // = 33.
  d.name = "toy_10007";
  d.p.set_int(10007);
  d.a.set_int(2);
  d.b.set_int(30);
  d.q.set_int(10091);
  d.G.x.set_int(1);
  d.G.y.set_int(283);
  d.G.inf = 0;
  d.a_m3 = 0;
}

const char* const kGx = "8bd2aeb9cb7e57cb2c4b482ffc81b7afb9de27e1e3bd23c23a4453bd9ace3262";
const char* const kGy = "547ef835c3dac4fd97f8461a14611dc9c27745132ded8e545c1d54c72f046997";

// Gives the record known texts first, so that a test can tell which fields a later call wrote and
// which it left.
void placeholder_pub(ell_pubkey& k) {
  ell_domain d;
  dom_stretch253(d);
  pubky_init_trivial(k, d);
}

}  // namespace

TEST(KeyRecords, FromIntReducesAndMultiplies) {
  ell_domain d;
  toy_domain(d);
  ASSERT_TRUE(ellpt_on_curve(d.G, d));
  ell_privkey k;
  // 10096 lies above the group order and comes down to 5.
  privky_from_int(k, 10091 + 5, d, "42", "holder");
  EXPECT_EQ(hex_of(k.d), "5");
  EXPECT_EQ(k.d.capacity, privky_int_capacity);
  // Not locked yet: privky_copy and privky_set see to that, as CopyAndSetLockTheScalar shows.
  EXPECT_FALSE(k.d.is_secure());
  const ref_curve c = ref_of(d);
  mpz_holder five("5");
  EXPECT_TRUE(same_point(k.Q, ref_mult(ref_of(d.G, c), five, c)));
  EXPECT_EQ(k.dom_name, "toy_10007");
  EXPECT_EQ(k.id, "42");
  EXPECT_EQ(k.holder, "holder");
}

TEST(KeyRecords, Placeholders) {
  ell_domain cur;
  dom_stretch253(cur);
  ell_privkey k;
  privky_init_dummy(k, cur);
  EXPECT_EQ(hex_of(k.d), "7c3a91e26b4f58c20");
  // used counts bytes and is brought up to date here; 17 hexadecimal digits need 9 bytes.
  k.d.setsize(true);
  EXPECT_EQ(k.d.used, 9u);
  EXPECT_EQ(k.dom_name, "stretchdom_253");
  EXPECT_EQ(k.id, "BSE");
  EXPECT_EQ(k.holder, "Mad_Cow_Desease");
  EXPECT_EQ(k.Q.inf, 1);
  EXPECT_EQ(hex_of(k.Q.x), "0");

  ell_pubkey p;
  pubky_init_trivial(p, cur);
  EXPECT_EQ(p.dom_name, "empty");
  EXPECT_EQ(p.id, "Trivial");
  EXPECT_EQ(p.holder, "Do_not_use_this_Trivial_Key");
  // The point is G of the domain passed in, although the record's domain name is the word "empty"
  // and not stretchdom_253.
  EXPECT_EQ(hex_of(p.Q.x), hex_of(cur.G.x));
  EXPECT_EQ(hex_of(p.Q.y), hex_of(cur.G.y));
  EXPECT_EQ(p.Q.inf, 0);
}

TEST(KeyRecords, CopyAndSetLockTheScalar) {
  ell_domain d;
  ell_privkey a;
  privky_from_int(a, 123456, d, "id_a", "Anna");
  ell_privkey b;
  EXPECT_EQ(privky_copy(b, a), 1);
  // privky_from_int leaves the source unlocked, so the lock comes from the copying and is not
  // taken over from a.
  EXPECT_TRUE(b.d.is_secure());
  EXPECT_EQ(hex_of(b.d), hex_of(a.d));
  EXPECT_EQ(hex_of(b.Q.x), hex_of(a.Q.x));
  EXPECT_EQ(b.id, "id_a");
  // Onto itself: every field kept, the scalar locked.
  EXPECT_EQ(privky_copy(a, a), 1);
  EXPECT_TRUE(a.d.is_secure());
  EXPECT_EQ(hex_of(a.d), "1e240");
  EXPECT_EQ(a.holder, "Anna");

  ell_privkey c;
  privky_init_dummy(c, d);
  longnumber secret(8);
  secret.from_hex("0123456789abcdef0123");
  EXPECT_EQ(privky_set(c, secret, "p256r1", "id_c", "Carl"), 1);
  EXPECT_TRUE(c.d.is_secure());
  EXPECT_EQ(hex_of(c.d), "123456789abcdef0123");
  EXPECT_EQ(c.Q.inf, 1);  // privky_set leaves Q alone
  EXPECT_EQ(c.id, "id_c");
  // Its own fields as arguments.
  EXPECT_EQ(privky_set(c, c.d, c.dom_name, c.id, c.holder), 1);
  // The arguments came from the very fields being written; clearing a field before its source has
  // been read would lose the value here.
  EXPECT_EQ(c.holder, "Carl");
  EXPECT_EQ(hex_of(c.d), "123456789abcdef0123");
}

TEST(KeyRecords, FreeZeroesTheWholeBuffer) {
  ell_privkey k;
  longnumber secret(8);
  secret.from_hex("ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100");
  secret.resize(96, false);
  privky_set(k, secret, "p256r1", "id", "holder");
  // The record's capacity need not follow that of the source, so its buffer is enlarged as well:
  // 32 bytes of scalar in 96, which leaves 64 beyond the number to be wiped too.
  k.d.resize(96, false);
  ASSERT_EQ(k.d.capacity, 96u);
  privky_free(k);
  bool all_zero = true;
  // Runs to capacity, not to used, and reads the buffer after privky_free, which therefore has to
  // keep it allocated.
  for (std::uint32_t i = 0; i < k.d.capacity; ++i) all_zero = all_zero && k.d.buf[i] == 0;
  EXPECT_TRUE(all_zero);
  EXPECT_EQ(k.d.capacity, 96u);
  EXPECT_TRUE(k.id.empty());
  EXPECT_TRUE(k.dom_name.empty());
  EXPECT_EQ(k.Q.inf, 1);
}

TEST(KeyRecords, PublicSetAndCopy) {
  ell_domain d;
  ell_pubkey a;
  placeholder_pub(a);
  EXPECT_EQ(pubky_set(a, d.G, "p256r1", "id_1", "Bob"), 1);
  EXPECT_EQ(hex_of(a.Q.x), hex_of(d.G.x));
  ell_pubkey b;
  placeholder_pub(b);
  EXPECT_EQ(pubky_copy(b, nullptr), 0);
  EXPECT_EQ(b.id, "Trivial");
  EXPECT_EQ(pubky_copy(b, &a), 1);
  EXPECT_EQ(b.id, "id_1");
  EXPECT_EQ(b.holder, "Bob");
  EXPECT_EQ(hex_of(b.Q.y), hex_of(d.G.y));
  EXPECT_EQ(pubky_copy(b, &b), 1);
  EXPECT_EQ(b.dom_name, "p256r1");
  pubky_free(b);
  EXPECT_TRUE(b.holder.empty());
}

TEST(PellFile, GoodFilesAreRead) {
  const char* files[] = {"good.pell", "loose.pell"};
  for (const char* f : files) {
    ell_pubkey k;
    placeholder_pub(k);
    recording_reporter r;
    // loose.pell must give the same record as good.pell, and without a message; the placeholder
    // texts set before make sure that the values come from the file.
    EXPECT_EQ(read_pell(k, pell(f)), 1) << f;
    EXPECT_TRUE(r.log.empty()) << f;
    EXPECT_EQ(k.id, "key_17");
    EXPECT_EQ(k.holder, "Anna_Maria_Smith");
    EXPECT_EQ(k.dom_name, "p256r1");
    EXPECT_EQ(hex_of(k.Q.x), kGx);
    EXPECT_EQ(hex_of(k.Q.y), kGy);
    EXPECT_EQ(k.Q.inf, 0);
  }
}

TEST(PellFile, NothingButTheLayoutIsChecked) {
  ell_pubkey k;
  placeholder_pub(k);
  EXPECT_EQ(read_pell(k, pell("unknown_domain.pell")), 1);
  EXPECT_EQ(k.dom_name, "no_such_domain");
  ell_domain p256;
  // A return of 1 says nothing about the key itself: the domain name is not looked up and the
  // point is not tested, so both are left to the caller.
  EXPECT_FALSE(ellpt_on_curve(k.Q, p256));
}

TEST(PellFile, MalformedFiles) {
  struct c {
    const char* file;
    // The reader stores id, holder and domain name in turn and does not undo them on failure. A
    // return of 0 therefore does not mean an untouched record: truncated.pell leaves the new id
    // and holder beside the old domain name.
    wxString id, holder, dom_name;  // what the record holds afterwards
  };
  // Of the overlong id the first 300 bytes stay in the record, though the file is refused.
  const std::string k300(300, 'k');
  const std::vector<c> cases = {
      {"leading_blank.pell", "Trivial", "Do_not_use_this_Trivial_Key", "empty"},
      {"blank_line.pell", "Trivial", "Do_not_use_this_Trivial_Key", "empty"},
      {"id_301.pell", k300, "Do_not_use_this_Trivial_Key", "empty"},
      {"truncated.pell", "key_17", "Anna_Maria_Smith", "empty"},
      {"case.pell", "key_17", "Do_not_use_this_Trivial_Key", "empty"},
      {"long_coord.pell", "key_17", "Anna_Maria_Smith", "p256r1"},
  };
  for (const c& k : cases) {
    ell_pubkey key;
    placeholder_pub(key);
    recording_reporter r;
    EXPECT_EQ(read_pell(key, pell(k.file)), 0) << k.file;
    EXPECT_EQ(r.texts(), std::vector<wxString>{"malformed key\ncannot load"}) << k.file;
    EXPECT_EQ(r.log[0].seconds, 2);
    EXPECT_EQ(key.id, k.id) << k.file;
    EXPECT_EQ(key.holder, k.holder) << k.file;
    EXPECT_EQ(key.dom_name, k.dom_name) << k.file;
  }
  // 300 bytes are the most an id may have.
  ell_pubkey key;
  EXPECT_EQ(read_pell(key, pell("id_300.pell")), 1);
  EXPECT_EQ(key.id, k300);
}

TEST(PellFile, PathsOfMoreThan600CharactersAreRefused) {
  temp_folder t;
  const std::string base = t.dir().string() + "/";
  // Two folders bring the path close to the limit; the file name fills it.
  const std::string d1 = base + std::string(200, 'a');
  // File systems commonly allow 255 bytes per name, so the length is spread over two folders and
  // the file name.
  const std::string d2 = d1 + "/" + std::string(200, 'b');
  fs::create_directories(d2);
  const std::string prefix = d2 + "/";
  const std::string good = read_text(pell("good.pell"));
  for (const std::size_t len : {std::size_t(600), std::size_t(601)}) {
    // The subtraction is unsigned and needs a prefix shorter than 600. The folders add 402
    // characters to base: with a base of 30, the file names are 168 and 169 long.
    const std::string path = prefix + std::string(len - prefix.size(), 'c');
    ASSERT_EQ(path.size(), len);
    // The content is good in both rounds, so the refusal can come from the length alone.
    write_text(path, good);
    ell_pubkey key;
    placeholder_pub(key);
    recording_reporter r;
    if (len == 600) {
      EXPECT_EQ(read_pell(key, path), 1);
      EXPECT_EQ(key.id, "key_17");
    } else {
      EXPECT_EQ(read_pell(key, path), 0);
      EXPECT_EQ(r.texts(),
                std::vector<wxString>{"Filename has excessive length\n will not load key!"});
      EXPECT_EQ(r.log[0].seconds, 3);
      EXPECT_EQ(key.id, "Trivial");
    }
  }
}

TEST(PellFile, AMissingFile) {
  ell_pubkey key;
  placeholder_pub(key);
  recording_reporter r;
  EXPECT_EQ(read_pell(key, pell("absent.pell")), 0);
  EXPECT_EQ(r.texts(), std::vector<wxString>{"File not present!"});
  EXPECT_EQ(key.id, "Trivial");
}
TEST(Placeholders, OnePredicateKnowsBothPlaceholders) {
  ell_domain dom;
  dom_p256r1(dom);
  ell_privkey startup;
  make_startup_placeholder(startup, dom);
  EXPECT_TRUE(is_placeholder_key(startup));
  EXPECT_EQ(startup.id, "42");
  EXPECT_EQ(startup.holder, "42");
  EXPECT_EQ(startup.dom_name, "p256r1");
  EXPECT_EQ(startup.Q.inf, 0);
  EXPECT_EQ(ellpt_on_curve(startup.Q, dom), 1);
  EXPECT_NE(startup.Q.x.compare(dom.G.x), 0) << "Q = 42 G, not G";

  ell_privkey wiped;
  privky_init_dummy(wiped, dom);
  EXPECT_TRUE(is_placeholder_key(wiped));
  EXPECT_EQ(wiped.id, "BSE");
  wiped.d.setsize(true);
  EXPECT_EQ(wiped.d.used, 9u);
  EXPECT_EQ(wiped.Q.inf, 1);

  // Id 42 with another scalar, then scalar 42 with another id: neither mark alone makes a
  // placeholder, so such real keys are not mistaken for one.
  ell_privkey real;
  real.id = "42";
  real.d.from_hex("1d2c3b4a59687786");
  EXPECT_FALSE(is_placeholder_key(real)) << "a real key that happens to be named 42";
  real.id = "ann-3c4d";
  real.d.set_int(42);
  EXPECT_FALSE(is_placeholder_key(real));
}

// Id, holder or domain name that is not UTF-8 reading back to its own bytes:
// the key is malformed, and that field keeps what it held.
TEST(PellFile, NamesThatAreNotTextAreMalformed) {
  const std::string good = read_text(pell("good.pell"));
  const struct {
    const char* field;  // the good file's value that is replaced
    wxString id, holder, dom_name;
  } cases[] = {
      {"key_17", "Trivial", "Do_not_use_this_Trivial_Key", "empty"},
      {"Anna_Maria_Smith", "key_17", "Do_not_use_this_Trivial_Key", "empty"},
      {"p256r1", "key_17", "Anna_Maria_Smith", "empty"},
  };
  temp_folder t;
  testsupport::assert_watch w;
  for (const auto& c : cases) {
    // Neither is UTF-8: f4 9b would lie above U+10FFFF, and e5 opens a three-byte sequence that
    // the letter a cannot continue. The second literal is split because the hexadecimal escape
    // would otherwise swallow the a as a further digit.
    for (const std::string bad : {"\xf4\x9b\x9a\x99", "x\xe5" "a"}) {
      SCOPED_TRACE(std::string(c.field) + " " + bad);
      std::string text = good;
      const std::size_t at = text.find(c.field);
      ASSERT_NE(at, std::string::npos);
      // Swaps one value and leaves the layout alone, so the reader gets as far as this field; the
      // ones before it are already stored, as the expected values show.
      text.replace(at, std::strlen(c.field), bad);
      const std::string path = t.path("bad.pell");
      write_text(path, text);
      ell_pubkey key;
      placeholder_pub(key);
      recording_reporter r;
      EXPECT_EQ(read_pell(key, path), 0);
      EXPECT_EQ(r.texts(), std::vector<wxString>{"malformed key\ncannot load"});
      EXPECT_EQ(key.id, c.id);
      EXPECT_EQ(key.holder, c.holder);
      EXPECT_EQ(key.dom_name, c.dom_name);
    }
  }
  EXPECT_EQ(w.count(), 0);
}
