// The random pool: the program's one source of random bytes.
//
// A deterministic generator over two secret numbers kept in locked memory: a
// 2011-byte `state` and an `output` block developed from a copy of it. Bytes
// are handed out from `output` (indices below its used length minus 3), and
// the pool develops itself when a block is used up. Entropy enters from a
// file the user picks (its "Gruvs_lb" hash primes the state), from typed
// text, from the clock, and from the pool file "/randpool.rnpl" in the data
// folder, which carries the state from run to run enciphered under the login
// key.
//
// Contract:
// - Results are 1 for success and 0 for failure unless stated; every failure
//   is reported by the pool itself through common/report.h.
// - The program-wide things the pool uses come in by reference (pool_env);
//   the pool keeps no globals. The priming hash and the user prompts are
//   injected (pool_file_hash, pool_prompts) so that the application wires the
//   real file hash and dialogs, and tests answer them.
// - The pool file is read and written only while `logged_in` is set (and the
//   login key is not zero); otherwise the pool primes from a user file and
//   writes nothing.
// - No byte is ever handed out from the placeholder state of an
//   uninitialised pool, and no output block is handed out twice: when the
//   initialisation or a development fails, the draw fails (get_bytes and
//   fill_lonu return 0, the bytes are zero, draw_failed() is true). A failed
//   development is reported once; draws then keep failing until a mix-in
//   (the remix dialog, the time) or develop_pool succeeds.
// - Every drawing operation (next_byte, get_bytes, fill_lonu, get_u32,
//   get_u16, mix_pool_time) initialises the pool first when it needs it; that
//   asks the user, so it happens only on the main thread: off the main thread
//   an uninitialised pool fails the draw. After a failed on-demand
//   initialisation later draws fail at once without asking again, until
//   init_pool() is called explicitly.
// - One thread draws at a time: the owner of the pool sees to it, and a guard
//   checks it. Every draw (next_byte, get_bytes, fill_lonu, get_u32,
//   get_u16, mix_pool_time) holds an atomic flag while it runs; a draw that
//   another thread starts meanwhile is refused: it fails with its bytes
//   zeroed, is reported (draw_refused_text), is counted (refused_draws(),
//   so tests can assert that none happened) and sets a failure flag of its
//   own thread that draw_failed() reads there; it changes no shared field.
//   Draws nested inside a draw of the same thread pass.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include <wx/string.h>

#include "bignum/longnumber.h"

// The program-wide objects the pool and its remix dialog use; the
// application's context owns them.
struct pool_env {
  wxString& secrets_dir;     // data folder; the pool file is secrets_dir + "/randpool.rnpl"
  longnumber& login_key;     // key of the pool file (read only)
  std::uint8_t& logged_in;   // set while login_key holds the key derived from the passphrase
  longnumber& scratch_lonu;  // program-wide scratch number (the remix dialog leaves its text here)
};

// The file hash the pool primes itself with: `out` := the `hash_name` hash of
// the file at `path` from byte `offset`, `length` bytes long; 1, or 0 after
// its own report (when `report` is 1). The application wires get_lonu_hash.
using pool_file_hash =
    std::function<int(longnumber& out, const wxString& path, int length,
                      const wxString& hash_name, std::uint8_t report, std::uint32_t offset)>;

// Seconds of the calendar clock (C time()); tests pin it.
using pool_clock = std::function<std::int64_t()>;

// The questions the pool asks the user while it initialises itself.
class pool_prompts {
public:
  virtual ~pool_prompts() = default;
  // The file selector (empty folder, file name and extension, wildcard "*",
  // no parent): the chosen path, or an empty string when nothing was chosen.
  virtual wxString select_file(const wxString& message) = 0;
  // The one-line input (AskInput without parent, proposing `answer`): 1 with
  // the typed text in `answer`; 0 with `answer` emptied (Cancel, closed, or
  // timed out).
  virtual int ask_input(const wxString& prompt, wxString& answer) = 0;
};

struct rand_pool {
  static constexpr std::uint32_t state_bytes = 2011;     // the state's length
  static constexpr std::int32_t prime_length = 2011;     // length of the priming hash
  static constexpr std::uint32_t output_reserve = 3;     // top output bytes never handed out
  static constexpr std::int64_t file_min_exclusive = 2006;  // pool files accepted: > 2006 ...
  static constexpr std::int64_t file_max_inclusive = 2311;  // ... and <= 2311 bytes
  static constexpr std::int64_t empty_file_max = 2;      // priming files of <= 2 bytes are "empty"
  static constexpr int selection_attempts = 4;
  static constexpr std::uint8_t placeholder_value = 0x5b;  // the uninitialised state
  static constexpr const char* pool_file_name = "/randpool.rnpl";
  static constexpr const char* file_mixer = "Gruvs_l";     // cipher name of the pool file
  static constexpr const char* prime_hash = "Gruvs_lb";    // hash name of the priming file

  // ---- The record, in this order ------------------------------------------
  std::uint8_t needs_init;     // 1 until loaded or primed
  longnumber state;            // the secret state
  longnumber output;           // the current output block
  std::uint64_t develop_count; // developments since the last time mix-in
  std::uint64_t reseed_limit;  // developments after which the time is mixed in
  std::int32_t out_pos;        // index in output of the next byte to hand out

  // pool_create: the placeholder state, needs_init 1, reseed_limit 2. A null
  // hash counts as a failing hash; null prompts choose nothing and cancel.
  explicit rand_pool(pool_env& env, pool_file_hash hash = {}, pool_prompts* prompts = nullptr);
  // pool_destroy: zeroes both numbers when the pool was initialised; the
  // numbers wipe their buffers as they are freed.
  ~rand_pool();
  rand_pool(const rand_pool&) = delete;
  rand_pool& operator=(const rand_pool&) = delete;

  void set_file_hash(pool_file_hash hash);
  void set_prompts(pool_prompts* prompts);  // not owned; null for none
  void set_clock(pool_clock clock);         // null restores C time()
  pool_env& env() { return env_; }

  // ---- Initialisation and the pool file ---------------------------------------
  // Loads the pool file (logged in, file present) or has the user prime the
  // pool from a file; 1 when initialised, 0 when the user gave up or nothing
  // worked (the pool then stays uninitialised).
  int init_pool();
  // Reads, deciphers and rewrites the pool file at *path; primes from a user
  // file instead when it is missing, of another length, unreadable or not
  // decipherable (and stores the chosen name into *path). 0 when not logged in.
  int load_pool(wxString* path);
  // Primes the state from the file's hash (length 2011 from every caller);
  // 0 when the hash failed (the pool stays uninitialised) or the development
  // failed.
  int prime_pool(const wxString& path, int length);
  // Mixes in the time and writes the enciphered state to path; the state
  // keeps its value. 0 (nothing written) when not initialised, not logged in,
  // or when enciphering or writing failed.
  int store_pool(const wxString& path);
  wxString pool_path() const;  // secrets_dir + "/randpool.rnpl"

  // ---- Drawing ------------------------------------------------------------------
  // The next random byte; 0 with draw_failed() set when the pool cannot give one.
  std::uint8_t next_byte();
  // n bytes into buffer (n <= 0 writes nothing); 1, or 0 with the n bytes zeroed.
  int get_bytes(int n, std::uint8_t* buffer);
  // x resized to n bytes (value kept) and its n bytes overwritten from the
  // pool; not recounted (counted cleared). get_bytes' result.
  int fill_lonu(longnumber* x, int n);
  std::uint32_t get_u32();  // 4 bytes, first byte lowest
  std::uint16_t get_u16();  // 2 bytes, first byte lowest
  // True when the last draw of this thread could not be served (refused by
  // the guard, or failed).
  bool draw_failed() const;
  // Draws refused so far because another thread was drawing.
  std::uint64_t refused_draws() const { return refused_draws_.load(); }
  static constexpr const char* draw_refused_text =
      "Random pool in use by another thread!\ndraw refused.";
  static constexpr int draw_refused_seconds = 3;
  // True when the pool is initialised and its output block may be handed out.
  bool ready() const { return needs_init == 0 && output_ok_; }

  // ---- Mixing -------------------------------------------------------------------------
  // Absorb a value into the state (keep 0: the state's present capacity; the
  // state ends with exactly keep bytes of capacity), renew the output. The
  // absorb's result.
  int mix_pool_lonu(longnumber* x, std::uint32_t keep);
  int mix_pool_text(const wxString& text, std::uint32_t keep);  // its UTF-8 bytes
  int mix_pool_u64(std::uint64_t* value, std::uint32_t keep);   // its low 32 bits
  int mix_pool_value(int rounds, longnumber* x, std::uint32_t keep);
  // The low 32 bits of the clock, keep 2011; initialises the pool first.
  int mix_pool_time();

  // ---- Development ----------------------------------------------------------------
  // Develops the state and derives a new output block; 0 (output unusable
  // until a later development succeeds) when either step failed.
  int develop_pool(int rounds);
  // A new output block from the state; 0 when the development failed.
  int renew_pool_output(int rounds);
  // reseed_limit from the state's used length L: 10 below 8; 256^(L/4 - 1)
  // for 8..19; 0x7F000000 from 20 (result 1 only in that case).
  int set_reseed_limit();
  // Chi-square of 2,560,000 drawn bytes, shown with that of C rand(); returns
  // the latter.
  double ciquad_test();

private:
  enum class prime_result { ok, hash_failed, failed };
  prime_result prime(const wxString& path, int length);
  int prime_selections(wxString* path);  // the selections of load_pool
  bool init_on_demand();
  bool file_allowed();
  void reset_to_placeholder();
  int derive_output(int rounds, std::uint8_t c1, std::uint8_t c2);
  int mix_time();
  void ask_chars(const wxString& prompt);
  wxString select_file(const wxString& message);
  bool serve_check();

  pool_env& env_;
  pool_file_hash hash_;
  pool_prompts* prompts_;
  pool_clock clock_;
  std::int64_t out_limit_ = 0;     // out_pos at which the output block is used up
  bool output_ok_ = false;         // the output block may be handed out
  bool init_refused_ = false;      // an on-demand initialisation failed
  bool last_draw_failed_ = false;
  // The one-drawer guard.
  class draw_guard;
  std::atomic<bool> drawing_{false};
  std::atomic<std::uint64_t> refused_draws_{0};
};

// The remix with a typed text (the develop action of the remix dialog): the
// text's UTF-8 bytes into `scratch`, scrambled there twice (texts of 24 bytes
// or less warn), absorbed into the state. Shows "PRNG has been successfully
// remixed ..." when the mix-in worked; otherwise the pool alert. The
// absorb's result (0 also when the pool is not initialised).
int pool_remix(rand_pool& pool, longnumber& scratch, const wxString& text);
