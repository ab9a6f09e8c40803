// AES-256 from mbed TLS, as the block engine uses it: one key schedule per
// run (encipher or decipher direction), single 16-byte blocks, and CBC over
// runs of whole blocks with the chaining vector carried by the caller.
//
// Every operation returns true on success. A false result means the library
// refused (bad key length, not set up for that direction); the caller
// reports it. The context is wiped when the object dies or is re-keyed.
#pragma once

#include <cstddef>
#include <cstdint>

#include <mbedtls/aes.h>

constexpr std::size_t aes_block_bytes = 16;
constexpr std::size_t aes256_key_bytes = 32;

class aes256 {
public:
  aes256();
  ~aes256();
  aes256(const aes256&) = delete;
  aes256& operator=(const aes256&) = delete;

  bool set_encipher_key(const std::uint8_t* key);  // 32 bytes
  bool set_decipher_key(const std::uint8_t* key);  // 32 bytes

  // One block; in and out may be the same buffer.
  bool encipher_block(const std::uint8_t* in, std::uint8_t* out);
  bool decipher_block(const std::uint8_t* in, std::uint8_t* out);

  // bytes is a multiple of 16. chain holds the previous cipher block (the
  // starting vector at first) and is left holding the last cipher block.
  bool cbc_encipher(std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out,
                    std::size_t bytes);
  bool cbc_decipher(std::uint8_t* chain, const std::uint8_t* in, std::uint8_t* out,
                    std::size_t bytes);

private:
  mbedtls_aes_context ctx_;
  enum class dir { none, enc, dec } dir_ = dir::none;
};
