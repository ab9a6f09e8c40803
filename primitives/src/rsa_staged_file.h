// Files of the RSA file cipher: a buffered reader with a 64-bit length, and
// an output that is written under a temporary name beside its target and
// renamed over the target only by commit(), so that a failed operation
// leaves neither a partial output nor a damaged older file.
//
// staged_out::open(target) -> true when the temporary file is open (created
//   exclusively, with common/file_modes.h's creation_mode: 0600 in the
//   data folder, else 0666 less the umask, as fopen would).
// write(p, n)              -> true when all n bytes were accepted.
// commit()                 -> true when the data reached the disk and the
//                             rename succeeded; the temporary is removed
//                             otherwise.
// The destructor removes an uncommitted temporary. Shows nothing.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include <wx/string.h>

namespace rsa_io {

// The path as the bytes the file system sees (the toolkit's file-name
// conversion); empty when it cannot be converted.
std::string native_path(const wxString& path);

class in_file {
public:
  static constexpr std::size_t stream_buffer_bytes = std::size_t(256) << 10;

  in_file() = default;
  ~in_file() { close(); }
  in_file(const in_file&) = delete;
  in_file& operator=(const in_file&) = delete;

  bool open(const std::string& path);
  std::int64_t length() const { return length_; }
  // Bytes delivered; fewer than n only at the end of the file or on error.
  std::size_t read(void* dst, std::size_t n);
  void close();

private:
  std::FILE* f_ = nullptr;
  std::int64_t length_ = -1;
  std::unique_ptr<char[]> buffer_;
};

class staged_out {
public:
  staged_out() = default;
  ~staged_out() { discard(); }
  staged_out(const staged_out&) = delete;
  staged_out& operator=(const staged_out&) = delete;

  bool open(const std::string& target);
  bool write(const void* p, std::size_t n);
  bool commit();
  void discard();

private:
  std::FILE* f_ = nullptr;
  std::string target_;
  std::string temp_;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace rsa_io
