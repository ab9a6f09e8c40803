// File plumbing of the first-level header streams and the file joins.
//
// hdr_source / hdr_sink: where a header stream's bytes come from and go to.
// read() takes exactly n bytes, write() puts all n; both report their own
// failure (with the engine's read or write failure texts unless stated) and
// return false, after which the run stops.
//
// joined_source: the header file followed by the plain file, their lengths
// taken once when opened; a file that has shrunk meanwhile is a read
// failure, bytes it has grown by are not read.
// staged_sink: a staged_output (engine's temporary-then-rename output).
// hdr_temp_file: a temporary file of a hidden, unique name, created
// exclusively in a given folder (so it never meets an existing file), read
// back and moved onto its final name, or removed when it dies unmoved.
// to_fs_path: a wide path in the file-name encoding; false when the path
// does not convert (or is empty).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include <wx/string.h>

#include "cipher_io.h"

class hdr_source {
public:
  virtual ~hdr_source() = default;
  virtual bool read(std::uint8_t* out, std::size_t n) = 0;
};

class hdr_sink {
public:
  virtual ~hdr_sink() = default;
  virtual bool write(const std::uint8_t* in, std::size_t n) = 0;
};

bool to_fs_path(const wxString& path, std::string& out);

// The folder part of a path, with its trailing separator ("" for a bare name).
std::string folder_of(const std::string& path);

class joined_source : public hdr_source {
public:
  // Open both parts (in any order), then begin(): their lengths are taken
  // there and reading starts at the first part's start.
  cipher_input& first() { return a_; }
  cipher_input& second() { return b_; }
  void begin();
  std::int64_t length() const { return len1_ + len2_; }
  bool read(std::uint8_t* out, std::size_t n) override;

private:
  cipher_input a_;
  cipher_input b_;
  std::int64_t len1_ = 0;
  std::int64_t len2_ = 0;
  std::int64_t pos_ = 0;
};

// The rest of an open cipher_input, from where it stands.
class input_source : public hdr_source {
public:
  explicit input_source(cipher_input& in) : in_(in) {}
  bool read(std::uint8_t* out, std::size_t n) override;

private:
  cipher_input& in_;
};

class staged_sink : public hdr_sink {
public:
  explicit staged_sink(staged_output& out) : out_(out) {}
  bool write(const std::uint8_t* in, std::size_t n) override;

private:
  staged_output& out_;
};

// Copies the whole of `in` (from where it stands) into `out`, in blocks;
// false after the read or write failure message.
bool copy_all(cipher_input& in, staged_output& out);

class hdr_temp_file {
public:
  hdr_temp_file() = default;
  ~hdr_temp_file();  // closes and removes the file unless it was moved
  hdr_temp_file(const hdr_temp_file&) = delete;
  hdr_temp_file& operator=(const hdr_temp_file&) = delete;

  // Creates the file (read and write) in `folder` ("" or ending in '/').
  bool create(const std::string& folder);
  bool is_open() const { return f_ != nullptr; }
  // False on any write error, now or before.
  bool write(const std::uint8_t* in, std::size_t n);
  // Flushes and goes back to the start for reading; false on an error.
  bool rewind_for_reading();
  std::FILE* file() { return f_; }
  // Flushes and closes; false on any error so far or now.
  bool close();
  // Moves the closed file onto dest: replacing a file of that name, or,
  // with replace false, only when no file of that name exists. The file is
  // then no longer a temporary one.
  bool move_to(const std::string& dest, bool replace);
  // Closes (when open) and removes the file; false when it is still there.
  bool remove();
  // The closed file was moved away by the caller: no longer a temporary one.
  void forget() { path_.clear(); }
  const std::string& path() const { return path_; }

private:
  std::FILE* f_ = nullptr;
  std::string path_;
  bool failed_ = false;
};

