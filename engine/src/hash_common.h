// Pieces shared by the file hashes, keyed hashes and ".mac" files.
#pragma once

#include <cstdint>
#include <cstring>

#include <wx/string.h>

class longnumber;

namespace eng {

// Files are read in pieces of this size where the algorithm does not fix a
// block (the standard digests).
constexpr std::size_t read_chunk_bytes = std::size_t(1) << 20;
// The logical read block of JH and Skein (their progress counts these).
constexpr int digest_block_bytes = 4000;

// File-hash padding of a block of L bytes of which k (1 <= k <= L) were read:
// byte i (k <= i < L) becomes (i mod 256) XOR byte (i mod k).
void pad_block(std::uint8_t* block, std::uint32_t k, std::uint32_t L);

// A[i] ^= X[L - 1 - i] for every i.
void mirror_xor(std::uint8_t* A, const std::uint8_t* X, std::uint32_t L);

// The empty-file dummy into a number (set_utf8).
void set_empty_dummy(longnumber& result);

// Digest bytes into a number that already has room for them: zero, copy from
// byte 0 upward, recount.
void set_digest_bytes(longnumber& result, const std::uint8_t* digest, std::uint32_t n);

// The standard digests' and keyed hashes' path rule: a path of more than
// max_digest_path_chars characters is refused (message when show is set).
bool digest_path_ok(const wxString& path, bool show);

// "File: " + path + " is not readable" when the file does not exist.
bool digest_file_exists(const wxString& path, bool show);

// The names compared through the translation lookup.
bool name_is(const wxString& name, const char* literal);

}  // namespace eng
