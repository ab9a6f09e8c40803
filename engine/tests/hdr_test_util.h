// Fixtures of the header-stream tests: the elliptic header and the
// first-level header file as the elliptic encipherment writes them, the
// triples it passes, and kdev runners that fail on purpose.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cipher_test_util.h"
#include "engine/cipher_table.h"
#include "engine/hdr_stream.h"
#include "engine/stream_cnt.h"

namespace hdr_test {

using namespace cipher_test;

// A plain-text elliptic header; the stream follows its last ':' directly.
inline std::string elliptic_header(const std::string& algo) {
  return "kid: 4f1e0c7a9b3d\nDomnam: brainpoolP256r1\nB: "
         "04a3f1c2d4e5f60718293a4b5c6d7e8f9a0b1c2d3e4f5061728394a5b6c7d8e9f0\nalgo: " +
         algo + " X:";
}

// The first-level header: 30 bytes of the seed's stream (a byte pair that
// reads "X:" is drawn again), " fnam: ", the stored name (blanks made "_",
// "X:" made "X_"), `blanks` blanks, " X:".
inline bytes first_level_header(const std::string& name, std::size_t blanks,
                                std::uint64_t seed = 0x4844) {
  seeded_tap tap(seed);
  bytes h;
  while (h.size() < std::size_t(hdr_random_prefix_bytes)) {
    std::uint8_t b = tap.next();
    if (!h.empty() && h.back() == 'X' && b == ':') continue;
    h.push_back(b);
  }
  std::string text = " fnam: ";
  std::string n = name;
  for (char& c : n)
    if (c == ' ') c = '_';
  for (std::size_t p = n.find("X:"); p != std::string::npos; p = n.find("X:", p)) n[p + 1] = '_';
  text += n;
  text += std::string(blanks, ' ');
  text += " X:";
  h.insert(h.end(), text.begin(), text.end());
  return h;
}

// The raw header with a name exactly as given (tests of odd stored names).
inline bytes raw_first_level_header(const std::string& stored) {
  bytes h = first_level_header("x", 0);
  h.resize(std::size_t(hdr_random_prefix_bytes));
  const std::string text = " fnam: " + stored + "   X:";
  h.insert(h.end(), text.begin(), text.end());
  return h;
}

inline std::vector<std::string> elliptic_names(bool streams, bool blocks) {
  std::vector<std::string> v;
  for (const cipher_info* c = cipher_table_begin(); c != cipher_table_end(); ++c) {
    cipher_triple t{};
    if (!elliptic_hdr_triple(c->name, t)) continue;
    const bool block = is_block_family(c->family);
    if ((block && blocks) || (!block && streams)) v.push_back(c->name);
  }
  return v;
}

inline cipher_triple triple_of(const std::string& name) {
  cipher_triple t{};
  EXPECT_TRUE(elliptic_hdr_triple(name, t)) << name;
  return t;
}

// Length of the IV block of a stream name's body; block length of a block name.
inline int iv_bytes(const std::string& name, const cipher_triple& t) {
  const cipher_family f = find_cipher(name)->family;
  if (f == cipher_family::threefish) return 128;
  if (f == cipher_family::gruvfish) return 512;
  if (f == cipher_family::aes) return 16;
  if (is_block_family(f)) return 2 * t.half;
  return t.half;
}

// Develops on the calling thread; start number `fail_at` (from 0) fails.
class failing_runner : public kdev_runner {
public:
  failing_runner(int fail_at, kdev_start how) : fail_at_(fail_at), how_(how) {}
  kdev_start start(kdev_job& job) override {
    if (starts_++ == fail_at_) return how_;
    return inner_.start(job);
  }
  void wait(kdev_job& job) override {
    ++waits;
    inner_.wait(job);
  }
  int waits = 0;

private:
  kdev_inline_runner inner_;
  int fail_at_;
  kdev_start how_;
  int starts_ = 0;
};

// Counts the jobs run on real kdev_thr workers.
class counting_thread_runner : public kdev_thread_runner {
public:
  kdev_start start(kdev_job& job) override {
    ++starts;
    return kdev_thread_runner::start(job);
  }
  int starts = 0;
};

}  // namespace hdr_test
