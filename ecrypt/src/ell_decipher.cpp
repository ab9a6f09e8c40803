/*
 * Deciphers an elliptic cipher file and restores the plain file beside it. on_do_decipher reads
 * the header, or removes a cap until one can be read, and then chooses the block or the stream
 * path by algorithm name. Both paths compare the header with the current key, recover the file key
 * from the point B, and pass it to the engine through steps_. The block path then has to find the
 * stored name in the deciphered body and cut the inner head off, while the stream engine returns
 * the finished path. head_ carries the header, cap offset and pars_set flag from step to step, so
 * the order of calls matters.
 */
#include "ecrypt/ell_decipher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "common/file_split.h"
#include "common/report.h"
#include "common/store_io.h"
#include "common/text_utils.h"
#include "ecc/domain_list.h"
#include "ecc/ell_mult.h"
#include "ecc/scan_io.h"
#include "ecrypt/compound.h"
#include "ecrypt/ecipher_format.h"
#include "ecrypt/raru_cap.h"
#include "engine/cipher_dispatch.h"
#include "engine/cipher_table.h"
#include "engine/file_join.h"
#include "engine/hdr_decipher.h"
#include "engine/hdr_stream.h"
#include "engine/old_placement.h"
#include "login/mylogin_env.h"

namespace {

namespace text {
constexpr const char* too_long =
    "Alert! Filename excessively long\n refused!\nmust check for malicious attack!";
constexpr const char* cannot_open = "could not open cipher file!\nDo Nothing.";
constexpr const char* no_algo = "could not read Algorithm specifier\ntrying Yeffg_7_1 as default";
constexpr const char* hidden =
    "Hidden recipient key ID in cipher!\n You must select presumed private key.";
constexpr const char* unknown_header_domain =
    "unknown or hidden key domain\nmay not be able to decipher!";
constexpr const char* b_off_curve = "B not in elliptic curve\nmust load other domain!";
constexpr const char* key_file_unreadable = "could not open private key file!\ncannot load key.";
constexpr const char* key_read = "Key read Error!";
constexpr const char* name_read = "Name read Error!";
constexpr const char* domain_read = "DomainName read Error!";
constexpr const char* d_read = "Privkey d read Error!";
constexpr const char* d_parse = "error reading d";
constexpr const char* key_domain_unknown = "unknown key domain\ncannot decipher!";
constexpr const char* key_selected = "sucessfully selected appropriate private key.";
constexpr const char* no_file = "file to decipher does not exist!\nDo Nothing.";
constexpr const char* invalid_file =
    "Invalid elliptic cipher file\n cannot decipher!\nyou might try to manually edit/fix Keyid "
    "and domain-name if Bx,By seem reasonable\nand then try again.";
constexpr const char* no_split = "Splitting not successful\n no deciphering";
constexpr const char* pars_not_set = "Error, cannot call DoDecipherCBC \nwhen Pars are not set!";
constexpr const char* draw_failed = "Could not draw random numbers!\nAborting.";
constexpr const char* grave_caption = "Grave Problem:";
constexpr const char* body_failed = "error deciphering, \n cannot proceed! \n cipherfile corrupted?";
constexpr const char* default_domain =
    "unknown key domain\ncannot decipher!\ndesperately trying with default!";
constexpr const char* contradicting = "Contradicting IDs 8-O Try retreaving cipher claimed key?";
constexpr const char* claimed_missing =
    "Could not locate cipher claimed \nprivate key in repository.\ntrying with last mentioned "
    "one. Oh Oh!";
constexpr const char* inner_split = "final splitting unseccessful\n deciphering failed";
constexpr const char* found_it = "found it!!";
constexpr const char* not_yet = "could not determine filename yet :-0 ";
constexpr const char* give_up = "could not determine filename?!?\n cannot proceed :-0 ";
constexpr const char* kept_part = "the deciphered rest was kept as: ";
constexpr const char* unusable_name =
    "Error, stored plain filename is not usable\n exiting without renaming!";
constexpr const char* restored_ok = "Plainfile restored successfully";
// The format carries no MAC: a damaged body deciphers to damaged plaintext
// unnoticed, so the success message claims no more than that.
constexpr const char* no_integrity =
    "The cipher file format carries no integrity check: verify a signature to be sure.";
constexpr const char* verify_next = "The signature must be verified next.";
constexpr const char* rename_failed = "Sorry renaming unseccessful";
constexpr const char* compound_found =
    "recovered file is compoundfile of signature+document\nwill try to split.";
constexpr const char* split_ok =
    "splitting successful!\n you may now check validity of the signature manually\nnot done "
    "automatically for security reasons:\nmust select public signer key with due awareness!!";
constexpr const char* legacy_ok_block =
    "Legacy splitting successful!\nyou may now check validity of the signature manually\nnot "
    "done automatically for security reasons:\nmust select public signer key with due "
    "awareness!!";
constexpr const char* split_failed_block =
    "sorry, could not split compound\n File might have been damaged/tampered with in transit?";
constexpr const char* legacy_ok_stream =
    "Legacy splitting successful!\nNow manually check the sig validity\nfor security reasons no "
    "autochecking:\nYou must manually select presumed signer key with diligence!!";
constexpr const char* split_failed_stream =
    "sorry, couldn't split. Compound\nfile might have been corrupted in transfer?";
constexpr const char* marker_missing = "Warning, Splitmarker not found";
constexpr const char* no_key = "No private key selected!\nMust select a private key first.";
constexpr const char* intrinsic_cap = "Appears to have intrinsic RARU-Cap :-)";
constexpr const char* snippet_left = "error, could not remove decapped file snippet";
constexpr const char* aborted = "Aborted, Do nothing!";
constexpr const char* attempt_failed = "attempt failed!\nTry again ?";
constexpr const char* decapped = "successful decapping!";
constexpr const char* unknown_algo = "unknown algorithm, aborting!";
constexpr const char* endmark = "endmark not found!";
constexpr const char* stream_failed = "Could not decipher, aborting";
constexpr const char* stream_ok =
    "successfully deciphered!\nPlaintext was put into the\ncipherfile's folder.";
}  // namespace text

// The same largest value serves two purposes: as no_limit it lets a search run to the end of the
// file, as npos it means "not found" or "up to the end".
constexpr std::uint64_t no_limit = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t npos = std::numeric_limits<std::uint64_t>::max();

wxString folder_of(const wxString& path) { return folder_part(path, "."); }

// The tag of one run's work files: hex of 6 pool bytes, zero counting as 1.
bool draw_tag(pool_tap& pool, wxString& tag) {
  std::uint8_t b[6];
  if (!pool.get_bytes(b, 6)) return false;
  bool zero = true;
  for (std::uint8_t v : b) zero = zero && v == 0;
  if (zero) b[0] = 1;
  longnumber n(8);
  n.set_bytes(b, 6);
  n.to_hex(tag, false);
  return true;
}

// The offset of the first "X:" at or after `from`, npos when none (or the
// file cannot be read). Read in blocks.
std::uint64_t find_mark(const wxString& path, std::uint64_t from) {
  ecc_io::c_file f = ecc_io::open_file(path, "rb");
  if (!f || ::fseeko(f.get(), off_t(from), SEEK_SET) != 0) return npos;
  std::vector<char> buf(1 << 16);
  std::uint64_t pos = from;
  // Kept across blocks, so that a mark split between two reads is found: with ':' as the first
  // byte of a block, the returned offset is pos - 1, the last byte of the block before.
  bool last_x = false;
  for (;;) {
    const std::size_t n = std::fread(buf.data(), 1, buf.size(), f.get());
    if (n == 0) return npos;
    for (std::size_t i = 0; i < n; ++i) {
      if (last_x && buf[i] == ':') return pos + i - 1;
      last_x = buf[i] == 'X';
    }
    pos += n;
  }
}

// dst := the bytes [from, to_end) of `src` (to_end npos: its end), in
// blocks of at most 1 MiB.
bool copy_range(const wxString& src, std::uint64_t from, std::uint64_t to_end,
                const wxString& dst) {
  const std::string s = store_io::local(src), d = store_io::local(dst);
  if (s.empty() || d.empty()) return false;
  const int in = ::open(s.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  // The target is not created here, so it must already exist. O_TRUNC lets one file take the
  // result of several attempts in turn, and O_NOFOLLOW refuses a symbolic link in its place.
  const int out = ::open(d.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
  if (out < 0) {
    ::close(in);
    return false;
  }
  struct stat st;
  bool ok = ::fstat(in, &st) == 0;
  std::uint64_t end = ok ? std::uint64_t(st.st_size) : 0;
  // An end beyond the file is cut back to the file's size. If from is at or past the end, the loop
  // does not run and the result is an empty file and success.
  if (to_end != npos && to_end < end) end = to_end;
  std::uint64_t pos = from;
  std::vector<char> buf(end > pos ? std::size_t(std::min<std::uint64_t>(end - pos, 1u << 20)) : 1);
  while (ok && pos < end) {
    const std::size_t want = std::size_t(std::min<std::uint64_t>(end - pos, buf.size()));
    const ssize_t r = ::pread(in, buf.data(), want, off_t(pos));
    if (r < 0 && errno == EINTR) continue;
    // End of file before the expected end means that the source shrank during the copy, which
    // counts as a failure.
    if (r <= 0) {
      ok = false;
      break;
    }
    ssize_t done = 0;
    // write may take fewer bytes than asked, so the rest of the block is offered again until it is
    // out.
    while (ok && done < r) {
      const ssize_t w = ::write(out, buf.data() + done, std::size_t(r - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) done += w;
    }
    pos += std::uint64_t(r);
  }
  // A write error may show up only on closing, so the result of close counts too. It stands first
  // in the expression so that the descriptor is closed even after a failure.
  ok = (::close(out) == 0) && ok;
  ::close(in);
  return ok;
}

// Drops the first `from` bytes of the file in place: the rest is moved to
// the front in blocks and the file cut to its new length. The plain part
// of a deciphered body becomes a file of its own this way without a second
// copy of it or the removal of a large file.
bool drop_front(const wxString& path, std::uint64_t from) {
  const std::string p = store_io::local(path);
  if (p.empty()) return false;
  const int fd = ::open(p.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0 && std::uint64_t(st.st_size) >= from;
  const std::uint64_t size = ok ? std::uint64_t(st.st_size) : 0;
  std::vector<char> buf;
  // Blocks are at most 4 MiB. With nothing to move the buffer stays empty, and the loop below is
  // not entered.
  if (ok && from > 0 && size > from) buf.resize(std::size_t(std::min<std::uint64_t>(size - from, 1u << 22)));
  std::uint64_t done = 0;
  // Reading runs ahead of writing by from bytes, so a write never covers bytes that are still to
  // be read. With from = 10 and a size of 25, bytes 10 to 24 go to 0 to 14 and the file is cut to
  // 15. A failure midway leaves the file partly moved, so the caller must not use it then.
  while (ok && from > 0 && from + done < size) {
    const ssize_t r = ::pread(fd, buf.data(), buf.size(), off_t(from + done));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      ok = false;
      break;
    }
    ssize_t w_done = 0;
    while (ok && w_done < r) {
      const ssize_t w = ::pwrite(fd, buf.data() + w_done, std::size_t(r - w_done),
                                 off_t(done + std::uint64_t(w_done)));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) w_done += w;
    }
    done += std::uint64_t(r);
  }
  // The cut comes only after the whole rest has been moved, since the old tail is still the source
  // until then.
  if (ok && from > 0) ok = ::ftruncate(fd, off_t(size - from)) == 0;
  ok = ok && ::fsync(fd) == 0;  // on disk before it is renamed into place
  ok = (::close(fd) == 0) && ok;
  return ok;
}

// The key-check warnings the decipherers share.
wxString id_warning(const wxString& cipher_id, const wxString& local_id) {
  return "Attention, cipher-Key id: " + cipher_id + "\nand local key: " + local_id +
         " don't match\nif decipher fails, might try other key!";
}
wxString domain_warning(const wxString& cipher_dom, const wxString& key_dom) {
  return "Attention, cipher-domain name: " + cipher_dom + "\nand key domain name: " + key_dom +
         " don't match\nif decipher fails, might load other domain!";
}

// The file to decipher is named and there.
bool cipher_file_present(const wxString& path) {
  if (path.empty() || !store_io::exists(path)) {
    throw_msg(text::no_file, 3);
    return false;
  }
  return true;
}

// A path taken from the dialog: not too long, then present.
bool cipher_path_ok(const wxString& path) {
  if (path.length() > decipher_path_max) {
    news_message(text::too_long);
    return false;
  }
  return cipher_file_present(path);
}

enum class split_form { none, two_markers, legacy };

// Splits a restored compound into its signature and its document beside
// it (split_compound_parts). `both_markers`: "end_sig:" then "split_here:",
// falling back to "split_here:" alone, which counts as the legacy form;
// otherwise "split_here:" alone.
split_form split_restored(const wxString& compound, bool both_markers) {
  switch (split_compound_parts(compound, both_markers)) {
    case compound_split::two_markers:
      return split_form::two_markers;
    case compound_split::split_here_alone:
      // "split_here:" alone is the legacy form only where both markers were looked for. If it was
      // the only one asked for, finding it is the full success, and it is reported like the
      // two-marker case.
      return both_markers ? split_form::legacy : split_form::two_markers;
    case compound_split::no_marker:
      throw_msg(text::marker_missing, 1);
      return split_form::none;
    case compound_split::failed:
      break;
  }
  return split_form::none;
}

// The outcome of the name search in a deciphered body.
struct named_part {
  std::string name;         // the stored name's bytes
  std::uint64_t plain = 0;  // where the plain file begins in the body
};

// The name in the inner head held by `meta`: attempt 1 skips the 30
// random bytes; a miss tries the offsets 10 to 99. 1 found, 0 not, -1
// when the inner head cannot be opened (it is then not read).
int scan_name(const wxString& meta, bool first, std::string& name) {
  ecc_io::c_file f = ecc_io::open_file(meta, "r");
  if (!f) return -1;
  ecc_io::field_scan scan(" fnam: ", hdr_stored_name_max, " ");
  // The random bytes are passed over so that nothing in them can be taken for the name's label.
  if (first)
    for (int i = 0; i < hdr_random_prefix_bytes; ++i) std::fgetc(f.get());
  bool got = scan.read(f.get());
  // The fallback tries 90 start positions and stops at the first that yields a name, so an inner
  // head whose random part is not 30 bytes long can still be read.
  for (long off = 10; !got && off <= 99; ++off) {
    // A failed scan may have run to the end of the file, and that state is cleared before the next
    // try.
    std::clearerr(f.get());
    if (std::fseek(f.get(), off, SEEK_SET) != 0) break;
    got = scan.read(f.get());
    if (got) throw_msg(text::found_it, 3);
  }
  if (got) name = scan.value();
  return got ? 1 : 0;
}

}  // namespace

// Cuts the body at one "X:" after another and looks for the name in each piece. With marks at 20
// and 80, the first piece is [0, 20) and the second [22, 80); a name found in the second puts the
// plain part at 82. Returns 1 for a name, 0 when name_search_attempts pieces held none, and -1
// when there is no further mark or a piece can't be copied or opened. meta must exist beforehand,
// as copy_range does not create it.
int inner_name_search(const wxString& body, const wxString& meta, std::string& name,
                      std::uint64_t& plain_at) {
  std::uint64_t start = 0;
  for (int attempt = 1;; ++attempt) {
    const std::uint64_t mark = find_mark(body, start);
    if (mark == npos || !copy_range(body, start, mark, meta)) return -1;
    start = mark + 2;
    // Set before the piece is scanned, so that after a result of 0 the caller still knows where
    // the rest behind the last cut begins.
    plain_at = start;
    const int scanned = scan_name(meta, attempt == 1, name);
    if (scanned != 0) return scanned;
    throw_msg(text::not_yet, 1);
    if (attempt >= name_search_attempts) return 0;
  }
}

// The name comes out of the cipher file, so any folder in it is dropped to keep the result in the
// folder the caller chooses: "a/b.txt" gives "b.txt". "a/" leaves nothing and is refused, as are
// "." and "..", and so are bytes that utf8_exact does not accept.
bool usable_stored_name(const std::string& stored, wxString& base) {
  const std::size_t slash = stored.rfind('/');
  const std::string last = slash == std::string::npos ? stored : stored.substr(slash + 1);
  if (!utf8_exact(last, base)) base.clear();
  return !(base.empty() || base == "." || base == "..");
}

// The match is exact and case-sensitive. on_do_decipher asks this list first and the stream list
// second, and a name in neither ends the run as an unknown algorithm.
bool is_block_base_cipher(const wxString& algo) {
  static const char* const names[] = {"Gruvs_4",  "Gruvs_5",  "Gruvs_x2", "Gruvs_x5", "Gruvs_o2",
                                      "Gruvs_o5", "Gruvs_l",  "Gruvs_ls", "Gruvs_l3", "Gruvs_lb",
                                      "Gruvs_lc", "Gruvs_ld", "aes",      "Yeffg_7_1"};
  for (const char* n : names)
    if (algo == n) return true;
  return false;
}

bool is_counter_stream_base_cipher(const wxString& algo) { return is_stream_base_cipher(algo); }

// The table serves block and stream names alike. A name without an entry, such as "chimera", gives
// an empty string, which callers have to expect.
wxString block_marker(const wxString& algo) {
  static const char* const rows[][2] = {
      {"Yeffg_7_1", "_c3"}, {"Gruvs_3", "_f3"},  {"Gruvs_4", "_f4"},  {"Gruvs_5", "_f5"},
      {"Gruvs_x2", "_x2"},  {"Gruvs_x5", "_x5"}, {"Gruvs_o2", "_o2"}, {"Gruvs_o5", "_o5"},
      {"Gruvs_l", "_l"},    {"Gruvs_ls", "_ls"}, {"Gruvs_l3", "_l3"}, {"Gruvs_lb", "_lb"},
      {"Gruvs_lc", "_lc"},  {"Gruvs_ld", "_ld"}, {"aes", "_ae"},      {"F_cnt_1c", "_1c"},
      {"F_cnt_1d", "_1d"},  {"W_ryo_9h", "_1b"}, {"flight", "_fl"},   {"flightx", "_fx"},
      {"threefish", "_tf"}};
  for (const auto& r : rows)
    if (algo == r[0]) return r[1];
  return wxString();
}

// The engine calls sit behind decipher_steps so that an object passed to the constructor can take
// their place. Paths go to the block engine in their local byte form.
bool decipher_steps::block_body(std::uint64_t offset, const wxString& cipher_path,
                                const wxString& out_path, const std::uint8_t* key, int keylen,
                                int rounds, int depth, int half, const wxString& name) {
  return decipher_by_algo2(offset, store_io::local(cipher_path).c_str(),
                           store_io::local(out_path).c_str(), key, keylen, rounds, depth, half, 1,
                           name, true);
}

bool decipher_steps::stream_body(std::uint64_t offset, const wxString& cipher_path,
                                 wxString& restored, const std::uint8_t* key, int keylen,
                                 int rounds, int depth, int half, const wxString& name) {
  return decipher_hdr_file(offset, cipher_path, restored, key, keylen, rounds, depth, half, 1,
                           name, true);
}

// With no steps given, the built-in ones are used. An object passed in is not owned here and must
// outlive this one.
ell_decipher::ell_decipher(ell_decipher_env& env, decipher_steps* steps)
    : env_(env), steps_(steps ? steps : &default_steps_) {
  privky_init_dummy(head_.staged_key, env_.enc.cur_domain);
}

// recover_key leaves a copy of the file key in head_, which would otherwise stay in memory after
// the object is gone.
ell_decipher::~ell_decipher() { head_.file_key.setzero(); }

bool ell_decipher::guard() {
  if (!env_.enc.guard || env_.enc.guard()) return true;
  if (env_.request_close) env_.request_close();
  return false;
}

// Fills head_ from the plaintext header and succeeds only if B lies on the curve of work_dom. A
// false result does not mean that head_ is unchanged: from the fifth field on, its values have
// been replaced even when the curve check fails.
bool ell_decipher::read_ecc_header(wxString path) {
  if (!guard()) return false;
  if (path.length() > decipher_path_max) {
    news_message(text::too_long);
    return false;
  }
  if (!store_io::exists(path)) return false;
  ecc_io::c_file f = ecc_io::open_file(path, "r");
  if (!f) {
    news_message(text::cannot_open);
    return false;
  }
  // One fscanf per field, in order: the same matching as the one format
  // "kid: %200s domnam: %100s Bx: %1000s By: %1000s algo: %50s".
  ecc_io::field_scan kid("kid: ", 200, ""), dom(" domnam: ", 100, ""), bx(" Bx: ", 1000, ""),
      by(" By: ", 1000, ""), algo(" algo: ", 50, "");
  ecc_io::field_scan* fields[] = {&kid, &dom, &bx, &by, &algo};
  int got = 0;
  while (got < 5 && fields[got]->read(f.get())) ++got;
  f.reset();
  // The first four fields are required. With three read, the call fails and head_ keeps its old
  // values; with four, only the algorithm is missing and a default takes its place.
  if (got < 4) return false;
  if (got == 4) {
    news_message(text::no_algo);
    head_.algo_name = "Yeffg_7_1";
  } else {
    head_.algo_name = algo.utf8();
  }
  head_.key_id = kid.utf8();
  if (head_.key_id == "xxx") news_message(text::hidden);
  head_.dom_name = dom.utf8();
  // The current domain is compared by name first, and the portfolio is searched only if it
  // differs. An unknown name is reported but does not end the read; the curve check below then
  // decides, and recover_key checks B again on the domain of the key.
  if (head_.dom_name == env_.enc.cur_domain.name) {
    elldom_copy(head_.work_dom, env_.enc.cur_domain);
  } else if (domlist_fetch(env_.enc.portfolio, head_.work_dom, head_.dom_name) < 0) {
    throw_msg(text::unknown_header_domain, 3);
  }
  head_.point_b.x.from_hex(wxString::FromUTF8(bx.value()));
  head_.point_b.y.from_hex(wxString::FromUTF8(by.value()));
  head_.point_b.inf = 0;
  const bool on = ellpt_on_curve(head_.point_b, head_.work_dom) == 1;
  if (!on) news_message(text::b_off_curve);
  return on;
}

// Makes the stored key with this id the current one. cur_privkey and def_privkey change only after
// the record has been read, d decoded and its domain found, so a failure leaves the previous key
// selected. The key is needed before recover_key runs.
bool ell_decipher::load_decipher_key(const wxString& id) {
  if (!guard()) return false;
  priv_record rec;
  record_field missing = record_field::none;
  find_result found = find_result::no_file;
  {
    // The access is confined to this block, so the store is locked again before any message below
    // waits for the user.
    store_access access(env_.store, store_file::priv_keys, store_access::mode::read_only);
    if (access.unlocked())
      found = find_priv_record(access.path(), id, priv_decipher_find, rec, &missing);
    access.relock();
  }
  switch (found) {
    case find_result::found:
      break;
    case find_result::no_file:
      news_message(text::key_file_unreadable);
      return false;
    case find_result::not_found:
      news_message(text::key_read);
      return false;
    case find_result::damaged:  // reported by the finder
      return false;
    case find_result::field_missing:
      news_message(missing == record_field::name     ? text::name_read
                   : missing == record_field::domain ? text::domain_read
                                                     : text::d_read);
      // A record with a missing field may already have delivered d, so its text is wiped on this
      // way out too.
      wipe_text(rec.d_hex);
      return false;
  }
  longnumber d(8, true);
  const bool parsed = decode_stored_d(rec.d_hex, env_.store.login.login_key, d);
  // Wiped before the result is looked at, so that success and failure both leave no text of d
  // behind.
  wipe_text(rec.d_hex);
  if (!parsed) {
    news_message(text::d_parse);
    return false;
  }
  d.grow(d_grow_bytes);
  wxString holder = rec.name;
  // Underscores in the stored name stand for blanks: "a_b" is shown as "a b".
  holder.Replace("_", " ");
  // The staged key is set before the domain is looked up, so it can differ from cur_privkey after
  // a failure below.
  privky_set(head_.staged_key, d, rec.domain, id, holder);

  // The key keeps the domain it was stored for.
  ell_domain dom;
  if (rec.domain == env_.enc.cur_domain.name) {
    elldom_copy(dom, env_.enc.cur_domain);
  } else if (domlist_fetch(env_.enc.portfolio, dom, rec.domain) < 0) {
    d.setzero();
    throw_msg(text::key_domain_unknown, 3);
    return false;
  }
  elldom_copy(head_.work_dom, dom);
  privky_set(env_.cur_privkey, d, dom.name, id, holder);
  longnumber dc(d.capacity + 2, true);
  dc.copy(d, false);
  // The public point is computed afresh as d·G: Q starts as a copy of G and is multiplied in
  // place. The scalar is a separate copy, and both it and d are cleared afterwards.
  ellpt_copy(env_.cur_privkey.Q, dom.G);
  ell_mult(env_.cur_privkey.Q, dc, dom, 1);
  dc.setzero();
  d.setzero();
  throw_msg(text::key_selected, 3);
  env_.def_privkey = id;
  head_.pars_set = true;
  return true;
}

// Returns true on every path: a domain that can't be found is replaced by the current one, with a
// warning if asked for. A caller can't tell from the result that the default was used.
bool ell_decipher::domain_of_key(ell_domain& out, bool warn_default) {
  const wxString& name = env_.cur_privkey.dom_name;
  if (name == env_.enc.cur_domain.name) {
    elldom_copy(out, env_.enc.cur_domain);
    return true;
  }
  if (domlist_fetch(env_.enc.portfolio, out, name) >= 0) return true;
  if (warn_default) throw_msg(text::default_domain, 7);
  elldom_copy(out, env_.enc.cur_domain);
  return true;
}

// The file key x(d^-1·B) on the key's domain, B checked on that domain
// first. The header's B stays as read.
bool ell_decipher::recover_key(secure_bytes& key) {
  // From here on the domain of the key counts, not the one named in the header, so work_dom is
  // overwritten even if read_ecc_header has just filled it.
  domain_of_key(head_.work_dom, true);
  const ellpoint& B = head_.point_b;
  // d is applied only to a finite point with both coordinates below p that satisfies the curve
  // equation. For any other point the formulas leave the key's group, and the result would not be
  // the file key.
  if (B.inf != 0 || !coordinate_below_p(B.x, head_.work_dom) ||
      !coordinate_below_p(B.y, head_.work_dom) ||
      ellpt_on_curve(B, head_.work_dom) != 1) {
    news_message(text::b_off_curve);
    return false;
  }
  // The inversion works on a copy, so the current key stays intact for the next file, and the copy
  // is cleared whatever the outcome.
  longnumber d(env_.cur_privkey.d.capacity + 2, true);
  d.copy(env_.cur_privkey.d, false);
  const bool ok = file_key_for(head_.work_dom, d, B, key);
  d.setzero();
  if (!ok) {
    throw_msg(text::stream_failed, 3);
    return false;
  }
  head_.file_key.set_bytes(key.data(), std::int32_t(key.size()));
  return true;
}

// Mismatches of id or domain are warnings and never stop the run. For a capped file the user may
// also switch to the key named in the header, which replaces cur_privkey; the check therefore has
// to come before recover_key, and the domain comparison below already sees the new key.
void ell_decipher::key_checks(bool capped) {
  if (head_.key_id != env_.cur_privkey.id) {
    news_message(id_warning(head_.key_id, env_.cur_privkey.id));
    if (capped && ask_yes_no(text::contradicting) == 1 && !load_decipher_key(head_.key_id))
      throw_msg(text::claimed_missing, 4);
  }
  if (head_.dom_name != env_.cur_privkey.dom_name)
    news_message(domain_warning(head_.dom_name, env_.cur_privkey.dom_name));
}

// The way for a file with a plaintext header. The header is read again here, so the call does not
// depend on an earlier read, and the end mark is searched for through the whole file to get the
// offset of the body.
ell_decipher::outcome ell_decipher::do_decipher(const wxString& field, bool no_splice) {
  if (!guard()) return refused;
  const wxString path = first_line(field);
  head_.file_path = path;
  if (!cipher_path_ok(path)) return stopped;
  if (!read_ecc_header(path)) {
    news_message(text::invalid_file);
    return stopped;
  }
  std::uint64_t offset = 0;
  if (!seek_terminator(path, hdr_end_mark, offset, no_limit)) {
    news_message(text::no_split);
    return stopped;
  }
  return block_body(path, offset, false, no_splice);
}

// The way for a decapped file. Its header can't be read from the file itself, so head_ and
// cap_offset must still hold what the decapping left there, and pars_set vouches for that.
ell_decipher::outcome ell_decipher::do_decipher_cbc(const wxString& path, bool no_splice) {
  if (!cipher_file_present(path)) return stopped;
  if (!head_.pars_set) {
    news_message(text::pars_not_set);
    return stopped;
  }
  return block_body(path, head_.cap_offset, true, no_splice);
}

// Deciphers the body into a work folder, finds the stored name, cuts the inner head off and moves
// the rest into place. Nothing gets the stored name in the cipher's folder before all of this has
// succeeded. Problems found before key recovery give stopped, later ones failed.
ell_decipher::outcome ell_decipher::block_body(const wxString& path, std::uint64_t offset,
                                               bool capped, bool no_splice) {
  // Cleared first, so that a run that fails does not leave the path of an earlier one behind.
  restored_.clear();
  const wxString folder = folder_of(path);
  wxString tag;
  if (!draw_tag(env_.enc.pool, tag)) {
    throw_msg(text::draw_failed, 3);
    return stopped;
  }
  key_checks(capped);
  secure_bytes key;
  if (!recover_key(key)) return failed;

  cipher_triple triple;
  caller_triple(head_.algo_name, cipher_caller::locking, triple);
  // The engine's output, the inner head and the plain part live in a
  // private work folder beside the cipher file; it goes with everything in
  // it on every way out.
  store_io::work_folder work;
  if (!work.create_beside(path)) {
    titled_message(text::grave_caption, text::body_failed);
    return failed;
  }
  const wxString body = work.file("sb_" + tag + (capped ? "" : ".ciph"));
  const wxString meta = work.file("metainfo" + tag);
  if (!steps_->block_body(offset, path, body, key.data(), int(key.size()), triple.rounds,
                          triple.depth, triple.half, head_.algo_name)) {
    key.clear();
    titled_message(text::grave_caption, text::body_failed);
    return failed;
  }
  // The engine is done with the key, so it is dropped before the search and the messages, which
  // may take long.
  key.clear();

  // The inner head: each attempt cuts at the next "X:" (the first skips
  // the 30 random bytes); the cut's head goes into the "metainfo" file.
  if (meta.length() > inner_head_path_max) {
    news_message(text::too_long);
    return failed;
  }
  // copy_range opens its target without creating it, so the file has to be there before the search
  // starts.
  if (!store_io::reserve(meta)) {
    news_message(text::inner_split);
    return failed;
  }
  std::string name;
  std::uint64_t start = 0;
  const int found = inner_name_search(body, meta, name, start);
  if (found < 0) {
    news_message(text::inner_split);
    return failed;
  }
  if (found == 0) {
    news_message(text::give_up);
    // The plain part after the last cut stays for the user to inspect.
    store_io::work_file kept;
    // The name is reserved in the cipher's folder first and the body is then renamed over it.
    // release() comes last, after the rename has succeeded, so that the kept file outlives this
    // block. If any of the steps fails, no path is announced.
    if (drop_front(body, start) && kept.create(folder, "s3_" + tag) &&
        store_io::rename(body, kept.path())) {
      news_message(text::kept_part + kept.path());
      kept.release();
    }
    return failed;
  }
  // Only the stored name's last component counts, in the cipher file's
  // folder.
  wxString base;
  const bool usable = usable_stored_name(name, base);
  // The stored name is plaintext too and is wiped as soon as base holds what is needed. &name[0]
  // is valid for an empty string as well.
  secure_wipe(&name[0], name.size());
  if (!usable) {
    throw_msg(text::unusable_name, 5);
    return failed;
  }
  // The root folder is turned into an empty string so that the slash is not doubled: "/" and
  // "b.txt" give "/b.txt", while "." gives "./b.txt".
  const wxString target = (folder == "/" ? wxString() : folder) + "/" + base;
  // The deciphered body becomes the plain part.
  if (!drop_front(body, start)) {
    news_message(text::rename_failed);
    return failed;
  }
  // Noted before the placement, because that may itself move files. If the target and its "_old"
  // were both there and "_old" still is, the failure is taken for a refusal that has been
  // reported, and no second message follows.
  const bool both_taken = store_io::exists(target) && store_io::exists(target + "_old");
  if (!place_keeping_old(store_io::local(body), store_io::local(target))) {
    // A refused replacement has said so already.
    if (!both_taken || !store_io::exists(target + "_old")) news_message(text::rename_failed);
    return failed;
  }
  // Set before the split is tried: the plain file is in place by now, and a failed split does not
  // change the outcome.
  restored_ = target;
  compound_step(target, capped, false, no_splice);
  return restored;
}

// Reports the success and, if the restored name is that of a compound, splits it into signature
// and document. The signature is not checked here; that is left to the user. With no_splice set,
// the compound stays whole.
void ell_decipher::compound_step(const wxString& restored, bool capped, bool stream,
                                 bool no_splice) {
  wxString doc, sig;
  const bool compound = compound_names(restored, doc, sig);
  throw_msg(wxString(stream ? text::stream_ok : text::restored_ok) + "\n" +
                (compound ? text::verify_next : text::no_integrity),
            stream ? 4 : 2);
  if (no_splice || !compound) return;
  if (capped || stream) throw_msg(text::compound_found, 2);
  // Capped and stream runs look for both markers and can therefore end in the legacy form. An
  // uncapped block run looks for "split_here:" alone, and a failure there brings no further
  // message from this method.
  const split_form form = split_restored(restored, capped || stream);
  if (form == split_form::two_markers) {
    news_message(text::split_ok);
  } else if (form == split_form::legacy) {
    news_message(stream ? text::legacy_ok_stream : text::legacy_ok_block);
  } else if (capped || stream) {
    news_message(stream ? text::split_failed_stream : text::split_failed_block);
  }
  env_.def_privkey = env_.cur_privkey.id;
}

// Deciphers a stream cipher body. Unlike block_body it does not handle the inner head: the engine
// writes the plain file itself and hands its path back in restored.
ell_decipher::outcome ell_decipher::stream_body(const wxString& path, bool decapped,
                                                bool no_splice) {
  restored_.clear();
  std::uint64_t offset = head_.cap_offset;
  // A decapped file uses the offset found while decapping. Otherwise the mark must lie within
  // elliptic_header_seek_limit, the same bound that header_refusal applies when a header is
  // checked for writing.
  if (!decapped && !seek_terminator(path, hdr_end_mark, offset, elliptic_header_seek_limit)) {
    throw_msg(text::endmark, 3);
    return stopped;
  }
  cipher_triple triple;
  elliptic_hdr_triple(head_.algo_name, triple);
  // With false the user is warned about a different key but not offered the one the header names.
  key_checks(false);
  secure_bytes key;
  if (!recover_key(key)) return failed;
  wxString restored;
  const bool ok = steps_->stream_body(offset, path, restored, key.data(), int(key.size()),
                                     triple.rounds, triple.depth, triple.half, head_.algo_name);
  key.clear();
  if (!ok) {
    throw_msg(text::stream_failed, 3);
    return failed;
  }
  restored_ = restored;
  compound_step(restored, false, true, no_splice);
  // Qualified because the local string of the same name hides the enumerator.
  return ell_decipher::restored;
}

// The entry point for a run. A readable header leads straight to the choice of algorithm;
// otherwise the file is taken for a capped one, first with the intrinsic cap text and then with
// texts from the user, until a header is found or the user gives up.
ell_decipher::outcome ell_decipher::on_do_decipher(const wxString& field, bool no_splice) {
  if (!guard()) return refused;
  // A real key must be selected before anything is read, since both the decapping and the key
  // recovery work with it.
  if (is_placeholder_key(env_.cur_privkey)) {
    news_message(text::no_key);
    return stopped;
  }
  const wxString path = first_line(field);
  head_.file_path = path;
  if (!cipher_path_ok(path)) return stopped;
  bool decapped = false;
  if (!read_ecc_header(path)) {
    // No plain header: a RARU cap, first with the key's own point d·G.
    ell_domain dom;
    domain_of_key(dom, true);
    ellpoint P;
    P.x.set_secure(true);
    P.y.set_secure(true);
    ellpt_copy(P, dom.G);
    {
      longnumber d(env_.cur_privkey.d.capacity + 2, true);
      d.copy(env_.cur_privkey.d, false);
      ell_mult(P, d, dom, 0);
      d.setzero();
    }
    // The snippet's header is read and the snippet goes; a header naming
    // another key may first load that one when the user agrees.
    auto take_snippet = [this](store_io::work_file& snippet, bool offer_claimed) {
      const bool read = read_ecc_header(snippet.path());
      if (offer_claimed && head_.key_id != env_.cur_privkey.id &&
          ask_yes_no(text::contradicting) == 1 && read && !load_decipher_key(head_.key_id))
        throw_msg(text::claimed_missing, 4);
      // The path is copied because it is still needed after discard(), to see whether the file has
      // really gone.
      const wxString left = snippet.path();
      snippet.discard();
      if (store_io::exists(left)) throw_msg(text::snippet_left, 5);
      return read;
    };
    {
      store_io::work_file snippet;
      // The intrinsic text is tried without asking. If it does not fit, or the snippet holds no
      // usable header, decapped stays false and the loop below asks the user.
      if (decap_file(intrinsic_cap_text, path, snippet, hdr_end_mark, &P, head_.cap_offset,
                     false) == 1) {
        throw_msg(text::intrinsic_cap, 2);
        decapped = take_snippet(snippet, false);
      }
    }
    // Text and legacy flag live outside the loop, so each new question starts from the values of
    // the last attempt.
    wxString cap_text = intrinsic_cap_text;
    bool legacy = false;
    while (!decapped) {
      // A missing callback counts as a refusal, which ends the loop instead of repeating it
      // forever.
      const int answer = env_.enc.ask_cap ? env_.enc.ask_cap(cap_text, legacy) : 0;
      if (answer != 1) {
        // The user's cap text and P are cleared on this way out just as they are after a
        // successful decapping.
        wipe_text(cap_text);
        throw_msg(text::aborted, 3);
        P.x.setzero();
        P.y.setzero();
        return stopped;
      }
      store_io::work_file snippet;
      if (decap_file(cap_text, path, snippet, hdr_end_mark, &P, head_.cap_offset, legacy) != 1) {
        throw_msg(text::attempt_failed, 3);
        continue;
      }
      // Decapping alone is not enough: the snippet must also hold a header whose B lies on its
      // curve, or the user is asked again.
      if (take_snippet(snippet, true)) {
        throw_msg(text::decapped, 1);
        decapped = true;
      } else {
        throw_msg(text::attempt_failed, 3);
      }
    }
    wipe_text(cap_text);
    P.x.setzero();
    P.y.setzero();
  }
  // head_ now holds a header from the file or its snippet. do_decipher_cbc refuses to run without
  // this flag, and the handlers of the form clear it when another key is chosen.
  head_.pars_set = true;
  // A header without an algorithm was given "Yeffg_7_1" and so comes this way, while "flight" goes
  // to stream_body. A decapped file must not go through do_decipher, which would look for the
  // plaintext header again.
  if (is_block_base_cipher(head_.algo_name))
    return decapped ? do_decipher_cbc(path, no_splice) : do_decipher(field, no_splice);
  if (is_counter_stream_base_cipher(head_.algo_name)) return stream_body(path, decapped, no_splice);
  throw_msg(text::unknown_algo, 3);
  return stopped;
}
