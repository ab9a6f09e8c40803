// The Gruvs block hash: framing, padding, the rounds of the first block and
// the chained steps per hash number.
#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/bytes.h"
#include "common/secure_mem.h"
#include "engine/file_hash.h"
#include "engine_report.h"
#include "file_in.h"
#include "gruvs_block.h"
#include "hash_common.h"
#include "primitives/gruvs_develop.h"
#include "primitives/memblo.h"
#include "primitives/work_pool.h"

namespace eng {

namespace {

constexpr int unknown_name_number = 9;  // "Gruvs_lc"
constexpr int first_chain_number = 7;   // from here on B holds the padded block
constexpr int first_b_result = 12;      // from here on the digest is B
constexpr int work_area_blocks = 4;
constexpr std::uint32_t pad_count_bytes = 4;

// Which call of a round or step failed: 0 none, 1 its first, 2 a later one.
using step_status = int;

// The ln2 development of a block. The threaded form gives the same bytes; a
// worker per variant only pays off when the variants are long, so short
// blocks are developed on the calling thread.
constexpr std::uint32_t threaded_ln2_min_bytes = 16384;
std::uint8_t ln2(std::uint8_t* A, std::uint32_t L, int rounds, std::uint32_t width) {
  return L >= threaded_ln2_min_bytes ? develop_ln2_mt(A, int(L), rounds, width, 1, 1)
                                     : develop_ln2(A, int(L), rounds, width, 1, 1);
}

// One round on the first block (three are run). one_block selects the
// one-block path's form; the two differ only for 9/12 (first call) and in the
// round count of the closing develop_l_mb for 7 to 10 and 12, 13.
step_status first_round(int number, std::uint8_t* A, const std::uint8_t* B, std::uint32_t L,
                        const std::uint8_t* P4, bool one_block) {
  const int len = int(L);
  const int closing = one_block ? 1 : 2;
  std::uint8_t ok = 1;
  switch (number) {
    case 2: return develop_x(A, len, 2, 2) ? 0 : 1;
    case 3: return develop_x(A, len, 2, 5) ? 0 : 1;
    case 4: return develop_o(A, len, 2, 2, 0) ? 0 : 1;
    case 5: return develop_o(A, len, 2, 5, 2) ? 0 : 1;
    case 6: return develop_l_mb(A, len, 2, nullptr) ? 0 : 1;
    case 7: ok = develop_l_mb_pair(A, len, P4, pad_count_bytes, 2); break;
    case 8: ok = develop_l_pair2(A, len, P4, pad_count_bytes, 3, 3, 1); break;
    case 9:
    case 12:
      ok = one_block ? codevelop_ln2(A, len, P4, pad_count_bytes, 3, 3, 1)
                     : develop_l_pair(A, len, P4, pad_count_bytes, 3, 3, 1);
      break;
    case 10:
    case 13: ok = codevelop_ln2(A, len, P4, pad_count_bytes, 3, 4, 1); break;
    default: ok = codevelop_ln2(A, len, P4, pad_count_bytes, 3, 2, 1); break;  // 11, 14
  }
  if (!ok) return 1;
  mirror_xor(A, B, L);
  if (number == 11 || number == 14) return ln2(A, L, 1, 2) ? 0 : 2;
  return develop_l_mb(A, len, closing, nullptr) ? 0 : 2;
}

// The report of a failed first-block round; `always` for the reports shown
// whatever the reporting flag.
const char* first_round_text(int number, bool one_block, bool& always) {
  always = false;
  switch (number) {
    case 2: return "Err1 in get_lonu_hash_.._x(2)";
    case 3: return "Err2 in get_lonu_hash_.._x(5)";
    case 4: return "Err2 in get_lonu_hash_.._o(2)";
    case 5: return "Err2 in get_lonu_hash_.._o(5)";
    case 6: return "Err2 in get_lonu_hash_.._lean";
    case 7: always = !one_block; return "Err2 in get_lonu_hash_.._lean_x";
    case 8: return "Err2 in get_lonu_hash_.._lean_x3";
    case 9:
    case 12: return "Err2 in get_lonu_hash_.._c//lc";
    case 10:
    case 13: return "Err2 in get_lonu_hash_.._d//ld";
    default:
      return one_block ? "Err2 in get_lonu_hash_.._lean_b" : "Err2 in get_lonu_hash_.._lean_lb";
  }
}

// One chained step of the numbers up to 11 for the block just read into A
// (B: chain value, r: rounds, W: the work area of number 6). The numbers 12
// to 14 develop the block on its own first and run through
// block_first_chain.
step_status chained_step(int number, std::uint8_t* A, std::uint8_t* B, std::uint32_t L, int r,
                         memblo& W) {
  const int len = int(L);
  if (number <= 5) {
    if (!k_develop_f4(len, A, len, B, len, B, r, number, nullptr)) return 1;
  } else if (number == 6) {
    if (!k_develop_f4(len, A, len, B, 0, B, r, 6, &W)) return 1;
  } else {
    if (!k_develop_f4(len, A, 0, nullptr, len, B, r, number, nullptr)) return 1;
    mirror_xor(A, B, L);
    const std::uint8_t ok = number == 11   ? ln2(A, L, 2, 1)
                            : number == 7 ? develop_l_mb(A, len, 1, nullptr)
                                          : develop_l_mb(A, len, 2, nullptr);
    if (!ok) return 2;
  }
  std::memcpy(B, A, L);
  return 0;
}

// Numbers 12 to 14 develop each block on its own before it meets the chain
// value: that half of a chained step depends on the block alone, so it runs
// on the worker pool for a batch of blocks ahead while the calling thread
// takes the chain through the batch before (chained_step's bytes).
bool block_first_numbers(int number) { return number >= 12; }

std::uint32_t own_width(int number) { return number == 14 ? 2u : std::uint32_t(number - 9); }

// Blocks per batch: about 32 KiB of them.
std::size_t batch_blocks_for(std::uint32_t L) {
  return std::max<std::size_t>(1, std::min<std::size_t>(256, (std::size_t(32) << 10) / L));
}

// A batch of blocks read ahead: their own developments in `out` (the
// block developed, mirrored with itself), `status` per block (0 done, 1 its
// development failed), `whole` the blocks read completely.
struct own_batch {
  secure_bytes in, out;
  std::vector<std::uint8_t> status;
  std::size_t count = 0;  // blocks of the batch
  std::size_t whole = 0;  // of them read completely
  std::uint64_t first = 0;  // index of the batch's first block
};

// Develops blocks [from, to) of b; the last block of the hash (index
// last) takes 3 rounds, the others 2.
void develop_own(own_batch& b, std::size_t from, std::size_t to, std::uint32_t L, int number,
                 std::uint64_t last) {
  for (std::size_t k = from; k < to; ++k) {
    std::uint8_t* o = b.out.data() + k * L;
    const std::uint8_t* a = b.in.data() + k * L;
    std::memcpy(o, a, L);
    const int r = b.first + k == last ? 3 : 2;
    if (!ln2(o, L, r, own_width(number))) {
      b.status[k] = 1;
      continue;
    }
    mirror_xor(o, a, L);
    b.status[k] = 0;
  }
}

// Reads the next batch (blocks from `first`, at most `count` of them).
void read_batch(file_in& in, own_batch& b, std::uint64_t first, std::size_t count,
                std::uint32_t L) {
  b.first = first;
  b.count = count;
  const std::size_t got = in.read(b.in.data(), count * L);
  b.whole = got / L;
}

// Starts the own developments of the batch's whole blocks on the pool.
void start_own(work_group& g, own_batch& b, std::uint32_t L, int number, std::uint64_t last) {
  const std::size_t pieces = std::max<std::size_t>(1, std::min(b.whole, work_pool_size()));
  const std::size_t per = (b.whole + pieces - 1) / pieces;
  for (std::size_t from = 0; from < b.whole; from += per) {
    const std::size_t to = std::min(b.whole, from + per);
    g.submit([&b, from, to, L, number, last] { develop_own(b, from, to, L, number, last); });
  }
}

const char* chained_step_text(int number, step_status failed, bool& always);
bool report_read_error(bool reporting);

// The chained steps of blocks 1 .. n-1 for the numbers 12 to 14, the own
// developments a batch ahead; the same bytes, reports and order of reports
// as chained_step block by block.
bool block_first_chain(file_in& in, std::uint64_t n, std::uint32_t L, int number,
                       bool reporting, std::uint8_t* B, progress_gauge& gauge) {
  const std::size_t per_batch = batch_blocks_for(L);
  own_batch batches[2];
  for (own_batch& b : batches) {
    b.in = secure_bytes(per_batch * L);
    b.out = secure_bytes(per_batch * L);
    b.status.assign(per_batch, 0);
    if (b.in.size() != per_batch * L || b.out.size() != per_batch * L) return false;
  }
  const std::uint64_t last = n - 1;
  const int len = int(L);
  std::uint64_t next = 1;  // first block not yet read
  auto take = [&](own_batch& b) {
    const std::size_t count = std::size_t(std::min<std::uint64_t>(per_batch, n - next));
    read_batch(in, b, next, count, L);
    next += count;
  };
  work_group g;
  int cur = 0;
  take(batches[cur]);
  start_own(g, batches[cur], L, number, last);
  for (;;) {
    own_batch& b = batches[cur];
    own_batch& ahead = batches[1 - cur];
    // The next batch is read while this one develops; it is not read
    // past a block that could not be read.
    const bool more = next < n && b.whole == b.count;
    if (more) take(ahead);
    g.wait();
    if (more) start_own(g, ahead, L, number, last);
    for (std::size_t k = 0; k < b.count; ++k) {
      const std::uint64_t i = b.first + k;
      gauge.offer(int(i * 100 / (n - 1)));
      if (k >= b.whole) {
        g.wait();
        return report_read_error(reporting);
      }
      step_status st = b.status[k];
      if (st == 0) {
        const int r = i == last ? 3 : 2;
        if (!k_develop_f4(len, B, 0, nullptr, len, b.out.data() + k * L, r, number, nullptr))
          st = 2;
      }
      if (st != 0) {
        g.wait();
        bool always = false;
        const char* text = chained_step_text(number, st, always);
        report_news(reporting || always, wxGetTranslation(text));
        return false;
      }
    }
    if (!more) break;
    cur = 1 - cur;
  }
  g.wait();
  return true;
}

const char* chained_step_text(int number, step_status failed, bool& always) {
  always = false;
  const bool first = failed == 1;
  switch (number) {
    case 2:
    case 3:
    case 4:
    case 5: return "Unknown Error 3 in Hashing Gruvs_(x/o)5";
    case 6: always = true; return "Unknown Error 3 in Hashing Gruvs_l";
    case 7: return "Unknown Error 3 in Hashing Gruvs_lx";
    case 8:
    case 9:
    case 10:
      return first ? "Unknown Error 3 in Hashing Gruvs_(lx3/lc/ld)"
                   : "Unknown Error 3 in Hashing Gruvs_(lx/lc/ld)";
    case 11: return "Unknown Error 3 in Hashing Gruvs_(lb)";
    case 12:
    case 13:
      return first ? "Unknown Error 3a in Hashing Gruvs_c//d"
                   : "Unknown Error 3b in Hashing Gruvs_c//d";
    default:
      return first ? "Unknown Error 3c in Hashing Gruvs_b" : "Unknown Error 3d in Hashing Gruvs_b";
  }
}

// A and B of one call, wiped when freed (they hold key-derived bytes in
// the keyed form).
class work_blocks {
public:
  explicit work_blocks(std::uint32_t L)
      : n_(std::size_t(L) * 2), p_(new (std::nothrow) std::uint8_t[n_]) {}
  ~work_blocks() {
    if (p_) secure_wipe(p_, n_);
    delete[] p_;
  }
  work_blocks(const work_blocks&) = delete;
  work_blocks& operator=(const work_blocks&) = delete;
  bool ok() const { return p_ != nullptr; }
  std::uint8_t* block(int i) const { return p_ + std::size_t(i) * (n_ / 2); }

private:
  std::size_t n_;
  std::uint8_t* p_;
};

bool report_read_error(bool reporting) {
  report_news(reporting, _("Error reading File 8-O"));
  return false;
}

bool gruvs_block_hash(longnumber& result, file_in& in, std::uint64_t R, std::uint32_t L,
                      int number, bool reporting, const block_hash_keys* keys, memblo& W,
                      progress_gauge& gauge) {
  const std::uint64_t n = (R - 1) / L + 1;
  const std::uint32_t P = std::uint32_t(std::uint64_t(L) * n - R);
  std::uint8_t P4[pad_count_bytes];
  store_le32(P4, P);

  work_blocks blocks(L);
  if (!blocks.ok()) return false;
  std::uint8_t* A = blocks.block(0);
  std::uint8_t* B = blocks.block(1);

  const bool one_block = n == 1;
  if (one_block) report_news(reporting, _("warning!!\n File is very small!!\npadding necessary"));
  const std::uint32_t first_len = L - P;
  if (in.read(A, first_len) != first_len) return report_read_error(reporting);
  pad_block(A, first_len, L);
  if (keys != nullptr &&
      !codevelop_ln2(A, int(L), keys->first, int(keys->first_len), 2, 3, 1))
    return false;
  if (number >= first_chain_number) std::memcpy(B, A, L);
  for (int round = 0; round < 3; ++round) {
    const step_status st = first_round(number, A, B, L, P4, one_block);
    if (st != 0) {
      bool always = false;
      const char* text = first_round_text(number, one_block, always);
      report_news(reporting || (always && st == 1), wxGetTranslation(text));
      return false;
    }
  }

  if (!one_block && block_first_numbers(number)) {
    std::memcpy(B, A, L);
    if (!block_first_chain(in, n, L, number, reporting, B, gauge)) return false;
  } else if (!one_block) {
    std::memcpy(B, A, L);
    for (std::uint64_t i = 1; i < n; ++i) {
      gauge.offer(int(i * 100 / (n - 1)));
      if (in.read(A, L) != L) return report_read_error(reporting);
      const int r = i == n - 1 ? 3 : 2;
      const step_status st = chained_step(number, A, B, L, r, W);
      if (st != 0) {
        bool always = false;
        const char* text = chained_step_text(number, st, always);
        report_news(reporting || always, wxGetTranslation(text));
        return false;
      }
    }
  }

  const bool from_chain = number >= first_b_result && (keys != nullptr || !one_block);
  // The final key step reaches the work block only; the chain-block digests
  // do not see it.
  if (keys != nullptr && !from_chain &&
      !codevelop_ln2(A, int(L), keys->last, int(keys->last_len), 2, 3, 1))
    return false;
  const std::uint8_t* digest = from_chain ? B : A;
  if (!result.set_bytes(digest, std::int32_t(L))) return false;
  result.setsize(true);
  result.grow(4);
  return true;
}

}  // namespace

bool run_block_hash(longnumber& result, file_in& in, const block_hash_request& rq) {
  // The one-way steps take int lengths and the work area 4 blocks of L.
  if (rq.L < 1 || rq.L > std::uint32_t(std::numeric_limits<std::int32_t>::max() / 4)) return false;
  memblo W;
  W.assign(std::int32_t(rq.L), work_area_blocks);
  if (!W.assigned) return false;
  if (!in.is_open()) {
    report_news(rq.reporting, _("plainfile \n not opened error"));
    return false;
  }
  std::int64_t len = rq.known_length;
  if (len < 0) {
    len = in.length();
    // A file that shrank to the offset or below since it was checked.
    if (len <= std::int64_t(rq.offset)) {
      report_news(true, _("error!\nplainfile too short."));
      return false;
    }
  }
  if (rq.offset > 0 && !in.skip(std::uint64_t(rq.offset))) {
    report_news(true, _("cipher file read error\ncannot continue"));
    return false;
  }
  const std::uint64_t R = std::uint64_t(len - std::int64_t(rq.offset));
  if (R == 0) return false;

  progress_gauge gauge(rq.reporting, _("Hashing Progress"),
                       _("Hashing time may be the bottleneck :-)"));
  int number = gruvs_block_hash_number(rq.name);
  if (number == 0) {
    report_thrown(rq.reporting, _("Error, unknown hash\ndefaulting to Gruvs_lc"), 3);
    number = unknown_name_number;
  }
  return gruvs_block_hash(result, in, R, rq.L, number, rq.reporting, rq.keys, W, gauge);
}

}  // namespace eng

int gruvs_block_hash_number(const wxString& name) {
  static const char* const names[] = {"Gruvs_x2", "Gruvs_x5", "Gruvs_o2", "Gruvs_o5", "Gruvs_l",
                                      "Gruvs_lx", "Gruvs_lx3", "Gruvs_lc", "Gruvs_ld", "Gruvs_lb",
                                      "Gruvs_c",  "Gruvs_d",   "Gruvs_b"};
  for (int i = 0; i < 13; ++i)
    if (eng::name_is(name, names[i])) return i + 2;
  return 0;
}
