// The primitives' file readers: "_rsa" files (rsa_decipher_file, under a key
// record of state 2 or 3) and the pool file (rand_pool::load_pool). The
// first input byte picks the row, the rest is the file.
//
// Promises: a failure leaves the folder as it was (no plain file, no work
// file, the older plain file and the pool file byte for byte) and reports
// no success; a successful decipherment leaves exactly the plain file, a
// successful load a ready pool and the pool file rewritten in place.
#include <string>

#include "bignum/longnumber.h"
#include "fuzz_pool.h"
#include "primitives/rand_pool.h"
#include "primitives/rsa_file_cipher.h"

namespace {

using namespace fuzz;

enum row { rsa_state2, rsa_state3, pool_file, row_count };

constexpr std::int8_t feistel_rounds = 4;
constexpr int develop_rounds = 2;
constexpr int half_bytes = 64;
const char* const older_text = "an older file of the output name";

// p, q < 2^32, n = pq, e d = 1 mod lcm(p - 1, q - 1).
void small_key(rsa_key& k, std::uint8_t state) {
  k.e.from_dec("65537");
  k.n.from_dec("18446743979220271189");
  k.d.from_dec("9331878932546167513");
  if (state == 3) {
    k.p.from_dec("4294967291");
    k.q.from_dec("4294967279");
  }
  k.blosiz = 7;
  k.state = state;
  k.id = "test";
  k.name = "Test Holder";
}

void decipher_rsa(std::uint8_t state, const std::uint8_t* data, std::size_t size) {
  work_dir& w = work_dir::get();
  const fs::path cipher = w / (std::string("doc") + rsa_file_suffix);
  put(cipher, data, size);
  put(w / "doc_p", std::string(older_text));  // "doc_rsa" deciphers to "doc_p"
  const snapshot before = take_snapshot(w.path());
  rsa_key key;
  small_key(key, state);
  recording_reporter rep;
  const int r = rsa_decipher_file(wxString::FromUTF8(cipher.string()), key, -feistel_rounds,
                                  develop_rounds, half_bytes);
  if (r != 1) return failed_cleanly(before, w.path(), rep, "rsa_decipher_file");
  promise(new_files(before, w.path()).empty(), "a success leaves only the plain file");
  promise(get(cipher) == before.at(cipher.filename().string()), "the cipher file is only read");
}

void load_pool_file(const std::uint8_t* data, std::size_t size) {
  work_dir& w = work_dir::get();
  pool_parts parts(w.path(), true);
  wxString path = parts.pool.pool_path();
  put(fs::path(path.ToStdString()), data, size);
  const snapshot before = take_snapshot(w.path());
  recording_reporter rep;
  const int r = parts.pool.load_pool(&path);
  if (r != 1) {
    promise(!parts.pool.ready(), "a pool that did not load is not ready");
    return failed_cleanly(before, w.path(), rep, "load_pool");
  }
  promise(parts.pool.ready(), "a loaded pool is ready");
  promise(new_files(before, w.path()).empty(), "a load leaves only the pool file");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return run_picked(data, size, [](std::uint8_t pick, const std::uint8_t* file, std::size_t n) {
    switch (pick % row_count) {
      case rsa_state2: decipher_rsa(2, file, n); break;
      case rsa_state3: decipher_rsa(3, file, n); break;
      default: load_pool_file(file, n); break;
    }
  });
}

// "_rsa" files of a few lengths under both key states, and pool files that
// the pool itself stored.
void fuzz_write_seeds(const std::string& dir) {
  work_dir& w = work_dir::get();
  w.clean();
  pool_parts parts(w.path(), true);
  parts.prime();
  for (std::uint8_t state : {std::uint8_t(2), std::uint8_t(3)}) {
    for (std::size_t n : {std::size_t(0), std::size_t(77), std::size_t(300)}) {
      put(w / "doc", seeded_bytes(n, 0x646f63 + n));
      rsa_key key;
      small_key(key, state);
      promise(rsa_encipher_file(wxString::FromUTF8((w / "doc").string()), key, feistel_rounds,
                                develop_rounds, half_bytes, parts.pool) == 1,
              "a seed is enciphered");
      write_seed(dir, "rsa_state" + std::to_string(state) + "_" + std::to_string(n),
                 state == 2 ? rsa_state2 : rsa_state3, get(w / "doc_rsa"));
    }
  }
  for (int i = 0; i < 2; ++i) {
    const wxString path = parts.pool.pool_path();
    promise(parts.pool.store_pool(path) == 1, "a seed pool file is stored");
    write_seed(dir, "pool_" + std::to_string(i), pool_file, get(fs::path(path.ToStdString())));
  }
  w.clean();
}
