// Memory for secrets (login key, private keys, ephemeral keys, the pool).
//
// secure_alloc(n)     -> n zeroed bytes, locked in RAM where the system lets
//                        us (mlock); null only when the heap is exhausted.
// secure_free(p, n)   -> wipes the n bytes, unlocks and frees; p may be null.
// secure_realloc(p, old_n, new_n)
//                     -> a new block holding min(old_n, new_n) bytes of p (the
//                        rest zeroed); the old block is wiped and freed. Never
//                        realloc(), which could leave a copy behind.
// secure_wipe(p, n)   -> overwrites with zeros in a way the compiler keeps.
//
// secure_bytes is an owning, move-only buffer over these routines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

void secure_wipe(void* p, std::size_t n);
void* secure_alloc(std::size_t n);
void secure_free(void* p, std::size_t n);
void* secure_realloc(void* p, std::size_t old_n, std::size_t new_n);

class secure_bytes {
public:
  secure_bytes() = default;
  explicit secure_bytes(std::size_t n);
  ~secure_bytes();
  secure_bytes(const secure_bytes&) = delete;
  secure_bytes& operator=(const secure_bytes&) = delete;
  secure_bytes(secure_bytes&& o) noexcept : p_(o.p_), n_(o.n_) { o.p_ = nullptr; o.n_ = 0; }
  secure_bytes& operator=(secure_bytes&& o) noexcept {
    if (this != &o) { clear(); std::swap(p_, o.p_); std::swap(n_, o.n_); }
    return *this;
  }

  std::uint8_t* data() { return p_; }
  const std::uint8_t* data() const { return p_; }
  std::size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  std::uint8_t& operator[](std::size_t i) { return p_[i]; }
  const std::uint8_t& operator[](std::size_t i) const { return p_[i]; }

  // Keeps the leading bytes; new bytes are zero. False when out of memory
  // (the buffer is then unchanged).
  bool resize(std::size_t n);
  void wipe() { secure_wipe(p_, n_); }
  void clear();  // wipe and release

private:
  std::uint8_t* p_ = nullptr;
  std::size_t n_ = 0;
};
