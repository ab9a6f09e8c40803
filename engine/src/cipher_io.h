// File plumbing shared by the file ciphers: the input check and opening,
// the staged output (written under a temporary name in the target folder and
// moved onto the output path only when the whole run succeeded, so that a
// failure leaves neither a partial file nor a damaged older file of that
// name), and the progress gauge.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <wx/string.h>

#include "common/report.h"

// wxFile::Exists on the path converted with the file-name converter: a
// regular file of that name exists.
bool cipher_file_exists(const std::string& path);

// Where a stream decipherment writes: the caller's path when given, else the
// cipher path without its marker (or without ".ciph" / "_ciph"). Any other
// ending shows "unknown filename marker! \n aborting (2)"; false then, and
// for an empty result.
bool plain_path_by_marker(const std::string& in_path, const std::string* out_path,
                          const char* marker, std::string& plain);

// A file opened for binary reading, closed on destruction.
class cipher_input {
public:
  cipher_input() = default;
  ~cipher_input();
  cipher_input(const cipher_input&) = delete;
  cipher_input& operator=(const cipher_input&) = delete;

  bool open(const std::string& path);  // false when it cannot be opened
  std::int64_t length() const { return length_; }
  bool seek(std::int64_t offset);
  // Reads exactly n bytes; false on a short read or a read error.
  bool read_exact(std::uint8_t* out, std::size_t n);
  // Reads up to n bytes; returns the count, -1 on a read error.
  std::int64_t read_some(std::uint8_t* out, std::size_t n);
  std::FILE* file() { return f_; }

private:
  std::FILE* f_ = nullptr;
  std::int64_t length_ = 0;
};

class staged_output {
public:
  staged_output() = default;
  ~staged_output();  // discards the temporary file unless committed
  staged_output(const staged_output&) = delete;
  staged_output& operator=(const staged_output&) = delete;

  // Creates the temporary file beside `final_path`; false when it cannot.
  bool open(const std::string& final_path);
  bool write(const std::uint8_t* data, std::size_t n);
  bool ok() const { return f_ != nullptr && !failed_; }
  // Flushes, closes and renames onto the final path; false (temporary file
  // removed) on any error so far or now.
  bool commit();
  void discard();

private:
  std::FILE* f_ = nullptr;
  std::string temp_path_;
  std::string final_path_;
  bool failed_ = false;
};

// The progress rule of every whole-file cipher: the dialog exists for the
// whole run; when asked for, before step i of 0..last the gauge moves to
// floor(100 i / last) if that grew and no earlier update answered stop.
class cipher_progress {
public:
  cipher_progress(const wxString& title, bool enabled);
  // Sets the last step index; updates happen only for last >= 1.
  void set_last(std::int64_t last) { last_ = last; }
  void before(std::int64_t i) {
    if (!enabled_ || last_ < 1 || !going_) return;
    step(i);
  }

private:
  void step(std::int64_t i);
  std::unique_ptr<progress_display> dialog_;
  bool enabled_;
  bool going_ = true;
  int shown_ = 0;
  std::int64_t last_ = 0;
};

extern const char* const enciphering_title;
extern const char* const deciphering_title;

// Message texts shared by the file ciphers.
void report_read_failure();
void report_write_failure();
