/*
 * Wraps one mbed TLS AES context whose key schedule serves a single direction, recorded in dir_. A
 * key setter must succeed before any block or CBC call, and a call for the other direction returns
 * false.
 */
#include "aes_wrap.h"

aes256::aes256() { mbedtls_aes_init(&ctx_); }
aes256::~aes256() { mbedtls_aes_free(&ctx_); }

bool aes256::set_encipher_key(const std::uint8_t* key) {
  mbedtls_aes_free(&ctx_);
  mbedtls_aes_init(&ctx_);
  // Stays none if the library refuses the key, so a failed re-key can't leave the previous
  // direction usable.
  dir_ = dir::none;
  if (mbedtls_aes_setkey_enc(&ctx_, key, unsigned(aes256_key_bytes * 8)) != 0) return false;
  dir_ = dir::enc;
  return true;
}

bool aes256::set_decipher_key(const std::uint8_t* key) {
  mbedtls_aes_free(&ctx_);
  mbedtls_aes_init(&ctx_);
  dir_ = dir::none;
  // Deciphering needs its own round-key schedule, so changing direction means setting the key
  // again.
  if (mbedtls_aes_setkey_dec(&ctx_, key, unsigned(aes256_key_bytes * 8)) != 0) return false;
  dir_ = dir::dec;
  return true;
}

bool aes256::encipher_block(const std::uint8_t* in, std::uint8_t* out) {
  if (dir_ != dir::enc) return false;
  return mbedtls_aes_crypt_ecb(&ctx_, MBEDTLS_AES_ENCRYPT, in, out) == 0;
}

bool aes256::decipher_block(const std::uint8_t* in, std::uint8_t* out) {
  if (dir_ != dir::dec) return false;
  return mbedtls_aes_crypt_ecb(&ctx_, MBEDTLS_AES_DECRYPT, in, out) == 0;
}

bool aes256::cbc_encipher(std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out,
                          std::size_t bytes) {
  // 40 bytes are refused (40 % 16 = 8) before chain or out is touched; zero bytes succeed with
  // chain unchanged.
  if (dir_ != dir::enc || bytes % aes_block_bytes != 0) return false;
  if (bytes == 0) return true;
  return mbedtls_aes_crypt_cbc(&ctx_, MBEDTLS_AES_ENCRYPT, bytes, chain, in, out) == 0;
}

bool aes256::cbc_decipher(std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out,
                          std::size_t bytes) {
  if (dir_ != dir::dec || bytes % aes_block_bytes != 0) return false;
  if (bytes == 0) return true;
  // The next chain value comes from in, so runs must follow stream order: 32 + 32 bytes then equal
  // one call of 64.
  return mbedtls_aes_crypt_cbc(&ctx_, MBEDTLS_AES_DECRYPT, bytes, chain, in, out) == 0;
}
