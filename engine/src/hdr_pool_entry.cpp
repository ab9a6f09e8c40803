// The header-stream and join entry points that take the program's pool, in
// a file of their own (as the cipher entry points are), so that only
// programs that hold a pool link it.
#include "engine/file_join.h"
#include "engine/hdr_stream.h"
#include "engine/pool_tap.h"

bool encipher_hdr_by_algo(rand_pool& pool, const wxString& cipher_path,
                          const wxString& header_path, const wxString& plain_path,
                          const std::uint8_t* key, int keylen, int rounds, int depth, int half,
                          int chaining, const wxString& name, bool progress) {
  rand_pool_tap tap(pool);
  return encipher_hdr_by_algo(tap, cipher_path, header_path, plain_path, key, keylen, rounds,
                              depth, half, chaining, name, progress);
}

bool join_files_ex(rand_pool& pool, const wxString& pilot, const wxString& trailing,
                   const wxString& output, const wxString& text, std::uint64_t count) {
  rand_pool_tap tap(pool);
  return join_files_ex(tap, pilot, trailing, output, text, count);
}
