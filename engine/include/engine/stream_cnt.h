// The counter-mode file ciphers "F_cnt_1c", "F_cnt_1d" and "W_ryo_9h"
// (primaries Gruvs_lc, Gruvs_ld, Gruvs_lb: algo_codes 9, 10, 11), with the
// key stream developed in batches of four blocks off the calling thread.
//
// Counter-mode body of a plain file of L bytes, block length n:
//   IV block (n bytes) | plain byte j XOR byte (j mod n) of K(floor(j / n))
// IV: n pool bytes; IV block: feistel_block(n, keylen, IV, ., key, +4, b, 0,
// none, c) (the plain IV itself when b <= 0). Counter: the plain IV, byte 0
// lowest, running modulo 256^n, one step per key-stream block; K(i) =
// k_develop_f4(n, counter IV + i, 0, none, keylen, key, a, c, none).
//
// Arguments (as the entry points pass them): key/keylen the key bytes (at
// least one); a the key-stream rounds (the triple's depth); n the block
// length (the triple's half; even, at least 2); b the IV depth (2 from
// every caller); name the cipher name; progress moves the gauge.
//
// Key stream: the key-stream blocks are started on the runner in counter
// order, a window of them ahead of the block being written (two per pool
// worker, never past the end of the body), and taken in counter order as
// the writer needs them; each block taken is replaced by the next one. The
// runner is the seam to the threads: the default hands the blocks to the
// process's worker pool; kdev_thread_runner starts one kdev_thr per block;
// kdev_inline_runner develops on the calling thread (same bytes).
//
// Results: 1 when the output was written, 0 on every failure after the
// operation's own message where it has one; a failure leaves no output file
// and keeps an older file of that name. Paths: at most 598 bytes (input).
#pragma once

#include <cstdint>
#include <wx/string.h>

#include "engine/pool_tap.h"

constexpr std::size_t counter_cipher_path_max = 598;
constexpr int counter_batch_blocks = 4;

// One key-stream block to develop: buffer (length bytes, the counter block
// on entry, the key-stream block after) with the cipher key as extra bytes.
struct kdev_job {
  std::uint32_t length = 0;
  std::uint8_t* buffer = nullptr;
  std::uint32_t extralen = 0;
  const std::uint8_t* extra = nullptr;
  std::uint32_t rounds = 0;
  std::uint32_t algo = 0;
  std::uint8_t result = 0;  // k_develop_f4's 1 or 0, valid after wait()
  void* handle = nullptr;   // the runner's own
};

enum class kdev_start : std::uint8_t { ok, create_failed, run_failed };

class kdev_runner {
public:
  virtual ~kdev_runner() = default;
  // Starts developing the job; the caller touches neither its buffer nor its
  // result until wait() has returned.
  virtual kdev_start start(kdev_job& job) = 0;
  virtual void wait(kdev_job& job) = 0;
};

// One joinable kdev_thr per job: Create, Run, Wait, delete.
class kdev_thread_runner : public kdev_runner {
public:
  kdev_start start(kdev_job& job) override;
  void wait(kdev_job& job) override;
};

// Develops the job inside start() on the calling thread.
class kdev_inline_runner : public kdev_runner {
public:
  kdev_start start(kdev_job& job) override;
  void wait(kdev_job&) override {}
};

// The jobs on the process's worker pool (primitives/work_pool.h).
class kdev_pool_runner : public kdev_runner {
public:
  kdev_pool_runner();
  ~kdev_pool_runner() override;
  kdev_pool_runner(const kdev_pool_runner&) = delete;
  kdev_pool_runner& operator=(const kdev_pool_runner&) = delete;
  kdev_start start(kdev_job& job) override;
  void wait(kdev_job& job) override;

private:
  struct impl;
  impl* p_;
};

// The plain file `path` into path + marker. runner null: a pool runner for
// the run.
int encipher_cnt_mt(pool_tap& pool, const char* path, const std::uint8_t* key, int keylen,
                    int a, int n, int b, const wxString& name, bool progress,
                    kdev_runner* runner = nullptr);
// The same into `out_path` (not empty; the caller's name, never the
// input's).
int encipher_cnt_mt_to(pool_tap& pool, const char* path, const char* out_path,
                       const std::uint8_t* key, int keylen, int a, int n, int b,
                       const wxString& name, bool progress, kdev_runner* runner = nullptr);
// The body that begins `offset` bytes into `in_path` into `out_path`.
int decipher_cnt_mt(std::uint64_t offset, const char* in_path, const char* out_path,
                    const std::uint8_t* key, int keylen, int a, int n, int b,
                    const wxString& name, bool progress, kdev_runner* runner = nullptr);
