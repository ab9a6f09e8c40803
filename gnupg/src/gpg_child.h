// The child process of one gpg run: started with posix_spawnp from an
// argument vector, its three standard streams on non-blocking pipes. What is
// written to it is kept in secure memory until written and wiped then.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <wx/arrstr.h>

#include "common/secure_mem.h"
#include "gnupg/output_lines.h"

class gpg_child {
public:
  gpg_child() = default;
  gpg_child(const gpg_child&) = delete;
  gpg_child& operator=(const gpg_child&) = delete;
  // Ends a child that is still there and reaps it.
  ~gpg_child();

  bool start(const wxArrayString& argv);

  // Queues bytes for standard input; written as the pipe takes them.
  bool queue_input(const std::uint8_t* bytes, std::size_t n);
  // Closes standard input once everything queued is written.
  void close_input_when_written();
  // Closes standard input now; what is still queued is wiped.
  void close_input();

  bool out_open() const { return out_ >= 0; }
  bool err_open() const { return err_ >= 0; }

  // Waits at most `ms` for one of the streams, then moves what is ready:
  // queued input out, output into complete lines (the end of a stream ends
  // its last line). Standard error is read only with `read_err`. Returns
  // whether any output arrived (false after the wait ran out).
  bool pump(int ms, bool read_err, wxArrayString& out, wxArrayString& err);
  // Reads what standard error holds now, without waiting, then closes it.
  void drain_err(wxArrayString& err);
  // Whether the child has exited (it is then reaped).
  bool exited();

  // Closes the pipes; waits a moment for the child to exit by itself (not
  // at all with `at_once`), then terminates it, then kills it; reaps it in
  // every case.
  void end(bool at_once = false);

private:
  void write_ready();
  // Reads until the pipe is empty; false once the stream has ended.
  bool read_ready(int& fd, output_lines& lines, wxArrayString& to, bool& got);
  void close_fd(int& fd);
  bool wait_exit(int ms);

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  output_lines out_lines_;
  output_lines err_lines_;
  secure_bytes pending_;
  std::size_t pending_from_ = 0;
  std::size_t pending_to_ = 0;
  bool close_in_after_ = false;
};
