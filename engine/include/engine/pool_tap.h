// The cipher writers' one contact with the random pool: the padding bytes of
// the block ciphers are drawn one at a time (next_byte), the IV blocks of the
// stream ciphers as a run (get_bytes). Both return false when the pool could
// not serve the draw (it has reported why); the writer then stops.
//
// The entry points take the program's rand_pool and wrap it in
// rand_pool_tap; tests hand in a tap of their own to fix the bytes drawn.
#pragma once

#include <cstdint>

struct rand_pool;

class pool_tap {
public:
  virtual ~pool_tap() = default;
  virtual bool next_byte(std::uint8_t& out) = 0;
  virtual bool get_bytes(std::uint8_t* out, int count) = 0;
};

// The program's pool behind the tap (drawn from on the calling thread only).
class rand_pool_tap : public pool_tap {
public:
  explicit rand_pool_tap(rand_pool& pool) : pool_(pool) {}
  bool next_byte(std::uint8_t& out) override;
  bool get_bytes(std::uint8_t* out, int count) override;

private:
  rand_pool& pool_;
};
