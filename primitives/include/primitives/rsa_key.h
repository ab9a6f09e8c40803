// The legacy RSA key record: a plain record of numbers and texts.
//
// The record owns its numbers; each starts as 0 with a capacity of 8 bytes,
// the private exponent and the two primes in locked memory (wiped when freed).
// It is built, tested, copied and cleared by the engine's RSA operations
// (engine/rsa_ops.h); the RSA-wrapped block file cipher
// (primitives/rsa_file_cipher.h) only reads it.
//
// state: 0 not verified (the default record, or a pair whose test failed);
//        1 public key only, untested;
//        2 key pair that passed the test with plain modular powers;
//        3 key pair with its primes that passed the test through the Chinese
//          remainder theorem (powers with the private exponent go over p, q).
// blosiz: a block size in bytes kept with the key and held below the
//        modulus' byte length (check_blosiz); the file cipher uses it as the
//        length of the file key it wraps.
#pragma once

#include <cstdint>

#include <wx/string.h>

#include "bignum/longnumber.h"

struct rsa_key {
  static constexpr std::uint32_t number_bytes = 8;  // capacity of a fresh number

  std::uint8_t state = 0;
  longnumber e{number_bytes};        // public exponent
  longnumber n{number_bytes};        // modulus
  longnumber d{number_bytes, true};  // private exponent; 0 in a public record
  longnumber p{number_bytes, true};  // first prime (only from the primes)
  longnumber q{number_bytes, true};  // second prime (only from the primes)
  std::uint32_t blosiz = 0;
  wxString id;    // key id; names the export file
  wxString name;  // key holder's name

  rsa_key() = default;
  rsa_key(const rsa_key&) = delete;
  rsa_key& operator=(const rsa_key&) = delete;
};

// The name the file cipher's side of the code knows the record by.
using rsa_keyset = rsa_key;
