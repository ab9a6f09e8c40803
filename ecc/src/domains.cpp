// Domain records and the built-in domains.
#include <vector>

#include "ecc/builtin_domains.h"
#include "ecc/ellpoint.h"
#include "builtin_texts.h"
#include "base_table.h"
#include "limbs.h"

using namespace ecc_internal;

namespace {

// brainpoolP256r1 of RFC 5639.
constexpr builtin_texts kP256r1 = {
    kDomP256r1Name,
    "7D5A0975FC2C3057EEF67530417AFFE7FB8055C126DC5C6CE94A4B44F330B5D9",
    "26DC5C6CE94A4B44F330B5D9BBD77CBF958416295CF7E1CE6BCCDC18FF8C07B6",
    "A9FB57DBA1EEA9BC3E660A909D838D726E3BF623D52620282013481D1F6E5377",
    "A9FB57DBA1EEA9BC3E660A909D838D718C397AA3B561A6F7901E0E82974856A7",
    "8BD2AEB9CB7E57CB2C4B482FFC81B7AFB9DE27E1E3BD23C23A4453BD9ACE3262",
    "547EF835C3DAC4FD97F8461A14611DC9C27745132DED8E545C1D54C72F046997",
    0,
};

// The stretching domains: j = 0 curves y^2 = x^3 + b found by complex
// multiplication (tools/gen_stretch_domains.py, output frozen in
// tools/stretch_domains.txt). Never change them: every passphrase-derived key
// depends on them.
constexpr builtin_texts kStretch253 = {
    kDomStretch253Name,
    "0",
    "c",
    "1b9dc1440ba0b5b13f6608e30ffc15d8b5b69b7fc77fa8afa06155363d52bc87",
    "1b9dc1440ba0b5b13f6608e30ffc15d833260cff1ce86e0a622c958dbc25a6ef",
    "1",
    "3e777b75d45c3b7ee420c027fdf7a054d9abc39f4cd7f245d83856b9a633d3c",
    0,
};

// Adjacent literals join into one hex number, so a line break inside a value adds nothing to it.
// With a = 0, b = 5 and x = 1, the base point's y is a square root of 6 modulo p.
constexpr builtin_texts kStretch1024 = {
    kDomStretch1024Name,
    "0",
    "5",
    "a1592d15673189e3cd9817ee361e826ed2869bac78ae461d47645b185371d7aa3268d5cc151361e5c5fb96a872"
    "562567319193a1b6a1649af9759c3f8bb2ef88beab1e14ff2f601000bb8f22eac0cd1acf3f575e1914a2df0e7d"
    "073ef46cd90fb5bce30601b3bea19403be493bb98630c0ae4961c419d8376b10267be67f6583",
    "a1592d15673189e3cd9817ee361e826ed2869bac78ae461d47645b185371d7aa3268d5cc151361e5c5fb96a872"
    "562567319193a1b6a1649af9759c3f8bb2ef8a2a2c1cf4ab0143d81798a51deacbd5004f113b70d8cbd7340039"
    "a6f1c5fc25522720dbb7f87977912d9ae7f9331989e5e6bfc93c785b5f93d1f3a351d0d73227",
    "1",
    "46618757bfaacde9ef98fc935702293d10e906250f6dd1ef254f93dfe59dbc908379f258edd1c8ebaf47f9129e"
    "65b4c784647d7e17091b8461a7551212e846c54bc1340a7a8a93b33cb00214892721c0a19c74d5cc78aac21994"
    "8977d759d9e3f72b28020f581398fab4b118a1a683731159ed73363325344623ee5f5e1545ec",
    0,
};

// A curve with a = -3 over the lean prime p = fb·2^760 + e7.
constexpr builtin_texts kBrenic768 = {
    kDomBrenic768Name,
    "",
    "de5ff15ffdeadffffae5ff15ff900dfffff1ea5ff15ffbe54fffff1ea5ff15ffc001fffff1ea5ff15ff25a5afe"
    "0000000000f0000000d672c90d27a8070266ee8fc8e4b016d9ec4f0edbef9abd2dfd1e8c429db5e2c400000000"
    "000000000185",
    "fb0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0000000000e7",
    "faffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
    "ffffff823dec7f8ef180dc44c9e5cd2c1e351b51faf52779db9decc9a3e13d526b0eb2b1816ddd401d83de0dd0"
    "f3999de2fc4f",
    "de5ff15ffdeadffffae5ff15ff900dfffff1ea5ff15ffbe54fffff1ea5ff15ffc001fffff1ea5ff15ff25a5afe"
    "de5ff15ffdeadffffae5ff15ff900dfffff1ea5ff15ffbe54fffff1ea5ff15ffc001fffff1ea5ff15ff25a5afe"
    "ffffffffffff",
    "0559cdf3dc6b1e8e0364eb9bdac0b9b72e714c2a6e14a2cc9a188a4e6f67599b83886d1cdf4e1272f282c51b2b"
    "fee63f425f210a7f5b80de67d1d64a19bb8f4e1739d16acf3635efc7a8ff6840f93f0d4c6e6be5298275b2bad0"
    "b84aef2dec95",
    1,
};

}  // namespace

namespace ecc_internal {

// Fills every field of the record from its texts, in an order that matters: p has to be loaded
// before a and b can be derived or reduced. The old base-point table goes first, as it would not
// fit the new values.
void set_builtin_texts(ell_domain& d, const builtin_texts& t) {
  elldom_drop_table(d);
  const bool minus3 = t.a[0] == '\0';
  if (!minus3) {
    d.a.from_hex(t.a);
    d.a.setsize(true);
  }
  d.b.from_hex(t.b);
  d.b.setsize(true);
  d.p.from_hex(t.p);
  d.p.setsize(true);
  if (minus3) {
    // A text without characters selects a = p - 3, which is -3 modulo p. For p = 23 that is 20,
    // and 20 + 3 = 23 is the equality elldom_check_a3 looks for.
    copy_number(d.a, d.p);
    d.a.decrement();
    d.a.decrement();
    d.a.decrement();
  } else {
    d.a.lonumodulo_q(d.p);
    d.a.setsize(true);
  }
  // The size is counted again after the reduction, since the smaller value may need fewer limbs.
  d.b.lonumodulo_q(d.p);
  d.b.setsize(true);
  // The order and the point are taken as written, with no reduction, so the texts must already
  // hold reduced values.
  d.q.from_hex(t.q);
  d.G.inf = 0;
  d.G.x.from_hex(t.gx);
  d.G.y.from_hex(t.gy);
  d.name = t.name;
  // Taken from the table and not computed here, so an entry's flag has to agree with its a.
  d.a_m3 = t.a_m3;
}

}  // namespace ecc_internal

// A new record is never blank: it starts as a complete P256r1, name included. Code that fills one
// from a file must overwrite each field, or built-in values remain.
ell_domain::ell_domain() : a(8), b(8), p(8), q(8), a_m3(0) { dom_p256r1(*this); }

void dom_p256r1(ell_domain& d) { set_builtin_texts(d, kP256r1); }
void dom_stretch253(ell_domain& d) { set_builtin_texts(d, kStretch253); }
void dom_stretch1024(ell_domain& d) { set_builtin_texts(d, kStretch1024); }
void dom_brenic768(ell_domain& d) { set_builtin_texts(d, kBrenic768); }

int elldom_copy(ell_domain& dst, ell_domain& src) {
  // Copying onto itself must stop here, because the next step would free the reduction table of
  // the source as well.
  if (&dst == &src) return 1;
  dst.p.free_redtab();
  // The results are joined with &= so that each copy is tried even after one fails; a return of 0
  // can thus leave dst partly changed. The bitwise form counts on success being 1.
  int ok = dst.a.copy(src.a, false);
  ok &= dst.b.copy(src.b, false);
  ok &= dst.p.copy(src.p, true);
  ok &= dst.q.copy(src.q, false);
  ok &= ellpt_copy(dst.G, src.G);
  dst.name = src.name;
  dst.a_m3 = src.a_m3;
  // The table records what it was made from: sharing it is safe even when
  // a copy above fell short.
  dst.gtab.put(src.gtab.get());
  return ok ? 1 : 0;
}

void elldom_drop_table(ell_domain& d) { d.gtab.drop(); }

// The caller gets its own reference, so a table in use stays alive when another thread drops or
// replaces it. The lock is released on return, so elldom_copy never holds the locks of two slots
// at once.
std::shared_ptr<const base_table> ell_table_slot::get() const {
  std::lock_guard<std::mutex> lock(m_);
  return t_;
}

void ell_table_slot::put(std::shared_ptr<const base_table> t) const {
  // Declared before the lock and so destroyed after it: if this was the last reference, the table
  // is freed with the mutex already released.
  std::shared_ptr<const base_table> old;
  std::lock_guard<std::mutex> lock(m_);
  old.swap(t_);
  t_ = std::move(t);
}

void ell_table_slot::drop() const { put(nullptr); }

// Sets a_m3 when a + 3 equals p but never clears it, so a caller reusing a record must do that
// first. It also prepares the reduction table of p and returns that call's result.
int elldom_check_a3(ell_domain& d) {
  elldom_drop_table(d);
  // Exact comparison: an a that is not reduced modulo p never sets the flag.
  const u32 la = sig_limbs(d.a);
  const u32 lp = sig_limbs(d.p);
  // One limb more than the longer number, so the carry of a + 3 is kept. With a = 2^64 - 1 in a
  // single limb the sum would otherwise wrap to 2.
  const u32 n = (la > lp ? la : lp) + 1;
  std::vector<u64> a3(n), p(n), three(n, 0);
  load_number(a3.data(), n, d.a);
  load_number(p.data(), n, d.p);
  three[0] = 3;
  add_n(a3.data(), a3.data(), three.data(), n);
  if (cmp(a3.data(), p.data(), n) == 0) d.a_m3 = 1;
  return d.p.prep_redtab();
}

int elldom_qbits(ell_domain& d) {
  // The size is refreshed before topbit is read. topbit counts from zero, hence the + 1: q = 5,
  // binary 101, has its top bit at 2 and gives 3 bits.
  d.q.setsize(false);
  return d.q.topbit + 1;
}
