// What the hash-a-file tool does, apart from any window.
//
// hash_rows()        the 17 rows of the hash choice: entry text, hash id,
//                    routine and length argument, digest bytes.
// make_hash(f)       hashes the file named by the first line of f.path with
//                    row f.choice and writes f.path + "." + id: the digest's
//                    bytes byte 0 first, two lowercase hex digits each, padded
//                    with "0" to twice the digest bytes, no line end. f.result
//                    := the hash text, also after a failure (then what the
//                    routine left in the number) and no file is written. The
//                    file is staged beside its target (mode 0666 & ~umask)
//                    and renamed onto it only when written in full, so a
//                    failed write leaves an older file as it was. True when
//                    the file was written.
// on_drop(files, f)  the file-field drop rule; moves last_docdir.
// on_file_chosen     the file selector's answer (docpath, no folder moved).
#pragma once

#include <cstdint>

#include <wx/arrstr.h>
#include <wx/string.h>

#include "common/chooser_start.h"

struct makehash_env {
  wxString& last_docdir;  // no trailing separator
  const wxString& docpath;
};

struct makehash_fields {
  wxString path = "-";
  int choice = 3;  // skein
  wxString result = "-";
};

enum class hash_routine : std::uint8_t { sha, jh, skein, yeffg_7_1, gruvs_3, by_name };

struct hash_row {
  const char* entry;
  const char* id;
  hash_routine routine;
  std::uint32_t length;  // bits for sha and jh, bytes for the others
  std::uint32_t digest_bytes;
};

namespace makehash_format {
constexpr int rows = 17;
constexpr int default_row = 3;
constexpr const char* id_separator = ".";
}  // namespace makehash_format

const hash_row* hash_rows();

class makehash_logic {
public:
  explicit makehash_logic(const makehash_env& env) : env_(env) {}

  bool make_hash(makehash_fields& f);
  bool on_drop(makehash_fields& f, const wxArrayString& files);
  // A drop the file-drop adapter has already accepted.
  void take_dropped(makehash_fields& f, const wxString& name);
  bool on_file_chosen(makehash_fields& f, const wxString& chosen);
  // docpath, else the home folder.
  wxString select_folder() const { return chooser_start(wxString(), env_.docpath); }

private:
  makehash_env env_;
};
