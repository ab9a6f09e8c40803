// ECDSA signatures of files: signing with a random or a deterministic
// ephemeral key, signing with a key prepared in advance on a worker thread,
// and verification.
//
// Conventions every stored signature depends on (do not "fix" them):
// - the digest enters as a whole number reduced modulo q (h = digest mod q),
//   not cut to the bit length of q;
// - r is the x coordinate of k·G itself, not reduced modulo q, so r may be
//   any value below p.
// So s = k^-1·(h + d·r) mod q, and a signature verifies when the x of
// (s^-1·h)·G + (s^-1·r)·Q equals r.
//
// Hash names (exact and case-sensitive, first match wins), with the digest
// length: "Yeffg_7_1" 128 bytes, "sha2" SHA-256, "sha4" SHA-512, "JH" JH-512,
// "Gruvs_3" 128 bytes, "Gruvs_4" and "Gruvs_5" 256 bytes, "Gruvs_x2" and
// "Gruvs_o2" 256 bytes, "Gruvs_x5", "Gruvs_o5", "Gruvs_l", "Gruvs_lx",
// "Gruvs_lx3", "Gruvs_lc", "Gruvs_ld", "Gruvs_lb", "Gruvs_b", "Gruvs_c",
// "Gruvs_d" 512 bytes, "skein" Skein-1024. Signing with any other name signs
// with "Yeffg_7_1" and rewrites the caller's name; verification refuses it.
//
// Arguments. The file path comes first, then the domain (read only; several
// threads may read one domain at once), the key, the signature numbers and
// the hash name. The random pool comes last, by reference.
//
// Results. Signing returns 0 on success and -1 on failure (r and s are then
// untouched); verification returns true for a valid signature. Every
// failure is reported where it happens, through common/report.h, except in
// the two places made for worker threads: prep_ephem prints its texts to
// standard output, and ell_verify_file with reporting 0 hands its texts
// back (verify_note) for the GUI thread to show after the worker has ended.
//
// Secrets. d is only read. k, k^-1 and every value derived from d live in
// secure (locked, wiped-on-free) numbers.
//
// Threads and the pool. The pool has no lock: while a precomputation runs
// (prep_ephem on its worker thread) nothing else may draw from the pool. So
// every random-k signature (ell_sign_file with deterministic 0, and the
// fallback of ell_sign_pre) must wait for the precomputation thread first.
// ell_sign_pre refuses to run while the record is busy.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include <wx/string.h>

#include "bignum/longnumber.h"
#include "ecc/ellpoint.h"

struct rand_pool;

// Determinate words are cut to this many characters.
constexpr std::size_t kEcdsaWordMaxChars = 100;
// Ephemeral keys below this draw the small-key alert (signing goes on).
constexpr std::uint32_t kEcdsaSmallKeyBound = 257;

// True exactly for the hash names above: those the signing routines hash
// with as named and verification accepts. The tools that read a signature
// warn about any other name from this one table.
bool ecdsa_hash_known(const wxString& name);

// ---- Signing ------------------------------------------------------------------
// Signs `file` under the private scalar d on `domain`: (r, s), 0 on success.
// hash_name: in and out (an unknown name becomes "Yeffg_7_1").
// progress: the flag handed to the Gruvs_5 and the 512-byte Gruvs digests.
// deterministic 0: k uniform in [1, q-2] from the pool; 1: k from the digest,
// d and the word (the pool is not touched), which may be null; a word of
// more than 100 characters is cut to 100 in place.
int ell_sign_file(const wxString& file, const ell_domain& domain, const longnumber& d,
                  longnumber& r, longnumber& s, wxString& hash_name, std::uint8_t progress,
                  std::uint8_t deterministic, wxString* word, rand_pool& pool);

// ---- Precomputed ephemeral keys ---------------------------------------------------
// One ephemeral key prepared for the next signature.
//   fresh          ready 0, used 1, busy 0  (construction, sigstate_init)
//   computing      busy 1                   (set by the starter, then prep_ephem)
//   fresh result   ready 1, used 0, busy 0  (prep_ephem succeeded)
//   failed result  ready 1, used 1, busy 0  (prep_ephem failed)
//   spent          ready 0, used 1          (after ell_sign_pre signed with it)
// The starter (the signing dialog) sets busy 1 and ready 0, runs prep_ephem
// on its worker thread, which sets ready 1 when prep_ephem returns, and
// joins that thread before it touches the record or the pool again.
struct sigstate {
  std::uint8_t ready;
  std::uint8_t used;
  std::atomic<std::uint8_t> busy;  // read by the GUI thread while the worker may write it
  longnumber k;                    // secure
  longnumber kinv;                 // k^-1 mod q, secure
  longnumber r;                    // x(k·G), not reduced modulo q
  const ell_domain* dom;           // the domain prep_ephem works on; null outside it
  wxString dom_name;               // that domain's name; "empty" after clearing

  sigstate();   // as sigstate_init
  ~sigstate();  // sigstate_free, then the numbers are released
  sigstate(const sigstate&) = delete;
  sigstate& operator=(const sigstate&) = delete;
};

// Zero k, kinv and r, an empty dom_name, ready 0, used 1, busy 0.
void sigstate_init(sigstate& st);
// The record's end: fills every byte of k's and kinv's buffers with 0x0D;
// ready 0, used 1. The numbers give their buffers back (wiped once more)
// when the record is destroyed; sigstate_init makes it usable again.
void sigstate_free(sigstate& st);
// k and kinv zeroed (every byte), ready 0, used 1, dom_name "empty"; r kept.
void sigstate_clear(sigstate& st);

// On the worker thread: k uniform in [1, q-2] from the pool, kinv, r = x(k·G)
// (ell_mult with `threads`), dom_name; ready 1, used 0, busy 0 and 1 on
// success; 0 (ready 0, used 1, busy 0) when k is unusable, has no inverse or
// the pool could not give it. Opens no window; its texts go to stdout.
// `domain` must stay unchanged while it runs (pass the thread's own copy).
int prep_ephem(sigstate& st, const ell_domain& domain, std::uint8_t threads, rand_pool& pool);

// On the GUI thread, after the precomputation thread has ended: signs with
// the prepared key when it is fresh and made for a domain of this name, then
// clears the record; otherwise (silently) ell_sign_file with progress 1 and a
// random k. 0 or -1 as ell_sign_file; a missing file or a failed digest
// keeps the record. Refused (-1, record and pool untouched) while busy.
int ell_sign_pre(sigstate& st, const wxString& file, const ell_domain& domain,
                 const longnumber& d, longnumber& r, longnumber& s, wxString& hash_name,
                 rand_pool& pool);

// ---- Verification ---------------------------------------------------------------
// A text that a quiet verification hands back instead of showing it.
struct verify_note {
  enum class kind : std::uint8_t { thrown, news };  // throw_msg (with seconds) or news_message
  wxString text;
  kind how;
  int seconds;  // for thrown
};
using verify_notes = std::vector<verify_note>;

// True when (r, s) is a valid signature of `file` under the public point Q.
// reporting 1: shows its own messages (GUI thread). reporting 0: opens no
// window; the digest routines get 0; a missing file is silent; the texts of
// an insecure ("Gruvs_l") or unknown hash name are appended to *notes (when
// given) in the order they arose. The verdict does not depend on the flag.
// Q is not checked against the curve (the callers do that). u1·G + u2·Q is
// one joint multiplication over G's table on the calling thread (two plain
// ones where the domain has no table or Q is off the curve, same verdict).
bool ell_verify_file(const wxString& file, const ell_domain& domain, const ellpoint& Q,
                     const longnumber& r, const longnumber& s, const wxString& hash_name,
                     std::uint8_t reporting, verify_notes* notes = nullptr);

// Shows the notes of a quiet verification, in order (GUI thread).
void show_verify_notes(const verify_notes& notes);
