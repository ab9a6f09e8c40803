/*
 * Joins two files into one output, with optional text and filler bytes between them, and finds
 * where a text mark ends inside a file. Both join calls run one routine, which opens its three
 * files before copying and commits the staged output only after the last write. Both seeks share
 * one scan that reads in chunks and carries a short tail over, so a mark split between two reads
 * is still found.
 */
#include "engine/file_join.h"

#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include <wx/intl.h>
#include <wx/strconv.h>

#include "cipher_io.h"
#include "common/report.h"
#include "hdr_io.h"

namespace {

constexpr std::size_t seek_chunk_bytes = 4096;
constexpr std::size_t filler_chunk_bytes = 4096;

// The mark's characters as the bytes of the file are compared with them.
class mark_matcher {
public:
  explicit mark_matcher(const wxString& mark) : mark_(mark.begin(), mark.end()) {
    // What each byte of 0x80 and above reads as in the locale's 8-bit set;
    // a byte that does not convert alone matches nothing.
    for (int b = 0x80; b <= 0xff; ++b) {
      const char c = char(b);
      const wxString s(&c, wxConvLibc, 1);
      high_[b - 0x80] = s.length() == 1 ? s[0].GetValue() : kNone;
    }
  }
  std::size_t size() const { return mark_.size(); }
  // The caller must guarantee size() readable bytes at p.
  bool at(const std::uint8_t* p) const {
    for (std::size_t k = 0; k < mark_.size(); ++k)
      if (!same(p[k], mark_[k].GetValue())) return false;
    return true;
  }

private:
  // Lies above the highest Unicode code point, 0x10FFFF, so no character of a mark can equal it.
  static constexpr wxUint32 kNone = 0xFFFFFFFFu;
  bool same(std::uint8_t b, wxUint32 c) const {
    // Bytes below 0x80 are compared as ASCII. In a UTF-8 locale no higher byte converts alone, so
    // a mark with a non-ASCII character is never found there.
    return b < 0x80 ? wxUint32(b) == c : high_[b - 0x80] == c;
  }
  std::vector<wxUniChar> mark_;
  wxUint32 high_[0x80];
};

class closing_file {
public:
  explicit closing_file(std::FILE* f) : f_(f) {}
  ~closing_file() {
    if (f_ != nullptr) std::fclose(f_);
  }
  closing_file(const closing_file&) = delete;
  closing_file& operator=(const closing_file&) = delete;
  std::FILE* get() const { return f_; }

private:
  std::FILE* f_;
};

bool write_bytes(staged_output& out, const std::uint8_t* p, std::size_t n) {
  if (out.write(p, n)) return true;
  report_write_failure();
  return false;
}

// Writes pilot, text, filler, then trailing. pool may be null only when count is 0, since the
// filler loop uses it unchecked.
bool join(pool_tap* pool, const wxString& pilot, const wxString& trailing,
          const wxString& output, const wxString* text, std::uint64_t count) {
  std::string pilot_path, trailing_path, out_path;
  cipher_input first;
  if (!to_fs_path(pilot, pilot_path) || !first.open(pilot_path)) {
    news_message(_("pilotfile could not be opened"));
    return false;
  }
  staged_output out;
  if (!to_fs_path(output, out_path) || !out.open(out_path)) {
    news_message(_("targetfile could not be opened"));
    return false;
  }
  // Opened before anything is copied: a join that cannot finish does no work.
  cipher_input second;
  if (!to_fs_path(trailing, trailing_path) || !second.open(trailing_path)) {
    news_message(_("trailing file could not be opened"));
    return false;
  }
  if (!copy_all(first, out)) return false;
  if (text != nullptr) {
    const wxScopedCharBuffer utf8 = text->utf8_str();
    if (!write_bytes(out, reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.length()))
      return false;
  }
  if (count > 0) {
    std::vector<std::uint8_t> filler(filler_chunk_bytes);
    for (std::uint64_t done = 0; done < count;) {
      // A count of 10000 is written as 4096, 4096 and 1808 bytes.
      const std::size_t n = std::size_t(std::min<std::uint64_t>(filler.size(), count - done));
      for (std::size_t i = 0; i < n; ++i)
        if (!pool->next_byte(filler[i])) return false;
      if (!write_bytes(out, filler.data(), n)) return false;
      done += n;
    }
  }
  if (!copy_all(second, out)) return false;
  if (!out.commit()) {
    report_write_failure();
    return false;
  }
  return true;
}

}  // namespace

namespace {

// The scan behind both seeks: `f` stands at offset `from`; true with
// position = the offset just after the first mark that starts at or after
// `from` and below `starts`.
bool seek_in(std::FILE* f, const wxString& mark, std::uint64_t from, std::uint64_t& position,
             std::uint64_t starts) {
  const mark_matcher matcher(mark);
  const std::size_t m = matcher.size();
  // data holds the file's bytes from offset `base` on: the last m - 1 bytes
  // of the previous read, then the new ones.
  std::vector<std::uint8_t> data;
  std::uint64_t base = from;
  std::vector<std::uint8_t> chunk(std::max(seek_chunk_bytes, m));
  for (;;) {
    const std::size_t got = std::fread(chunk.data(), 1, chunk.size(), f);
    // A short read without an error goes on, so the file's last bytes are still scanned before the
    // loop ends.
    if (got < chunk.size() && std::ferror(f)) return false;
    data.insert(data.end(), chunk.begin(), chunk.begin() + std::ptrdiff_t(got));
    if (data.size() >= m) {
      const std::size_t last = data.size() - m;
      for (std::size_t j = 0; j <= last; ++j) {
        // The bound applies to where a mark starts, not where it ends; a match starting at starts
        // - 1 is still accepted.
        if (base + j >= starts) return false;
        if (matcher.at(data.data() + j)) {
          position = base + j + m;
          return true;
        }
      }
      // Keeps the tail in which a mark may have begun. With m = 4 and a first read of 4096 bytes
      // from offset 0, starts 0 to 4092 are tested, 3 bytes stay and base becomes 4093, the next
      // untested start. An empty mark would make m - 1 wrap, so both callers reject it.
      const std::size_t keep = m - 1;
      base += data.size() - keep;
      data.erase(data.begin(), data.end() - std::ptrdiff_t(keep));
    }
    if (got < chunk.size()) return false;  // end of file before the mark
  }
}

}  // namespace

// Once the file is open, position is 0 unless a mark is found; on an earlier failure it keeps its
// old value.
bool seek_terminator(const wxString& path, const wxString& mark, std::uint64_t& position,
                     std::uint64_t limit) {
  if (mark.empty()) return false;
  std::string fs_path;
  closing_file f(to_fs_path(path, fs_path) ? std::fopen(fs_path.c_str(), "rb") : nullptr);
  if (f.get() == nullptr) {
    news_message(_("could not open file to seek terminator"));
    return false;
  }
  position = 0;
  // A limit of 0 is raised to 1, so a mark at the very start of the file is still found.
  return seek_in(f.get(), mark, 0, position, std::max<std::uint64_t>(limit, 1));
}

// Shows no message, even when the file does not open, and changes position only on success.
bool seek_mark_from(const wxString& path, const wxString& mark, std::uint64_t from,
                    std::uint64_t& position) {
  // An offset beyond off_t could not be passed to fseeko unchanged.
  if (mark.empty() || from > std::uint64_t(std::numeric_limits<off_t>::max())) return false;
  std::string fs_path;
  closing_file f(to_fs_path(path, fs_path) ? std::fopen(fs_path.c_str(), "rb") : nullptr);
  if (f.get() == nullptr || ::fseeko(f.get(), off_t(from), SEEK_SET) != 0) return false;
  return seek_in(f.get(), mark, from, position, std::numeric_limits<std::uint64_t>::max());
}

bool join_files(const wxString& pilot, const wxString& trailing, const wxString& output) {
  return join(nullptr, pilot, trailing, output, nullptr, 0);
}

bool join_files_ex(pool_tap& pool, const wxString& pilot, const wxString& trailing,
                   const wxString& output, const wxString& text, std::uint64_t count) {
  return join(&pool, pilot, trailing, output, &text, count);
}
