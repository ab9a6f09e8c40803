// Deciphering an elliptic cipher file with an own private key: the reading
// of the plain cipher header, the loading of the key it names from the key
// store, the two block-body decipherers (plain header, and RARU cap taken
// off) and the Do Decipher action, which takes a cap off and deciphers
// counter and stream bodies itself. A plain class over the program objects,
// so tests drive it headless; the dialog forwards to it.
//
// cipher_head: what one dialog keeps of the file it works on (the header's
// fields, the point B, the staged key, the working domain, whether header
// and key are ready, the body offset in a capped file and the file key).
//
// read_ecc_header(path)
//   guard; a path over 1000 characters is refused; a missing file gives
//   false silently, one that cannot be opened false with a message. The
//   header is read with C formatted-input rules:
//     "kid: %200s" " domnam: %100s" " Bx: %1000s" " By: %1000s" " algo: %50s"
//   (the file must begin with "kid:", a blank matches any run of white
//   space, none included; a value over its width leaves its tail before the
//   next label). Fewer than four values: false, nothing changed. Four: the
//   base cipher is "Yeffg_7_1". The id "xxx" names no recipient. The
//   domain by exact name: cur_domain, else the portfolio, else work_dom is
//   kept (with a warning). True when B lies on work_dom's curve.
// load_decipher_key(id)
//   guard; the private key file is read through store_access (read_only:
//   the locked copy stays, the plain copy goes before anything is parsed);
//   the first record with exactly that id wins (stray text is stepped over
//   byte by byte). Holder "_" back to blanks, d decoded under the login
//   key. The key keeps its own stored domain (cur_domain, else the
//   portfolio); a key on neither does not load ("unknown key domain\ncannot
//   decipher!"). cur_privkey := d, domain, id, holder with Q = d·G on that
//   domain; def_privkey := id; pars_set := true.
// do_decipher(field, no_splice)       the plain block variant
// do_decipher_cbc(path, no_splice)    the capped block variant
//   The body is deciphered straight from the cipher file (offset after the
//   first "X:", or cap_offset) into a work file; the inner head's name is
//   sought in at most 11 attempts (the first skips the 30 random bytes, a
//   miss scans offsets 10 to 99, then the part after that "X:" is tried as
//   the next inner head); the plain part takes the name's last component in
//   the cipher file's folder by the rule of stored names
//   (engine/old_placement.h); a ".sf" compound is then split (plain: at
//   "split_here:" only; capped: both markers, then the older form).
// on_do_decipher(field, no_splice)    the Do Decipher action
//   guard; a placeholder key is refused; the header, else the cap (first
//   silently with the intrinsic key d·G, then with cap keys asked for until
//   one works or the question ends otherwise than with 1); dispatch by
//   base cipher: block names to the two variants above, counter and stream
//   names through decipher_hdr_file, any other refused.
//
// Before every d^-1·B the point is checked on the domain actually used:
// coordinates below p, on the curve, not at infinity. The block path's
// work files (the deciphered body, "metainfo", named from the drawn tag)
// lie in a private store_io::work_folder beside the cipher file, which
// goes on every path; the deciphered body itself becomes the plain part
// (its inner head dropped in place) and takes the stored name. Only the
// plain part after a failed name search stays, as the exclusive work file
// "s3_" + tag, named in the message. The cipher file is only read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <wx/string.h>

#include "bignum/longnumber.h"
#include "common/secure_mem.h"
#include "ecc/ellpoint.h"
#include "ecc/key_records.h"
#include "ecrypt/ell_encipher.h"
#include "ecrypt/field_text.h"
#include "login/keystore.h"

constexpr std::size_t decipher_path_max = 1000;
constexpr std::size_t inner_head_path_max = 800;
constexpr int name_search_attempts = 11;

struct cipher_head {
  wxString file_path;
  wxString key_id;
  wxString dom_name;
  wxString algo_name = "Yeffg_7_1";
  ellpoint point_b;
  ell_privkey staged_key;
  ell_domain work_dom;  // p256r1 at first
  bool pars_set = false;
  std::uint64_t cap_offset = 0;
  longnumber file_key{8, true};
};

struct ell_decipher_env {
  ell_encipher_env& enc;  // cur_domain, portfolio, pool (the tag), guard, cap question
  store_env& store;       // the key store under the login key
  ell_privkey& cur_privkey;
  wxString& def_privkey;
  // The dialog's close request (after a refused guard); empty: none.
  std::function<void()> request_close;
};

// The base-cipher groups of the action.
bool is_block_base_cipher(const wxString& algo);
bool is_counter_stream_base_cipher(const wxString& algo);
// The file-name marker the block ciphers' locked forms carry ("_c3" for
// Yeffg_7_1 ...); empty for a name without one.
wxString block_marker(const wxString& algo);

// The two contacts with the engine's body readers, so tests and benchmarks
// can watch or fail them. The defaults call decipher_by_algo2 and
// decipher_hdr_file.
class decipher_steps {
public:
  virtual ~decipher_steps() = default;
  virtual bool block_body(std::uint64_t offset, const wxString& cipher_path,
                          const wxString& out_path, const std::uint8_t* key, int keylen,
                          int rounds, int depth, int half, const wxString& name);
  virtual bool stream_body(std::uint64_t offset, const wxString& cipher_path,
                           wxString& restored, const std::uint8_t* key, int keylen, int rounds,
                           int depth, int half, const wxString& name);
};

class ell_decipher {
public:
  enum outcome { refused, stopped, failed, restored };

  explicit ell_decipher(ell_decipher_env& env, decipher_steps* steps = nullptr);
  ~ell_decipher();
  ell_decipher(const ell_decipher&) = delete;
  ell_decipher& operator=(const ell_decipher&) = delete;

  cipher_head& head() { return head_; }

  bool read_ecc_header(wxString path);
  bool load_decipher_key(const wxString& id);
  outcome do_decipher(const wxString& field, bool no_splice);
  outcome do_decipher_cbc(const wxString& path, bool no_splice);
  outcome on_do_decipher(const wxString& field, bool no_splice);

  // The path of the last restored file (empty when none).
  const wxString& restored_path() const { return restored_; }

private:
  bool guard();
  bool domain_of_key(ell_domain& out, bool warn_default);
  bool recover_key(secure_bytes& key);
  void key_checks(bool capped);
  outcome block_body(const wxString& path, std::uint64_t offset, bool capped, bool no_splice);
  outcome stream_body(const wxString& path, bool decapped, bool no_splice);
  void compound_step(const wxString& restored, bool capped, bool stream, bool no_splice);

  ell_decipher_env& env_;
  decipher_steps default_steps_;
  decipher_steps* steps_;
  cipher_head head_;
  wxString restored_;
};

// The name search in a deciphered body: each attempt cuts at the next
// "X:" into `meta` (an existing work file) and scans it; 1 with the name's
// bytes and plain_at := where the plain file begins; 0 when 11 attempts
// found no name (plain_at: the part after the last cut); -1 when an
// attempt found no "X:", or the cut could not be written or opened.
int inner_name_search(const wxString& body, const wxString& meta, std::string& name,
                      std::uint64_t& plain_at);
// A stored name's last component ("/" and all before it dropped), when it
// is UTF-8 and neither "", "." nor "..".
bool usable_stored_name(const std::string& stored, wxString& base);

