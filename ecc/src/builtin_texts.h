// The texts a built-in domain is set from, and the setter that parses them.
// Internal to qk_ecc (the tests feed it texts of their own).
#pragma once

#include <cstdint>

#include "ecc/ellpoint.h"

namespace ecc_internal {

// Six hexadecimal texts, most significant digit first. An empty a stands
// for a = p - 3.
struct builtin_texts {
  const char* name;
  const char* a;
  const char* b;
  const char* p;
  const char* q;
  const char* gx;
  const char* gy;
  std::uint8_t a_m3;
};

// a, b, p parsed; a, b reduced modulo p (or a := p - 3); q, G (finite),
// the name and a_m3 set. No curve or primality test, no reduction tables.
void set_builtin_texts(ell_domain& d, const builtin_texts& t);

}  // namespace ecc_internal
