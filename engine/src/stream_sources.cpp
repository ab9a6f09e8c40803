#include "stream_sources.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <wx/intl.h>

#include "common/report.h"
#include "common/secure_mem.h"
#include "engine/cipher_table.h"
#include "engine/stream_cnt.h"
#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_feistel.h"
#include "primitives/work_pool.h"
#include "threefish_file_body.h"

namespace {

void report_key_stream_failure() {
  news_message(_("Error in the key stream development!\nAborting."));
}

void report_feistel_failure() { print_bare(_("Error in dofeistel"), stdout); }

// ---- Counter mode -------------------------------------------------------------

class counter_keystream : public key_stream {
public:
  explicit counter_keystream(const counter_run& r)
      : r_(r), n_(std::size_t(r.n)), counter_(n_), issue_counter_(n_),
        slots_(r.runner != nullptr ? window_slots() : 0), ring_(slots_ * n_), jobs_(slots_) {}
  ~counter_keystream() override { drain(); }

  bool ok() const {
    return counter_.size() == n_ && issue_counter_.size() == n_ && ring_.size() == slots_ * n_;
  }
  std::size_t block_bytes() const override { return n_; }
  std::size_t batch_blocks() const override {
    return r_.runner != nullptr ? std::size_t(counter_batch_blocks) : 1;
  }
  bool gauge_each_block() const override { return r_.gauge_each_block; }
  void expect_batched_blocks(std::int64_t blocks) override { planned_ += blocks; }

  bool start_encipher(const std::uint8_t* iv, std::uint8_t* iv_block) override {
    if (!through_iv_network(iv, iv_block, 4)) return false;
    std::memcpy(counter_.data(), iv, n_);
    return true;
  }

  bool start_decipher(const std::uint8_t* iv_block) override {
    return through_iv_network(iv_block, counter_.data(), -4);
  }

  // Batches come from the window on the runner; single blocks (the last
  // one to four whole blocks and the partial one) are developed on the
  // calling thread, as is everything without a runner.
  bool next(std::uint8_t* ks, std::size_t count) override {
    if (r_.runner == nullptr || count == 1) return one_block(ks);
    for (std::size_t k = 0; k < count; ++k)
      if (!take(ks + k * n_)) return false;
    return true;
  }

private:
  // Blocks in flight: the writer takes them in counter order, so one worker
  // that the scheduler holds back stalls the writer unless the others have
  // enough blocks ahead to go on with. Eight per pool worker (58 KiB of
  // 480-byte blocks on 15 workers) gave W_ryo_9h 37-45 MB/s on the loaded
  // 15-core machine where two per worker gave 6-11 MB/s.
  static std::size_t window_slots() {
    return std::max<std::size_t>(std::size_t(counter_batch_blocks), 8 * work_pool_size());
  }

  // With IV depth b > 0 the IV block is the IV through b rounds of the
  // Feistel network of the key stream's code (direction 4 forward, -4
  // back); else the IV itself.
  bool through_iv_network(const std::uint8_t* from, std::uint8_t* to, int direction) {
    if (r_.b <= 0) {
      std::memcpy(to, from, n_);
      return true;
    }
    if (feistel_block(r_.n, r_.keylen, from, to, r_.key, direction, r_.b, 0, nullptr, int(r_.c)))
      return true;
    report_feistel_failure();
    return false;
  }

  bool one_block(std::uint8_t* ks) {
    std::memcpy(ks, counter_.data(), n_);
    if (!k_develop_f4(r_.n, ks, 0, nullptr, r_.keylen, r_.key, r_.a, int(r_.c), nullptr)) {
      report_key_stream_failure();
      return false;
    }
    counter_increment(counter_.data(), n_);
    return true;
  }

  // Starts the block of the next counter value in the next free slot.
  kdev_start issue() {
    if (in_flight_ == 0) std::memcpy(issue_counter_.data(), counter_.data(), n_);
    const std::size_t slot = (head_ + in_flight_) % slots_;
    std::uint8_t* block = ring_.data() + slot * n_;
    std::memcpy(block, issue_counter_.data(), n_);
    kdev_job& j = jobs_[slot];
    j = kdev_job{};
    j.length = std::uint32_t(n_);
    j.buffer = block;
    j.extralen = std::uint32_t(r_.keylen);
    j.extra = r_.key;
    j.rounds = std::uint32_t(r_.a);
    j.algo = std::uint32_t(r_.c);
    const kdev_start started = r_.runner->start(j);
    if (started != kdev_start::ok) return started;
    ++in_flight_;
    ++issued_;
    counter_increment(issue_counter_.data(), n_);
    if (planned_ > 0) --planned_;
    return started;
  }

  // Fills the window up to the blocks still planned (at_least_one: one
  // anyway when nothing is in flight and nothing was planned).
  bool fill(bool at_least_one) {
    kdev_start failure = kdev_start::ok;
    while (in_flight_ < slots_ && (planned_ > 0 || (at_least_one && in_flight_ == 0))) {
      failure = issue();
      if (failure != kdev_start::ok) break;
    }
    if (failure == kdev_start::ok) return true;
    // "t0": the failed start was the first of a group of four.
    const bool first = issued_ % std::uint64_t(counter_batch_blocks) == 0;
    // The workers already running end before anything is shown.
    drain();
    throw_msg(failure == kdev_start::create_failed ? _("Can't create the thread!")
                                                   : _("Can't Run the thread!"),
              3);
    throw_msg(first ? _("error in encipher file cntmode multithread t0")
                   : _("error in encipher file cntmode multithread t1"),
              3);
    return false;
  }

  // The next key-stream block in counter order, its slot refilled.
  bool take(std::uint8_t* ks) {
    if (in_flight_ == 0 && !fill(true)) return false;
    kdev_job& j = jobs_[head_];
    r_.runner->wait(j);
    std::uint8_t* block = ring_.data() + head_ * n_;
    const bool ok = j.result == 1;
    if (ok) std::memcpy(ks, block, n_);
    counter_increment(counter_.data(), n_);
    secure_wipe(block, n_);
    head_ = (head_ + 1) % slots_;
    --in_flight_;
    if (!ok) {
      report_key_stream_failure();
      return false;
    }
    return fill(false);
  }

  // Waits for every block in flight; nothing touches their buffers before.
  void drain() {
    while (in_flight_ > 0) {
      r_.runner->wait(jobs_[head_]);
      secure_wipe(ring_.data() + head_ * n_, n_);
      head_ = (head_ + 1) % slots_;
      --in_flight_;
    }
  }

  counter_run r_;
  std::size_t n_;
  secure_bytes counter_;        // the counter of the next block taken
  secure_bytes issue_counter_;  // the counter of the next block started
  std::size_t slots_;
  secure_bytes ring_;
  std::vector<kdev_job> jobs_;
  std::size_t head_ = 0, in_flight_ = 0;
  std::int64_t planned_ = 0;
  std::uint64_t issued_ = 0;
};

// ---- Threefish ------------------------------------------------------------------

class threefish_keystream : public key_stream {
public:
  explicit threefish_keystream(int iv_mode) : iv_mode_(iv_mode), counter_(threefish_block) {}
  ~threefish_keystream() override { secure_wipe(&ctx_, sizeof ctx_); }

  bool key(const std::uint8_t* key, int keylen) { return threefish_file_key(key, keylen, ctx_); }
  bool ok() const { return counter_.size() == threefish_block; }
  std::size_t block_bytes() const override { return threefish_block; }

  bool start_encipher(const std::uint8_t* iv, std::uint8_t* iv_block) override {
    if (iv_mode_ > 0) threefish_encrypt_block_bytes(ctx_, iv, iv_block);
    else std::memcpy(iv_block, iv, threefish_block);
    std::memcpy(counter_.data(), iv, threefish_block);
    counter_increment(counter_.data(), threefish_block);  // starts at IV + 1
    return true;
  }

  bool start_decipher(const std::uint8_t* iv_block) override {
    if (iv_mode_ > 0) threefish_decrypt_block_bytes(ctx_, iv_block, counter_.data());
    else std::memcpy(counter_.data(), iv_block, threefish_block);
    counter_increment(counter_.data(), threefish_block);
    return true;
  }

  bool next(std::uint8_t* ks, std::size_t count) override {
    for (std::size_t k = 0; k < count; ++k) {
      threefish_encrypt_block_bytes(ctx_, counter_.data(), ks + k * threefish_block);
      counter_increment(counter_.data(), threefish_block);
    }
    return true;
  }

private:
  threefish_key ctx_{};
  int iv_mode_;
  secure_bytes counter_;
};

// ---- Gruvfish ----------------------------------------------------------------------

constexpr std::size_t gruvfish_piece = 512;  // bytes per step of both key streams
constexpr int gruvfish_gruvs_key_bytes = 512;
constexpr const char* gruvfish_iv_cipher = "flightx";  // round function of the IV block

static_assert(gruvfish_piece == std::size_t(gruvfish_stream_block_bytes),
              "a gruvfish block is one step of both key streams");
static_assert(threefish_block == std::size_t(threefish_stream_block_bytes),
              "a threefish stream block is one Threefish-1024 block");

class gruvfish_keystream : public key_stream {
public:
  explicit gruvfish_keystream(int iv_mode)
      : iv_mode_(iv_mode), gruvs_(std::size_t(gruvfish_gruvs_key_bytes)), c1_(threefish_block),
        c2_(gruvfish_piece), work_(2 * gruvfish_piece) {}
  ~gruvfish_keystream() override { secure_wipe(&tf_, sizeof tf_); }

  bool buffers_ok() const {
    return gruvs_.size() == std::size_t(gruvfish_gruvs_key_bytes) &&
           c1_.size() == threefish_block && c2_.size() == gruvfish_piece &&
           work_.size() == 2 * gruvfish_piece;
  }
  bool threefish_key_from(const std::uint8_t* key, int keylen) {
    return threefish_file_key(key, keylen, tf_);
  }
  bool gruvs_key_from(const std::uint8_t* key, int keylen) {
    std::uint8_t* g = develop_o_malloc(keylen, key, 3, 2, gruvfish_gruvs_key_bytes, 0);
    if (g == nullptr) return false;
    std::memcpy(gruvs_.data(), g, std::size_t(gruvfish_gruvs_key_bytes));
    secure_wipe(g, std::size_t(gruvfish_gruvs_key_bytes));
    std::free(g);
    return true;
  }
  std::size_t block_bytes() const override { return gruvfish_piece; }

  bool start_encipher(const std::uint8_t* iv, std::uint8_t* iv_block) override {
    if (!through_iv_network(iv, iv_block, 4)) return false;
    set(iv);
    return true;
  }

  bool start_decipher(const std::uint8_t* iv_block) override {
    // The plain IV goes through the work buffer, which next() refills.
    std::uint8_t* iv = work_.data();
    if (!through_iv_network(iv_block, iv, -4)) return false;
    set(iv);
    return true;
  }

  // Per block: four Threefish blocks of C1 .. C1 + 3, XOR bytes 512..1023
  // of dev_flight_2(Gruvs key | C2); C2 + 1.
  bool next(std::uint8_t* ks, std::size_t count) override {
    for (std::size_t k = 0; k < count; ++k) {
      std::uint8_t* out = ks + k * gruvfish_piece;
      for (std::size_t q = 0; q < gruvfish_piece; q += threefish_block) {
        threefish_encrypt_block_bytes(tf_, c1_.data(), out + q);
        counter_increment(c1_.data(), threefish_block);
      }
      std::memcpy(work_.data(), gruvs_.data(), gruvfish_piece);
      std::memcpy(work_.data() + gruvfish_piece, c2_.data(), gruvfish_piece);
      if (!dev_flight_2(work_.data(), std::uint32_t(2 * gruvfish_piece), 1)) return false;
      counter_increment(c2_.data(), gruvfish_piece);
      xor_key_stream(out, work_.data() + gruvfish_piece, gruvfish_piece);
    }
    return true;
  }

private:
  // With iv_mode > 0 the IV block is the IV through the "flightx" Feistel
  // network under the Gruvs key (direction 4 forward, -4 back); else the
  // IV itself.
  bool through_iv_network(const std::uint8_t* from, std::uint8_t* to, int direction) {
    if (iv_mode_ <= 0) {
      std::memcpy(to, from, gruvfish_piece);
      return true;
    }
    if (dofeistel(int(gruvfish_piece), gruvfish_gruvs_key_bytes, from, to, gruvs_.data(),
                  direction, iv_mode_, 0, nullptr, gruvfish_iv_cipher))
      return true;
    report_feistel_failure();
    return false;
  }

  // C1 = IV[0..127] + 1, C2 = IV + 1.
  void set(const std::uint8_t* iv) {
    std::memcpy(c1_.data(), iv, threefish_block);
    counter_increment(c1_.data(), threefish_block);
    std::memcpy(c2_.data(), iv, gruvfish_piece);
    counter_increment(c2_.data(), gruvfish_piece);
  }

  threefish_key tf_{};
  int iv_mode_;
  secure_bytes gruvs_;
  secure_bytes c1_;
  secure_bytes c2_;
  secure_bytes work_;
};

}  // namespace

std::unique_ptr<key_stream> make_counter_keystream(const counter_run& r) {
  auto s = std::make_unique<counter_keystream>(r);
  if (!s->ok()) return nullptr;
  return s;
}

std::unique_ptr<key_stream> make_threefish_keystream(const std::uint8_t* key, int keylen,
                                                     int iv_mode) {
  auto s = std::make_unique<threefish_keystream>(iv_mode);
  if (!s->ok() || !s->key(key, keylen)) return nullptr;
  return s;
}

std::unique_ptr<key_stream> make_gruvfish_keystream(const std::uint8_t* key, int keylen,
                                                    int iv_mode, const gruvfish_key_texts& texts) {
  auto s = std::make_unique<gruvfish_keystream>(iv_mode);
  if (!s->buffers_ok()) return nullptr;
  if (!s->threefish_key_from(key, keylen)) {
    if (!texts.threefish_failed.empty()) news_message(texts.threefish_failed);
    return nullptr;
  }
  if (!s->gruvs_key_from(key, keylen)) {
    if (!texts.gruvs_failed.empty()) news_message(texts.gruvs_failed);
    return nullptr;
  }
  return s;
}

std::unique_ptr<key_stream> make_gruvfish_keystream(const std::uint8_t* key, int keylen,
                                                    int iv_mode) {
  return make_gruvfish_keystream(key, keylen, iv_mode,
                                 {wxString(), _(" failed malloc in enc gruvfish(3)")});
}
