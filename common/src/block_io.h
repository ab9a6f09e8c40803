// Internal: buffered block reading and marker scanning shared by the file
// splitting and truncation routines. Files are read in blocks of
// io_block_bytes; offsets and counts are 64-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>
#include <wx/string.h>

namespace qk_io {

constexpr std::size_t io_block_bytes = 64 * 1024;

// An owned stdio stream; closing reports whether every buffered byte made it.
class stdio_file {
public:
  stdio_file() = default;
  ~stdio_file() { close(); }
  stdio_file(const stdio_file&) = delete;
  stdio_file& operator=(const stdio_file&) = delete;

  bool open(const wxString& path, const char* mode);
  // False when the stream was open and flushing or closing it failed.
  bool close();
  std::FILE* get() const { return f_; }
  bool is_open() const { return f_ != nullptr; }
  // True when the open stream is a regular file (not a device or pipe).
  bool is_regular() const;

private:
  std::FILE* f_ = nullptr;
};

// A window over the next unread bytes of a stream, refilled block-wise.
// At most `max_bytes` bytes of the stream are ever delivered.
class block_reader {
public:
  explicit block_reader(std::FILE* f, std::size_t min_window = 0,
                        std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max());

  // Makes at least `want` bytes available unless the input ends first.
  // False on a read error.
  bool fill(std::size_t want);
  const std::uint8_t* data() const { return buf_.data() + pos_; }
  std::size_t avail() const { return end_ - pos_; }
  void consume(std::size_t n) {
    pos_ += n;
    consumed_ += n;
  }
  // Bytes consumed so far: the offset of data() in the input read.
  std::uint64_t consumed() const { return consumed_; }

private:
  std::FILE* f_;
  std::vector<std::uint8_t> buf_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t left_;
  std::uint64_t consumed_ = 0;
  bool eof_ = false;
};

enum class scan_status { found, not_found, short_input, read_failed, sink_failed };

// Slides a window of marker.size() bytes (at least 1) over the input and
// stops at the first place where it equals the marker. Every byte passed
// before that place goes to sink(bytes, count), which returns false when it
// cannot take them. On `found` the marker itself is consumed. `short_input`:
// the input held fewer bytes than the marker (they went to the sink).
// `not_found`: the input ended without the marker (all of it went to the
// sink).
template <class Sink>
scan_status scan_past(block_reader& in, const std::string& marker, Sink&& sink) {
  const std::size_t n = marker.size();
  if (!in.fill(n)) return scan_status::read_failed;
  if (in.avail() < n) {
    const std::size_t a = in.avail();
    const bool ok = sink(in.data(), a);
    in.consume(a);
    return ok ? scan_status::short_input : scan_status::sink_failed;
  }
  for (;;) {
    const std::uint8_t* p = in.data();
    const std::size_t a = in.avail();
    const void* hit = ::memmem(p, a, marker.data(), n);
    if (hit != nullptr) {
      const std::size_t k = std::size_t(static_cast<const std::uint8_t*>(hit) - p);
      if (!sink(p, k)) return scan_status::sink_failed;
      in.consume(k + n);
      return scan_status::found;
    }
    // The last n - 1 bytes may begin a marker that the next block completes.
    const std::size_t safe = a - (n - 1);
    if (!sink(p, safe)) return scan_status::sink_failed;
    in.consume(safe);
    if (!in.fill(n)) return scan_status::read_failed;
    if (in.avail() < n) {
      const std::size_t rest = in.avail();
      const bool ok = sink(in.data(), rest);
      in.consume(rest);
      return ok ? scan_status::not_found : scan_status::sink_failed;
    }
  }
}

enum class copy_status { done, read_failed, write_failed };

// Copies everything the reader still delivers to `out`.
copy_status copy_rest(block_reader& in, std::FILE* out);

// Writes count bytes; false when the stream refused any of them.
inline bool write_all(std::FILE* out, const std::uint8_t* p, std::size_t count) {
  return count == 0 || std::fwrite(p, 1, count, out) == count;
}

// The bytes of a marker as the file holds them: the UTF-8 form, cut to as
// many bytes as the marker has characters (markers are ASCII text).
std::string marker_bytes(const wxString& marker);

}  // namespace qk_io
