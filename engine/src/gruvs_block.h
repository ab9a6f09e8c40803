// The Gruvs block hash of thirteen names (numbers 2 to 14), shared by the
// file hash by name and the keyed file hash.
//
// The hashed range (R bytes) is cut into n = ceil(R / L) blocks; the FIRST
// block is the short one (L - P bytes, P = L * n - R) and is padded. P enters
// the one-way steps of the numbers 7 to 14 as 4 bytes, least significant
// first. One block: three one-block rounds; several: three first-block
// rounds, then one chained step per further block (2 rounds, 3 for the last).
// The digest is the work block A, or the chain block B for the numbers 12 to
// 14 when there were several blocks (always, in the keyed form).
//
// Keyed form (keys given): the padded first block is co-developed with the
// raw key's whole buffer before its rounds, and the work block with the
// developed key's whole buffer after the last block.
//
// Any short read or failing step ends the hash with false after its report;
// the result is then unchanged.
#pragma once

#include <cstdint>

#include <wx/string.h>

class longnumber;

namespace eng {

class file_in;

struct block_hash_keys {
  const std::uint8_t* first = nullptr;  // raw key, whole buffer
  std::uint32_t first_len = 0;
  const std::uint8_t* last = nullptr;   // developed key, whole buffer
  std::uint32_t last_len = 0;
};

struct block_hash_request {
  std::uint32_t L = 0;                    // digest and block length, >= 1
  wxString name;                          // unknown names hash as "Gruvs_lc"
  bool reporting = false;
  std::int32_t offset = 0;                // leading bytes left out
  const block_hash_keys* keys = nullptr;  // null: the unkeyed hash
  // The file length the caller has already taken (keyed form), or -1 to take
  // it again here and refuse a file that has become too short.
  std::int64_t known_length = -1;
};

// `in` is the caller's open (or failed) stream, still at its start. Assigns
// the work area, checks the stream, skips the offset, opens the progress
// display, maps the name and runs the hash.
bool run_block_hash(longnumber& result, file_in& in, const block_hash_request& rq);

}  // namespace eng
