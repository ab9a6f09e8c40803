// The SHA-2 and HMAC calls the file digests are written against (the older
// sha2_* / sha4_* interface: starts, update, finish, one-shot HMAC), mapped
// onto mbed TLS 2.28 (mbedtls_sha256_*_ret, mbedtls_sha512_*_ret,
// mbedtls_md_hmac).
//
// sha2_* is SHA-256 (is224 = 1: SHA-224), sha4_* is SHA-512 (is384 = 1:
// SHA-384). Every call returns 0 on success and mbed TLS's error code
// otherwise; the digest is written only on success. A context is wiped when
// it is destroyed. Shows nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include <mbedtls/sha256.h>
#include <mbedtls/sha512.h>

namespace eng {

constexpr std::size_t sha2_digest_bytes = 32;
constexpr std::size_t sha4_digest_bytes = 64;

class sha2_context {
public:
  sha2_context() { mbedtls_sha256_init(&ctx_); }
  ~sha2_context() { mbedtls_sha256_free(&ctx_); }
  sha2_context(const sha2_context&) = delete;
  sha2_context& operator=(const sha2_context&) = delete;

  int starts(int is224) { return mbedtls_sha256_starts_ret(&ctx_, is224); }
  int update(const std::uint8_t* data, std::size_t n) {
    return mbedtls_sha256_update_ret(&ctx_, data, n);
  }
  int finish(std::uint8_t* digest) { return mbedtls_sha256_finish_ret(&ctx_, digest); }

private:
  mbedtls_sha256_context ctx_;
};

class sha4_context {
public:
  sha4_context() { mbedtls_sha512_init(&ctx_); }
  ~sha4_context() { mbedtls_sha512_free(&ctx_); }
  sha4_context(const sha4_context&) = delete;
  sha4_context& operator=(const sha4_context&) = delete;

  int starts(int is384) { return mbedtls_sha512_starts_ret(&ctx_, is384); }
  int update(const std::uint8_t* data, std::size_t n) {
    return mbedtls_sha512_update_ret(&ctx_, data, n);
  }
  int finish(std::uint8_t* digest) { return mbedtls_sha512_finish_ret(&ctx_, digest); }

private:
  mbedtls_sha512_context ctx_;
};

// One-shot HMAC (RFC 2104) over SHA-256 / SHA-224 and SHA-512 / SHA-384.
int sha2_hmac(const std::uint8_t* key, std::size_t key_len, const std::uint8_t* input,
              std::size_t input_len, std::uint8_t* mac, int is224);
int sha4_hmac(const std::uint8_t* key, std::size_t key_len, const std::uint8_t* input,
              std::size_t input_len, std::uint8_t* mac, int is384);

}  // namespace eng
