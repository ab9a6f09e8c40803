// memblo: a table of equal-sized heap blocks that a caller allocates once and
// lends to a long development as work space (develop_l_mb takes blocks 0 and
// 1 through k_develop_f4 number 6).
//
// A default-constructed memblo is zeroed: not assigned, no table. assign()
// allocates the table and every block (raw bytes) and sets `assigned`; on a
// failure it reports "memblo assignement failed(1)" / "(2)" and leaves the
// memblo unassigned. block(i) gives block i, or null after "illegal request in
// memblo". The destructor frees what is held. Borrowers never free blocks.
// One memblo serves one operation on one thread at a time.
#pragma once

#include <cstdint>

struct memblo {
  std::uint8_t assigned = 0;
  std::uint8_t** blocks = nullptr;
  std::int32_t blosiz = 0;
  std::int32_t count = 0;

  memblo() = default;
  memblo(const memblo&) = delete;
  memblo& operator=(const memblo&) = delete;
  ~memblo();

  void assign(std::int32_t block_size, std::int32_t block_count);
  std::uint8_t* block(std::int32_t index);
  // Frees every block and allocates new_count blocks of blosiz bytes; 1, or 0
  // after a message with the memblo unassigned.
  std::uint8_t reassign(std::int32_t new_count);
};
