// Develop functions a to e (two mixer sequences, one on the buffer and one
// on a copy, XORed), the path developments x and x2, and their wrappers.
#include <cstring>
#include <wx/intl.h>

#include "gruvs_internal.h"
#include "gruvs_util.h"
#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_mixers.h"

using gruvs::dev_buf;
using gruvs::sz;

namespace {

// chain takes its two constants from the step; the other kinds take the caller's rounds instead.
enum class op { chain, mix, mix_copy, perm, add_plain, mult_plain };

// The defaults let a step be built from its op alone, as the shared constants below do.
struct step {
  op o;
  std::uint8_t c1 = 0, c2 = 0;  // add_chain constants
};

std::uint8_t run_step(const step& s, std::uint8_t* b, int len, int rounds) {
  switch (s.o) {
    case op::chain: return add_chain(len, b, s.c1, s.c2);
    case op::mix: return bytmix(len, b, rounds);
    case op::mix_copy: return bytmix_copy(len, b, b, rounds);
    case op::perm: return bytperm(len, b, b, rounds);
    case op::add_plain: return bytadd_plain(len, b, b, rounds);
    case op::mult_plain: return bytmult_plain(len, b, b, rounds);
  }
  // Reached only for a value outside the enum; 0 counts as a failed step.
  return 0;
}

// A two-sided development. `name` and `numbers` give the step messages
// ("error 3 in develop_c!"): numbers[0..n1-1] for side 1, then side 2.
template <int N1, int N2>
std::uint8_t two_sided(std::uint8_t* buf, int len, int rounds, const char* name,
                       const step (&side1)[N1], const step (&side2)[N2],
                       const int (&numbers)[N1 + N2]) {
  const std::size_t n = sz(len);
  dev_buf copy(n);
  if (!copy.ok()) {
    gruvs::news(wxString::Format(_("error1 in %s!"), name));
    return 0;
  }
  std::uint8_t* C = copy.data();
  // The copy must be taken before side 1 runs, because side 1 changes buf in place and both sides
  // have to start from the same bytes.
  std::memcpy(C, buf, n);
  for (int i = 0; i < N1; ++i) {
    if (!run_step(side1[i], buf, len, rounds)) {
      gruvs::news(wxString::Format(_("error %d in %s!"), numbers[i], name));
      // buf already holds the output of the earlier steps here and is not restored. Callers that
      // need the old bytes must work on a copy, as keyed_develop does.
      return 0;
    }
  }
  for (int i = 0; i < N2; ++i) {
    if (!run_step(side2[i], C, len, rounds)) {
      // Side 2 numbers follow those of side 1: with three steps each, a failure in the second step
      // of side 2 reads numbers[4], which is 6 in abcd_numbers.
      gruvs::news(wxString::Format(_("error %d in %s!"), numbers[N1 + i], name));
      return 0;
    }
  }
  gruvs::xor_into(buf, C, n);
  return 1;
}

constexpr int abcd_numbers[6] = {2, 3, 4, 5, 6, 7};
// The first four belong to the buffer side and the last four to the copy side. The parameter type
// in two_sided ties the array size to the step count, so adding a step without a number does not
// compile.
constexpr int e_numbers[8] = {2, 4, 5, 6, 8, 9, 10, 11};

step chain(std::uint8_t c1, std::uint8_t c2) { return step{op::chain, c1, c2}; }
const step mix{op::mix};
const step mix_copy{op::mix_copy};
const step perm{op::perm};
const step add_plain{op::add_plain};
const step mult_plain{op::mult_plain};

// develop_x and develop_x2: paths runs from the unchanged buffer, XORed.
std::uint8_t path_develop(std::uint8_t* buf, int len, int rounds, int paths, bool second) {
  // The upper bound keeps the chain constants small: path 128 uses 130 and 128, which still fit in
  // a byte.
  if (paths < 2 || paths > 128) {
    gruvs::news(_("path parameter in develop_x\ndoes not make sense"));
    return 0;
  }
  const std::size_t n = sz(len);
  dev_buf pbuf(n), sbuf(n);
  if (!pbuf.ok() || !sbuf.ok()) {
    gruvs::news(_("error1 in develop_x!"));
    return 0;
  }
  std::uint8_t* P = pbuf.data();
  std::uint8_t* S = sbuf.data();
  // S collects the XOR of the paths, so it has to start at zero.
  std::memset(S, 0, n);
  for (int i = 1; i <= paths; ++i) {
    // Each path restarts from the original bytes, so paths differ only through their chain
    // constants: path 1 uses (3, 1), path 2 uses (4, 2) and path 5 uses (7, 5).
    std::memcpy(P, buf, n);
    if (!add_chain(len, P, std::uint32_t(i + 2), std::uint32_t(i))) {
      gruvs::news(_("error 1 in develop_x!"));
      return 0;
    }
    // second selects the middle pair of mixers: bytmix_copy and bytperm for develop_x2,
    // bytadd_plain and bytmult_plain for develop_x. The chain before and the bytmix after are
    // common to both.
    if (!(second ? bytmix_copy(len, P, P, rounds) : bytadd_plain(len, P, P, rounds))) {
      gruvs::news(_("error 2 in develop_x!"));
      return 0;
    }
    if (!(second ? bytperm(len, P, P, rounds) : bytmult_plain(len, P, P, rounds))) {
      gruvs::news(_("error 3 in develop_x!"));
      return 0;
    }
    if (!bytmix(len, P, rounds)) {
      gruvs::news(_("error 4 in develop_x!"));
      return 0;
    }
    gruvs::xor_into(S, P, n);
  }
  // buf is written only once all paths have succeeded, so a failure leaves it as it was.
  std::memcpy(buf, S, n);
  return 1;
}

using develop_fn = std::uint8_t (*)(std::uint8_t*, int, int);

// XORs the stretched key with the block and develops that in k, not in buf. The functions passed
// as fn may leave their buffer half changed on failure, so buf is replaced only when fn succeeds.
std::uint8_t keyed_develop(std::uint8_t* buf, int len, const std::uint8_t* key, int keylen,
                           int rounds, develop_fn fn, const char* name) {
  const std::size_t n = sz(len);
  dev_buf k(n);
  // An empty key is refused here, without a message, because key_stretch needs at least one key
  // byte.
  if (!k.ok() || !gruvs::key_stretch(key, keylen, len, k.data())) return 0;
  gruvs::xor_into(k.data(), buf, n);
  const std::uint8_t r = fn(k.data(), len, rounds);
  if (r)
    std::memcpy(buf, k.data(), n);
  else
    gruvs::news(wxString::Format(_("error in %s"), name));
  return r;
}

}  // namespace

// The two sides run the same three steps in opposite order, which makes them differ although their
// chain constants are equal.
std::uint8_t develop_a(std::uint8_t* buf, int len, int rounds) {
  const step s1[] = {chain(17, 3), mix_copy, mix};
  const step s2[] = {mix, mix_copy, chain(17, 3)};
  return two_sided(buf, len, rounds, "develop_a", s1, s2, abcd_numbers);
}
// The buffer side uses perm in the middle where the copy side uses mix_copy; develop_c swaps these
// two.
std::uint8_t develop_b(std::uint8_t* buf, int len, int rounds) {
  const step s1[] = {chain(17, 5), perm, mix};
  const step s2[] = {mix, mix_copy, chain(17, 5)};
  return two_sided(buf, len, rounds, "develop_b", s1, s2, abcd_numbers);
}
std::uint8_t develop_c(std::uint8_t* buf, int len, int rounds) {
  const step s1[] = {chain(17, 7), mix_copy, mix};
  const step s2[] = {mix, perm, chain(17, 7)};
  return two_sided(buf, len, rounds, "develop_c", s1, s2, abcd_numbers);
}
// Both sides use perm in the middle, so only the order of chain and mix tells them apart.
std::uint8_t develop_d(std::uint8_t* buf, int len, int rounds) {
  const step s1[] = {chain(17, 11), perm, mix};
  const step s2[] = {mix, perm, chain(17, 11)};
  return two_sided(buf, len, rounds, "develop_a", s1, s2, abcd_numbers);
}
// Unlike a to d, both sides begin with a chain and end with mix. They differ in their chain
// constants and in the order of the two middle steps.
std::uint8_t develop_e(std::uint8_t* buf, int len, int rounds) {
  const step s1[] = {chain(17, 11), perm, mix_copy, mix};
  const step s2[] = {chain(19, 7), mix_copy, perm, mix};
  return two_sided(buf, len, rounds, "develop_e", s1, s2, e_numbers);
}
// Same shape and constants as develop_e, with mult_plain and add_plain in place of perm and
// mix_copy.
std::uint8_t develop_e2(std::uint8_t* buf, int len, int rounds) {
  const step s1[] = {chain(17, 11), mult_plain, add_plain, mix};
  const step s2[] = {chain(19, 7), add_plain, mult_plain, mix};
  return two_sided(buf, len, rounds, "develop_e", s1, s2, e_numbers);
}

std::uint8_t develop_x(std::uint8_t* buf, int len, int rounds, int paths) {
  return path_develop(buf, len, rounds, paths, false);
}
std::uint8_t develop_x2(std::uint8_t* buf, int len, int rounds, int paths) {
  return path_develop(buf, len, rounds, paths, true);
}

// The development covers the longer of srclen and outlen, and only then is the result cut to
// outlen. The caller owns the returned block and gets null on failure.
std::uint8_t* develop_b_malloc(int srclen, const std::uint8_t* src, int rounds, int outlen) {
  int W = 0;
  std::uint8_t* work = gruvs::cyclic_malloc(srclen, src, outlen, W);
  if (work == nullptr || !develop_b(work, W, rounds)) {
    gruvs::news(_("error in bytmixmalloc"));
    gruvs::free_wiped(work, W);
    return nullptr;
  }
  return gruvs::shrink_to(work, W, outlen);
}

std::uint8_t* develop_x_malloc(int srclen, const std::uint8_t* src, int rounds, int paths,
                               int outlen) {
  int W = 0;
  std::uint8_t* work = gruvs::cyclic_malloc(srclen, src, outlen, W);
  // A paths value outside 2 to 128 is rejected inside develop_x, so it also ends here, with the
  // work buffer wiped and freed.
  if (work == nullptr || !develop_x(work, W, rounds, paths)) {
    gruvs::news(_("error in bytmixmalloc"));
    gruvs::free_wiped(work, W);
    return nullptr;
  }
  return gruvs::shrink_to(work, W, outlen);
}

// Lays out its work bytes as kbytmixx does but develops them with develop_b and writes the window
// back over buf. buf changes only on success.
std::uint8_t develop_b_check(int len, std::uint8_t* buf, int extralen, const std::uint8_t* extra,
                             int rounds, int minlen, int keylen, const std::uint8_t* key) {
  if (len < 0 || extralen < 0) return 0;
  const std::uint32_t joined = std::uint32_t(len + extralen);
  const std::uint32_t W = joined > std::uint32_t(minlen) ? joined : std::uint32_t(minlen);
  dev_buf work(W);
  std::uint8_t r = 0;
  if (work.ok()) {
    gruvs::keyed_layout(work.data(), W, len, buf, extralen, extra, keylen, key);
    r = develop_b(work.data(), int(W), rounds);
  }
  // For len 16 and extralen 8 the window is bytes 4 to 19 of the 24 work bytes.
  if (r)
    std::memcpy(buf, work.data() + extralen / 2, sz(len));
  else
    gruvs::news(_("warning, something wrong in develop_b"));
  return r;
}

// In this and the wrappers below, buf keeps its bytes on failure even though the plain develop
// function works in place.
std::uint8_t k_develop_a(std::uint8_t* buf, int len, const std::uint8_t* key, int keylen,
                         int rounds) {
  return keyed_develop(buf, len, key, keylen, rounds, develop_a, "k_develop_a");
}
std::uint8_t k_develop_b(std::uint8_t* buf, int len, const std::uint8_t* key, int keylen,
                         int rounds) {
  return keyed_develop(buf, len, key, keylen, rounds, develop_b, "k_develop_b");
}
std::uint8_t k_develop_c(std::uint8_t* buf, int len, const std::uint8_t* key, int keylen,
                         int rounds) {
  return keyed_develop(buf, len, key, keylen, rounds, develop_c, "k_develop_c");
}
std::uint8_t k_develop_d(std::uint8_t* buf, int len, const std::uint8_t* key, int keylen,
                         int rounds) {
  return keyed_develop(buf, len, key, keylen, rounds, develop_d, "k_develop_d");
}
