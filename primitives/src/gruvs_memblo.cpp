/*
 * Owns a table of equally sized, separately allocated heap blocks and lends out raw pointers to
 * them. assign or reassign must succeed before block returns one, and both free the old blocks
 * first, so earlier pointers and contents are lost. A failed allocation releases everything and
 * leaves assigned at 0.
 */
#include <cstdlib>
#include <wx/intl.h>

#include "gruvs_util.h"
#include "primitives/memblo.h"

namespace {
void free_blocks(memblo& m, std::int32_t upto) {
  for (std::int32_t i = 0; i < upto; ++i) {
    std::free(m.blocks[i]);
    m.blocks[i] = nullptr;
  }
}
std::uint8_t* new_block(std::int32_t size) {
  // malloc(0) may return null, so one byte is requested instead and null always means failure.
  return static_cast<std::uint8_t*>(std::malloc(size > 0 ? std::size_t(size) : 1));
}
}  // namespace

memblo::~memblo() {
  if (blocks == nullptr) return;
  free_blocks(*this, count);
  std::free(blocks);
}

void memblo::assign(std::int32_t block_size, std::int32_t block_count) {
  if (blocks != nullptr) {  // a second assign replaces the first
    free_blocks(*this, count);
    std::free(blocks);
    blocks = nullptr;
  }
  assigned = 0;
  count = block_count;
  blosiz = block_size;
  blocks = block_count > 0
               ? static_cast<std::uint8_t**>(std::calloc(std::size_t(block_count), sizeof(std::uint8_t*)))
               : nullptr;
  if (blocks == nullptr) {
    gruvs::news(_("memblo assignement failed(1)"));
    return;
  }
  for (std::int32_t i = 0; i < count; ++i) {
    blocks[i] = new_block(blosiz);
    if (blocks[i] == nullptr) {
      gruvs::news(_("memblo assignement failed(2)"));
      // Only blocks below i exist: a failure at i = 2 frees 0 and 1.
      free_blocks(*this, i);
      std::free(blocks);
      blocks = nullptr;
      assigned = 0;
      return;
    }
  }
  assigned = 1;
}

std::uint8_t* memblo::block(std::int32_t index) {
  if (assigned == 0 || index < 0 || index >= count) {
    gruvs::news(_("illegal request in memblo"));
    return nullptr;
  }
  return blocks[index];
}

std::uint8_t memblo::reassign(std::int32_t new_count) {
  // Must run under the old count, before a shrinking realloc drops the tail pointers.
  if (blocks != nullptr) free_blocks(*this, count);
  void* grown = new_count > 0 ? std::realloc(blocks, std::size_t(new_count) * sizeof(std::uint8_t*))
                              : nullptr;
  if (grown == nullptr) {
    // A failed realloc leaves the old table allocated; a new_count of zero or less also ends here.
    std::free(blocks);
    blocks = nullptr;
    assigned = 0;
    gruvs::news(_("memblo reassignement failed(1)"));
    return 0;
  }
  blocks = static_cast<std::uint8_t**>(grown);
  count = new_count;
  for (std::int32_t i = 0; i < count; ++i) blocks[i] = nullptr;
  for (std::int32_t i = 0; i < count; ++i) {
    blocks[i] = new_block(blosiz);
    if (blocks[i] == nullptr) {
      gruvs::news(_("memblo assignement failed(2)"));
      free_blocks(*this, i);
      std::free(blocks);
      blocks = nullptr;
      assigned = 0;
      return 0;
    }
  }
  assigned = 1;
  return 1;
}
