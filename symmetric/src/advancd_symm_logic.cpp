/*
 * Turns a file and a password into a cipher file beside it and back again. Enciphering stretches
 * password and salt into a key, writes the body into a work folder, computes a MAC over it and
 * joins header, mark, filler and body. Deciphering finds the mark, parses the header, derives the
 * key again, works out where the body starts and compares the MAC before plaintext is written; a
 * header without a MAC line takes the legacy path instead. Both directions load salt_ before they
 * derive a key from it. Stretching, ciphers, MACs, joining and random draws go through symm_steps,
 * which the caller may supply.
 */
#include "symmetric/advancd_symm_logic.h"

#include <sys/stat.h>

#include <cstdio>

#include <wx/filename.h>
#include <wx/intl.h>

#include "common/chooser_start.h"
#include "common/dialog_logic.h"
#include "common/report.h"
#include "common/store_io.h"
#include "ecc/kyprep.h"
#include "engine/cipher_dispatch.h"
#include "engine/file_join.h"
#include "engine/keyed_hash.h"
#include "engine/old_placement.h"
#include "login/mylogin_env.h"
#include "primitives/gruvs_develop.h"
#include "primitives/lonu_code.h"
#include "primitives/rand_pool.h"

namespace {

using namespace symm_file;

// Messages.
const char* const msg_no_file = "File does not exist!\n Do nothing.";
const char* const msg_no_file_do = "file to encipher does not exist!\nDo Nothing.";
const char* const msg_enc_cipher = "warning: \nEnciphering a cipher !?!";
const char* const msg_dec_plain = "warning: \nDeciphering a non-cipher !?!";
const char* const msg_too_long = "filename too long, aborting";
const char* const msg_no_algo = "No valid algorithm specified! \nAborting.";
const char* const msg_unknown_algo = "No valid or known algorithm specified! \nAborting.";
const char* const msg_kyprep = "Fatal error in kyprep!!";
const char* const msg_enc_failed = "enciphering FAILED!";
const char* const msg_enciphered = "enciphered";
const char* const msg_prep_failed = "Error! opening prepend-file failed!?!";
const char* const msg_no_camouflage = "Error! no camouflage from the random pool,\nAborting.";
const char* const msg_no_nonce = "Error! no nonce from the random pool,\nAborting.";
const char* const msg_joined = "salted and stretched cipher *_ciph created \nnext to original file!";
const char* const msg_join_failed = "Error!\nFailed to create ciph-file from components";
const char* const msg_no_mark = "header mark not found!\naborting";
const char* const msg_open_prefix = "Error: couldnt open file: ";
const char* const msg_open_suffix = "\n aborting";
const char* const msg_legacy_open = "error opening head-file of cipher";
const char* const msg_salt = "error reading salt";
const char* const msg_algo = "error reading algo";
const char* const msg_stretch = "error reading stretch";
const char* const msg_domain = "error reading stretch_ell id";
const char* const msg_mismatch =
    "Serious warning!\n stretcher ellipse mismatch.\nkeypreparation will probably fail!";
const char* const msg_broken = "Warning, broken header file!\nAborting.";
const char* const msg_no_check = "Warning, no integrity check possible";
const char* const msg_mac_type = "error reading MAC type\n will not decipher.";
const char* const msg_mac_value = "error reading MAC value\n will not decipher.";
const char* const msg_nonce = "error reading nonce value\n will not decipher.";
const char* const msg_plsc = "found PLSC";
const char* const msg_unusual_mac = "Warning!\n Unusual selection of MAC-Algortihm !?!";
const char* const msg_rejected =
    "Wrong password or violation of ciphertext integrity!\ndeciphering rejected!";
const char* const msg_deciphered = "deciphered.";
const char* const msg_deciphered_legacy = "deciphered";
const char* const msg_dec_failed = "deciphering FAILED!";
const char* const msg_empty_password = "Empty passphrase - aborting";
const char* const msg_repeat = "Repeat the file password:";
const char* const msg_differ = "The two passwords differ!\naborting.";

// Display times in seconds, each handed to T together with the message it is named after.
constexpr int t_no_file = 4, t_no_file_do = 3, t_warn = 4, t_enciphered = 1, t_joined = 2,
              t_join_failed = 20, t_no_mark = 5, t_open = 4, t_read = 4, t_broken = 2,
              t_no_check = 2, t_mac_type = 4, t_mac_value = 2, t_nonce = 2, t_plsc = 1,
              t_unusual = 4, t_rejected = 2, t_deciphered = 1, t_password = 3;

// Work file names inside the private folder.
const char* const header_file = "prep_file.pre";
// Deciphering uses the stem alone for the plaintext in its work folder; enciphering appends the
// marker of the chosen cipher.
const char* const body_stem = "body";

void T(const char* text, int seconds) { throw_msg(wxGetTranslation(text), seconds); }
void N(const char* text) { news_message(wxGetTranslation(text)); }

bool ends_with(const wxString& s, const char* ending) { return s.EndsWith(ending); }

// The header's hex form of a number: top byte first, no leading zero bytes.
std::string hex_of(longnumber& x) {
  wxString h;
  x.to_hex(h, false);
  return std::string(h.ToAscii());
}

// Asks the file system for the size without opening the file. On failure out keeps its old value,
// so the result must be tested first.
bool file_length(const wxString& path, std::uint64_t& out) {
  struct stat st;
  const std::string p = store_io::local(path);
  if (p.empty() || ::stat(p.c_str(), &st) != 0) return false;
  out = std::uint64_t(st.st_size);
  return true;
}

// Closes on every way out.
struct stream {
  std::FILE* f = nullptr;
  ~stream() {
    if (f != nullptr) std::fclose(f);
  }
  // Closes ahead of the destructor and clears f, so that the handle is not closed a second time. f
  // must not be null here; the return value is that of fclose.
  int close() {
    const int r = std::fclose(f);
    f = nullptr;
    return r;
  }
};

// Reports the header step that failed; true when decipherment may go on.
bool report_read(read_result r) {
  switch (r) {
    case read_result::salt_error: T(msg_salt, t_read); return false;
    case read_result::algo_error: T(msg_algo, t_read); return false;
    case read_result::stretch_error: T(msg_stretch, t_read); return false;
    case read_result::domain_error: T(msg_domain, t_read); return false;
    case read_result::broken: T(msg_broken, t_broken); return false;
    case read_result::mac_type_error: T(msg_mac_type, t_mac_type); return false;
    case read_result::mac_value_error: T(msg_mac_value, t_mac_value); return false;
    case read_result::nonce_error: T(msg_nonce, t_nonce); return false;
    // A legacy header is readable too. The callers tell the two results apart and choose the path.
    case read_result::ok:
    case read_result::legacy: return true;
  }
  return false;
}

wxString folder_of(const wxString& path) {
  return wxFileName(path).GetPath(wxPATH_GET_VOLUME);
}

// Wipes the cut copy of the passphrase on every way out.
struct cut_passphrase {
  wxString text;
  // Left returns a shorter text whole. Characters beyond passphrase_max_chars do not reach the
  // stretcher, in either direction, so changing the limit would change the key of longer
  // passphrases.
  explicit cut_passphrase(const wxString& pw) : text(pw.Left(passphrase_max_chars)) {}
  ~cut_passphrase() { wipe_text(text); }
};

// The engine writes the plaintext into a work folder beside its name; the
// finished file then takes the name by the "_old" rule, so a plain file the
// user kept (or edited since) is never overwritten. False after the
// message; the work folder goes on every way out.
bool decipher_placed(symm_steps& steps, std::uint64_t P, const std::string& local_path,
                     const wxString& out, const std::uint8_t* key, const cipher_triple& t,
                     const wxString& name, const char* success) {
  store_io::work_folder work;
  if (!work.create_beside(out)) {
    N(msg_dec_failed);
    return false;
  }
  const wxString plain = work.file(wxString(body_stem));
  if (!steps.decipher(P, local_path, store_io::local(plain), key, key_bytes, t, name)) {
    N(msg_dec_failed);
    return false;
  }
  // place_keeping_old gives its own message when it refuses or fails.
  if (!place_keeping_old(store_io::local(plain), store_io::local(out))) return false;
  T(success, t_deciphered);
  return true;
}

}  // namespace

// ---- The real steps ----------------------------------------------------------

bool symm_steps::derive(longnumber& out, const wxString& passphrase, longnumber& salt,
                        const ell_domain& dom, int factor, bool legacy) {
  // Only the value 1 from kyprep counts as success; whatever else it returns is treated as a
  // failed derivation.
  return kyprep(out, passphrase, &salt, &dom, factor, key_bytes, legacy ? 1 : 0) == 1;
}

bool symm_steps::encipher(rand_pool& pool, const std::string& path, const std::string& out_path,
                          const std::uint8_t* key, int keylen, const cipher_triple& t,
                          const wxString& name) {
  return encipher_by_algo_to(pool, path.c_str(), out_path.c_str(), key, keylen, t.rounds,
                             t.depth, t.half, 1, name, true);
}

bool symm_steps::decipher(std::uint64_t offset, const std::string& path,
                          const std::string& out_path, const std::uint8_t* key, int keylen,
                          const cipher_triple& t, const wxString& name) {
  return decipher_by_algo2(offset, path.c_str(), out_path.c_str(), key, keylen, t.rounds,
                           t.depth, t.half, 1, name, true);
}

bool symm_steps::mac(longnumber& out, const wxString& path, longnumber& key, std::uint32_t L,
                     const wxString& hash, std::int32_t offset) {
  return get_lonu_mac(out, path, key, L, hash, true, offset);
}

bool symm_steps::join(rand_pool& pool, const wxString& pilot, const wxString& trailing,
                      const wxString& output, const wxString& text, std::uint64_t count) {
  return join_files_ex(pool, pilot, trailing, output, text, count);
}

bool symm_steps::seek_mark(const wxString& path, std::uint64_t& position) {
  return seek_terminator(path, wxString::FromAscii(mark), position, mark_seek_limit);
}

bool symm_steps::draw_byte(rand_pool& pool, std::uint8_t& out) {
  // The failure state is asked after the draw, so that it covers this byte as well. When the
  // result is false, out has been written but must not be used.
  out = pool.next_byte();
  return !pool.draw_failed();
}

bool symm_steps::draw(rand_pool& pool, longnumber& x, std::int32_t n) {
  // The pool's state is the only sign of a failed draw that is looked at here, hence the test
  // after makerand and not before.
  x.makerand(n, pool);
  return !pool.draw_failed();
}

// ---- The tool -------------------------------------------------------------------

advancd_symm_logic::advancd_symm_logic(const advancd_symm_env& env, symm_fields& f,
                                       symm_steps* steps)
    : env_(env),
      own_steps_(steps == nullptr ? std::make_unique<symm_steps>() : nullptr),
      steps_(steps == nullptr ? *own_steps_ : *steps) {
  // Gives the dialog a salt from the start. The result is not needed: if the draw fails, salt_ and
  // the field stay as they were. The initialisers above bind steps_ to *own_steps_ when no steps
  // were passed, so own_steps_ has to be declared before steps_ in the class.
  on_new_salt(f);
}

advancd_symm_logic::~advancd_symm_logic() = default;

// Draws into a local number and touches salt_, salt_text_ and the field only after success, so the
// three keep describing the same salt.
bool advancd_symm_logic::on_new_salt(symm_fields& f) {
  longnumber fresh(salt_bytes + 2);
  if (!steps_.draw(env_.pool, fresh, salt_bytes)) return false;
  salt_.copy(fresh, false);
  salt_.setsize(true);
  wxString text;
  salt_.to_hex(text, false);
  salt_text_ = text;
  f.salt = text;
  return true;
}

// Keeps the field's text as typed for the header and parses the number for the stretcher from that
// same text. The deciphering side parses the header's text again and so arrives at the same
// number.
bool advancd_symm_logic::take_salt(const symm_fields& f) {
  salt_text_ = f.salt;
  salt_.from_hex(f.salt);
  salt_.setsize(true);
  return true;
}

// Uses salt_ as it stands, so take_salt or the header's salt must have been loaded before. The
// factor is a parameter because enciphering takes it from the dialog and deciphering from the
// header.
bool advancd_symm_logic::derive_key(longnumber& key, const symm_fields& f, int factor,
                                    bool legacy) {
  cut_passphrase pw(f.passphrase);
  if (!steps_.derive(key, pw.text, salt_, env_.stretch_dom, factor, legacy)) {
    N(msg_kyprep);
    return false;
  }
  key.setsize(true);
  return true;
}

// Shows the derived key as hex. The working copy is wiped, while f.key keeps the text for the
// dialog.
void advancd_symm_logic::show_key(symm_fields& f, longnumber& key) {
  wxString text;
  key.to_hex(text, false);
  f.key = text;
  wipe_text(text);
}

// An empty passphrase is refused in both directions. The second entry is asked for only when
// enciphering and only if ask_repeat_ is set; without it the first entry is accepted.
bool advancd_symm_logic::password_usable(const symm_fields& f, bool enciphering) {
  if (f.passphrase.empty()) {
    T(msg_empty_password, t_password);
    return false;
  }
  if (!enciphering || !ask_repeat_) return true;
  // A mistyped password would lock the file for good: typed twice.
  wxString again;
  const bool answered = ask_repeat_(wxGetTranslation(msg_repeat), again);
  // The comparison has to come before the wipe, which destroys the second entry. A cancelled
  // question ends without a message, a differing entry with one.
  const bool same = answered && again == f.passphrase;
  wipe_text(again);
  if (!answered) return false;
  if (!same) T(msg_differ, t_password);
  return same;
}

// The order here is checks, pool draws, path limits, key, body, header, join. The slow key
// derivation waits until the cheap refusals are through, and the true result depends on the join
// alone.
bool advancd_symm_logic::on_encipher(symm_fields& f) {
  const wxString path = f.path;
  const bool camouflage = f.camouflage;
  if (!store_io::exists(path)) {
    T(msg_no_file, t_no_file);
    return false;
  }
  if (!password_usable(f, true)) return false;

  // The pool's draws come first, in the file format's order; a failed draw
  // stops here, before any key or file exists.
  std::uint64_t H = 0;
  // Filled with random bytes first; the leading camouflage_count_bytes are then overwritten with
  // the filler count, so the count is coded together with random bytes.
  longnumber camo(camouflage_bytes + 2, true);
  if (camouflage) {
    std::uint64_t L = 0;
    std::uint8_t b1 = 0, b2 = 0, b3 = 0;
    // The length is needed because the filler count grows with the square root of the plaintext's
    // size.
    if (!file_length(path, L)) {
      T(msg_no_file, t_no_file);
      return false;
    }
    if (!steps_.draw_byte(env_.pool, b1) || !steps_.draw_byte(env_.pool, b2) ||
        !steps_.draw_byte(env_.pool, b3) || !steps_.draw(env_.pool, camo, camouflage_bytes)) {
      N(msg_no_camouflage);
      return false;
    }
    H = camouflage_count(b1, b2, b3, L);
    // Stores the count lowest byte first: H = 600, which is 0x258, puts 0x58 into buf[0] and 0x02
    // into buf[1]. on_decipher collects the bytes in the same order.
    for (int i = 0; i < camouflage_count_bytes; ++i) camo.buf[i] = std::uint8_t(H >> (8 * i));
    camo.setsize(true);
  }

  // A warning only, enciphering goes on. on_do_symmetric sends such names to on_decipher, so this
  // shows when on_encipher is called directly.
  if (ends_with(path, cipher_ending)) T(msg_enc_cipher, t_warn);
  // Counts characters, while the check below counts bytes of the local name. In UTF-8 a name of
  // 100 umlauts has length 100 here and 200 there, so both limits are needed.
  if (path.length() > path_max_chars) {
    N(msg_too_long);
    return false;
  }
  const std::string local_path = store_io::local(path);
  // The choice is used as a table index right after this, so it must lie in 0..rows-1.
  if (f.cipher < 0 || f.cipher >= rows) {
    N(msg_no_algo);
    return false;
  }
  const row& r = symm_rows()[f.cipher];
  // The engine would refuse a longer path only after the key was derived.
  if (local_path.empty() || local_path.size() > engine_path_max(r, false)) {
    N(msg_too_long);
    return false;
  }
  // The salt field may have been edited since the salt was drawn, so it is read again here, before
  // derive_key uses salt_.
  take_salt(f);

  longnumber key(key_bytes + 2, true);
  // The factor goes into the header, the legacy flag does not. on_decipher takes the flag from the
  // dialog again, so it has to be set the same way there for the stretcher to get the same
  // arguments.
  if (!derive_key(key, f, f.factor, f.legacy)) return false;

  std::string plsc;
  if (camouflage) {
    // A separate key for the count, developed from a copy, so key itself stays unchanged for the
    // cipher and the MAC.
    longnumber ckey(key_bytes + 2, true);
    if (!camouflage_key(ckey, key) ||
        camo.lonu_encode(ckey, wxString::FromAscii(camouflage_mixer)) != 1) {
      N(msg_enc_failed);
      return false;
    }
    // Kept as hex text until the header is written, after the body is done.
    plsc = std::string(lonu_coded_hex(camo).ToAscii());
  }
  show_key(f, key);

  const wxString cipher_path = path + cipher_suffix;
  store_io::work_folder work;
  if (!work.create_beside(cipher_path)) {
    N(msg_enc_failed);
    return false;
  }
  const wxString body = work.file(wxString(body_stem) + symm_marker(r));
  const wxString name = wxString::FromAscii(r.name);
  if (!steps_.encipher(env_.pool, local_path, store_io::local(body), key.buf, key_bytes,
                       symm_triple(r), name)) {
    N(msg_enc_failed);
    return false;
  }
  // Only the body exists at this point, still in the work folder. The file under its final name
  // comes from the join below.
  T(msg_enciphered, t_enciphered);

  header h;
  // The text from the field goes into the header, not hex made anew from salt_.
  h.salt = std::string(salt_text_.ToAscii());
  h.algo = r.name;
  h.factor = f.factor;
  h.domain = std::string(env_.stretch_dom.name.ToAscii());
  h.mac_hash = r.mac_hash;
  longnumber nonce(nonce_bytes + 2);
  // Drawn after the body was enciphered and before the join, both of which get the same pool.
  // Moving this draw would change the order in which the pool is used.
  if (!steps_.draw(env_.pool, nonce, nonce_bytes)) {
    N(msg_no_nonce);
    return false;
  }
  h.nonce = hex_of(nonce);
  // The MAC is taken over the body file from offset 0, before header and mark stand in front of
  // it. Deciphering passes the body's offset in the joined file, so both sides cover the same
  // bytes.
  longnumber mkey(key_bytes + 2, true);
  longnumber mac(8);
  const cipher_triple t = symm_triple(r);
  // A MAC that could not be computed would make a file that never deciphers.
  if (!mac_key(mkey, key, nonce) ||
      !steps_.mac(mac, body, mkey, std::uint32_t(t.half), wxString::FromAscii(r.mac_hash), 0)) {
    T(msg_join_failed, t_join_failed);
    return false;
  }
  // The header carries just mac_keep_bytes of the MAC. on_decipher cuts its own value the same way
  // before it compares.
  mac.resize_quiet(mac_keep_bytes);
  h.mac = hex_of(mac);
  h.has_plsc = camouflage;
  h.plsc = plsc;
  const std::string head = write_header(h);
  const wxString pilot = work.file(header_file);
  if (!store_io::write_bytes(pilot, head.data(), head.size(), false)) {
    N(msg_prep_failed);
    return false;
  }
  // Puts header, mark, H filler bytes and body behind one another. With H = 0 the body follows the
  // mark directly, which is the layout a header without a plsc line stands for.
  const bool joined =
      steps_.join(env_.pool, pilot, body, cipher_path, wxString::FromAscii(mark), H);
  if (joined) {
    T(msg_joined, t_joined);
  } else {
    T(msg_join_failed, t_join_failed);
  }
  work.discard();
  // After these rows the salt is replaced even if the join failed, so the next run with the same
  // password starts from another salt. The header written above already holds the old one. Lower
  // rows keep their salt.
  if (f.cipher > last_block_row) on_new_salt(f);
  return joined;
}

// On success P is the offset just behind the mark and f stands at the start of the file, ready for
// read_header; the caller has to close f. If opening fails, P is set to open_failed and the
// message is left to the caller, whose wording differs. The other failures have already shown
// theirs.
bool advancd_symm_logic::open_cipher(const wxString& path, std::uint64_t& P, std::FILE*& f) {
  if (path.length() > path_max_chars) {
    N(msg_too_long);
    return false;
  }
  if (!store_io::exists(path)) {
    T(msg_no_file, t_no_file);
    return false;
  }
  if (!steps_.seek_mark(path, P)) {
    T(msg_no_mark, t_no_mark);
    return false;
  }
  const std::string local_path = store_io::local(path);
  f = local_path.empty() ? nullptr : std::fopen(local_path.c_str(), "rb");
  if (f == nullptr) {
    P = open_failed;
    return false;
  }
  return true;
}

// The header decides about algorithm, factor and MAC hash, not the dialog's fields. The password
// and the legacy flag still come from the dialog.
bool advancd_symm_logic::on_decipher(symm_fields& f) {
  const wxString path = f.path;
  if (!password_usable(f, false)) return false;
  if (!ends_with(path, cipher_ending)) T(msg_dec_plain, t_warn);
  std::uint64_t P = 0;
  // Handed to open_cipher by reference, so the destructor closes the file on the early returns
  // below.
  stream in;
  if (!open_cipher(path, P, in.f)) {
    if (P == open_failed)
      throw_msg(wxGetTranslation(msg_open_prefix) + path + wxGetTranslation(msg_open_suffix),
                t_open);
    return false;
  }
  const std::string local_path = store_io::local(path);
  header h;
  const read_result rr = read_header(in.f, h);
  // The salt is taken as far as it was read, as the steps run in order.
  if (rr != read_result::salt_error) {
    salt_.from_hex(token_text(h.salt));
    salt_.setsize(true);
  }
  // The domain is compared only if the reader got as far as that field, which includes failures
  // later in the header. A mismatch just warns: the key is then stretched with the environment's
  // ellipse, and a key that comes out wrong is caught by the MAC.
  if (rr != read_result::salt_error && rr != read_result::algo_error &&
      rr != read_result::stretch_error && rr != read_result::domain_error &&
      token_text(h.domain) != env_.stretch_dom.name)
    N(msg_mismatch);
  if (!report_read(rr)) return false;
  if (rr == read_result::legacy) {
    // decipher_legacy opens the file by itself and searches the mark again, so this handle is
    // given up first.
    in.close();
    T(msg_no_check, t_no_check);
    return decipher_legacy(f);
  }
  if (h.has_plsc) T(msg_plsc, t_plsc);
  // The header's values are copies in h, so the file can be closed before the slow work. A failed
  // close is reported but does not stop decipherment.
  if (in.close() != 0) T("Error closing pkfil in \"OnDecipher\" ", 5);

  const row* r = symm_row_by_name(token_text(h.algo), false);
  if (r == nullptr) {
    N(msg_unknown_algo);
    return false;
  }
  // Tested before the derivation, so that a path the engine cannot take does not cost a key
  // stretching first.
  if (local_path.size() > engine_path_max(*r, true)) {
    N(msg_too_long);
    return false;
  }
  longnumber key(key_bytes + 2, true);
  if (!derive_key(key, f, h.factor, f.legacy)) return false;
  show_key(f, key);

  if (h.has_plsc) {
    longnumber ckey(key_bytes + 2, true);
    longnumber camo(camouflage_bytes + 2, true);
    const wxString text = token_text(h.plsc);
    camo.from_hex(text);
    // lonu_decode gets the length worked out from the hex text, not from the parsed number. A
    // failure gets the same message as a wrong MAC, because ckey depends on the password.
    if (!camouflage_key(ckey, key) ||
        camo.lonu_decode(ckey, wxString::FromAscii(camouflage_mixer), lonu_coded_length(text)) !=
            1) {
      T(msg_rejected, t_rejected);
      return false;
    }
    // The decoded number may be shorter than the count field; this makes room for the loop to read
    // all its bytes.
    camo.ensure_capacity(camouflage_count_bytes);
    std::uint64_t H = 0;
    for (int i = 0; i < camouflage_count_bytes; ++i) H |= std::uint64_t(camo.buf[i]) << (8 * i);
    // P stood behind the mark and now moves over the filler to the body: bytes 0x58 and 0x02 give
    // 88 + 512 = 600 bytes to skip. A wrong key yields an arbitrary H, which the offset limit and
    // the MAC are there to catch.
    P += H;
  }
  longnumber nonce(nonce_bytes + 2);
  nonce.from_hex(token_text(h.nonce));
  longnumber mkey(key_bytes + 2, true);
  const wxString hash = token_text(h.mac_hash);
  // The MAC is computed with the hash the header names, even if it is not the one paired with this
  // cipher in the table. The difference leads to a warning only.
  if (hash != wxString::FromAscii(r->mac_hash)) T(msg_unusual_mac, t_unusual);
  const cipher_triple t = symm_triple(*r);
  // The offset limit has to stay first in the chain below, because the cast at its end cannot hold
  // larger values: an offset of 3000000000 would turn negative.
  longnumber mac(8), stored(8);
  stored.from_hex(token_text(h.mac));
  // The MAC routine takes a 32-bit offset; a body beyond it cannot be ours.
  bool ok = P <= std::uint64_t(INT32_MAX) && mac_key(mkey, key, nonce) &&
            steps_.mac(mac, path, mkey, std::uint32_t(t.half), hash, std::int32_t(P));
  if (ok) {
    // The stored value was cut to this length when it was written, so the fresh one must be cut
    // too. Both sizes are set anew before the comparison.
    mac.resize_quiet(mac_keep_bytes);
    mac.setsize(true);
    stored.setsize(true);
    ok = mac.compare(stored) == 0;
  }
  if (!ok) {
    T(msg_rejected, t_rejected);
    return false;
  }
  // Takes off what on_encipher appended to the plain name. Up to here no plaintext has been
  // written.
  const wxString out = path.Left(path.length() - cipher_suffix_chars);
  return decipher_placed(steps_, P, local_path, out, key.buf, t, wxString::FromAscii(r->name),
                         msg_deciphered);
}

// Starts over from the path with its own mark search, header and salt, so nothing read by
// on_decipher has to be passed in. These headers have neither MAC nor camouflage, so P is the
// body's offset as it stands.
bool advancd_symm_logic::decipher_legacy(symm_fields& f) {
  const wxString path = f.path;
  if (!ends_with(path, legacy_ending)) T(msg_dec_plain, t_warn);
  std::uint64_t P = 0;
  stream in;
  if (!open_cipher(path, P, in.f)) {
    if (P == open_failed) T(msg_legacy_open, t_open);
    return false;
  }
  const std::string local_path = store_io::local(path);
  header h;
  // With true the reader stops after the domain, and legacy is its only successful result. That is
  // why the domain check below asks for that value.
  const read_result rr = read_header(in.f, h, true);
  if (rr != read_result::salt_error) {
    salt_.from_hex(token_text(h.salt));
    salt_.setsize(true);
  }
  if (rr == read_result::legacy && token_text(h.domain) != env_.stretch_dom.name)
    N(msg_mismatch);
  if (!report_read(rr)) return false;
  T(msg_no_check, t_no_check);
  in.close();

  // The legacy lookup leaves out one row of the table, which then counts as unknown.
  const row* r = symm_row_by_name(token_text(h.algo), true);
  if (r == nullptr) {
    N(msg_unknown_algo);
    return false;
  }
  if (local_path.size() > engine_path_max(*r, true)) {
    N(msg_too_long);
    return false;
  }
  longnumber key(key_bytes + 2, true);
  // The stretcher's own legacy flag is off here, whatever the dialog's field says.
  if (!derive_key(key, f, h.factor, false)) return false;
  show_key(f, key);
  const wxString out = path.Left(path.length() - cipher_suffix_chars);
  return decipher_placed(steps_, P, local_path, out, key.buf, symm_triple(*r),
                         wxString::FromAscii(r->name), msg_deciphered_legacy);
}

// The name's ending alone decides the direction; the content is not looked at. The existence test
// is made here for its own message and made again by the direction chosen.
bool advancd_symm_logic::on_do_symmetric(symm_fields& f) {
  if (!store_io::exists(f.path)) {
    T(msg_no_file_do, t_no_file_do);
    return false;
  }
  return ends_with(f.path, cipher_ending) ? on_decipher(f) : on_encipher(f);
}

// Takes the same steps as on_encipher with the same fields, so the key shown is the one
// enciphering would use. No file is touched and the password is not asked for again.
bool advancd_symm_logic::on_preview_kdf(symm_fields& f) {
  take_salt(f);
  longnumber key(key_bytes + 2, true);
  if (!derive_key(key, f, f.factor, f.legacy)) return false;
  show_key(f, key);
  return true;
}

wxString advancd_symm_logic::select_folder() const {
  return chooser_start(env_.last_cipdir, env_.cryptpath);
}

bool advancd_symm_logic::on_file_chosen(symm_fields& f, const wxString& chosen) {
  // A cancelled chooser says nothing and changes nothing.
  if (chosen.empty()) return false;
  f.path = chosen;
  // Remembered as the starting folder that select_folder hands to chooser_start the next time.
  env_.last_cipdir = folder_of(chosen);
  return true;
}

bool advancd_symm_logic::on_drop(symm_fields& f, const wxArrayString& files) {
  wxString name;
  if (!single_file_drop(files, name)) return false;
  take_dropped(f, name);
  return true;
}

// Takes the name without asking whether the file exists; that test is made when enciphering or
// deciphering starts.
void advancd_symm_logic::take_dropped(symm_fields& f, const wxString& name) {
  f.path = name;
  env_.last_cipdir = folder_of(name);
}
