#include "engine/pool_tap.h"

#include "engine/cipher_dispatch.h"

#include "primitives/rand_pool.h"

bool rand_pool_tap::next_byte(std::uint8_t& out) {
  out = pool_.next_byte();
  return !pool_.draw_failed();
}

bool rand_pool_tap::get_bytes(std::uint8_t* out, int count) {
  return pool_.get_bytes(count, out) == 1;
}

// The entry points that take the program's pool live here, beside the tap,
// so that only programs that hold a pool link it.
bool encipher_by_algo(rand_pool& pool, const char* path, const std::uint8_t* key, int keylen,
                      int rounds, int depth, int half, int chaining, const wxString& name,
                      bool progress) {
  rand_pool_tap tap(pool);
  return encipher_by_algo(tap, path, key, keylen, rounds, depth, half, chaining, name, progress);
}

bool encipher_by_algo_to(rand_pool& pool, const char* path, const char* out_path,
                         const std::uint8_t* key, int keylen, int rounds, int depth, int half,
                         int chaining, const wxString& name, bool progress) {
  rand_pool_tap tap(pool);
  return encipher_by_algo_to(tap, path, out_path, key, keylen, rounds, depth, half, chaining,
                             name, progress);
}
