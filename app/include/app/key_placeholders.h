// The placeholder key records the program runs on while no real key is
// chosen, and the one test that recognises them.
//
// - make_startup_placeholder: d = 42, id and holder "42", Q = d·G on the
//   domain (the current private key from construction until a key is
//   chosen).
// - the inactivity wipe leaves privky_init_dummy's record (d the filler
//   value, id "BSE", Q the point at infinity).
// - is_placeholder_key recognises both by their id and scalar. No tool may
//   sign, stamp or decipher with either.
#pragma once

#include <cstdint>

#include "ecc/ellpoint.h"
#include "ecc/key_records.h"

inline constexpr std::uint32_t startup_placeholder_d = 42;
inline constexpr const char* startup_placeholder_id = "42";

void make_startup_placeholder(ell_privkey& k, const ell_domain& dom);
bool is_placeholder_key(ell_privkey& k);
