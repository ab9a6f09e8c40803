#include "engine/stream_cnt.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <wx/intl.h>
#include <wx/translation.h>

#include "common/report.h"
#include "common/secure_mem.h"
#include "counter_core.h"
#include "engine/cipher_table.h"
#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_feistel.h"
#include "primitives/gruvs_threads.h"

// ---- Runners ---------------------------------------------------------------

kdev_start kdev_thread_runner::start(kdev_job& job) {
  auto* t = new kdev_thr();
  t->length = job.length;
  t->buffer = job.buffer;
  t->keylen = 0;
  t->key = nullptr;
  t->extralen = job.extralen;
  t->extra = job.extra;
  t->rounds = job.rounds;
  t->algo = job.algo;
  t->result = &job.result;
  if (t->Create() != wxTHREAD_NO_ERROR) {
    delete t;
    return kdev_start::create_failed;
  }
  if (t->Run() != wxTHREAD_NO_ERROR) {
    delete t;
    return kdev_start::run_failed;
  }
  job.handle = t;
  return kdev_start::ok;
}

void kdev_thread_runner::wait(kdev_job& job) {
  auto* t = static_cast<kdev_thr*>(job.handle);
  if (t == nullptr) return;
  t->Wait(wxTHREAD_WAIT_BLOCK);
  delete t;
  job.handle = nullptr;
}

namespace {
std::uint8_t develop_job(kdev_job& job) {
  return k_develop_f4(int(job.length), job.buffer, 0, nullptr, int(job.extralen), job.extra,
                      int(job.rounds), int(job.algo), nullptr);
}
}  // namespace

kdev_start kdev_inline_runner::start(kdev_job& job) {
  job.result = develop_job(job);
  return kdev_start::ok;
}

struct kdev_pool_runner::impl {
  std::mutex m;
  std::condition_variable work_cv;
  std::condition_variable done_cv;
  std::deque<kdev_job*> queue;
  std::vector<std::thread> workers;
  bool stop = false;
  char done_tag = 0;  // a job's handle points here once it has ended

  void loop() {
    std::unique_lock<std::mutex> lock(m);
    for (;;) {
      work_cv.wait(lock, [this] { return stop || !queue.empty(); });
      if (queue.empty()) return;
      kdev_job* job = queue.front();
      queue.pop_front();
      lock.unlock();
      const std::uint8_t r = develop_job(*job);
      lock.lock();
      job->result = r;
      job->handle = &done_tag;
      done_cv.notify_all();
    }
  }
};

kdev_pool_runner::kdev_pool_runner() : p_(new impl) {}

kdev_pool_runner::~kdev_pool_runner() {
  {
    std::lock_guard<std::mutex> lock(p_->m);
    p_->stop = true;
  }
  p_->work_cv.notify_all();
  for (std::thread& t : p_->workers) t.join();
  delete p_;
}

kdev_start kdev_pool_runner::start(kdev_job& job) {
  // The workers start with the first job and serve the whole run.
  if (p_->workers.size() < std::size_t(counter_batch_blocks)) {
    try {
      while (p_->workers.size() < std::size_t(counter_batch_blocks))
        p_->workers.emplace_back([this] { p_->loop(); });
    } catch (const std::system_error&) {
      if (p_->workers.empty()) return kdev_start::create_failed;
    }
  }
  {
    std::lock_guard<std::mutex> lock(p_->m);
    job.handle = nullptr;
    p_->queue.push_back(&job);
  }
  p_->work_cv.notify_one();
  return kdev_start::ok;
}

void kdev_pool_runner::wait(kdev_job& job) {
  std::unique_lock<std::mutex> lock(p_->m);
  p_->done_cv.wait(lock, [&] { return job.handle == &p_->done_tag; });
  job.handle = nullptr;
}

// ---- The counter-mode body --------------------------------------------------

void report_no_iv() { throw_msg(_("Error, couldn't get IV"), 5); }

namespace {

void report_key_stream_failure() {
  news_message(_("Error in the key stream development!\nAborting."));
}

// The buffers of one run: IV, counter, four key-stream blocks, the data.
struct counter_buffers {
  explicit counter_buffers(std::size_t n) : n(n), all(n * 7) {}
  bool ok() const { return all.size() == n * 7; }
  std::uint8_t* iv() { return all.data(); }
  std::uint8_t* counter() { return all.data() + n; }
  std::uint8_t* stream(int k) { return all.data() + n * (2 + std::size_t(k)); }
  std::uint8_t* data() { return all.data() + n * 6; }
  std::size_t n;
  secure_bytes all;
};

void xor_block(std::uint8_t* dst, const std::uint8_t* ks, std::size_t len) {
  for (std::size_t i = 0; i < len; ++i) dst[i] ^= ks[i];
}

class counter_stream {
public:
  counter_stream(const counter_run& r, counter_buffers& b, cipher_input& in, staged_output& out,
                 cipher_progress& gauge)
      : r_(r), b_(b), in_(in), out_(out), gauge_(gauge), n_(std::size_t(r.n)) {}

  // The body after the IV block: M whole blocks and a tail of `tail` bytes,
  // the counter already set.
  bool run(std::int64_t M, std::size_t tail) {
    if (M >= 2) gauge_.set_last(M - 1);
    std::int64_t i = 0;
    if (r_.runner != nullptr) {
      for (; i + counter_batch_blocks < M; i += counter_batch_blocks) {
        gauge_.before(i);
        if (!batch()) return false;
      }
    }
    for (; i < M; ++i) {
      if (r_.gauge_each_block) gauge_.before(i);
      if (!one_block(n_)) return false;
    }
    return tail == 0 || one_block(tail);
  }

private:
  bool develop_here(std::uint8_t* buf) {
    if (k_develop_f4(r_.n, buf, 0, nullptr, r_.keylen, r_.key, r_.a, int(r_.c), nullptr))
      return true;
    report_key_stream_failure();
    return false;
  }

  bool xor_next(const std::uint8_t* ks, std::size_t len) {
    std::uint8_t* d = b_.data();
    if (!in_.read_exact(d, len)) {
      report_read_failure();
      return false;
    }
    xor_block(d, ks, len);
    if (!out_.write(d, len)) {
      report_write_failure();
      return false;
    }
    return true;
  }

  bool one_block(std::size_t len) {
    std::uint8_t* ks = b_.stream(0);
    std::memcpy(ks, b_.counter(), n_);
    if (!develop_here(ks)) return false;
    counter_increment(b_.counter(), n_);
    return xor_next(ks, len);
  }

  // Four key-stream blocks started in counter order, joined in that order,
  // each XORed in right after its join.
  bool batch() {
    kdev_job jobs[counter_batch_blocks];
    int started = 0;
    kdev_start failure = kdev_start::ok;
    for (int k = 0; k < counter_batch_blocks; ++k) {
      std::memcpy(b_.stream(k), b_.counter(), n_);
      kdev_job& j = jobs[k];
      j.length = std::uint32_t(n_);
      j.buffer = b_.stream(k);
      j.extralen = std::uint32_t(r_.keylen);
      j.extra = r_.key;
      j.rounds = std::uint32_t(r_.a);
      j.algo = std::uint32_t(r_.c);
      failure = r_.runner->start(j);
      if (failure != kdev_start::ok) break;
      ++started;
      counter_increment(b_.counter(), n_);
    }
    if (failure != kdev_start::ok) {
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
      r_.runner->wait(jobs[k]);
      bool ok = jobs[k].result == 1;
      if (!ok) report_key_stream_failure();
      ok = ok && xor_next(b_.stream(k), n_);
      if (!ok) {
        for (int rest = k + 1; rest < counter_batch_blocks; ++rest) r_.runner->wait(jobs[rest]);
        return false;
      }
    }
    return true;
  }

  const counter_run& r_;
  counter_buffers& b_;
  cipher_input& in_;
  staged_output& out_;
  cipher_progress& gauge_;
  std::size_t n_;
};

}  // namespace

bool counter_encipher_body(const counter_run& r, pool_tap& pool, cipher_input& in,
                           staged_output& out, cipher_progress& gauge) {
  const std::size_t n = std::size_t(r.n);
  counter_buffers b(n);
  if (!b.ok()) return false;
  const std::int64_t L = in.length();
  const std::int64_t M = L / r.n;

  if (!pool.get_bytes(b.iv(), r.n)) return false;
  std::uint8_t* block = b.data();
  if (r.b > 0) {
    if (!feistel_block(r.n, r.keylen, b.iv(), block, r.key, 4, r.b, 0, nullptr, int(r.c))) {
      print_bare(_("Error in dofeistel"), stdout);
      return false;
    }
  } else {
    std::memcpy(block, b.iv(), n);
  }
  if (!out.write(block, n)) {
    report_write_failure();
    return false;
  }
  std::memcpy(b.counter(), b.iv(), n);
  counter_stream s(r, b, in, out, gauge);
  return s.run(M, std::size_t(L - M * r.n));
}

bool counter_decipher_body(const counter_run& r, cipher_input& in, std::int64_t offset,
                           staged_output& out, cipher_progress& gauge) {
  const std::size_t n = std::size_t(r.n);
  const std::int64_t available = in.length() - offset;
  if (available < r.n) {
    report_no_iv();
    return false;
  }
  counter_buffers b(n);
  if (!b.ok()) return false;
  std::uint8_t* block = b.data();
  if (!in.read_exact(block, n)) {
    report_read_failure();
    return false;
  }
  if (r.b > 0) {
    if (!feistel_block(r.n, r.keylen, block, b.iv(), r.key, -4, r.b, 0, nullptr, int(r.c))) {
      print_bare(_("Error in dofeistel"), stdout);
      return false;
    }
  } else {
    std::memcpy(b.iv(), block, n);
  }
  std::memcpy(b.counter(), b.iv(), n);
  const std::int64_t body = available - r.n;
  const std::int64_t M = body / r.n;
  counter_stream s(r, b, in, out, gauge);
  return s.run(M, std::size_t(body - M * r.n));
}

// ---- The F_cnt operations ----------------------------------------------------

namespace {

const cipher_info* counter_cipher(const wxString& name) {
  const cipher_info* c = find_cipher(name);
  return c != nullptr && c->family == cipher_family::counter_mt ? c : nullptr;
}

counter_run make_counter_run(const cipher_info* c, const std::uint8_t* key, int keylen, int a,
                             int n, int b, kdev_runner* runner) {
  counter_run r;
  r.key = key;
  r.keylen = keylen;
  r.a = a;
  r.n = n;
  r.b = b;
  r.c = c->primary_code;
  r.runner = runner;
  return r;
}

}  // namespace

// out_path null: the derived name.
static int cnt_encipher_file(pool_tap& pool, const char* path, const char* out_path, const std::uint8_t* key, int keylen,
                    int a, int n, int b, const wxString& name, bool progress,
                    kdev_runner* runner) {
  if (path == nullptr || key == nullptr || keylen < 1 || !counter_block_length_ok(n)) return 0;
  if (std::strlen(path) > counter_cipher_path_max) return 0;
  const std::string in_path(path);
  if (!cipher_file_exists(in_path)) {
    throw_msg(_("File does not exist!!\nAborting."), 2);
    return 0;
  }
  cipher_input in;
  if (!in.open(in_path)) return 0;
  const cipher_info* c = counter_cipher(name);
  if (c == nullptr) {
    news_message(_("unknown algorithm! \n aborting (0)"));
    return 0;
  }
  staged_output out;
  if (!out.open(out_path != nullptr ? std::string(out_path) : in_path + c->marker)) return 0;
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(enciphering_title)), progress);
  kdev_pool_runner own;
  counter_run r = make_counter_run(c, key, keylen, a, n, b, runner != nullptr ? runner : &own);
  r.gauge_each_block = true;
  if (!counter_encipher_body(r, pool, in, out, gauge)) return 0;
  if (!out.commit()) {
    report_write_failure();
    return 0;
  }
  return 1;
}

int encipher_cnt_mt(pool_tap& pool, const char* path, const std::uint8_t* key,
                    int keylen, int a, int n, int b, const wxString& name, bool progress,
                    kdev_runner* runner) {
  return cnt_encipher_file(pool, path, nullptr, key, keylen, a, n, b, name, progress, runner);
}

int encipher_cnt_mt_to(pool_tap& pool, const char* path, const char* out_path, const std::uint8_t* key,
                    int keylen, int a, int n, int b, const wxString& name, bool progress,
                    kdev_runner* runner) {
  if (out_path == nullptr || *out_path == '\0') return 0;
  return cnt_encipher_file(pool, path, out_path, key, keylen, a, n, b, name, progress, runner);
}

int decipher_cnt_mt(std::uint64_t offset, const char* in_path, const char* out_path,
                    const std::uint8_t* key, int keylen, int a, int n, int b,
                    const wxString& name, bool progress, kdev_runner* runner) {
  if (in_path == nullptr || out_path == nullptr || *out_path == '\0' || key == nullptr ||
      keylen < 1 || !counter_block_length_ok(n))
    return 0;
  if (std::strlen(in_path) > counter_cipher_path_max) return 0;
  const std::string path(in_path);
  if (!cipher_file_exists(path)) {
    throw_msg(_("Cipherfile does not exist!!\nAborting."), 2);
    return 0;
  }
  cipher_input in;
  if (!in.open(path)) return 0;
  const cipher_info* c = counter_cipher(name);
  if (c == nullptr) {
    news_message(_("unknown algorithm! \n aborting (2)"));
    return 0;
  }
  staged_output out;
  if (!out.open(out_path)) return 0;
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(deciphering_title)), progress);
  if (offset > std::uint64_t(in.length())) {
    report_no_iv();
    return 0;
  }
  if (!in.seek(std::int64_t(offset))) return 0;
  kdev_pool_runner own;
  counter_run r = make_counter_run(c, key, keylen, a, n, b, runner != nullptr ? runner : &own);
  r.gauge_each_block = false;
  if (!counter_decipher_body(r, in, std::int64_t(offset), out, gauge)) return 0;
  if (!out.commit()) {
    report_write_failure();
    return 0;
  }
  return 1;
}
