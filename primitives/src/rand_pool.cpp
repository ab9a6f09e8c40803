// The random pool: its record, drawing, mixing and development. Loading,
// priming and storing are in rand_pool_file.cpp.
#include "primitives/rand_pool.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include <wx/intl.h>
#include <wx/thread.h>

#include "common/report.h"
#include "common/secure_mem.h"
#include "primitives/gruvs_develop.h"
#include "rand_pool_internal.h"

namespace {

constexpr int mix_rounds = 3;             // absorb rounds of the mix-ins
constexpr int renew_rounds = 2;           // output renewal after a mix-in
constexpr std::uint32_t ln2_width = 3;
constexpr std::uint8_t renew_c1 = 11, renew_c2 = 3;
constexpr std::uint8_t develop_c1 = 13, develop_c2 = 5;
constexpr int develop_paths = 2;
constexpr std::int8_t develop_selector = 2;
constexpr std::uint64_t reseed_long = 0x7F000000u;
constexpr std::uint64_t reseed_short = 10;
constexpr std::uint32_t reseed_full_bytes = 20;
constexpr std::uint32_t reseed_min_bytes = 8;
constexpr std::uint32_t ciquad_cells = 256;
constexpr int ciquad_batches = 100;
constexpr int ciquad_batch = 25600;

std::int64_t c_time() { return std::int64_t(std::time(nullptr)); }

// The pool whose draw this thread is running (nested draws pass), and the
// pool that refused this thread's last draw.
thread_local const rand_pool* tls_drawing = nullptr;
thread_local const rand_pool* tls_refused = nullptr;

}  // namespace

// Held for the run of one draw. A thread that finds the flag taken by
// another thread is refused; the refusal touches only the counter and this
// thread's own flag.
class rand_pool::draw_guard {
public:
  explicit draw_guard(rand_pool& pool) : pool_(pool) {
    if (tls_drawing == &pool_) {
      admitted_ = true;  // nested inside this thread's own draw
      return;
    }
    bool expected = false;
    if (!pool_.drawing_.compare_exchange_strong(expected, true, std::memory_order_acquire)) {
      pool_.refused_draws_.fetch_add(1);
      tls_refused = &pool_;
      throw_msg(_(draw_refused_text), draw_refused_seconds);
      return;
    }
    admitted_ = true;
    owner_ = true;
    tls_drawing = &pool_;
    if (tls_refused == &pool_) tls_refused = nullptr;
  }
  ~draw_guard() {
    if (!owner_) return;
    tls_drawing = nullptr;
    pool_.drawing_.store(false, std::memory_order_release);
  }
  draw_guard(const draw_guard&) = delete;
  draw_guard& operator=(const draw_guard&) = delete;
  bool admitted() const { return admitted_; }

private:
  rand_pool& pool_;
  bool admitted_ = false;
  bool owner_ = false;
};

bool rand_pool::draw_failed() const { return tls_refused == this || last_draw_failed_; }

rand_pool::rand_pool(pool_env& env, pool_file_hash hash, pool_prompts* prompts)
    : needs_init(1),
      state(8, true),
      output(8, true),
      develop_count(0),
      reseed_limit(2),
      out_pos(0),
      env_(env),
      hash_(std::move(hash)),
      prompts_(prompts),
      clock_(c_time) {
  state.buf[0] = placeholder_value;
  state.counted = 0;
  state.setsize(true);
  output.copy(state, false);
}

rand_pool::~rand_pool() {
  if (needs_init == 0) {
    state.setzero();
    output.setzero();
  }
}

void rand_pool::set_file_hash(pool_file_hash hash) { hash_ = std::move(hash); }
void rand_pool::set_prompts(pool_prompts* prompts) { prompts_ = prompts; }
void rand_pool::set_clock(pool_clock clock) { clock_ = clock ? std::move(clock) : c_time; }

wxString rand_pool::pool_path() const { return env_.secrets_dir + _(pool_file_name); }

// The pool asks the user only on the main thread, and asks at most once on
// behalf of draws: a pool that could not be initialised then refuses draws
// until init_pool is called again.
bool rand_pool::init_on_demand() {
  if (!needs_init) return true;
  if (init_refused_ || !wxThread::IsMain()) return false;
  if (init_pool() == 1) return true;
  init_refused_ = true;
  return false;
}

// ---- Drawing ----------------------------------------------------------------------

// Before a byte is taken: the pool is initialised and its output block may be
// handed out. After a failed development (reported once, with the advice to
// remix the pool) draws fail until a mix-in or development succeeds.
bool rand_pool::serve_check() {
  if (!init_on_demand() || !output_ok_) return false;
  if (out_pos < 0 || std::uint32_t(out_pos) >= output.capacity) {
    if (!develop_pool(1)) return false;
    out_pos = 0;
  }
  return true;
}

std::uint8_t rand_pool::next_byte() {
  draw_guard guard(*this);
  if (!guard.admitted()) return 0;
  std::uint8_t b = 0;
  last_draw_failed_ = true;
  if (!serve_check()) return 0;
  b = output.buf[out_pos];
  ++out_pos;
  if (out_pos >= out_limit_) {
    const int r = develop_pool(1);
    out_pos = 0;
    if (!r) return 0;
  }
  last_draw_failed_ = false;
  return b;
}

// The same bytes as n calls of next_byte, copied a block at a time.
int rand_pool::get_bytes(int n, std::uint8_t* buffer) {
  draw_guard guard(*this);
  if (!guard.admitted()) {
    if (n > 0) secure_wipe(buffer, std::size_t(n));
    return 0;
  }
  last_draw_failed_ = true;
  if (!init_on_demand()) {
    if (n > 0) secure_wipe(buffer, std::size_t(n));
    return 0;
  }
  int done = 0;
  while (done < n) {
    if (!serve_check()) break;
    std::int64_t take = out_limit_ - out_pos;
    if (take < 1) take = 1;
    if (take > n - done) take = n - done;
    std::memcpy(buffer + done, output.buf + out_pos, std::size_t(take));
    done += int(take);
    out_pos += std::int32_t(take);
    if (out_pos >= out_limit_) {
      const int r = develop_pool(1);
      out_pos = 0;
      if (!r) break;
    }
  }
  if (done < n) {
    secure_wipe(buffer, std::size_t(n));
    return 0;
  }
  last_draw_failed_ = false;
  return 1;
}

int rand_pool::fill_lonu(longnumber* x, int n) {
  draw_guard guard(*this);
  if (!guard.admitted()) {
    if (n > 0 && x->resize(std::uint32_t(n), false)) {
      secure_wipe(x->buf, std::size_t(n));
      x->counted = 0;
    }
    return 0;
  }
  last_draw_failed_ = true;
  if (!init_on_demand()) return 0;
  if (n <= 0) return get_bytes(n, nullptr);
  if (!x->resize(std::uint32_t(n), false)) return 0;
  const int r = get_bytes(n, x->buf);
  x->counted = 0;
  return r;
}

std::uint32_t rand_pool::get_u32() {
  std::uint8_t b[4];
  if (!get_bytes(4, b)) return 0;
  const std::uint32_t v =
      std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 | std::uint32_t(b[2]) << 16 |
      std::uint32_t(b[3]) << 24;
  secure_wipe(b, sizeof b);
  return v;
}

std::uint16_t rand_pool::get_u16() {
  std::uint8_t b[2];
  if (!get_bytes(2, b)) return 0;
  const std::uint16_t v = std::uint16_t(b[0] | b[1] << 8);
  secure_wipe(b, sizeof b);
  return v;
}

// ---- Development --------------------------------------------------------------------

// output := a development of a copy of the state. A failed development would
// leave the state's own bytes in the output, so the output is cleared and
// marked unusable instead.
int rand_pool::derive_output(int rounds, std::uint8_t c1, std::uint8_t c2) {
  output_ok_ = false;
  if (!output.copy(state, false)) {
    output.setzero();
    return 0;
  }
  output.setsize(true);
  out_limit_ = std::int64_t(output.used) - std::int64_t(output_reserve);
  const std::uint8_t r =
      develop_ln2(output.buf, int(output.capacity), rounds, ln2_width, c1, c2);
  output.counted = 0;
  if (!r) {
    output.setzero();
    return 0;
  }
  output_ok_ = true;
  return 1;
}

int rand_pool::renew_pool_output(int rounds) { return derive_output(rounds, renew_c1, renew_c2); }

int rand_pool::develop_pool(int rounds) {
  state.setsize(true);
  const std::uint8_t r =
      develop_o(state.buf, int(state.capacity), rounds, develop_paths, develop_selector);
  state.counted = 0;
  derive_output(rounds, develop_c1, develop_c2);
  if (r) {
    ++develop_count;
    if (develop_count > reseed_limit) {
      mix_time();
      develop_count = 0;
    }
  }
  if (!r || !output_ok_) {
    output_ok_ = false;
    output.setzero();
    news_message(pool_develop_alert());
    return 0;
  }
  return 1;
}

int rand_pool::set_reseed_limit() {
  state.setsize(true);
  const std::uint32_t L = state.used;
  if (L >= reseed_full_bytes) {
    reseed_limit = reseed_long;
    return 1;
  }
  if (L >= reseed_min_bytes) {
    reseed_limit = std::uint64_t(1) << (8 * (L / 4 - 1));
    return 0;
  }
  reseed_limit = reseed_short;
  return 0;
}

// ---- Mixing ----------------------------------------------------------------------------

int rand_pool::mix_pool_value(int rounds, longnumber* x, std::uint32_t keep) {
  if (keep == 0) keep = state.capacity;
  const int r = state.lonu_absorb(rounds, x, keep, 0, 0);
  const int renewed = renew_pool_output(renew_rounds);
  develop_count = 0;
  out_pos = 0;
  set_reseed_limit();
  if (!renewed) {
    news_message(pool_develop_alert());
    return 0;
  }
  return r;
}

int rand_pool::mix_pool_lonu(longnumber* x, std::uint32_t keep) {
  return mix_pool_value(mix_rounds, x, keep);
}

int rand_pool::mix_pool_text(const wxString& text, std::uint32_t keep) {
  longnumber t(8, true);
  t.set_utf8(text);
  return mix_pool_value(mix_rounds, &t, keep);
}

int rand_pool::mix_pool_u64(std::uint64_t* value, std::uint32_t keep) {
  longnumber t(8, true);
  t.set_int(std::uint32_t(*value));
  return mix_pool_value(mix_rounds, &t, keep);
}

int rand_pool::mix_time() {
  std::uint64_t now = std::uint64_t(clock_());
  return mix_pool_u64(&now, state_bytes);
}

int rand_pool::mix_pool_time() {
  draw_guard guard(*this);
  if (!guard.admitted()) return 0;
  if (!init_on_demand()) return 0;
  return mix_time();
}

// ---- Self test ---------------------------------------------------------------------------

double rand_pool::ciquad_test() {
  const double expected = double(ciquad_batches) * ciquad_batch / ciquad_cells;
  auto chi = [&](const std::uint32_t* counts) {
    double sum = 0;
    for (std::uint32_t i = 0; i < ciquad_cells; ++i) {
      const double d = double(counts[i]) - expected;
      sum += d * d / expected;
    }
    return sum;
  };
  std::uint32_t counts[ciquad_cells] = {};
  for (int k = 0; k < ciquad_batches; ++k)
    for (int i = 0; i < ciquad_batch; ++i) ++counts[next_byte()];
  const double pool_value = chi(counts);
  news_message(wxString::Format(_("Ciquad value is: %lf \n alfa=0.05 threshhold is 294"),
                                pool_value));
  std::memset(counts, 0, sizeof counts);
  for (int k = 0; k < ciquad_batches; ++k)
    for (int i = 0; i < ciquad_batch; ++i) ++counts[std::rand() & 0xFF];
  const double rand_value = chi(counts);
  news_message(wxString::Format(
      _("Ciquad value of standard rand() is: %lf \n alfa=0.05 threshhold is 294"), rand_value));
  return rand_value;
}

// ---- The remix with typed text -------------------------------------------------------------

int pool_remix(rand_pool& pool, longnumber& scratch, const wxString& text) {
  constexpr int scramble_count = 2;
  constexpr int success_seconds = 5;
  scratch.set_utf8(text);
  scratch.lonu_scramble(scramble_count, 1);
  // Mixing into an uninitialised pool would only stir its placeholder.
  const int r = pool.needs_init ? 0 : pool.mix_pool_lonu(&scratch, 0);
  if (r == 1 && pool.ready()) {
    throw_msg(_("PRNG has been successfully remixed \nwith input string"), success_seconds);
    return 1;
  }
  news_message(pool_develop_alert());
  return 0;
}
