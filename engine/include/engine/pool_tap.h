// The cipher writers' one contact with the random pool: the padding bytes of
// the block ciphers are drawn one at a time (next_byte), the IV blocks of the
// stream ciphers as a run (get_bytes). The entry points that take the
// program's pool wrap it in a tap; tests hand in a tap of their own to fix
// the bytes drawn.
#pragma once

#include <cstdint>

class pool_tap {
public:
  virtual ~pool_tap() = default;
  virtual std::uint8_t next_byte() = 0;
  virtual void get_bytes(std::uint8_t* out, int count) = 0;
};
