/*
 * Starts a child process with pipes on its three standard streams and moves bytes through them
 * without blocking. Input waits in pending_ between pending_from_ and pending_to_ until
 * write_ready sends it, either right from queue_input or later from pump, which also polls the
 * output pipes and turns their bytes into lines. A descriptor of -1 stands for a closed stream,
 * and a pid_ of -1 for no child left to reap. start has to succeed before the rest is of use; end
 * closes the pipes and reaps the child, and the destructor calls it too.
 */
#include "gpg_child.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr std::size_t read_chunk = 16384;
constexpr int exit_grace_ms = 5000;
constexpr int terminate_grace_ms = 1000;
constexpr int reap_step_ms = 5;

std::string utf8(const wxString& s) {
  const wxScopedCharBuffer b = s.utf8_str();
  return std::string(b.data(), b.length());
}

// The test for "=" keeps a longer name with the same beginning from matching: "LANGUAGES=x" is not
// LANGUAGE.
bool starts_with_name(const char* entry, const char* name) {
  const std::size_t n = std::strlen(name);
  return std::strncmp(entry, name, n) == 0 && entry[n] == '=';
}

// The program's environment with gpg's messages in English: the words the
// operations look for are gpg's untranslated texts.
std::vector<std::string> child_environment() {
  std::vector<std::string> env;
  const char* lc_all = nullptr;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e)
    if (starts_with_name(*e, "LC_ALL")) lc_all = *e + std::strlen("LC_ALL=");
  // LC_ALL would override LC_MESSAGES, so it has to go, but its character set is still wanted:
  // LC_ALL=de_DE.UTF-8 is passed on as LC_CTYPE=de_DE.UTF-8 in place of the old LC_CTYPE. An empty
  // LC_ALL counts as unset, and LC_CTYPE is then left alone.
  const bool move_all = lc_all != nullptr && *lc_all != '\0';
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (starts_with_name(*e, "LANGUAGE") || starts_with_name(*e, "LC_MESSAGES") ||
        starts_with_name(*e, "LC_ALL"))
      continue;
    if (move_all && starts_with_name(*e, "LC_CTYPE")) continue;
    env.emplace_back(*e);
  }
  if (move_all) env.push_back(std::string("LC_CTYPE=") + lc_all);
  env.emplace_back("LC_MESSAGES=C");
  return env;
}

void sleep_ms(int ms) {
  struct timespec t{ms / 1000, long(ms % 1000) * 1000000L};
  // nanosleep puts the remaining time back into t, so a sleep cut short by a signal goes on for
  // the rest.
  while (nanosleep(&t, &t) != 0 && errno == EINTR) {
  }
}

bool set_nonblocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// A write to a pipe whose reader has gone raises SIGPIPE, which would end
// the program; it is held back for this one write and consumed.
ssize_t write_quietly(int fd, const void* p, std::size_t n) {
  sigset_t pipe_set, old;
  sigemptyset(&pipe_set);
  sigaddset(&pipe_set, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_set, &old);
  sigset_t pending_before;
  sigpending(&pending_before);
  // A SIGPIPE that was already pending did not come from this write and must stay pending, so it
  // is noted before the write.
  const bool was_pending = sigismember(&pending_before, SIGPIPE) == 1;
  ssize_t w;
  do {
    w = ::write(fd, p, n);
  } while (w < 0 && errno == EINTR);
  // The calls below may change errno, and write_ready needs the write's own value to tell a full
  // pipe from a closed one.
  const int saved = errno;
  if (w < 0 && saved == EPIPE && !was_pending) {
    const struct timespec zero{0, 0};
    sigtimedwait(&pipe_set, nullptr, &zero);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = saved;
  return w;
}

}  // namespace

gpg_child::~gpg_child() { end(); }

bool gpg_child::start(const wxArrayString& argv) {
  if (argv.empty() || argv[0].empty()) return false;
  std::vector<std::string> args;
  for (const wxString& a : argv) {
    args.push_back(utf8(a));
    // exec would cut the value at the NUL: it would reach gpg as another one.
    if (args.back().find('\0') != std::string::npos) return false;
  }
  // Pointers are taken once args is complete; while the vector still grows, its strings can move
  // and earlier pointers would dangle. The same holds for env below.
  std::vector<char*> arg_ptrs;
  for (std::string& a : args) arg_ptrs.push_back(a.data());
  arg_ptrs.push_back(nullptr);
  std::vector<std::string> env = child_environment();
  std::vector<char*> env_ptrs;
  for (std::string& e : env) env_ptrs.push_back(e.data());
  env_ptrs.push_back(nullptr);

  int in_pipe[2], out_pipe[2], err_pipe[2];
  // With O_CLOEXEC the pipe ends close in the child at exec, and the copies made by dup2 stay
  // open. Otherwise the child would hold a write end of its own standard input and never see it
  // end.
  if (pipe2(in_pipe, O_CLOEXEC) != 0) return false;
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    ::close(in_pipe[0]);
    ::close(in_pipe[1]);
    return false;
  }
  if (pipe2(err_pipe, O_CLOEXEC) != 0) {
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) ::close(fd);
    return false;
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err_pipe[1], 2);
  // The child starts with no signal blocked and SIGPIPE at its default,
  // whatever this program does with them.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, arg_ptrs[0], &actions, &attr, arg_ptrs.data(), env_ptrs.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // posix_spawnp returns the error number itself. The child's pipe ends are closed here by now, in
  // success too: a write end kept open in this program would stop the output streams from ever
  // ending. After a failure the members still say that there is no child.
  if (rc != 0) {
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    ::close(err_pipe[0]);
    return false;
  }
  pid_ = pid;
  in_ = in_pipe[1];
  out_ = out_pipe[0];
  err_ = err_pipe[0];
  // Only this program's ends become non-blocking; the child's ends are separate and keep blocking
  // as it expects.
  set_nonblocking(in_);
  set_nonblocking(out_);
  set_nonblocking(err_);
  return true;
}

bool gpg_child::queue_input(const std::uint8_t* bytes, std::size_t n) {
  if (in_ < 0) return false;
  if (n == 0) return true;
  // New bytes go behind those still waiting. The size doubles from at least 256: for 300 bytes in
  // an empty buffer, 256 becomes 512. True means queued, not written.
  if (pending_to_ + n > pending_.size()) {
    std::size_t want = pending_.size() < 256 ? 256 : pending_.size();
    while (want < pending_to_ + n) want *= 2;
    if (!pending_.resize(want)) return false;
  }
  std::memcpy(pending_.data() + pending_to_, bytes, n);
  pending_to_ += n;
  write_ready();
  return true;
}

void gpg_child::close_input_when_written() {
  close_in_after_ = true;
  // With nothing waiting the pipe closes now; otherwise write_ready closes it after the last byte,
  // led by the flag.
  if (pending_from_ == pending_to_) close_input();
}

void gpg_child::close_input() {
  close_fd(in_);
  pending_.clear();
  pending_from_ = pending_to_ = 0;
}

void gpg_child::close_fd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void gpg_child::write_ready() {
  // A pipe may take just a part: of 100 queued bytes it takes 60, pending_from_ becomes 60, and
  // the loop tries the other 40. When the pipe is full the rest waits for the next pump.
  while (in_ >= 0 && pending_from_ < pending_to_) {
    const ssize_t w = write_quietly(in_, pending_.data() + pending_from_, pending_to_ - pending_from_);
    if (w < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;
      close_input();  // the child no longer reads
      return;
    }
    pending_from_ += std::size_t(w);
  }
  // Once the last byte is out the buffer is wiped, and both positions return to 0 so that its
  // space is used again.
  if (pending_from_ == pending_to_ && pending_to_ > 0) {
    pending_.wipe();
    pending_from_ = pending_to_ = 0;
  }
  if (close_in_after_ && pending_to_ == 0) close_input();
}

bool gpg_child::read_ready(int& fd, output_lines& lines, wxArrayString& to, bool& got) {
  char buf[read_chunk];
  for (;;) {
    const ssize_t r = ::read(fd, buf, sizeof buf);
    if (r > 0) {
      got = true;
      lines.feed(buf, std::size_t(r), to);
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    // The unterminated last line is stored before the descriptor is closed, and fd becomes -1
    // through the reference, so pump no longer polls this stream.
    lines.finish(to);  // end of stream, or a read error that ends it
    close_fd(fd);
    return false;
  }
}

bool gpg_child::pump(int ms, bool read_err, wxArrayString& out, wxArrayString& err) {
  struct pollfd fds[3];
  int n = 0, out_i = -1, err_i = -1, in_i = -1;
  if (out_ >= 0) {
    fds[n] = {out_, POLLIN, 0};
    out_i = n++;
  }
  if (read_err && err_ >= 0) {
    fds[n] = {err_, POLLIN, 0};
    err_i = n++;
  }
  if (in_ >= 0 && pending_from_ < pending_to_) {
    fds[n] = {in_, POLLOUT, 0};
    in_i = n++;
  }
  // With nothing to poll this returns at once without waiting, so a caller cannot rely on pump for
  // a pause.
  if (n == 0) return false;
  int rc;
  do {
    // A negative time is turned into 0, because poll takes a negative one as a wait without end.
    rc = ::poll(fds, nfds_t(n), ms < 0 ? 0 : ms);
  } while (rc < 0 && errno == EINTR);
  if (rc <= 0) return false;
  bool got = false;
  if (in_i >= 0 && fds[in_i].revents != 0) {
    // An error on the write end means that the child has stopped reading, so the queued bytes are
    // dropped.
    if (fds[in_i].revents & (POLLERR | POLLHUP | POLLNVAL)) {
      close_input();
    } else {
      write_ready();
    }
  }
  if (err_i >= 0 && fds[err_i].revents != 0) read_ready(err_, err_lines_, err, got);
  if (out_i >= 0 && fds[out_i].revents != 0) read_ready(out_, out_lines_, out, got);
  // False also when just input was written or a stream ended without giving bytes.
  return got;
}

void gpg_child::drain_err(wxArrayString& err) {
  if (err_ < 0) return;
  bool got = false;
  // True means that the pipe is empty but still open at the other end, so the last line is stored
  // and the pipe closed here; on false, read_ready has done both.
  if (read_ready(err_, err_lines_, err, got)) {
    err_lines_.finish(err);
    close_fd(err_);
  }
}

bool gpg_child::exited() { return pid_ <= 0 || wait_exit(0); }

// Needs pid_ above 0, since waitpid would take -1 as any child. The first check comes before any
// sleep, so 0 ms means a single look.
bool gpg_child::wait_exit(int ms) {
  for (int waited = 0;; waited += reap_step_ms) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    // ECHILD means there is nothing left to reap, which counts as exited. Clearing pid_ keeps a
    // later kill from reaching another process that got the same number.
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
      pid_ = -1;
      return true;
    }
    if (waited >= ms) return false;
    sleep_ms(reap_step_ms);
  }
}

void gpg_child::end(bool at_once) {
  // Closing the pipes first gives the child a reason to leave by itself. It then has 5000 ms, or
  // one look with at_once, and 1000 ms more after SIGTERM. SIGKILL cannot be ignored, so the last
  // wait may block. A second call returns early because pid_ is -1.
  close_input();
  close_fd(out_);
  close_fd(err_);
  if (pid_ <= 0) return;
  if (wait_exit(at_once ? 0 : exit_grace_ms)) return;
  kill(pid_, SIGTERM);
  if (wait_exit(terminate_grace_ms)) return;
  kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}
