/*
 * Produces three kinds of key stream and XORs them over the bytes passing from a source to a sink.
 * A factory builds and keys the object and returns null if that fails. The caller then calls
 * start_encipher or start_decipher once to set the counters from the IV, and run to process the
 * whole blocks and the tail. Since XOR undoes itself, run is the same in both directions; only the
 * handling of the IV block differs. The counters move on with each key-stream block, so the order
 * of blocks must be kept.
 */
#include "hdr_keystream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <wx/intl.h>

#include "common/report.h"
#include "engine/stream_cnt.h"
#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_feistel.h"
#include "threefish_file_body.h"

namespace {

void xor_into(std::uint8_t* dst, const std::uint8_t* ks, std::size_t len) {
  for (std::size_t i = 0; i < len; ++i) dst[i] ^= ks[i];
}

void report_key_stream_failure() {
  news_message(_("Error in the key stream development!\nAborting."));
}

void report_feistel_failure() { print_bare(_("Error in dofeistel"), stdout); }

// ---- Counter mode -------------------------------------------------------------

class counter_keystream : public hdr_keystream {
public:
  // r is copied, but the runner it points to is the caller's and must outlive this object. all_ks_
  // has one block for each job of a batch, so workers never share a buffer.
  explicit counter_keystream(const counter_run& r)
      : r_(r), n_(std::size_t(r.n)), counter_(n_), data_(n_), all_ks_(n_ * counter_batch_blocks) {}

  // The constructor cannot return an error, so the factory compares the buffer sizes with those
  // asked for before the object is used.
  bool ok() const {
    return counter_.size() == n_ && data_.size() == n_ &&
           all_ks_.size() == n_ * counter_batch_blocks;
  }
  std::size_t block_bytes() const override { return n_; }

  // iv_block receives the form of the IV that start_decipher takes. With b above 0 it is the IV
  // put through the Feistel network, otherwise a plain copy.
  bool start_encipher(const std::uint8_t* iv, std::uint8_t* iv_block) override {
    if (r_.b > 0) {
      if (!feistel_block(r_.n, r_.keylen, iv, iv_block, r_.key, 4, r_.b, 0, nullptr,
                         int(r_.c))) {
        report_feistel_failure();
        return false;
      }
    } else {
      std::memcpy(iv_block, iv, n_);
    }
    // Counting starts at the IV itself, from the clear value and not from iv_block. The two other
    // streams below start at IV + 1.
    std::memcpy(counter_.data(), iv, n_);
    return true;
  }

  bool start_decipher(const std::uint8_t* iv_block) override {
    if (r_.b > 0) {
      // The same network with -4 in place of 4 gives the IV back, straight into the counter.
      if (!feistel_block(r_.n, r_.keylen, iv_block, counter_.data(), r_.key, -4, r_.b, 0,
                         nullptr, int(r_.c))) {
        report_feistel_failure();
        return false;
      }
    } else {
      std::memcpy(counter_.data(), iv_block, n_);
    }
    return true;
  }

  bool run(std::int64_t blocks, std::size_t tail, hdr_source& src, hdr_sink& sink,
           cipher_progress& gauge) override {
    if (blocks >= 2) gauge.set_last(blocks - 1);
    std::int64_t i = 0;
    // With batches of four, 9 blocks make two batches and one single block, while 8 blocks make
    // one batch and four single ones, because the test is a strict "less than". The bytes are the
    // same either way, as both paths use the counter in the same order.
    if (r_.runner != nullptr) {
      // Batches only while more than four whole blocks remain.
      for (; i + counter_batch_blocks < blocks; i += counter_batch_blocks) {
        gauge.before(i);
        if (!batch(src, sink)) return false;
      }
    }
    for (; i < blocks; ++i) {
      // Without this flag the gauge moves only in the batch loop above.
      if (r_.gauge_each_block) gauge.before(i);
      if (!one_block(n_, src, sink)) return false;
    }
    // The tail uses up a whole key-stream block, of which just the first tail bytes are XORed in.
    // It must come last, as the rest of that block is dropped.
    return tail == 0 || one_block(tail, src, sink);
  }

private:
  std::uint8_t* ks(int k) { return all_ks_.data() + n_ * std::size_t(k); }

  // len must not exceed n_, the size of both data_ and the key-stream block.
  bool xor_next(const std::uint8_t* stream, std::size_t len, hdr_source& src, hdr_sink& sink) {
    std::uint8_t* d = data_.data();
    if (!src.read(d, len)) return false;
    xor_into(d, stream, len);
    return sink.write(d, len);
  }

  bool one_block(std::size_t len, hdr_source& src, hdr_sink& sink) {
    std::uint8_t* s = ks(0);
    // The key stream is developed in place, so it works on a copy and the counter survives to be
    // incremented. Slot 0 is free here because batch() leaves no worker running.
    std::memcpy(s, counter_.data(), n_);
    if (!k_develop_f4(r_.n, s, 0, nullptr, r_.keylen, r_.key, r_.a, int(r_.c), nullptr)) {
      report_key_stream_failure();
      return false;
    }
    counter_increment(counter_.data(), n_);
    return xor_next(s, len, src, sink);
  }

  // Four key-stream blocks started in counter order and joined in that
  // order, each XORed in right after its join; every job started is joined
  // before its buffer is touched again, on the failure paths too.
  bool batch(hdr_source& src, hdr_sink& sink) {
    // The jobs live in this stack frame and point into all_ks_, so returning with a worker still
    // running would let it write to memory no longer valid.
    kdev_job jobs[counter_batch_blocks];
    int started = 0;
    kdev_start failure = kdev_start::ok;
    for (int k = 0; k < counter_batch_blocks; ++k) {
      // Each job gets its own copy of the counter, since the counter moves on while the workers
      // run.
      std::memcpy(ks(k), counter_.data(), n_);
      kdev_job& j = jobs[k];
      j.length = std::uint32_t(n_);
      j.buffer = ks(k);
      j.extralen = std::uint32_t(r_.keylen);
      j.extra = r_.key;
      j.rounds = std::uint32_t(r_.a);
      j.algo = std::uint32_t(r_.c);
      failure = r_.runner->start(j);
      // The job that failed to start is not counted in started and must not be waited for. If the
      // start fails at k = 2, jobs 0 and 1 are joined below and the "t1" message is shown.
      if (failure != kdev_start::ok) break;
      ++started;
      counter_increment(counter_.data(), n_);
    }
    if (failure != kdev_start::ok) {
      // The workers already running end before anything is shown.
      for (int k = 0; k < started; ++k) r_.runner->wait(jobs[k]);
      throw_msg(failure == kdev_start::create_failed ? _("Can't create the thread!")
                                                     : _("Can't Run the thread!"),
                3);
      throw_msg(started == 0 ? _("error in encipher file cntmode multithread t0")
                             : _("error in encipher file cntmode multithread t1"),
                3);
      return false;
    }
    for (int k = 0; k < counter_batch_blocks; ++k) {
      // Workers may finish in any order; waiting by index keeps the output in stream order. Block
      // k can thus be written while later jobs are still running.
      r_.runner->wait(jobs[k]);
      bool ok = jobs[k].result == 1;
      if (!ok) report_key_stream_failure();
      ok = ok && xor_next(ks(k), n_, src, sink);
      if (!ok) {
        // Jobs up to k are already joined. After a failure at k = 1, jobs 2 and 3 are waited for
        // here and their key stream is dropped.
        for (int rest = k + 1; rest < counter_batch_blocks; ++rest) r_.runner->wait(jobs[rest]);
        return false;
      }
    }
    return true;
  }

  counter_run r_;
  std::size_t n_;
  secure_bytes counter_;
  secure_bytes data_;
  secure_bytes all_ks_;
};

// ---- Threefish ------------------------------------------------------------------

// Blocks read and written at a time.
constexpr std::size_t threefish_chunk_blocks = 512;

// Counter mode with Threefish as the block function. key() must succeed before either start
// method, because the IV block and the key stream both use ctx_. The cipher's decrypting direction
// serves only to recover the IV; the data itself needs just the encrypting one.
class threefish_keystream : public hdr_keystream {
public:
  explicit threefish_keystream(int iv_mode)
      : iv_mode_(iv_mode), counter_(threefish_block), ks_(threefish_block),
        buf_(threefish_chunk_blocks * threefish_block) {}
  // ctx_ is a plain struct holding key material, so it is wiped by hand.
  ~threefish_keystream() override { secure_wipe(&ctx_, sizeof ctx_); }

  bool key(const std::uint8_t* key, int keylen) { return threefish_file_key(key, keylen, ctx_); }
  bool ok() const {
    return counter_.size() == threefish_block && ks_.size() == threefish_block &&
           buf_.size() == threefish_chunk_blocks * threefish_block;
  }
  std::size_t block_bytes() const override { return threefish_block; }

  bool start_encipher(const std::uint8_t* iv, std::uint8_t* iv_block) override {
    if (iv_mode_ > 0) threefish_encrypt_block_bytes(ctx_, iv, iv_block);
    else std::memcpy(iv_block, iv, threefish_block);
    std::memcpy(counter_.data(), iv, threefish_block);
    // Were the counter left at the IV, the first key-stream block would be the encrypted IV, the
    // very bytes given out in iv_block when iv_mode_ is above 0.
    stream_counter_increment(counter_.data(), threefish_block);  // starts at IV + 1
    return true;
  }

  bool start_decipher(const std::uint8_t* iv_block) override {
    // The counter buffer first takes the recovered IV, then the same step to IV + 1 as when
    // enciphering; without it every block would be off by one.
    if (iv_mode_ > 0) threefish_decrypt_block_bytes(ctx_, iv_block, counter_.data());
    else std::memcpy(counter_.data(), iv_block, threefish_block);
    stream_counter_increment(counter_.data(), threefish_block);
    return true;
  }

  bool run(std::int64_t blocks, std::size_t tail, hdr_source& src, hdr_sink& sink,
           cipher_progress& gauge) override {
    if (blocks >= 2) gauge.set_last(blocks - 1);
    for (std::int64_t i = 0; i < blocks;) {
      // 1300 blocks are handled as chunks of 512, 512 and 276. Only reading and writing are
      // grouped; the key stream still advances block by block.
      const std::size_t nb = std::size_t(
          std::min<std::int64_t>(std::int64_t(threefish_chunk_blocks), blocks - i));
      std::uint8_t* d = buf_.data();
      if (!src.read(d, nb * threefish_block)) return false;
      for (std::size_t k = 0; k < nb; ++k) {
        gauge.before(i + std::int64_t(k));
        next();
        xor_into(d + k * threefish_block, ks_.data(), threefish_block);
      }
      if (!sink.write(d, nb * threefish_block)) return false;
      i += std::int64_t(nb);
    }
    // The tail is shorter than a block and reuses the start of the chunk buffer, whose contents
    // have been written by now.
    if (tail == 0) return true;
    std::uint8_t* d = buf_.data();
    if (!src.read(d, tail)) return false;
    next();
    xor_into(d, ks_.data(), tail);
    return sink.write(d, tail);
  }

private:
  void next() {
    // Encrypt first, then count: counter_ holds the value for the next block, never the one just
    // used.
    threefish_encrypt_block_bytes(ctx_, counter_.data(), ks_.data());
    stream_counter_increment(counter_.data(), threefish_block);
  }

  threefish_key ctx_{};
  int iv_mode_;
  secure_bytes counter_;
  secure_bytes ks_;
  secure_bytes buf_;
};

// ---- Gruvfish ----------------------------------------------------------------------

constexpr std::size_t gruvfish_piece = 512;  // bytes per step of both key streams
// Must stay equal to gruvfish_piece, since next() copies that many bytes out of gruvs_.
constexpr int gruvfish_gruvs_key_bytes = 512;
constexpr std::size_t gruvfish_chunk_pieces = 128;
constexpr const char* gruvfish_iv_cipher = "flightx";  // round function of the IV block

// XORs two key streams together, one from Threefish under tf_ and one from dev_flight_2 under
// gruvs_, each with its own counter. Both keys come from the same user key and must be set before
// a start method is called. A block here is one piece of 512 bytes, which is also the length of
// the IV.
class gruvfish_keystream : public hdr_keystream {
public:
  explicit gruvfish_keystream(int iv_mode)
      : iv_mode_(iv_mode), gruvs_(std::size_t(gruvfish_gruvs_key_bytes)), c1_(threefish_block),
        c2_(gruvfish_piece), work_(2 * gruvfish_piece), ks_(gruvfish_piece),
        buf_(gruvfish_chunk_pieces * gruvfish_piece) {}
  ~gruvfish_keystream() override { secure_wipe(&tf_, sizeof tf_); }

  bool buffers_ok() const {
    return gruvs_.size() == std::size_t(gruvfish_gruvs_key_bytes) &&
           c1_.size() == threefish_block && c2_.size() == gruvfish_piece &&
           work_.size() == 2 * gruvfish_piece && ks_.size() == gruvfish_piece &&
           buf_.size() == gruvfish_chunk_pieces * gruvfish_piece;
  }
  bool threefish_key_from(const std::uint8_t* key, int keylen) {
    return threefish_file_key(key, keylen, tf_);
  }
  bool gruvs_key_from(const std::uint8_t* key, int keylen) {
    std::uint8_t* g = develop_o_malloc(keylen, key, 3, 2, gruvfish_gruvs_key_bytes, 0);
    if (g == nullptr) return false;
    // The developed key is kept in this object's buffer, so the malloc'ed original is wiped and
    // freed at once. gruvs_ must have its full size by now, which is why the factory checks the
    // buffers first.
    std::memcpy(gruvs_.data(), g, std::size_t(gruvfish_gruvs_key_bytes));
    secure_wipe(g, std::size_t(gruvfish_gruvs_key_bytes));
    std::free(g);
    return true;
  }
  std::size_t block_bytes() const override { return gruvfish_piece; }

  bool start_encipher(const std::uint8_t* iv, std::uint8_t* iv_block) override {
    if (iv_mode_ > 0) {
      // The IV block depends on gruvs_ alone, not on the Threefish key.
      if (!dofeistel(int(gruvfish_piece), gruvfish_gruvs_key_bytes, iv, iv_block, gruvs_.data(),
                     4, iv_mode_, 0, nullptr, gruvfish_iv_cipher)) {
        report_feistel_failure();
        return false;
      }
    } else {
      std::memcpy(iv_block, iv, gruvfish_piece);
    }
    set(iv);
    return true;
  }

  bool start_decipher(const std::uint8_t* iv_block) override {
    // The IV needs a buffer of its own because both counters are derived from it, and c1_ is too
    // short to hold it.
    secure_bytes iv(gruvfish_piece);
    if (iv.size() != gruvfish_piece) return false;
    if (iv_mode_ > 0) {
      if (!dofeistel(int(gruvfish_piece), gruvfish_gruvs_key_bytes, iv_block, iv.data(),
                     gruvs_.data(), -4, iv_mode_, 0, nullptr, gruvfish_iv_cipher)) {
        report_feistel_failure();
        return false;
      }
    } else {
      std::memcpy(iv.data(), iv_block, gruvfish_piece);
    }
    set(iv.data());
    return true;
  }

  bool run(std::int64_t blocks, std::size_t tail, hdr_source& src, hdr_sink& sink,
           cipher_progress& gauge) override {
    if (blocks >= 2) gauge.set_last(blocks - 1);
    for (std::int64_t i = 0; i < blocks;) {
      const std::size_t nb = std::size_t(
          std::min<std::int64_t>(std::int64_t(gruvfish_chunk_pieces), blocks - i));
      std::uint8_t* d = buf_.data();
      if (!src.read(d, nb * gruvfish_piece)) return false;
      for (std::size_t k = 0; k < nb; ++k) {
        gauge.before(i + std::int64_t(k));
        // A failed step ends the run before the chunk is written, so no bytes go out that were
        // left without their key stream.
        if (!next()) return false;
        xor_into(d + k * gruvfish_piece, ks_.data(), gruvfish_piece);
      }
      if (!sink.write(d, nb * gruvfish_piece)) return false;
      i += std::int64_t(nb);
    }
    if (tail == 0) return true;
    std::uint8_t* d = buf_.data();
    if (!src.read(d, tail)) return false;
    if (!next()) return false;
    xor_into(d, ks_.data(), tail);
    return sink.write(d, tail);
  }

private:
  // C1 = IV[0..127] + 1, C2 = IV + 1.
  void set(const std::uint8_t* iv) {
    std::memcpy(c1_.data(), iv, threefish_block);
    stream_counter_increment(c1_.data(), threefish_block);
    // The two counters begin from the same IV but carry separately, each within its own length.
    std::memcpy(c2_.data(), iv, gruvfish_piece);
    stream_counter_increment(c2_.data(), gruvfish_piece);
  }

  // Four Threefish blocks of C1 .. C1 + 3, XOR bytes 512..1023 of
  // dev_flight_2(Gruvs key | C2); C2 + 1.
  bool next() {
    // c1_ moves four steps per piece and c2_ one: after three pieces they stand at IV + 13 and IV
    // + 4.
    for (std::size_t q = 0; q < gruvfish_piece; q += threefish_block) {
      threefish_encrypt_block_bytes(tf_, c1_.data(), ks_.data() + q);
      stream_counter_increment(c1_.data(), threefish_block);
    }
    // dev_flight_2 overwrites its input with the result, so key and counter are laid out afresh
    // for each piece.
    std::memcpy(work_.data(), gruvs_.data(), gruvfish_piece);
    std::memcpy(work_.data() + gruvfish_piece, c2_.data(), gruvfish_piece);
    if (!dev_flight_2(work_.data(), std::uint32_t(2 * gruvfish_piece), 1)) return false;
    stream_counter_increment(c2_.data(), gruvfish_piece);
    // Only the half where the counter stood is used; the half that held the key is left out of the
    // stream.
    xor_into(ks_.data(), work_.data() + gruvfish_piece, gruvfish_piece);
    return true;
  }

  threefish_key tf_{};
  int iv_mode_;
  secure_bytes gruvs_;
  secure_bytes c1_;
  secure_bytes c2_;
  secure_bytes work_;
  secure_bytes ks_;
  secure_bytes buf_;
};

}  // namespace

// Returns null, without a message, if a buffer has not the size asked for.
std::unique_ptr<hdr_keystream> make_counter_keystream(const counter_run& r) {
  auto s = std::make_unique<counter_keystream>(r);
  if (!s->ok()) return nullptr;
  return s;
}

std::unique_ptr<hdr_keystream> make_threefish_keystream(const std::uint8_t* key, int keylen,
                                                        int iv_mode) {
  auto s = std::make_unique<threefish_keystream>(iv_mode);
  // The order matters: buffers are checked before the key is set, and a stream without a valid key
  // is never handed out.
  if (!s->ok() || !s->key(key, keylen)) return nullptr;
  return s;
}

std::unique_ptr<hdr_keystream> make_gruvfish_keystream(const std::uint8_t* key, int keylen,
                                                       int iv_mode) {
  auto s = std::make_unique<gruvfish_keystream>(iv_mode);
  if (!s->buffers_ok()) return nullptr;
  if (!s->threefish_key_from(key, keylen)) return nullptr;
  if (!s->gruvs_key_from(key, keylen)) {
    // Of the three checks only this one shows a message here; for the other two the caller sees
    // just the null.
    news_message(_(" failed malloc in enc gruvfish(3)"));
    return nullptr;
  }
  return s;
}
