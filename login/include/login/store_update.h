// A change of one or more key-store files made whole or not at all.
//
//   store_update u(env);
//   u.open(f)            deciphers f's locked copy (left as it is) into a
//                        plain work copy in the data folder. False after the
//                        lock routine's message (or store_open_failed when
//                        no work copy can be made); nothing is changed then.
//   u.path(f)            the work copy (read it there); empty when not open.
//   u.open_to_read(f)    as open, for reading only: commit leaves such a
//                        copy out and open, so that a later open or change
//                        of the same operation takes it without deciphering
//                        the file again (the id checks read the name files
//                        through it). open(f) or a write makes it a copy to
//                        commit.
//   u.append(f, bytes)   appends to the work copy; u.replace(f, bytes)
//                        writes it afresh. False on a write or close error
//                        (reported).
//   u.commit()           locks every work copy under the login key into a
//                        fresh locked work file; only when all of them
//                        exist are the locked copies replaced, in one
//                        journalled change (common/store_journal.h), whole
//                        or not at all, also across a crash. True when
//                        every file was replaced; false after its message,
//                        the store then as it was.
// Work files are created exclusively in the data folder and removed on every
// path; plain work copies live only as long as the object. With
// keystore_locked clear the work copies are copies of the plain files and
// replace them.
//
// The public key file is read from and written to its authenticated form
// "_cph" only (a MAC mismatch is refused without a question): a store still
// in the older form is converted by the first read through store_access.
//
// store_txn: the three steps on their own, for callers that choose their
// own keys and names (the recoding of the store under a new login key).
#pragma once

#include <array>
#include <string>
#include <vector>

#include <wx/string.h>

#include "common/store_io.h"
#include "login/keystore.h"

class longnumber;
class pool_tap;

namespace store_io {
class journal;
}

namespace store_txn {

// One new locked copy waiting to replace its target.
struct replacement {
  wxString fresh;
  wxString target;
};

// Deciphers the file's locked copy (left as it is) under `key` into a new
// work file `plain` named by `stem` in `dir`. False after its message.
bool unlock_copy(const wxString& dir, store_file f, longnumber& key, store_io::work_file& plain,
                 const wxString& stem);
// Enciphers the plain work file under `key` into its name + the file's
// locked marker ("_c3", or "_cph" for the public key file; reserved first,
// removed with the work file); the plain work file is removed.
bool lock_copy(pool_tap& pool, const wxString& dir, store_file f, store_io::work_file& plain,
               longnumber& key, wxString& locked);
// One plain work copy for lock_all: locked as lock_copy locks it, the
// locked name in `locked` on success.
struct lock_job {
  store_file f;
  store_io::work_file* plain;
  wxString locked;
};
// lock_copy for every job, the jobs side by side on the worker pool, with
// the same bytes and messages as locking them one after another in the
// list's order: the pool bytes of every job are drawn first, in that order
// and in the calls the engine makes (into wiped memory), and each job takes
// its own from a tap that hands them back. On a failure the messages of the
// jobs up to the first that failed are said, as the serial order would
// have said them, and false is returned; later jobs leave only work files.
// When a cipher's draws cannot be known ahead, the jobs run one after
// another. `failed`, when given, gets the index of the job that failed.
bool lock_all(pool_tap& pool, const wxString& dir, std::vector<lock_job>& jobs, longnumber& key,
              std::size_t* failed = nullptr);
// Replaces every target by its fresh copy, or none of them, in one
// journalled change (common/store_journal.h), also across a crash.
bool commit(const wxString& dir, const std::vector<replacement>& items);
// The fresh copies joined to a bigger change, committed by its owner.
bool stage(store_io::journal& j, const std::vector<replacement>& items);

}  // namespace store_txn

class store_update {
public:
  explicit store_update(store_env& env) : env_(env) {}
  store_update(const store_update&) = delete;
  store_update& operator=(const store_update&) = delete;

  bool open(store_file f);
  bool open_to_read(store_file f);
  const wxString& path(store_file f) const { return slot(f).plain.path(); }
  bool append(store_file f, const std::string& bytes) { return write(f, bytes, true); }
  bool replace(store_file f, const std::string& bytes) { return write(f, bytes, false); }
  bool commit();

private:
  struct entry {
    store_io::work_file plain;
    bool open = false;
    bool read_only = false;
  };
  entry& slot(store_file f) { return files_[std::size_t(f)]; }
  const entry& slot(store_file f) const { return files_[std::size_t(f)]; }
  bool write(store_file f, const std::string& bytes, bool append);
  bool unlock(store_file f);

  store_env& env_;
  std::array<entry, 4> files_;
};

// check_key_id (login/keystore.h) reading both name files through the
// update's work copies (opened for reading when not yet open), so that the
// change that follows the check deciphers neither of them again.
int check_key_id(store_update& u, wxString& id, bool show);

// Messages of the store update's own steps.
extern const char* const store_open_failed;    // no work copy could be made
extern const char* const store_write_failed;   // a work copy could not be written
extern const char* const store_lock_failed;    // a work copy could not be locked
extern const char* const store_commit_failed;  // the locked copies could not be replaced
