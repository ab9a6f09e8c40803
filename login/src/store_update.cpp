#include "login/store_update.h"

#include "common/store_journal.h"

#include <cstring>
#include <memory>

#include <wx/filename.h>
#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/report.h"
#include "common/secure_mem.h"
#include "engine/pool_tap.h"
#include "login/locked_cph.h"
#include "login/locked_file.h"
#include "job_messages.h"
#include "primitives/work_pool.h"

const char* const store_open_failed =
    "Error, cannot make a work copy of the key store\nnothing stored!";
const char* const store_write_failed = "Error writing the key store work file\nnothing stored!";
const char* const store_lock_failed = "Error locking the key store work file\nnothing stored!";
const char* const store_commit_failed =
    "Error replacing the key store files\nthe store stays as it was!";

namespace store_txn {

namespace {

const wxString& plain_cipher() {
  static const wxString c = wxString::FromAscii(store_cipher);
  return c;
}

// lock_copy on the key's bytes as they are. Every text it hands on is its
// own copy, so that jobs running side by side share no string.
bool lock_one(pool_tap& pool, const wxString& dir, lock_job& job, const std::uint8_t* key,
              int key_length) {
  const bool authenticated = job.f == store_file::pub_keys;
  const wxString cipher = wxString::FromAscii(authenticated ? pub_key_cipher : store_cipher);
  const wxString folder(dir.wc_str());
  const wxString plain(job.plain->path().wc_str());
  job.locked = plain + wxString::FromAscii(authenticated ? cph_suffix : locked_marker(cipher));
  if (!store_io::reserve(job.locked)) return false;
  job.plain->also_remove(job.locked);
  if (authenticated) return lock_file_cph(pool, folder, plain, key, key_length, cipher, false);
  return lock_file(pool, plain, key, key_length, cipher, false);
}

// The pool bytes of one job, drawn ahead: the run of its one get_bytes (the
// first run_bytes bytes) and then its single draws. When the pool failed
// while they were drawn, `failed` is set and the bytes stop there: the
// job's tap then fails at the same draw.
struct drawn_bytes {
  std::uint8_t* bytes = nullptr;  // in the jobs' common wiped buffer
  int run_bytes = 0;
  bool run_drawn = false;
  std::int64_t singles = 0;
  bool failed = false;
};

// Hands a job its drawn bytes back in the calls they were drawn by.
class replay_tap : public pool_tap {
public:
  explicit replay_tap(const drawn_bytes& d) : d_(d) {}
  bool next_byte(std::uint8_t& out) override {
    if (d_.run_bytes > 0 && !run_taken_) return mismatch();
    if (single_ >= d_.singles) return d_.failed ? false : mismatch();
    out = d_.bytes[std::size_t(d_.run_bytes) + std::size_t(single_++)];
    return true;
  }
  bool get_bytes(std::uint8_t* out, int count) override {
    if (d_.run_bytes == 0 || run_taken_ || count != d_.run_bytes) return mismatch();
    run_taken_ = true;
    if (!d_.run_drawn) return false;
    std::memcpy(out, d_.bytes, std::size_t(count));
    return true;
  }
  // Every byte drawn for the job was taken, by the calls that drew it.
  bool all_taken() const {
    return !mismatched_ && (d_.run_bytes == 0 || run_taken_) && single_ == d_.singles;
  }

private:
  bool mismatch() {
    mismatched_ = true;
    return false;
  }
  const drawn_bytes& d_;
  bool run_taken_ = false;
  bool mismatched_ = false;
  std::int64_t single_ = 0;
};

// Draws a job's bytes from the pool; false when the pool failed.
bool draw_ahead(pool_tap& pool, drawn_bytes& d) {
  if (d.run_bytes > 0) {
    d.run_drawn = pool.get_bytes(d.bytes, d.run_bytes);
    if (!d.run_drawn) {
      d.singles = 0;
      d.failed = true;
      return false;
    }
  }
  const std::int64_t wanted = d.singles;
  for (std::int64_t i = 0; i < wanted; ++i) {
    if (!pool.next_byte(d.bytes[std::size_t(d.run_bytes) + std::size_t(i)])) {
      d.singles = i;
      d.failed = true;
      return false;
    }
  }
  return true;
}


// The draws of a job's lock, known before it runs; false when not.
bool planned_draws(const lock_job& job, int& run_bytes, std::int64_t& singles) {
  const wxULongLong size = wxFileName::GetSize(job.plain->path());
  if (size == wxInvalidSize || size.GetValue() > std::uint64_t(INT64_MAX)) return false;
  const std::int64_t n = std::int64_t(size.GetValue());
  if (job.f == store_file::pub_keys)
    return lock_file_cph_draws(wxString::FromAscii(pub_key_cipher), n, run_bytes, singles);
  return lock_file_draws(plain_cipher(), n, run_bytes, singles);
}

}  // namespace

bool unlock_copy(const wxString& dir, store_file f, longnumber& key, store_io::work_file& plain,
                 const wxString& stem) {
  if (!plain.create_unique(dir, stem)) return false;
  if (f != store_file::pub_keys)
    return unlock_to(store_locked_path(dir, f), plain.path(), key, plain_cipher(), false);
  key.setsize(true);
  if (decipher_headed(store_locked_path(dir, f), plain.path(), key.buf, int(key.used), false,
                      true) != 0) {
    news_message(_("Error in unlocking file 8-O"));
    return false;
  }
  return true;
}

bool lock_copy(pool_tap& pool, const wxString& dir, store_file f, store_io::work_file& plain,
               longnumber& key, wxString& locked) {
  key.setsize(true);
  lock_job job{f, &plain, wxString()};
  const bool ok = lock_one(pool, dir, job, key.buf, int(key.used));
  locked = job.locked;
  return ok;
}

bool lock_all(pool_tap& pool, const wxString& dir, std::vector<lock_job>& jobs, longnumber& key,
              std::size_t* failed) {
  std::size_t ignored = 0;
  std::size_t& failed_job = failed != nullptr ? *failed : ignored;
  failed_job = jobs.size();
  key.setsize(true);
  const std::uint8_t* key_bytes = key.buf;
  const int key_length = int(key.used);
  const std::size_t n = jobs.size();
  std::vector<drawn_bytes> drawn(n);
  bool known = n > 1;
  std::size_t total = 0;
  for (std::size_t i = 0; known && i < n; ++i) {
    known = planned_draws(jobs[i], drawn[i].run_bytes, drawn[i].singles) &&
            drawn[i].run_bytes >= 0 && drawn[i].singles >= 0 &&
            drawn[i].singles < std::int64_t(1) << 20;
    if (known) total += std::size_t(drawn[i].run_bytes) + std::size_t(drawn[i].singles);
  }
  secure_bytes bytes(total);
  if (!known || bytes.size() != total) {
    // One after another, each drawing its own.
    for (std::size_t i = 0; i < n; ++i)
      if (!lock_one(pool, dir, jobs[i], key_bytes, key_length)) {
        failed_job = i;
        return false;
      }
    return true;
  }
  // The serial order's draws; a job it would not reach (after one whose
  // draw failed) is not run.
  std::size_t reached = n;
  std::size_t at = 0;
  for (std::size_t i = 0; i < n; ++i) {
    drawn[i].bytes = bytes.data() + at;
    at += std::size_t(drawn[i].run_bytes) + std::size_t(drawn[i].singles);
    if (!draw_ahead(pool, drawn[i])) {
      reached = i + 1;
      break;
    }
  }
  std::unique_ptr<char[]> done(new char[reached]());
  {
    login_detail::job_messages kept(reached);
    work_group g;
    for (std::size_t i = 1; i < reached; ++i)
      g.submit([&, i] {
        login_detail::job_messages::mark m(kept, i);
        replay_tap tap(drawn[i]);
        done[i] = lock_one(tap, dir, jobs[i], key_bytes, key_length) && tap.all_taken();
      });
    {
      login_detail::job_messages::mark m(kept, 0);
      replay_tap tap(drawn[0]);
      done[0] = lock_one(tap, dir, jobs[0], key_bytes, key_length) && tap.all_taken();
    }
    g.wait();
    std::size_t say = reached;
    for (std::size_t i = 0; i < reached; ++i)
      if (!done[i]) {
        say = i + 1;
        break;
      }
    kept.finish(say);
  }
  for (std::size_t i = 0; i < reached; ++i)
    if (!done[i]) {
      failed_job = i;
      return false;
    }
  if (reached == n) return true;
  failed_job = reached - 1;
  return false;
}

bool stage(store_io::journal& j, const std::vector<replacement>& items) {
  for (const replacement& r : items)
    if (!j.adopt(r.fresh, r.target)) return false;
  return true;
}

bool commit(const wxString& dir, const std::vector<replacement>& items) {
  if (items.empty()) return true;
  store_io::journal j(dir);
  return stage(j, items) && j.commit();
}

}  // namespace store_txn

namespace {

wxString stem_of(store_file f) {
  // The file's own name without the leading separator, marked as work.
  return store_path(wxEmptyString, f).Mid(1) + wxS("_w");
}

}  // namespace

bool store_update::open(store_file f) {
  if (!unlock(f)) return false;
  slot(f).read_only = false;
  return true;
}

bool store_update::open_to_read(store_file f) {
  entry& e = slot(f);
  if (e.open) return true;
  if (!unlock(f)) return false;
  e.read_only = true;
  return true;
}

bool store_update::unlock(store_file f) {
  entry& e = slot(f);
  if (e.open) return true;
  const wxString& dir = env_.secrets_dir;
  bool ok;
  if (env_.login.keystore_locked)
    ok = store_txn::unlock_copy(dir, f, env_.login.login_key, e.plain, stem_of(f));
  else
    ok = e.plain.create_unique(dir, stem_of(f)) &&
         store_io::copy(store_path(dir, f), e.plain.path());
  // The lock routines report their own failures; a work copy that could not
  // even be made is reported here.
  if (!e.plain.ok() || (!ok && !env_.login.keystore_locked))
    news_message(wxGetTranslation(store_open_failed));
  if (!ok) {
    e.plain.discard();
    return false;
  }
  e.open = true;
  return true;
}

bool store_update::write(store_file f, const std::string& bytes, bool append) {
  entry& e = slot(f);
  e.read_only = false;
  if (!e.open || !store_io::write_bytes(e.plain.path(), bytes.data(), bytes.size(), append)) {
    news_message(wxGetTranslation(store_write_failed));
    return false;
  }
  return true;
}

bool store_update::commit() {
  const wxString& dir = env_.secrets_dir;
  std::vector<store_txn::replacement> items;
  store_io::journal j(dir);
  std::vector<store_txn::lock_job> jobs;
  for (std::size_t i = 0; i < files_.size(); ++i) {
    entry& e = files_[i];
    if (!e.open || e.read_only) continue;
    const store_file f = store_file(i);
    if (!env_.login.keystore_locked) {
      items.push_back({e.plain.path(), store_path(dir, f)});
      continue;
    }
    jobs.push_back({f, &e.plain, wxString()});
  }
  if (!jobs.empty()) {
    if (!store_txn::lock_all(env_.pool, dir, jobs, env_.login.login_key)) {
      news_message(wxGetTranslation(store_lock_failed));
      return false;
    }
    for (const store_txn::lock_job& job : jobs) {
      // The plain copy goes with the change, never after it.
      j.also_remove(job.plain->path());
      items.push_back({job.locked, store_locked_path(dir, job.f)});
    }
  }
  if (!store_txn::stage(j, items) || !j.commit()) {
    news_message(wxGetTranslation(store_commit_failed));
    return false;
  }
  for (entry& e : files_) {
    // A copy only read stays for the rest of the operation.
    if (e.read_only) continue;
    // Renamed into place: nothing is left to remove.
    if (!env_.login.keystore_locked) e.plain.release();
    e.plain.discard();
    e.open = false;
  }
  return true;
}
