// The one table of symmetric file-cipher names: for each name its engine
// family, the marker appended to a cipher file's path, its algo_code and,
// for the block ciphers, how the key is prepared; and the parameter triples
// (rounds, depth, half) that the callers of the engine use with each name.
//
// find_cipher(name)      -> the entry whose name equals `name` exactly (case
//                           counting, no trimming), or null. Each literal is
//                           taken through the translation lookup first.
// find_block_cipher(name)-> the same among the block names only (the Gruvs
//                           Feistel names and "aes"), else null.
// caller_triple(name, caller, out)
//                        -> true with the caller's triple for that name;
//                           false where that caller refuses the name or does
//                           not offer it. An unknown name gets the locking
//                           triple 4, 2, 65 (the engine then refuses it).
//
// A cipher file records neither name nor triple: whoever deciphers passes
// the same name and triple that were used to encipher. Nothing here shows a
// message or keeps state.
#pragma once

#include <cstdint>
#include <wx/string.h>

#include "common/algo_names.h"

enum class cipher_family : std::uint8_t {
  counter_mt,  // F_cnt counter mode, key stream on worker threads
  flight,      // counter mode on the calling thread
  threefish,   // Threefish-1024 in counter mode
  gruvfish,    // "chimera": Threefish and Gruvs key streams together
  feistel,     // Gruvs Feistel block cipher (CBC)
  aes,         // AES-256 (CBC)
};

// How a block cipher makes its working key and round-key bytes.
enum class key_prep : std::uint8_t {
  none,      // stream families prepare their keys themselves
  bytmix6,   // Yeffg_7_1, Gruvs_3
  gruvs_4,
  gruvs_5,
  gruvs_x2,
  gruvs_x5,
  gruvs_o2,
  gruvs_o5,
  gruvs_l,   // Gruvs_l, Gruvs_ls
  aes,
  gruvs_l3,
  gruvs_lc,
  gruvs_ld,
  gruvs_lb,
};

struct cipher_info {
  const char* name;
  cipher_family family;
  const char* marker;  // appended to the plain path, no separator
  algo_code code;      // get_algo_code(name); 1001 for aes and F_cnt names
  key_prep prep;
  // Counter-mode and flight names: the algo_code of the key stream and IV
  // block (the primary); -1 for the other families.
  algo_code primary_code;
  const char* primary_name;  // "Gruvs_lc" ... for the F_cnt names, else the name
};

const cipher_info* find_cipher(const wxString& name);
const cipher_info* find_block_cipher(const wxString& name);

// Every entry in the order in which the encipher entry tests names.
const cipher_info* cipher_table_begin();
const cipher_info* cipher_table_end();

inline bool is_block_family(cipher_family f) {
  return f == cipher_family::feistel || f == cipher_family::aes;
}

// Block lengths.
constexpr int aes_half_bytes = 8;         // "aes" always works on 16-byte blocks
constexpr int min_feistel_half_bytes = 26;  // half 25 or less fails silently
constexpr int threefish_stream_block_bytes = 128;
constexpr int gruvfish_stream_block_bytes = 512;
// Round-key bytes of "aes": 16 bytes starting vector, then the 32-byte key.
constexpr int aes_iv_bytes = 16;
constexpr int aes_key_bytes = 32;
constexpr int aes_key_material_bytes = aes_iv_bytes + aes_key_bytes;

struct cipher_triple {
  int rounds;
  int depth;
  int half;
};

enum class cipher_caller : std::uint8_t {
  locking,        // lock / unlock of files by name (both directions)
  store_writer,   // writer of the authenticated key-store files
  password_tool,  // the password file cipher
};

bool caller_triple(const wxString& name, cipher_caller caller, cipher_triple& out);
