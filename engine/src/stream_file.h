// The file forms of the stream ciphers around the loop of stream_loop.h.
//
// open_stream_input: the file to encipher (cipher_file false) or decipher;
// "File does not exist!!\nAborting." / "Cipherfile does not exist!!\n
// Aborting." for 2 seconds when there is no such file; false then and when
// it cannot be opened.
//
// fixed_stream_cipher: a stream cipher of one block length whose name must
// be given exactly ("threefish", "chimera"); its whole-file operations:
// - fixed_stream_encipher: path into path + marker;
// - fixed_stream_decipher: the body at `offset` of path into out_path, or,
//   out_path null, into the plain path by the marker (plain_path_by_marker).
// Checks, in this order: path and key present, the name (wrong_name, 10 s),
// the block length (wrong_block, 10 s), the path length (no message), the
// file; on deciphering an IV block beyond the end is "Error, couldn't get
// IV". Results: 1 when the output was written, 0 on every failure after its
// message where it has one; a failure leaves no output and keeps an older
// file of that name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <wx/string.h>

#include "cipher_io.h"
#include "engine/pool_tap.h"
#include "stream_loop.h"

bool open_stream_input(const std::string& path, bool cipher_file, cipher_input& in);

struct fixed_stream_cipher {
  const char* name;         // compared translated
  const char* marker;
  int block;                // the one `half` taken
  const char* wrong_name;   // texts, shown translated
  const char* wrong_block;
  std::size_t encipher_path_max;
  std::size_t decipher_path_max;
  // The key stream, null after its message.
  std::unique_ptr<key_stream> (*keys)(const std::uint8_t* key, int keylen, int iv_mode,
                                      bool encipher);
};

// out_path null: the derived name (path + marker).
int fixed_stream_encipher(const fixed_stream_cipher& c, pool_tap& pool, const char* path,
                          const char* out_path, const std::uint8_t* key, int keylen, int half, int iv_mode,
                          const wxString& name, bool progress);
int fixed_stream_decipher(const fixed_stream_cipher& c, std::uint64_t offset, const char* path,
                          const std::string* out_path, const std::uint8_t* key, int keylen,
                          int half, int iv_mode, const wxString& name, bool progress);
