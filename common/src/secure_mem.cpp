#include "common/secure_mem.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

void secure_wipe(void* p, std::size_t n) {
  if (p == nullptr || n == 0) return;
  volatile std::uint8_t* v = static_cast<volatile std::uint8_t*>(p);
  for (std::size_t i = 0; i < n; ++i) v[i] = 0;
  // keep the stores from being treated as dead
  __asm__ __volatile__("" : : "r"(p) : "memory");
}

void* secure_alloc(std::size_t n) {
  if (n == 0) n = 1;
  void* p = std::calloc(1, n);
  if (p == nullptr) return nullptr;
  // Locking can fail under a small RLIMIT_MEMLOCK; the block is still wiped
  // on release, so go on with it.
  (void)mlock(p, n);
  return p;
}

void secure_free(void* p, std::size_t n) {
  if (p == nullptr) return;
  if (n == 0) n = 1;
  secure_wipe(p, n);
  (void)munlock(p, n);
  std::free(p);
}

void* secure_realloc(void* p, std::size_t old_n, std::size_t new_n) {
  void* q = secure_alloc(new_n);
  if (q == nullptr) return nullptr;
  if (p != nullptr) {
    std::memcpy(q, p, old_n < new_n ? old_n : new_n);
    secure_free(p, old_n);
  }
  return q;
}

secure_bytes::secure_bytes(std::size_t n) {
  p_ = static_cast<std::uint8_t*>(secure_alloc(n));
  n_ = p_ ? n : 0;
}

secure_bytes::~secure_bytes() { clear(); }

bool secure_bytes::resize(std::size_t n) {
  if (n == n_) return true;
  void* q = secure_realloc(p_, n_, n);
  if (q == nullptr) return false;
  p_ = static_cast<std::uint8_t*>(q);
  n_ = n;
  return true;
}

void secure_bytes::clear() {
  secure_free(p_, n_);
  p_ = nullptr;
  n_ = 0;
}
