// Enciphering one file for the holder of a public key: the action behind
// the encipher dialog's "Do Encipher", as a plain class over a request and
// the program objects it works on, so tests drive it headless.
//
// run(request) in this order, each failure ending the action with its
// message and nothing written:
//   guard refuses                       -> refused (the dialog closes)
//   no file of that path                "file to encipher does not exist!\nDo Nothing." (3 s)
//   no base cipher                      "No algorithm specified! \nAborting."
//   6 work-name bytes, domain by name (the current one first, then the
//   portfolio)                          "Adressee's Key Domain is not known 8-O\n->Must import proper Domain first!"
//   k in [1, q-1], x(k·G) the file key, Q from the record with Ax, Ay
//   Q off the curve                     box "Public key is incompatible with current domain\n will not encipher"
//   B = k·Q, the header; a header the readers could not read back is
//   refused with the message naming the field; an output naming the file
//   to encipher is refused
//   cap asked (capped requests only)    "Aborted, do nothing!" (3 s)
//   capped: salt (password caps), primer, the cap key from the point Q the
//   file is enciphered for (or the password), the header under the stream
//                                       "could not determine cap key \nfrom public key\nAborting." (10 s)
//                                       "Error in legacy cap preparation!\naborting!" (5 s)
//   inner head (30 bytes, redraws), b1, b2, file length, R8; the header is
//   written into a staged file beside the output, the inner head into the
//   "s2nd_" work file beside the file, the engine appends the body, and only
//   a complete cipher file replaces the output   -> "enciphered" (2 s)
//   any failure from the header on      "encipherin failed" (2 s)
// A failed pool draw stops with "Could not draw random numbers!\nAborting."
// and no value of it is used. Secrets (k, the file key) live in secure
// memory and are wiped when run returns; the work file holds the plain
// name and is removed on every path.
#pragma once

#include <cstdint>
#include <functional>

#include <wx/string.h>

#include "ecc/domain_list.h"
#include "ecc/ellpoint.h"
#include "ecc/key_records.h"
#include "engine/pool_tap.h"

// The base-cipher choice of the encipher dialog, index to name; empty for
// any other index.
wxString encipher_choice_name(int index);
// The choice index preselected for the default cipher code (def_cip);
// any other code, -1 (unset) included, gives 5. No code gives index 1.
int def_cip_choice(int def_cip);
// The proposed cipher file name for a chosen file: its folder ("/" for the
// root), "/", and the hexadecimal of 10 pool bytes (b9 the top byte, all
// zero counting as 1) cut to 19 - b9/32 characters; no extension. False
// when the draw failed.
bool random_cipher_name(const wxString& file, pool_tap& pool, wxString& out);
// A coordinate read from a record or a file is below the field's prime p.
// The curve test reduces what it reads, but the intrinsic cap is keyed from
// the point's bytes and the file key from the point itself, which must be
// the holder's.
bool coordinate_below_p(const longnumber& v, const ell_domain& dom);
// Both paths name one file (same device and inode).
bool names_one_file(const wxString& a, const wxString& b);

// What cap_front says when a step fails.
struct cap_front_texts {
  wxString draw_failed;      // a pool draw (3 s)
  wxString point_failed;     // the cap key from the point (10 s)
  wxString password_failed;  // the cap key from the password (5 s)
};
// The capped front of a cipher file: [salt] primer header^stream. The cap
// key comes from the point P when `text` is "intrinsic", else from the
// password `text` (legacy: the older preparation); the salt (password caps
// only) and the primer are drawn from the pool, all zero counting as 1.
// False after the message (a failing stream has said so itself). The
// caller wipes `text`.
bool cap_front(pool_tap& pool, const ellpoint& P, const wxString& text, bool legacy,
               const std::string& header, std::string& out, const cap_front_texts& say);

// The one contact with the engine, so tests can make it fail.
class ecipher_steps {
public:
  virtual ~ecipher_steps() = default;
  virtual bool append_body(pool_tap& pool, const wxString& cipher_path,
                           const wxString& header_path, const wxString& plain_path,
                           const std::uint8_t* key, int keylen, int rounds, int depth, int half,
                           int chaining, const wxString& name, bool progress);
  // Sign-and-encipher's contacts: the joins (engine/file_join.h), the lock
  // of its body (login/locked_file.h) and its plain work-file writes
  // (store_io::write_bytes, truncating).
  virtual bool join_ex(pool_tap& pool, const wxString& pilot, const wxString& trailing,
                       const wxString& output, const wxString& text, std::uint64_t count);
  virtual bool join(const wxString& pilot, const wxString& trailing, const wxString& output);
  virtual bool lock(pool_tap& pool, const wxString& path, longnumber& key, const wxString& name,
                    bool progress);
  virtual bool write(const wxString& path, const void* data, std::size_t n);
};

struct ell_encipher_env {
  ell_domain& cur_domain;
  dom_list& portfolio;
  pool_tap& pool;
  std::function<bool()> guard;  // the inactivity guard; empty: always on
  // The cap question: text comes preset "intrinsic", legacy off; only a
  // result of 1 goes on. Empty: every capped request is aborted.
  std::function<int(wxString& text, bool& legacy)> ask_cap;
};

struct ell_encipher_request {
  wxString file;                      // the file to encipher
  wxString domain;                    // the recipient's domain name
  const ell_pubkey* recipient = nullptr;
  wxString ax, ay;                    // hexadecimal, replace the record's point
  wxString algo;                      // a name of the choice; empty: none selected
  bool cap = false;
  wxString output;                    // the cipher file
};

class ell_encipher {
public:
  enum outcome { refused, stopped, failed, enciphered };

  explicit ell_encipher(ell_encipher_env& env, ecipher_steps* steps = nullptr);

  // work_dom receives the recipient's domain (the dialog's working record).
  outcome run(const ell_encipher_request& req, ell_domain& work_dom);

  static constexpr const char* work_stem = "s2nd_";

private:
  ell_encipher_env& env_;
  ecipher_steps default_steps_;
  ecipher_steps* steps_;
};
