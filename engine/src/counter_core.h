// The run parameters of the counter mode shared by the F_cnt ciphers (key
// stream in batches on a runner) and the flight ciphers (calling thread
// only), and its counter; see engine/stream_cnt.h for the format and
// stream_sources.h for the key stream.
#pragma once

#include <cstdint>

#include "cipher_io.h"
#include "common/algo_names.h"
#include "engine/pool_tap.h"
#include "engine/stream_cnt.h"

struct counter_run {
  const std::uint8_t* key = nullptr;
  int keylen = 0;
  int a = 0;  // key-stream rounds
  int n = 0;  // block length
  int b = 0;  // IV depth; the IV block is enciphered when b > 0
  algo_code c = 0;
  kdev_runner* runner = nullptr;  // null: every block on the calling thread
  // The gauge moves before every block the calling thread develops (and at
  // the start of every batch in any case).
  bool gauge_each_block = true;
};

inline counter_run make_counter_run(const std::uint8_t* key, int keylen, int a, int n, int b,
                                    algo_code c, kdev_runner* runner, bool gauge_each_block) {
  counter_run r;
  r.key = key;
  r.keylen = keylen;
  r.a = a;
  r.n = n;
  r.b = b;
  r.c = c;
  r.runner = runner;
  r.gauge_each_block = gauge_each_block;
  return r;
}

// The block length a counter-mode run can take: even and at least 2 (the
// IV block's Feistel network needs two equal halves).
inline bool counter_block_length_ok(int n) { return n >= 2 && n % 2 == 0; }

// block := block + 1 modulo 256^n, byte 0 lowest.
inline void counter_increment(std::uint8_t* block, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (++block[i] != 0) return;
}

// "Error, couldn't get IV", shown for 5 seconds.
void report_no_iv();
