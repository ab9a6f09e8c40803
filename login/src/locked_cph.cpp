/*
 * Turns a file into a cipher that opens with a text header and back again: the header names the
 * cipher and the MAC hash and carries the MAC and a nonce, an end mark closes it, and the engine's
 * enciphered bytes follow. Both directions strip the key to its significant bytes, then derive the
 * cipher key K from it and the MAC key M from it and the nonce, so a change to either derivation
 * makes existing files unreadable. The lock and unlock functions wrap the two directions and
 * delete the plain file or the cipher once the other one has been made.
 */
#include "login/locked_cph.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/translation.h>

#include "bignum/longnumber.h"
#include "common/report.h"
#include "common/text_utils.h"
#include "common/secure_mem.h"
#include "common/store_io.h"
#include "engine/cipher_dispatch.h"
#include "engine/cipher_table.h"
#include "engine/file_join.h"
#include "engine/keyed_hash.h"
#include "engine/pool_tap.h"
#include "login/locked_file.h"
#include "login/login_state.h"
#include "primitives/gruvs_develop.h"
#include "primitives/work_pool.h"

#include "job_messages.h"

const char* const cph_suffix = "_cph";
const char* const cph_end_mark = "end_header_info::";
const char* const cph_header_file = "prep_file.pre";
const char* const cph_legacy_cipher = "Yeffg_7_1";

namespace {

// Work-file stem of the plain copy that the engine enciphers.
const char* const plain_copy_stem = "prep_file.pre_plain";
// Work-file stem of a decipherment waiting for its MAC.
const char* const plain_stage_stem = "cph_plain";

// Passed to the engine for enciphering and for deciphering alike, so a different value no longer
// fits the files already written.
constexpr int lock_chaining = 1;
// These three go into the derivation of M in both directions; changing one makes the MAC of
// existing files fail to match.
constexpr int mac_codevelop_rounds = 2;
constexpr std::uint32_t mac_codevelop_width = 3;
constexpr std::uint8_t mac_codevelop_flag = 1;
constexpr int zero_tail_bytes = 4;
static_assert(cph_min_key_bytes == login_key_len_default, "K is padded to the login key's length");

struct mac_row {
  const char* cipher;
  const char* hash;
  // False lets the cipher be written but makes cph_mac_hash answer null when a file is to be read.
  bool readable;
};
// The cipher names of the form with their MAC hash; the triples are the
// engine's store_writer column.
constexpr mac_row mac_rows[] = {
    {"aes", "sha2", true},          {"Yeffg_7_1", "Gruvs_lc", true},
    {"Gruvs_3", "Gruvs_lc", true},  {"Gruvs_o2", "Gruvs_lc", true},
    {"Gruvs_o5", "Gruvs_lc", true}, {"Gruvs_l", "Gruvs_b", true},
    {"Gruvs_ls", "Gruvs_lc", true}, {"Gruvs_l3", "Gruvs_lc", true},
    {"Gruvs_lb", "Gruvs_b", true},  {"Gruvs_lc", "Gruvs_lc", true},
    {"Gruvs_ld", "Gruvs_d", true},  {"F_cnt_1c", "Gruvs_c", true},
    {"F_cnt_1d", "Gruvs_d", true},  {"W_ryo_9h", "Gruvs_b", true},
    {"flight", "sha4", false},      {"flightx", "Gruvs_lc", false},
};

wxString utf8(const char* s) { return wxString::FromUTF8(s); }

// The length is passed along, so the string does not depend on a terminating zero.
std::string to_utf8(const wxString& s) {
  const wxScopedCharBuffer b = s.utf8_str();
  return std::string(b.data(), b.length());
}

// The key bytes without their zero top bytes.
int significant(const std::uint8_t* key, int key_length) {
  // A negative length counts as an empty key. The scan runs from the end and stops at the first
  // non-zero byte: 05 00 07 00 00 gives 3, and the zero inside stays.
  int n = key_length < 0 ? 0 : key_length;
  while (n > 0 && key[n - 1] == 0) --n;
  return n;
}

// K: the significant key bytes, 4 zero bytes, zero-padded to 64.
secure_bytes cipher_key(const std::uint8_t* key, int n) {
  // The padding is a minimum, not a fixed size: 32 significant bytes give max(36, 64) = 64, while
  // 62 give 66.
  secure_bytes k(std::size_t(std::max(n + zero_tail_bytes, cph_min_key_bytes)));
  if (!k.empty() && n > 0) std::memcpy(k.data(), key, std::size_t(n));
  return k;
}

// M as a number whose capacity is the MAC key's length. False when the
// co-development failed (M then holds the undeveloped bytes) or memory ran
// out (M empty).
bool mac_key(longnumber& M, const std::uint8_t* key, int n, longnumber& nonce, int half,
             bool& developed) {
  // Holds the key bytes plus 4 zero bytes; the co-development below works on this copy in place,
  // so K stays as it is for the engine.
  secure_bytes m(static_cast<std::size_t>(n + zero_tail_bytes));
  if (m.empty()) return false;
  if (n > 0) std::memcpy(m.data(), key, std::size_t(n));
  // nonce.used is read as a length in the next call, so it has to be current, whether the nonce
  // was drawn or parsed from hex.
  nonce.setsize(true);
  developed = codevelop_ln2(m.data(), n + zero_tail_bytes, nonce.buf, int(nonce.used),
                            mac_codevelop_rounds, mac_codevelop_width, mac_codevelop_flag) == 1;
  // Strips the zero top bytes of the developed key and then adds 4 zero bytes again, with `half`
  // as the lower limit. If 36 bytes are left, the length is 40, or `half` when that is larger.
  int used = n + zero_tail_bytes;
  while (used > 0 && m[std::size_t(used) - 1] == 0) --used;
  const int length = std::max(used + zero_tail_bytes, half);
  secure_bytes full(static_cast<std::size_t>(length));
  if (full.empty()) return false;
  if (used > 0) std::memcpy(full.data(), m.data(), std::size_t(used));
  // The number is set from the whole padded buffer and not just its used bytes, because the length
  // of M is part of the MAC's input form.
  return M.set_bytes(full.data(), length) == 1;
}

// The MAC of the file from `offset` under M, cut to its 48 least
// significant bytes.
bool body_mac(longnumber& out, const wxString& path, longnumber& M, int half,
              const wxString& hash, std::int32_t offset) {
  // Writing passes offset 0 on the bare enciphered file; reading passes the position behind the
  // end mark in the joined file. Both cover the same bytes, which is why the two MACs can be
  // compared.
  if (!get_lonu_mac(out, path, M, std::uint32_t(half), hash, true, offset)) return false;
  // A longer MAC is cut, a shorter one keeps its length. The used size is then renewed for the
  // comparison or the hex text that follows.
  if (out.capacity > cph_mac_bytes) out.resize(cph_mac_bytes, false);
  out.setsize(true);
  return true;
}

// 48 pool bytes as a number, least significant first; 1 when all are zero.
bool draw_nonce(pool_tap& pool, longnumber& nonce) {
  // Exactly cph_nonce_bytes single draws are made on success; lock_file_cph_draws counts on that
  // number.
  std::uint8_t b[cph_nonce_bytes];
  for (int i = 0; i < cph_nonce_bytes; ++i)
    if (!pool.next_byte(b[i])) return false;
  bool any = false;
  for (std::uint8_t v : b) any = any || v != 0;
  // An all-zero draw is patched instead of repeated, which keeps the number of pool draws fixed.
  if (!any) b[0] = 1;
  const bool ok = nonce.set_bytes(b, cph_nonce_bytes) == 1;
  secure_wipe(b, sizeof b);
  return ok;
}

// Closes the file on each way out of read_header. A null file is accepted, so the result of fopen
// can be handed over untested.
class file_closer {
public:
  explicit file_closer(std::FILE* f) : f_(f) {}
  ~file_closer() { close(); }
  void close() {
    if (f_ != nullptr) std::fclose(f_);
    // Keeps a second close, such as the destructor's after an explicit one, from closing the same
    // file twice.
    f_ = nullptr;
  }
  std::FILE* get() const { return f_; }

private:
  std::FILE* f_;
};

// Filled in the order of the header's text; after a failed read the later fields are still in
// their initial state.
struct header_fields {
  wxString cipher;
  wxString hash;
  longnumber mac;
  longnumber nonce;
};

// Reads the header with the formatted-input steps; -1 after the step's
// message, 0 when every field was read.
int read_header(const wxString& path, header_fields& h) {
  const std::string local = store_io::local(path);
  // The header is plain text of the form "algo: aes", "MAC: sha2  <hex>", "nonce: <hex>", one item
  // to a line. A blank in a scan format matches any run of white space, so the line ends and the
  // double blank need no step of their own.
  file_closer f(local.empty() ? nullptr : std::fopen(local.c_str(), "r"));
  if (f.get() == nullptr) {
    throw_msg(_("error opening head-file of cipher"), 4);
    return -1;
  }
  // One byte more than the width for the terminating zero: %400s can store 401 bytes. The widths
  // inside the scan formats have to stay in step with these constants.
  std::vector<char> name(cph_name_width + 1, '\0');
  std::vector<char> label(cph_label_width + 1, '\0');
  std::vector<char> value(cph_value_width + 1, '\0');
  // Names are taken only as text that gives back their own bytes.
  if (std::fscanf(f.get(), "algo: %400s ", name.data()) != 1 ||
      !utf8_exact(name.data(), std::strlen(name.data()), h.cipher)) {
    throw_msg(_("error reading algo"), 4);
    return -1;
  }
  if (std::fscanf(f.get(), "%10s ", label.data()) != 1) {
    throw_msg(_("Warning, broken header file!\nAborting."), 2);
    return -1;
  }
  // A header whose second item is not the MAC is refused here, before any key is derived.
  if (std::strcmp(label.data(), "MAC:") != 0) {
    throw_msg(_("Warning, no integrity check possible"), 2);
    return -1;
  }
  // The name buffer is free again, since the cipher name has already been converted into h.cipher.
  if (std::fscanf(f.get(), "%400s ", name.data()) != 1 ||
      !utf8_exact(name.data(), std::strlen(name.data()), h.hash)) {
    throw_msg(_("error reading MAC type\n will not decipher."), 4);
    return -1;
  }
  if (std::fscanf(f.get(), "%2000s ", value.data()) != 1 || !h.mac.from_hex(utf8(value.data()))) {
    throw_msg(_("error reading MAC value\n will not decipher."), 2);
    return -1;
  }
  if (std::fscanf(f.get(), " nonce: %2000s ", value.data()) != 1 ||
      !h.nonce.from_hex(utf8(value.data()))) {
    throw_msg(_("error reading nonce value\n will not decipher."), 2);
    return -1;
  }
  return 0;
}

// The literal is translated before it is compared, so a cipher name in the user's language is
// found too. Without a catalogue entry wxGetTranslation gives back the literal itself.
bool same_name(const char* literal, const wxString& name) {
  return wxGetTranslation(wxString::FromAscii(literal)) == name;
}

}  // namespace

// Null means that the cipher cannot be used: unknown name, not readable when reading is asked for,
// or no store_writer triple. The triple is fetched merely as a test, and callers ask for it again.
const char* cph_mac_hash(const wxString& cipher_name, bool for_reading) {
  for (const mac_row& r : mac_rows) {
    if (!same_name(r.cipher, cipher_name)) continue;
    if (for_reading && !r.readable) return nullptr;
    cipher_triple t{};
    return caller_triple(cipher_name, cipher_caller::store_writer, t) ? r.hash : nullptr;
  }
  return nullptr;
}

// Returns 0 on success and -1 on failure. The MAC is made over the enciphered bytes, so the engine
// runs first, and the header can be written only after that. The source file is left in place;
// lock_file_cph deletes it.
int encipher_headed(pool_tap& pool, const wxString& secrets_dir, const wxString& path,
                    const wxString& out_path, const std::uint8_t* key, int key_length,
                    const wxString& cipher_name, bool verbose) {
  if (!store_io::exists(path)) {
    if (verbose) throw_msg(_("File does not exist!\n Do nothing."), 4);
    return -1;
  }
  // The cipher is looked up completely before a work file is created, so an unknown name leaves
  // nothing to clean up.
  const char* hash = cph_mac_hash(cipher_name, false);
  const cipher_info* info = find_cipher(cipher_name);
  cipher_triple t{};
  if (hash == nullptr || info == nullptr ||
      !caller_triple(cipher_name, cipher_caller::store_writer, t)) {
    news_message(_("No valid or known algorithm specified! \nAborting."));
    return -1;
  }
  if (path.length() > cph_path_max_chars) {
    news_message(_("filename too long, aborting"));
    return -1;
  }

  // The zero top bytes are dropped first, so keys that differ only in them give the same K and M.
  const int n = significant(key, key_length);
  secure_bytes K = cipher_key(key, n);

  // The engine enciphers a copy in the data folder, into a name of its own.
  store_io::work_file plain;
  // A failure here is not reported at once: it makes `reserved` false and ends in the shared
  // branch below.
  const bool copied = plain.create_unique(secrets_dir, plain_copy_stem) && store_io::copy(path, plain.path());
  // The engine is given no output name; it appends the cipher's marker to its input's name, so the
  // result's name is worked out here in the same way.
  const wxString inter = plain.ok() ? plain.path() + info->marker : wxString();
  const bool reserved = copied && store_io::reserve(inter);
  // Registered after the reservation has succeeded, so a name that could not be reserved is not
  // put up for removal.
  if (reserved) plain.also_remove(inter);
  const std::string plain_local = store_io::local(plain.path());
  if (!reserved ||
      !encipher_by_algo(pool, plain_local.c_str(), K.data(), int(K.size()), t.rounds, t.depth,
                        t.half, lock_chaining, cipher_name, true)) {
    if (verbose) news_message(_("enciphering FAILED!"));
    return -1;
  }
  if (verbose) throw_msg(_("enciphered"), 1);

  store_io::work_file header;
  if (!header.create_unique(secrets_dir, cph_header_file)) {
    throw_msg(_("Error! opening prepend-file failed!?!"), 5);
    return -1;
  }
  std::string text = "algo: " + to_utf8(cipher_name) + " \n";

  // Drawn after the engine has taken its own bytes from the pool; lock_file_cph_draws describes
  // the draws in this order.
  longnumber nonce(8, true);
  if (!draw_nonce(pool, nonce)) {
    news_message(_("Error! no nonce from the random pool,\nAborting."));
    return -1;
  }
  longnumber M(8, true);
  bool developed = false;
  // K starts with the n significant key bytes, so it can stand in for the key here. Writing
  // insists on a developed M, whereas decipher_headed reports the failure and lets the MAC
  // comparison decide.
  if (!mac_key(M, K.data(), n, nonce, t.half, developed) || !developed) {
    throw_msg(_("error in co_develop_ln2)"), 4);
    return -1;
  }
  longnumber mac;
  if (!body_mac(mac, inter, M, t.half, utf8(hash), 0)) {
    news_message(_("Error \nCould not make MAC\nAborting"));
    return -1;
  }
  wxString mac_hex, nonce_hex;
  mac.to_hex(mac_hex, false);
  nonce.to_hex(nonce_hex, false);
  // The blanks and line ends matter to read_header, which splits the items at white space.
  text += "MAC: " + std::string(hash) + "  " + to_utf8(mac_hex) + " \n";
  text += "nonce: " + to_utf8(nonce_hex) + " \n";
  if (!store_io::write_bytes(header.path(), text.data(), text.size(), false)) {
    throw_msg(_("Error! opening prepend-file failed!?!"), 5);
    return -1;
  }

  // Header file, end mark, intermediate cipher: into out_path, which the
  // join replaces only when complete.
  if (!join_files_ex(pool, header.path(), inter, out_path, wxString::FromAscii(cph_end_mark), 0)) {
    throw_msg(_("Error!\nFailed to create ciph-file from components"), 20);
    return -1;
  }
  if (verbose) throw_msg(_("cipher created next to original file!"), 2);
  return 0;
}

// Returns 0 on success, -1 when the file, its header or the MAC key is unusable, -2 when the MAC
// does not hold and the run is refused, and -3 when no plain file could be made.
int decipher_headed(const wxString& cipher_path, const wxString& plain_path,
                    const std::uint8_t* key, int key_length, bool verbose, bool refuse_unverified) {
  if (!store_io::exists(cipher_path)) {
    if (verbose) throw_msg(_("cipher does not exist!\n Do nothing."), 4);
    return -1;
  }
  // Becomes the start of the enciphered bytes, shared by the MAC and the decipherment so that both
  // work on the same range.
  std::uint64_t offset = 0;
  if (!seek_terminator(cipher_path, wxString::FromAscii(cph_end_mark), offset, cph_mark_window)) {
    throw_msg(_("header mark not found!\naborting"), 5);
    return -1;
  }
  header_fields h;
  if (read_header(cipher_path, h) != 0) return -1;
  // With for_reading set, ciphers whose row is not readable stop here, before the key is touched.
  const char* hash = cph_mac_hash(h.cipher, true);
  cipher_triple t{};
  if (hash == nullptr || !caller_triple(h.cipher, cipher_caller::store_writer, t)) {
    news_message(_("No valid or known algorithm specified! \nAborting."));
    return -1;
  }

  const int n = significant(key, key_length);
  secure_bytes K = cipher_key(key, n);
  longnumber M(8, true);
  bool developed = false;
  if (!mac_key(M, K.data(), n, h.nonce, t.half, developed)) {
    news_message(_("Error \nCould not make MAC\nAborting"));
    return -1;
  }
  if (!developed) throw_msg(_("error in co_develop_ln2)"), 4);

  // The MAC parsed from hex gets its used size renewed, as body_mac does for the fresh one, before
  // the two are compared.
  h.mac.setsize(true);
  const std::string in = store_io::local(cipher_path);
  // The MAC is computed on the work pool while this thread deciphers into a
  // work file beside the plain file, which replaces it only when the MAC
  // holds (or the user takes the risk): one read of the time of the two.
  wxString folder, base;
  // The work file goes into the plain file's own folder, so that the later rename stays within one
  // file system and can replace the target in one step.
  wxFileName::SplitPath(plain_path, &folder, &base, nullptr);
  store_io::work_file staged;
  // Without a work file the decipherment is skipped, but the MAC is still checked, so an integrity
  // failure is reported ahead of the failed decipherment.
  const bool staging = !in.empty() && staged.create_unique(folder, plain_stage_stem);
  const std::string out = staging ? store_io::local(staged.path()) : std::string();
  longnumber fresh;
  // Each flag is written by one thread: `made` by the pool job, `deciphered` by this one. They are
  // evaluated together after the wait.
  bool made = false, deciphered = false;
  {
    // The MAC's messages (job 0) and the decipherment's are said afterwards
    // in the order of the serial steps: the MAC's first, the decipherment's
    // only when the MAC holds.
    login_detail::job_messages kept(1);
    work_group g;
    // The job holds references to locals of this function. M and `fresh` belong to it until the
    // wait; K stays with this thread.
    g.submit([&] {
      login_detail::job_messages::mark mark(kept, 0);
      made = body_mac(fresh, cipher_path, M, t.half, h.hash, std::int32_t(offset));
    });
    if (staging)
      deciphered = decipher_by_algo2(offset, in.c_str(), out.c_str(), K.data(), int(K.size()),
                                     t.rounds, t.depth, t.half, lock_chaining, h.cipher, true);
    // Nothing the job writes may be read before this point, and the locals it refers to must not
    // go out of scope earlier.
    g.wait();
    kept.finish(1, made && fresh.compare(h.mac) == 0);
  }
  // A MAC that could not be computed is treated like one that differs.
  if (!made || fresh.compare(h.mac) != 0) {
    if (verbose) throw_msg(_("no cipher integrity!"), 1);
    news_message(_("severe warning!\ncipher integrity violated!"));
    // Up to here plain_path has not been written, so a refusal leaves an existing plain file as it
    // was.
    if (refuse_unverified) return -2;
    if (ask_yes_no(_("Cannot verify Cipher Integrity!!\nOnly click OK if you know how this came "
                     "about:\nTake the risk and try to decipher anyways?")) != 1)
      return -2;
    throw_msg(_(" Must regard the deciphered info with suspicion!\nTake a deep breath and "
                "pray....8-0"),
              4);
    // Deciphered again after the answer, so that its messages follow it.
    staged.discard();
    // Unlike the first run, this one writes straight to plain_path, so no rename follows.
    deciphered = !in.empty() &&
                 decipher_by_algo2(offset, in.c_str(), store_io::local(plain_path).c_str(),
                                   K.data(), int(K.size()), t.rounds, t.depth, t.half,
                                   lock_chaining, h.cipher, true);
  } else if (deciphered) {
    deciphered = store_io::rename(staged.path(), plain_path);
    // After the rename the work file's name is gone, so it is given up. If the rename failed, the
    // work file stays in charge of it.
    if (deciphered) staged.release();
  }
  if (!deciphered) {
    news_message(_("deciphering FAILED!"));
    return -3;
  }
  if (verbose) throw_msg(_("deciphered."), 1);
  return 0;
}

// Tells how much encipher_headed will take from the pool for a file of `size` bytes, and has to be
// kept in step with it. If the engine reports 16 single draws, the result is 16 + 48 = 64.
bool lock_file_cph_draws(const wxString& cipher_name, std::int64_t size, int& run_bytes,
                         std::int64_t& single_draws) {
  cipher_triple t{};
  if (cph_mac_hash(cipher_name, false) == nullptr ||
      !caller_triple(cipher_name, cipher_caller::store_writer, t) ||
      !encipher_pool_draws(cipher_name, t.half, size, run_bytes, single_draws))
    return false;
  // encipher_headed: the engine's draws, then the nonce; the join draws none.
  single_draws += cph_nonce_bytes;
  return true;
}

bool lock_file_cph(pool_tap& pool, const wxString& secrets_dir, const wxString& path,
                   longnumber& key, const wxString& cipher_name, bool verbose) {
  // Renews key.used, which is passed on as the key length.
  key.setsize(true);
  return lock_file_cph(pool, secrets_dir, path, key.buf, int(key.used), cipher_name, verbose);
}

bool lock_file_cph(pool_tap& pool, const wxString& secrets_dir, const wxString& path,
                   const std::uint8_t* key, int key_length, const wxString& cipher_name,
                   bool verbose) {
  if (!store_io::exists(path)) {
    throw_msg(_("cannot encipher!\nPlaintext not found!"), 3);
    return false;
  }
  // The source is deleted further down, after the complete cipher exists; a failure here leaves it
  // untouched.
  if (encipher_headed(pool, secrets_dir, path, path + cph_suffix, key, key_length,
                      cipher_name, verbose) != 0) {
    news_message(_("Error in locking file 8-O"));
    return false;
  }
  if (!store_io::remove_existing(path)) {
    news_message(_("Alert! \n original possibly not deleted!\n must clean manually!"));
    // False here does not mean that the cipher is missing: it has been made, but the plain file
    // may still lie beside it.
    return false;
  }
  return true;
}

bool relock_file_cph(pool_tap& pool, const wxString& secrets_dir, const wxString& path,
                     longnumber& key, const wxString& cipher_name, bool verbose) {
  // Counterpart of unlock_read_cph: if the cipher is still there, the plain copy is just deleted.
  // Its content is not compared, so changes made to it are not enciphered; those need
  // lock_file_cph.
  if (store_io::exists(path + cph_suffix)) {
    if (!store_io::remove_existing(path)) {
      news_message(_("Alert! \n original possibly not deleted!\n must clean manually!"));
      return false;
    }
    return true;
  }
  if (!lock_file_cph(pool, secrets_dir, path, key, cipher_name, verbose)) {
    news_message(_("Couldn't lock file!!!\n must inspect leftover plainfile manually, \nsave "
                   "secrets and clean manually 8-O"));
    return false;
  }
  return true;
}

bool unlock_file_cph(const wxString& path, longnumber& key, bool verbose, bool refuse_unverified,
                     bool remove_cipher) {
  // This is an announcement and does not stop the run.
  if (store_io::exists(path))
    throw_msg(_("Uups!?!  Plaintext already exists 8-O\n") + path + _(" will be overwritten "), 5);
  const wxString cipher_path = path + cph_suffix;
  if (!store_io::exists(cipher_path)) {
    news_message(_("This message may only appear upon first call after update from prior "
                   "quilmk_b40 - else it is an intruder alert!:\nProper authenticated Cipher of "
                   "public key file does not exist.\nwill search for legacy cipher and try "
                   "conversion."));
    // Deciphers the older form and deletes it. This leaves the plain file alone, and the next
    // relock_file_cph, finding no cipher, writes the new form.
    if (unlock_file(path, key, utf8(cph_legacy_cipher), false, true)) {
      throw_msg(_("Conversion successful :-)"), 3);
      return true;
    }
    news_message(_("cannot unlock, fatal error."));
    return false;
  }
  key.setsize(true);
  if (decipher_headed(cipher_path, path, key.buf, int(key.used), verbose, refuse_unverified) != 0) {
    news_message(_("Error in unlocking file 8-O"));
    return false;
  }
  // Comes after the plain file has been made, so a failed decipherment keeps the cipher. False at
  // this point still leaves a usable plain file.
  if (remove_cipher && !store_io::remove_existing(cipher_path)) {
    news_message(_("Alert! \n old cipher possibly not deleted!\n clean manually!"));
    return false;
  }
  return true;
}

// Keeps the cipher, so that relock_file_cph can later finish by deleting the plain copy.
bool unlock_read_cph(const wxString& path, longnumber& key, bool verbose, bool refuse_unverified) {
  return unlock_file_cph(path, key, verbose, refuse_unverified, false);
}
