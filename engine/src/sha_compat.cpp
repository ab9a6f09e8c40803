/*
 * Computes one-shot HMACs through mbed TLS's generic digest layer: each public call turns its flag
 * into a digest type, and a shared helper looks that type up and runs the HMAC. No state is kept
 * between calls.
 */
#include "sha_compat.h"

#include <mbedtls/md.h>

namespace eng {

namespace {
int hmac(mbedtls_md_type_t type, const std::uint8_t* key, std::size_t key_len,
         const std::uint8_t* input, std::size_t input_len, std::uint8_t* mac) {
  const mbedtls_md_info_t* info = mbedtls_md_info_from_type(type);
  // A digest left out of the mbed TLS build has no info record.
  if (info == nullptr) return MBEDTLS_ERR_MD_FEATURE_UNAVAILABLE;
  return mbedtls_md_hmac(info, key, key_len, input, input_len, mac);
}
}  // namespace

int sha2_hmac(const std::uint8_t* key, std::size_t key_len, const std::uint8_t* input,
              std::size_t input_len, std::uint8_t* mac, int is224) {
  // Any nonzero flag selects SHA-224, which writes 28 bytes to mac instead of 32.
  return hmac(is224 ? MBEDTLS_MD_SHA224 : MBEDTLS_MD_SHA256, key, key_len, input, input_len, mac);
}

int sha4_hmac(const std::uint8_t* key, std::size_t key_len, const std::uint8_t* input,
              std::size_t input_len, std::uint8_t* mac, int is384) {
  return hmac(is384 ? MBEDTLS_MD_SHA384 : MBEDTLS_MD_SHA512, key, key_len, input, input_len, mac);
}

}  // namespace eng
