// The OpenSSL peer of the key-store benchmarks: a store file's bytes
// enciphered with AES-256-CBC and authenticated with HMAC-SHA-512 under keys
// drawn once per peer (RAND_bytes).
//
// encipher(k, text): the cipher text of `text` (PKCS#7 padded).
// mac_of(k, data, n, md): the 64-byte HMAC of the n bytes into md.
// decipher(k, body, plain): body deciphered into plain (resized by the
//   caller to at least body.size() + 32); false when the padding is wrong.
#pragma once

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <cstddef>
#include <string>
#include <vector>

namespace openssl_store_peer {

struct ossl_keys {
  unsigned char aes[32], iv[16], mac[64];
  ossl_keys() {
    RAND_bytes(aes, sizeof aes);
    RAND_bytes(iv, sizeof iv);
    RAND_bytes(mac, sizeof mac);
  }
};

inline std::vector<unsigned char> encipher(const ossl_keys& k, const std::string& text) {
  std::vector<unsigned char> out(text.size() + 32);
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  int n = 0, m = 0;
  EVP_EncryptInit_ex(c, EVP_aes_256_cbc(), nullptr, k.aes, k.iv);
  EVP_EncryptUpdate(c, out.data(), &n, reinterpret_cast<const unsigned char*>(text.data()),
                    int(text.size()));
  EVP_EncryptFinal_ex(c, out.data() + n, &m);
  EVP_CIPHER_CTX_free(c);
  out.resize(std::size_t(n + m));
  return out;
}

inline void mac_of(const ossl_keys& k, const unsigned char* data, std::size_t n,
                   unsigned char* md) {
  unsigned int len = 0;
  HMAC(EVP_sha512(), k.mac, sizeof k.mac, data, n, md, &len);
}

inline bool decipher(const ossl_keys& k, const std::vector<unsigned char>& body,
                     std::vector<unsigned char>& plain) {
  EVP_CIPHER_CTX* c = EVP_CIPHER_CTX_new();
  int n = 0, m = 0;
  EVP_DecryptInit_ex(c, EVP_aes_256_cbc(), nullptr, k.aes, k.iv);
  EVP_DecryptUpdate(c, plain.data(), &n, body.data(), int(body.size()));
  const bool ok = EVP_DecryptFinal_ex(c, plain.data() + n, &m) == 1;
  EVP_CIPHER_CTX_free(c);
  return ok;
}

}  // namespace openssl_store_peer
