// The longnumber members that draw from the random pool: random numbers of
// a length or below a bound, and the Miller-Rabin primality test.
//
// When the pool cannot hand out bytes (it could not be initialised, or it
// failed to develop) the number is left zero and the pool has reported;
// makerand never gives zero otherwise, and a primality round whose base
// cannot be drawn counts as failed.
#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/report.h"
#include "primitives/rand_pool.h"

namespace {

constexpr std::uint32_t trial_bound = 200;  // small primes tried before any round
constexpr int negative_seconds = 3;

bool all_zero(const std::uint8_t* p, std::uint32_t n) {
  for (std::uint32_t i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

bool is_one(longnumber& x) {
  x.setsize(false);
  return x.used == 1 && x.buf[0] == 1;
}

}  // namespace

void longnumber::makerand(std::int32_t n, rand_pool& pool) {
  if (n < 0) {
    throw_msg(_("negative bytenumber does not\nmake sense\nAborting makerandom!"),
              negative_seconds);
    return;
  }
  const std::uint32_t k = std::uint32_t(n);
  if (!resize(k + 2, false)) {
    news_message(_("err in makerand"));
    return;
  }
  buf[k] = 0;
  buf[k + 1] = 0;
  if (k > 0 && !pool.get_bytes(n, buf)) {
    setzero();
    return;
  }
  // Neither a zero count nor an all-zero draw gives zero: both give 1.
  if (all_zero(buf, k)) buf[0] = 1;
  counted = 0;
  setsize(true);
}

void longnumber::makerand_b(longnumber& bound, rand_pool& pool) {
  bound.setsize(true);
  const std::uint32_t L = bound.used;
  if (!resize(L + 1, false)) {
    news_message(_("err in makerand"));
    return;
  }
  buf[L] = 0;
  if (L == 0) {
    buf[0] = 1;
    counted = 0;
    setsize(true);
    return;
  }
  if (!pool.get_bytes(int(L), buf)) {
    setzero();
    return;
  }
  if (all_zero(buf, L)) buf[0] = 1;
  // Fold the top byte below the bound's (never zero) top byte.
  std::uint8_t& e = buf[L - 1];
  const std::uint8_t f = bound.buf[L - 1];
  if (e > f) {
    e = std::uint8_t(e % f);
  } else if (e == f) {
    e = std::uint8_t(e - 1);
  }
  counted = 0;
  setsize(true);
}

int longnumber::isp_round(rand_pool& pool) {
  setsize(true);
  if (used == 0 || (buf[0] & 1) == 0) return (used == 1 && buf[0] == 2) ? 1 : 0;
  if (used == 1 && buf[0] == 1) return 0;

  // x - 1 = d * 2^s with d odd.
  longnumber xm1(8, secure_);
  longnumber d(8, secure_);
  if (!xm1.copy(*this, false) || !d.copy(*this, false)) {
    news_message(_("error isp#1"));
    return 0;
  }
  xm1.decrement();
  xm1.setsize(true);
  const std::int32_t s = xm1.lowbit();
  d.decrement();
  d.shr_bitwise(std::uint32_t(s));
  d.setsize(true);

  // The base: used - 1 random bytes (at least one), below x and not zero.
  const std::int32_t k = used > 1 ? std::int32_t(used - 1) : 1;
  longnumber y(8, secure_);
  do {
    y.makerand(k, pool);
    if (pool.draw_failed()) return 0;
    y.setsize(false);
  } while (y.used == 0 || y.compare(*this) >= 0);

  longnumber scratch(8, false);
  y.powmod(d, *this);
  if (is_one(y) || y.compare(xm1) == 0) return 1;
  for (std::int32_t i = 1; i < s; ++i) {
    y.multnum(*this, &scratch);
    if (is_one(y)) return 0;
    if (y.compare(xm1) == 0) return 1;
  }
  return 0;
}

int longnumber::isprime(std::int32_t rounds, rand_pool& pool) {
  if (small_prime_test(trial_bound) == 0) return 0;
  for (std::int32_t i = 0; i < rounds; ++i)
    if (isp_round(pool) == 0) return 0;
  return 1;
}
