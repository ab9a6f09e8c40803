/*
 * Enciphers and deciphers files in counter mode and supplies the runners that develop the
 * keystream. A file operation checks its arguments, opens the input, looks up the cipher, opens a
 * staged output, then builds a keystream on a runner and hands everything to the stream functions.
 * A runner takes a job through start() and finishes it through wait(), using a thread per job, the
 * calling thread or the shared worker pool. The job carries the buffers in and the result out, so
 * it must stay in place between the two calls.
 */
#include "engine/stream_cnt.h"

#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wx/intl.h>
#include <wx/translation.h>

#include "common/report.h"
#include "counter_core.h"
#include "engine/cipher_table.h"
#include "primitives/gruvs_develop.h"
#include "primitives/gruvs_threads.h"
#include "primitives/work_pool.h"
#include "stream_file.h"
#include "stream_sources.h"

// ---- Runners ---------------------------------------------------------------

kdev_start kdev_thread_runner::start(kdev_job& job) {
  // On success job.handle owns the thread object until wait() deletes it; on either failure it is
  // deleted here and the handle is not set. The thread gets a pointer to job.result, so the job
  // must outlive it.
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
  // The handle is cleared after the join, so a second wait on the same job returns at once.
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
  // The work is done on the calling thread, so the result is ready when start() returns.
  job.result = develop_job(job);
  return kdev_start::ok;
}

// The jobs go to the process's worker pool; a job's handle points at
// done_tag once it has ended. wait() runs queued jobs of this runner itself
// while its own is still queued, so a run progresses even when every worker
// is busy with other work.
struct kdev_pool_runner::impl {
  // Guards awaited and the handle and result of submitted jobs.
  std::mutex m;
  std::condition_variable done_cv;
  char done_tag = 0;
  // The job wait() sleeps on: only its end wakes the waiter (a wake-up per
  // finished job of a window far ahead would cost the writer more than the
  // development of a block).
  const kdev_job* awaited = nullptr;
  work_group group;  // last: its destructor waits for the jobs, which use m

  void run(kdev_job* job) {
    // Developed outside the lock so that workers run side by side. The job must not be touched
    // once the lock is released, because the waiter may then reuse it.
    const std::uint8_t r = develop_job(*job);
    std::lock_guard<std::mutex> lock(m);
    job->result = r;
    job->handle = &done_tag;
    if (job == awaited) done_cv.notify_all();
  }
};

kdev_pool_runner::kdev_pool_runner() : p_(new impl) {}

kdev_pool_runner::~kdev_pool_runner() {
  p_->group.wait();
  delete p_;
}

kdev_start kdev_pool_runner::start(kdev_job& job) {
  {
    // Cleared before the submit: doing it afterwards could erase the mark of a job that has
    // already ended, and wait() would never return.
    std::lock_guard<std::mutex> lock(p_->m);
    job.handle = nullptr;
  }
  impl* p = p_;
  kdev_job* j = &job;
  p_->group.submit([p, j] { p->run(j); });
  return kdev_start::ok;
}

void kdev_pool_runner::wait(kdev_job& job) {
  std::unique_lock<std::mutex> lock(p_->m);
  while (job.handle != &p_->done_tag) {
    // The lock is released while helping because run() takes the same mutex. The helped job may be
    // another one, so the loop checks again, and it sleeps only when nothing was left to run. The
    // predicate is tested before sleeping, so a job that ended in between is not missed.
    lock.unlock();
    const bool helped = p_->group.help_one();
    lock.lock();
    if (!helped) {
      p_->awaited = &job;
      p_->done_cv.wait(lock, [&] { return job.handle == &p_->done_tag; });
      p_->awaited = nullptr;
    }
  }
  job.handle = nullptr;
}

// ---- The counter-mode body --------------------------------------------------

void report_no_iv() { throw_msg(_("Error, couldn't get IV"), 5); }

// ---- The F_cnt operations ----------------------------------------------------

namespace {

const cipher_info* counter_cipher(const wxString& name) {
  const cipher_info* c = find_cipher(name);
  // A known cipher of another family gives null too, and the callers report it as unknown.
  return c != nullptr && c->family == cipher_family::counter_mt ? c : nullptr;
}

}  // namespace

// out_path null: the derived name.
static int cnt_encipher_file(pool_tap& pool, const char* path, const char* out_path, const std::uint8_t* key, int keylen,
                    int a, int n, int b, const wxString& name, bool progress,
                    kdev_runner* runner) {
  if (path == nullptr || key == nullptr || keylen < 1 || !counter_block_length_ok(n)) return 0;
  if (std::strlen(path) > counter_cipher_path_max) return 0;
  const std::string in_path(path);
  cipher_input in;
  if (!open_stream_input(in_path, false, in)) return 0;
  const cipher_info* c = counter_cipher(name);
  if (c == nullptr) {
    news_message(_("unknown algorithm! \n aborting (0)"));
    return 0;
  }
  staged_output out;
  // Opened only after the cipher is known, since the derived name needs its marker and an unknown
  // name should leave no output behind.
  if (!out.open(out_path != nullptr ? std::string(out_path) : in_path + c->marker)) return 0;
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(enciphering_title)), progress);
  // Declared before the keystream so that it is destroyed after it; the keystream may hold this
  // runner when the caller passed none.
  kdev_pool_runner own;
  const std::unique_ptr<key_stream> ks = make_counter_keystream(make_counter_run(
      key, keylen, a, n, b, c->primary_code, runner != nullptr ? runner : &own, true));
  return ks != nullptr && stream_encipher_file(*ks, pool, in, out, gauge) ? 1 : 0;
}

int encipher_cnt_mt(pool_tap& pool, const char* path, const std::uint8_t* key,
                    int keylen, int a, int n, int b, const wxString& name, bool progress,
                    kdev_runner* runner) {
  return cnt_encipher_file(pool, path, nullptr, key, keylen, a, n, b, name, progress, runner);
}

int encipher_cnt_mt_to(pool_tap& pool, const char* path, const char* out_path, const std::uint8_t* key,
                    int keylen, int a, int n, int b, const wxString& name, bool progress,
                    kdev_runner* runner) {
  // A null path would select the derived name in the shared function, so a missing output path is
  // refused here.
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
  cipher_input in;
  if (!open_stream_input(path, true, in)) return 0;
  const cipher_info* c = counter_cipher(name);
  if (c == nullptr) {
    news_message(_("unknown algorithm! \n aborting (2)"));
    return 0;
  }
  staged_output out;
  if (!out.open(out_path)) return 0;
  cipher_progress gauge(wxGetTranslation(wxString::FromAscii(deciphering_title)), progress);
  // Compared as unsigned before the cast below, so a huge offset cannot turn negative. An offset
  // equal to the length passes this test and leaves the rest to the stream code.
  if (offset > std::uint64_t(in.length())) {
    report_no_iv();
    return 0;
  }
  if (!in.seek(std::int64_t(offset))) return 0;
  kdev_pool_runner own;
  const std::unique_ptr<key_stream> ks = make_counter_keystream(make_counter_run(
      key, keylen, a, n, b, c->primary_code, runner != nullptr ? runner : &own, false));
  return ks != nullptr && stream_decipher_file(*ks, in, std::int64_t(offset), out, gauge) ? 1 : 0;
}
