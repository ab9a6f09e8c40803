/*
 * Enciphers a file for the owner of an elliptic public key and, on request, hides the cipher's
 * header under a RARU cap. ell_encipher::run settles file, algorithm, domain and point, agrees a
 * file key, checks the outer header and only then hands the writing to ecipher_steps. The output
 * grows in a staged temporary file and gets its final name after the last step has succeeded.
 * Random material comes from one pool_tap, and a draw that fails ends the run.
 */
#include "ecrypt/ell_encipher.h"

#include <sys/stat.h>

#include <wx/filename.h>

#include "common/report.h"
#include "common/secure_mem.h"
#include "common/store_io.h"
#include "ecc/ell_mult.h"
#include "ecc/random_range.h"
#include "ecc/builtin_domains.h"
#include "ecrypt/ecipher_format.h"
#include "ecrypt/raru_cap.h"
#include "engine/cipher_table.h"
#include "engine/file_join.h"
#include "engine/hdr_stream.h"
#include "login/locked_file.h"
#include "login/mylogin_env.h"

namespace {

constexpr const char* draw_failed = "Could not draw random numbers!\nAborting.";
constexpr const char* length_unknown =
    "The length of the file to encipher cannot be read!\nDo Nothing.";
constexpr const char* output_is_input =
    "The cipher file would replace the file to encipher!\nDo Nothing.";

// Takes only regular files that can also be opened for reading: stat alone would accept a file
// whose contents the user may not read. len is set on success only, and an empty file succeeds
// with 0.
bool file_length(const wxString& path, std::uint64_t& len) {
  struct stat st;
  const std::string l = store_io::local(path);
  if (l.empty() || ::stat(l.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  FILE* f = std::fopen(l.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  len = std::uint64_t(st.st_size);
  return true;
}

// n random bytes as a number (least significant first); all zero gives 1.
bool draw_number(pool_tap& pool, std::uint8_t* out, int n) {
  if (!pool.get_bytes(out, n)) return false;
  for (int i = 0; i < n; ++i)
    if (out[i]) return true;
  // One replaces zero in the lowest byte, so callers can rely on a nonzero number for names, salt
  // and primer.
  out[0] = 1;
  return true;
}

}  // namespace

// An index outside the list gives an empty name, which run then reports as a missing algorithm
// instead of reading past the table.
wxString encipher_choice_name(int index) {
  static const char* const names[] = {"Gruvs_l",  "Gruvs_lb", "Gruvs_lc", "aes",     "threefish",
                                      "W_ryo_9h", "F_cnt_1c", "F_cnt_1d", "flightx", "chimera"};
  if (index < 0 || index >= int(sizeof names / sizeof names[0])) return wxString();
  return names[index];
}

// Strictly below: v equal to p is refused. The comparison runs on copies with two spare bytes, so
// neither the point nor the domain is altered despite the const_casts.
bool coordinate_below_p(const longnumber& v, const ell_domain& dom) {
  longnumber a(v.capacity + 2), p(dom.p.capacity + 2);
  a.copy(const_cast<longnumber&>(v), false);
  p.copy(const_cast<longnumber&>(dom.p), false);
  return a.compare(p) < 0;
}

// Compares device and inode, not the spelling, so "a", "./a" and a link to it count as one file.
// If either path cannot be examined the answer is false, which is the usual case for an output
// that does not exist yet.
bool names_one_file(const wxString& a, const wxString& b) {
  struct stat sa, sb;
  const std::string la = store_io::local(a), lb = store_io::local(b);
  if (la.empty() || lb.empty()) return false;
  if (::stat(la.c_str(), &sa) != 0 || ::stat(lb.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Builds the capped header that decap_file later undoes. The salt is drawn and stored only for a
// typed password, since an intrinsic cap takes its key from P. The return is false after any
// failure, and out may then be partly filled, so it must not be used.
bool cap_front(pool_tap& pool, const ellpoint& P, const wxString& text, bool legacy,
               const std::string& header, std::string& out, const cap_front_texts& say) {
  const bool intrinsic = text == intrinsic_cap_text;
  std::uint8_t salt_b[cap_salt_len];
  secure_bytes primer(cap_counter_len);
  if ((!intrinsic && !draw_number(pool, salt_b, cap_salt_len)) ||
      !draw_number(pool, primer.data(), cap_counter_len)) {
    throw_msg(say.draw_failed, 3);
    return false;
  }
  longnumber salt(cap_salt_len + 2), counter(cap_counter_len + 2, true);
  if (!intrinsic) salt.set_bytes(salt_b, cap_salt_len);
  // counter starts as the primer, but the cap preparation below replaces its value. The raw bytes
  // in primer are therefore what goes into the output, and the reader repeats the same preparation
  // from them.
  counter.set_bytes(primer.data(), cap_counter_len);
  secure_bytes cap_key;
  if (intrinsic) {
    if (!cap_prep_point(P, counter, cap_counter_len, cap_key, cap_key_len)) {
      throw_msg(say.point_failed, 10);
      return false;
    }
  } else {
    ell_domain stretch;
    dom_stretch1024(stretch);
    if (!cap_prep(text, salt, counter, cap_counter_len, cap_key, stretch, cap_stretch_factor,
                  cap_key_len, legacy)) {
      throw_msg(say.password_failed, 5);
      return false;
    }
  }
  out.clear();
  if (!intrinsic) out.assign(reinterpret_cast<const char*>(salt_b), cap_salt_len);
  out.append(reinterpret_cast<const char*>(primer.data()), cap_counter_len);
  cap_stream stream(counter, cap_key);
  // One stream byte is used for each header byte, in order. XOR with the same stream restores the
  // header, so the reader must begin at the same position.
  for (char c : cap_header_bytes(wxString::FromUTF8(header.c_str()))) {
    std::uint8_t s = 0;
    if (!stream.next(s)) return false;  // the stream has said so
    out += char(std::uint8_t(c) ^ s);
  }
  return true;
}

// Turns the stored default into an index for encipher_choice_name: 2 gives 8, which is "flightx".
// A value out of range gives 5, "W_ryo_9h", the same as a stored 3. The two tables must be changed
// together.
int def_cip_choice(int def_cip) {
  static const int index[] = {3, 4, 8, 5, 6, 7, 0, 2, 9};
  if (def_cip < 0 || def_cip >= int(sizeof index / sizeof index[0])) return 5;
  return index[def_cip];
}

bool random_cipher_name(const wxString& file, pool_tap& pool, wxString& out) {
  std::uint8_t b[10];
  if (!draw_number(pool, b, 10)) return false;
  longnumber n(12);
  n.set_bytes(b, 10);
  wxString hex;
  n.to_hex(hex, false);
  // The highest random byte also sets the length: b[9] / 32 lies in 0..7, so 12 to 19 digits are
  // kept. With b[9] = 200 the quotient is 6 and 13 digits remain. A number that is already shorter
  // stays as it is.
  const std::size_t keep = std::size_t(19 - b[9] / 32);
  if (hex.length() > keep) hex.Truncate(keep);
  const int slash = file.Find('/', true);
  const wxString folder = slash == wxNOT_FOUND ? wxString() : slash == 0 ? wxString("/") : file.Left(std::size_t(slash));
  out = folder + "/" + hex;
  return true;
}

// Passes its arguments on unchanged. run reaches the body encipherment through steps_, so the
// steps object given to the constructor is the one that is called.
bool ecipher_steps::append_body(pool_tap& pool, const wxString& cipher_path,
                                const wxString& header_path, const wxString& plain_path,
                                const std::uint8_t* key, int keylen, int rounds, int depth,
                                int half, int chaining, const wxString& name, bool progress) {
  return encipher_hdr_by_algo(pool, cipher_path, header_path, plain_path, key, keylen, rounds,
                              depth, half, chaining, name, progress);
}

bool ecipher_steps::join_ex(pool_tap& pool, const wxString& pilot, const wxString& trailing,
                            const wxString& output, const wxString& text, std::uint64_t count) {
  return join_files_ex(pool, pilot, trailing, output, text, count);
}

bool ecipher_steps::join(const wxString& pilot, const wxString& trailing,
                         const wxString& output) {
  return join_files(pilot, trailing, output);
}

bool ecipher_steps::lock(pool_tap& pool, const wxString& path, longnumber& key,
                         const wxString& name, bool progress) {
  return lock_file(pool, path, key, name, progress);
}

bool ecipher_steps::write(const wxString& path, const void* data, std::size_t n) {
  return store_io::write_bytes(path, data, n, false);
}

// A null steps selects the object's own default_steps_. A pointer that is passed in is kept as it
// is, so its target must outlive this object.
ell_encipher::ell_encipher(ell_encipher_env& env, ecipher_steps* steps)
    : env_(env), steps_(steps ? steps : &default_steps_) {}

// Returns refused when the guard says no, stopped when a check, a question or a draw ends the run
// before writing, failed when writing breaks off, and enciphered on success. work_dom is the
// caller's record and is filled as soon as the domain is found, so it may have changed even if the
// run stops later.
ell_encipher::outcome ell_encipher::run(const ell_encipher_request& req, ell_domain& work_dom) {
  // An empty guard counts as consent.
  if (env_.guard && !env_.guard()) return refused;

  const wxString file = req.file;
  if (file.empty() || !store_io::exists(file)) {
    throw_msg("file to encipher does not exist!\nDo Nothing.", 3);
    return stopped;
  }
  cipher_triple triple;
  if (req.algo.empty() || !elliptic_hdr_triple(req.algo, triple)) {
    news_message("No algorithm specified! \nAborting.");
    return stopped;
  }

  // The work file lies beside the file; a bare name is taken in the
  // current folder.
  wxFileName fn(file);
  wxString folder = fn.GetPath();
  if (folder.empty()) folder = ".";
  std::uint8_t name_bytes[6];
  if (!draw_number(env_.pool, name_bytes, 6)) {
    throw_msg(draw_failed, 3);
    return stopped;
  }
  longnumber name_no(8);
  name_no.set_bytes(name_bytes, 6);
  wxString name_hex;
  name_no.to_hex(name_hex, false);

  // The current domain wins over a portfolio entry of the same name, and it need not be in the
  // portfolio at all.
  if (req.domain == env_.cur_domain.name) {
    elldom_copy(work_dom, env_.cur_domain);
  } else if (domlist_fetch(env_.portfolio, work_dom, req.domain) < 0) {
    news_message("Adressee's Key Domain is not known 8-O\n->Must import proper Domain first!");
    return stopped;
  }

  // k, B = k·Q and the file key x(k·G).
  ellpoint Q;
  // The hex fields override the recipient's own coordinates, while the key id in the header still
  // comes from req.recipient. The caller has to keep the two in agreement.
  if (req.recipient) ellpt_copy(Q, req.recipient->Q);
  Q.x.from_hex(req.ax);
  Q.y.from_hex(req.ay);
  Q.inf = 0;
  // The range is tested as well as the curve equation, because modulo p the equation holds for x +
  // p just as it does for x.
  if (!coordinate_below_p(Q.x, work_dom) || !coordinate_below_p(Q.y, work_dom) ||
      !ellpt_on_curve(Q, work_dom)) {
    box_message("Public key is incompatible with current domain\n will not encipher");
    return stopped;
  }
  ellpoint B;
  secure_bytes key;
  if (!agree_file_key(work_dom, Q, env_.pool, B, key)) {
    throw_msg(draw_failed, 3);
    return stopped;
  }

  const wxString kid = req.recipient ? req.recipient->id : wxString();
  const std::string header = ecipher_header(kid, work_dom.name, B.x, B.y, req.algo);
  // An empty answer means the header is acceptable. This comes before the cap question, so nobody
  // types a password for a header that would be refused.
  const wxString why =
      header_refusal(kid, work_dom.name, header, req.cap, is_stream_base_cipher(req.algo));
  if (!why.empty()) {
    news_message(why);
    return stopped;
  }
  // Must come before the staged commit, which would otherwise put the cipher in place of the plain
  // file.
  if (names_one_file(req.output, file)) {
    news_message(output_is_input);
    return stopped;
  }
  // The capped form of the header: [salt] primer header^stream.
  std::string front = header;
  if (req.cap) {
    wxString text;
    bool legacy = false;
    if (!ask_encipher_cap(env_.ask_cap, text, legacy, "Aborted, do nothing!")) return stopped;
    std::string capped;
    const cap_front_texts say{draw_failed,
                              "could not determine cap key \nfrom public key\nAborting.",
                              "Error in legacy cap preparation!\naborting!"};
    const bool ok = cap_front(env_.pool, Q, text, legacy, header, capped, say);
    // Wiped before ok is looked at, so the password is gone on both ways out.
    wipe_text(text);
    if (!ok) return stopped;
    front.swap(capped);
  }

  std::uint8_t rnd[30];
  std::uint64_t length = 0, z = 0;
  if (!draw_inner_random(env_.pool, rnd)) {
    throw_msg(draw_failed, 3);
    return stopped;
  }
  std::uint8_t b1 = 0, b2 = 0, r8 = 0;
  if (!env_.pool.next_byte(b1) || !env_.pool.next_byte(b2)) {
    secure_wipe(rnd, sizeof rnd);
    throw_msg(draw_failed, 3);
    return stopped;
  }
  if (!file_length(file, length)) {
    secure_wipe(rnd, sizeof rnd);
    throw_msg(length_unknown, 3);
    return stopped;
  }
  if (!env_.pool.next_byte(r8)) {
    secure_wipe(rnd, sizeof rnd);
    throw_msg(draw_failed, 3);
    return stopped;
  }
  // b1 is the high byte of a number from 0 to 65535: b1 = 1 and b2 = 44 give 300. The file length
  // and r8 also enter into the filler count, which is why the length has to be read first.
  z = filler_blanks(256u * b1 + b2, length, r8);
  std::string head = inner_head(rnd, inner_head_name(file), z);
  secure_wipe(rnd, sizeof rnd);

  bool ok = false;
  {
    store_io::work_file work;
    store_io::staged_set staged;
    const wxString temp = staged.add(req.output);
    // The chain stops at the first step that fails. The outer header goes into the staged file and
    // the inner head into the work file before append_body, which is given both together with the
    // plain file.
    ok = !temp.empty() && store_io::write_bytes(temp, front.data(), front.size(), false) &&
         work.create(folder, wxString(work_stem) + name_hex) &&
         store_io::write_bytes(work.path(), head.data(), head.size(), false) &&
         steps_->append_body(env_.pool, temp, work.path(), file, key.data(), int(key.size()),
                             triple.rounds, triple.depth, triple.half, 1, req.algo, true);
    // The work file holds the inner head in clear, so it is discarded whether or not the body
    // succeeded, and before the output is committed.
    work.discard();
    if (ok) ok = staged.commit();
  }
  // head carries the plain file's name; it and the file key are cleared before success or failure
  // is reported.
  secure_wipe(&head[0], head.size());
  key.clear();
  if (!ok) {
    throw_msg("encipherin failed", 2);
    return failed;
  }
  throw_msg("enciphered", 2);
  return enciphered;
}
