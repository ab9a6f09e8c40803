// The random pool's initialisation: loading and rewriting the pool file,
// priming from a user file, storing.
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/log.h>

#include "common/report.h"
#include "common/store_io.h"
#include "primitives/gruvs_develop.h"
#include "primitives/rand_pool.h"
#include "rand_pool_internal.h"

namespace {

constexpr int load_rounds = 2;  // develop_l of the output after a load
constexpr int load_width = 2;
constexpr std::uint8_t load_c1 = 13, load_c2 = 3;

// Seconds the self-closing messages stay.
constexpr int no_file_seconds = 10;
constexpr int surrender_seconds = 3;
constexpr int hash_failed_seconds = 3;
constexpr int no_chars_seconds = 2;
constexpr int preset_seconds = 1;
constexpr int severe_seconds = 5;
constexpr int giving_up_seconds = 4;

}  // namespace

// ---- File helpers ----------------------------------------------------------------------

namespace pool_file {

std::int64_t size_of(const wxString& path) {
  if (!wxFileName::FileExists(path)) return -1;
  const wxULongLong s = wxFileName::GetSize(path);
  if (s == wxInvalidSize) return -1;
  return std::int64_t(s.GetValue());
}

int read_enciphered(longnumber& x, const wxString& path, std::uint32_t& stored_len) {
  wxLogNull quiet;  // failures are reported through the reporting seam
  stored_len = 0;
  const std::int64_t len = size_of(path);
  if (len <= std::int64_t(longnumber::lonufil_tail_bytes)) return 0;
  if (!x.read_lonufil(path)) return 0;
  stored_len = std::uint32_t(len) - longnumber::lonufil_tail_bytes;
  return 1;
}

int write_replacing(longnumber& x, const wxString& path) {
  wxLogNull quiet;  // failures are reported through the reporting seam
  // Staged beside the pool file under a name of its own, flushed to disk and
  // renamed over it: a crash or a failed step leaves the older pool whole.
  store_io::staged_set staged;
  const wxString tmp = staged.add(path);
  if (tmp.empty()) {
    news_message(_("lonufil write error\n for: ") + path);
    return 0;
  }
  if (!x.write_lonufil(tmp)) return 0;
  if (!staged.commit()) {
    news_message(_("lonufil write error\n for: ") + path);
    return 0;
  }
  return 1;
}

}  // namespace pool_file

// ---- The pool -------------------------------------------------------------------------------

bool rand_pool::file_allowed() {
  if (!env_.logged_in) return false;
  env_.login_key.setsize(false);
  return env_.login_key.used > 0;
}

void rand_pool::reset_to_placeholder() {
  needs_init = 1;
  develop_count = 0;
  out_pos = 0;
  output_ok_ = false;
  state.setzero();
  state.resize(8, false);
  state.buf[0] = placeholder_value;
  state.counted = 0;
  state.setsize(true);
  output.copy(state, false);
  set_reseed_limit();
}

wxString rand_pool::select_file(const wxString& message) {
  return prompts_ ? prompts_->select_file(message) : wxString();
}

void rand_pool::ask_chars(const wxString& prompt) {
  wxString answer;
  const int r = prompts_ ? prompts_->ask_input(prompt, answer) : 0;
  if (r == 1) {
    mix_pool_text(answer, 0);
  } else {
    throw_msg(_("Warning\nno additional entropy from char-line given"), no_chars_seconds);
  }
}

int rand_pool::init_pool() {
  init_refused_ = false;
  wxString path = pool_path();
  if (file_allowed() && wxFileName::FileExists(path)) {
    if (load_pool(&path) == 1) {
      needs_init = 0;
      return 1;
    }
  }
  news_message(
      _("Random Pool needs secure initialisation for proper hatching!\nSelect file to initialize "
        "from\ne.g.choose an arbitrary picture YOU took recently\nwhich has never been "
        "published anywhere\n and which is bad enough to be deleted afterwards ;-)"));
  reset_to_placeholder();
  for (int attempt = 0; attempt < selection_attempts; ++attempt) {
    const wxString name = select_file(_("Choose a file to prime random class"));
    if (name.empty()) {
      throw_msg(_("you didn't select a file!\nQuillmark will be closing down"), no_file_seconds);
      return 0;
    }
    const std::int64_t size = pool_file::size_of(name);
    if (size < 0) {
      news_message(_("Error, File does not exist!\nSelect somethin reasonable!!"));
      continue;
    }
    if (size <= empty_file_max) {
      news_message(_("Error, File is empty (or near empty)\nselect something reasonable!!"));
      continue;
    }
    const prime_result r = prime(name, prime_length);
    if (r == prime_result::ok) {
      needs_init = 0;
      return 1;
    }
    if (r == prime_result::failed) {
      reset_to_placeholder();
      throw_msg(_("somehow everything failed \n-> surrender!"), surrender_seconds);
      return 0;
    }
    // The file could not be hashed: the pool is still at its placeholder;
    // ask for another file.
  }
  throw_msg(_("no success after four attempts\nQuillmark will be closing down"), no_file_seconds);
  return 0;
}

rand_pool::prime_result rand_pool::prime(const wxString& path, int length) {
  const int hashed = hash_ ? hash_(state, path, length, prime_hash, 1, 0) : 0;
  if (!hashed) {
    // Without the file's hash the state holds nothing secret: no byte may
    // come from it.
    reset_to_placeholder();
    throw_msg(_("error creating pool from file\nselect something reasonable!!"),
              hash_failed_seconds);
    return prime_result::hash_failed;
  }
  state.counted = 0;
  state.setsize(true);
  needs_init = 0;
  if (file_allowed()) store_pool(pool_path());
  ask_chars(_("Type arbitrary charcters into here and forget them."));
  mix_time();
  const int r = develop_pool(1);
  if (r != 1) {
    news_message(_("warning!\n developing pool not successful!"));
    return prime_result::failed;
  }
  develop_count = 0;
  out_pos = 0;
  return prime_result::ok;
}

int rand_pool::prime_pool(const wxString& path, int length) {
  return prime(path, length) == prime_result::ok ? 1 : 0;
}

int rand_pool::load_pool(wxString* path) {
  if (!file_allowed()) return 0;
  const std::int64_t size = pool_file::size_of(*path);
  std::uint32_t stored_len = 0;
  if (size > file_min_exclusive && size <= file_max_inclusive &&
      pool_file::read_enciphered(state, *path, stored_len) &&
      state.lonu_decode(env_.login_key, file_mixer, stored_len)) {
    state.resize(state_bytes, false);
    state.setsize(true);
    needs_init = 0;
    mix_time();
    // Rewrite the file at once, so that no later run starts from this content.
    longnumber c(8, true);
    c.copy(state, false);
    if (c.lonu_encode(env_.login_key, file_mixer, state_bytes))
      pool_file::write_replacing(c, *path);
    set_reseed_limit();
    mix_pool_lonu(&c, state.capacity);
    output_ok_ = false;
    if (output.copy(state, false)) {
      output.setsize(true);
      out_limit_ = std::int64_t(output.used) - std::int64_t(output_reserve);
      const std::uint8_t r =
          develop_l(output.buf, int(output.capacity), load_rounds, load_width, load_c1, load_c2);
      output.counted = 0;
      output_ok_ = r != 0;
    }
    if (output_ok_) {
      develop_count = 0;
      out_pos = 0;
      return 1;
    }
    output.setzero();
    needs_init = 1;
    news_message(_("Error in developing cntnt2"));
    return 0;
  }
  // Missing, of another length, unreadable or not decipherable: prime afresh.
  needs_init = 1;
  output_ok_ = false;
  news_message(
      _("random pool has not been found or seems damaged...\nselect file to initialize pool "
        "from\ne.g.choose an arbitrary picture YOU took recently\nwhich has never been "
        "published anywhere\nand which is bad enough to be deleted afterwards ;-)"));
  return prime_selections(path);
}

int rand_pool::prime_selections(wxString* path) {
  for (int attempt = 0; attempt < selection_attempts; ++attempt) {
    *path = select_file(_("Choose a file to prime random class"));
    const std::int64_t size = pool_file::size_of(*path);
    if (path->empty() || size < 0) {
      news_message(_("Error, File does not exist \n select something reasonable!!"));
      continue;
    }
    if (size <= empty_file_max) {
      news_message(_("Error, File is empty (or near empty)\nselect something reasonable!!"));
      continue;
    }
    const prime_result p = prime(*path, prime_length);
    if (p == prime_result::hash_failed) continue;
    if (p == prime_result::failed) {
      reset_to_placeholder();
      throw_msg(_("severe failure\n could not prime random pool"), severe_seconds);
      return 0;
    }
    throw_msg(_("pool preset from filename."), preset_seconds);
    needs_init = 0;
    ask_chars(_("Type some mixed arbitrary charcters, no need to memorize."));
    set_reseed_limit();
    mix_time();
    const int r = develop_pool(1);
    if (r != 1) {
      news_message(_("warning!\n developing pool not successful!"));
      reset_to_placeholder();
      return 0;
    }
    develop_count = 0;
    out_pos = 0;
    return 1;
  }
  throw_msg(_("Giving up after 3 unsuccessful attemts for selecting ANY File  aargh!\n System "
              "is in insecure state!!! "),
            giving_up_seconds);
  reset_to_placeholder();
  return 0;
}

int rand_pool::store_pool(const wxString& path) {
  if (needs_init || !file_allowed()) return 0;
  mix_time();
  // Should deciphering in place ever fail, the state comes back from here
  // rather than staying in its enciphered (written) form.
  longnumber keep(8, true);
  keep.copy(state, false);
  // Enciphered at the state's full length even when its top bytes are zero:
  // the file's length must not tell anything about the state.
  if (!state.lonu_encode(env_.login_key, file_mixer, state_bytes)) {
    // The state is at its working length with its plain value: never write it.
    state.copy(keep, false);
    return 0;
  }
  const int written = pool_file::write_replacing(state, path);
  if (!state.lonu_decode(env_.login_key, file_mixer)) {
    state.copy(keep, false);
    renew_pool_output(1);
    out_pos = 0;
  }
  return written;
}
