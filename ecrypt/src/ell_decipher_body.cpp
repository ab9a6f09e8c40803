// The elliptic decipherer's bodies: the block body deciphered into a work
// folder, the inner head's name sought and the plain part put in place;
// the counter and stream bodies through the header decipherer.
#include "ecrypt/ell_decipher.h"

#include <limits>
#include <string>

#include "common/file_split.h"
#include "common/file_truncate.h"
#include "common/report.h"
#include "common/store_io.h"
#include "common/text_utils.h"
#include "ecc/scan_io.h"
#include "ecrypt/ecipher_format.h"
#include "ell_decipher_parts.h"
#include "engine/cipher_dispatch.h"
#include "engine/cipher_table.h"
#include "engine/file_join.h"
#include "engine/hdr_decipher.h"
#include "engine/hdr_stream.h"
#include "engine/old_placement.h"

using ell_decipher_parts::cipher_file_present;
using ell_decipher_parts::cipher_path_ok;

namespace {

namespace text {
using namespace ell_decipher_parts::text;
constexpr const char* invalid_file =
    "Invalid elliptic cipher file\n cannot decipher!\nyou might try to manually edit/fix Keyid "
    "and domain-name if Bx,By seem reasonable\nand then try again.";
constexpr const char* no_split = "Splitting not successful\n no deciphering";
constexpr const char* pars_not_set = "Error, cannot call DoDecipherCBC \nwhen Pars are not set!";
constexpr const char* draw_failed = "Could not draw random numbers!\nAborting.";
constexpr const char* grave_caption = "Grave Problem:";
constexpr const char* body_failed = "error deciphering, \n cannot proceed! \n cipherfile corrupted?";
constexpr const char* inner_split = "final splitting unseccessful\n deciphering failed";
constexpr const char* found_it = "found it!!";
constexpr const char* not_yet = "could not determine filename yet :-0 ";
constexpr const char* give_up = "could not determine filename?!?\n cannot proceed :-0 ";
constexpr const char* kept_part = "the deciphered rest was kept as: ";
constexpr const char* unusable_name =
    "Error, stored plain filename is not usable\n exiting without renaming!";
constexpr const char* rename_failed = "Sorry renaming unseccessful";
constexpr const char* endmark = "endmark not found!";
}  // namespace text

// Lets do_decipher look for the header's end mark through the whole file; stream_body bounds the
// same search with elliptic_header_seek_limit.
constexpr std::uint64_t no_limit = std::numeric_limits<std::uint64_t>::max();
// Each inner head ends at the next "X:" in the deciphered body.
constexpr const char* inner_cut = "X:";
// Must equal the length of inner_cut: inner_name_search subtracts it from the offset after a mark
// to find where the mark begins.
constexpr std::uint64_t inner_cut_bytes = 2;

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

// The name in the inner head held by `meta`: attempt 1 skips the 30
// random bytes; a miss tries the offsets 10 to 99. 1 found, 0 not, -1
// when the inner head cannot be opened (it is then not read).
int scan_name(const wxString& meta, bool first, std::string& name) {
  ecc_io::c_file f = ecc_io::open_file(meta, "r");
  if (!f) return -1;
  ecc_io::field_scan scan(" fnam: ", hdr_stored_name_max, " ");
  if (first)
    for (int i = 0; i < hdr_random_prefix_bytes; ++i) std::fgetc(f.get());
  // On the first attempt this reads from byte 30, on later ones from byte 0, since their piece
  // begins right after the previous "X:".
  bool got = scan.read(f.get());
  // A miss may only mean that the scan began at the wrong place, so the match is tried again from
  // each offset 10, 11 and so on to 99, at most 90 more reads.
  for (long off = 10; !got && off <= 99; ++off) {
    // The failed read may have left the stream at its end or in error; fseek resets only the
    // end-of-file state, so both are cleared here.
    std::clearerr(f.get());
    if (std::fseek(f.get(), off, SEEK_SET) != 0) break;
    got = scan.read(f.get());
    if (got) throw_msg(text::found_it, 3);
  }
  // Written on a hit only, so a miss leaves the caller's string as it was.
  if (got) name = scan.value();
  return got ? 1 : 0;
}

}  // namespace

// Walks from one "X:" to the next until a piece holds the name. With marks at bytes 120 and 200,
// attempt 1 scans bytes 0 to 119 and sets plain_at to 122; if that misses, attempt 2 scans 122 to
// 199 and sets plain_at to 202. Returns 1 with the name, 0 after name_search_attempts misses, and
// -1 when no further mark is found or the piece cannot be copied or opened.
int inner_name_search(const wxString& body, const wxString& meta, std::string& name,
                      std::uint64_t& plain_at) {
  std::uint64_t start = 0;
  for (int attempt = 1;; ++attempt) {
    std::uint64_t after = 0;
    if (!seek_mark_from(body, inner_cut, start, after) ||
        !copy_range(body, start, after - inner_cut_bytes, meta))
      return -1;
    // Moved on before the scan, so that plain_at is right even after the last miss: block_body
    // then keeps the rest from that offset.
    start = after;
    plain_at = start;
    const int scanned = scan_name(meta, attempt == 1, name);
    // Only 0, a miss, goes on to the next mark; a hit and an unreadable piece both end the search.
    if (scanned != 0) return scanned;
    throw_msg(text::not_yet, 1);
    if (attempt >= name_search_attempts) return 0;
  }
}

// Reduces the stored name to what follows its last slash, so it cannot lead out of the cipher
// file's folder: "../../x/plan.txt" gives "plan.txt", while "docs/" leaves an empty name and is
// refused, as are "." and "..".
bool usable_stored_name(const std::string& stored, wxString& base) {
  const std::size_t slash = stored.rfind('/');
  const std::string last = slash == std::string::npos ? stored : stored.substr(slash + 1);
  // A name that does not convert exactly is emptied and so falls under the same refusal as an
  // empty one.
  if (!utf8_exact(last, base)) base.clear();
  return !(base.empty() || base == "." || base == "..");
}

// Exact, case-sensitive match. on_do_decipher asks this before the stream list, so a name found
// here takes the block route. block_marker has its own table, so a new cipher name has to be
// entered in each place that needs it.
bool is_block_base_cipher(const wxString& algo) {
  static const char* const names[] = {"Gruvs_4",  "Gruvs_5",  "Gruvs_x2", "Gruvs_x5", "Gruvs_o2",
                                      "Gruvs_o5", "Gruvs_l",  "Gruvs_ls", "Gruvs_l3", "Gruvs_lb",
                                      "Gruvs_lc", "Gruvs_ld", "aes",      "Yeffg_7_1"};
  for (const char* n : names)
    if (algo == n) return true;
  return false;
}

bool is_counter_stream_base_cipher(const wxString& algo) { return is_stream_base_cipher(algo); }

// Looks up the short marker of a cipher name, "aes" giving "_ae"; an unlisted name gives an empty
// string, which the caller must be ready for.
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

// Called through steps_, which the constructor can point at a caller's own object. The output path
// is fixed by the caller here, whereas stream_body gets the path of the restored file back from
// the engine.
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

// The route for a file with a plain header. It reads the header itself, so it can be called
// without on_do_decipher; the body starts at the offset that the search for hdr_end_mark yields.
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

// The route for a decapped file. The path still names the capped file, so there is no plain header
// to read again: head_ was filled from the snippet, and the body starts at cap_offset.
ell_decipher::outcome ell_decipher::do_decipher_cbc(const wxString& path, bool no_splice) {
  if (!cipher_file_present(path)) return stopped;
  // Set by on_do_decipher and load_decipher_key; without it head_ may hold no usable parameters.
  if (!head_.pars_set) {
    news_message(text::pars_not_set);
    return stopped;
  }
  return block_body(path, head_.cap_offset, true, no_splice);
}

ell_decipher::outcome ell_decipher::block_body(const wxString& path, std::uint64_t offset,
                                               bool capped, bool no_splice) {
  // Cleared first, so a run that fails does not leave the path of an earlier success behind.
  restored_.clear();
  const wxString folder = folder_of(path);
  wxString tag;
  if (!draw_tag(env_.enc.pool, tag)) {
    throw_msg(text::draw_failed, 3);
    return stopped;
  }
  // Has to come before recover_key: for a capped file it may load another private key, and
  // recover_key works with whichever one is current.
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
  // Only the engine needs the file key, so it is dropped here, before the name search and its
  // messages.
  key.clear();

  // The inner head: each attempt cuts at the next "X:" (the first skips
  // the 30 random bytes); the cut's head goes into the "metainfo" file.
  if (meta.length() > inner_head_path_max) {
    news_message(text::too_long);
    return failed;
  }
  if (!store_io::reserve(meta)) {
    news_message(text::inner_split);
    return failed;
  }
  std::string name;
  std::uint64_t start = 0;
  const int found = inner_name_search(body, meta, name, start);
  // Here nothing is kept, unlike the case of 0 below, where each cut worked and only the name was
  // missing.
  if (found < 0) {
    news_message(text::inner_split);
    return failed;
  }
  if (found == 0) {
    news_message(text::give_up);
    // The plain part after the last cut stays for the user to inspect.
    store_io::work_file kept;
    if (drop_front(body, start) && kept.create(folder, "s3_" + tag) &&
        store_io::rename(body, kept.path())) {
      news_message(text::kept_part + kept.path());
      // Given up only after the rename has put the rest there. The outcome stays failed, as no
      // file got its stored name.
      kept.release();
    }
    return failed;
  }
  // Only the stored name's last component counts, in the cipher file's
  // folder.
  wxString base;
  const bool usable = usable_stored_name(name, base);
  // Wiped as soon as base has been taken from it, ahead of the refusal below, so both ways out are
  // covered.
  secure_wipe(&name[0], name.size());
  if (!usable) {
    throw_msg(text::unusable_name, 5);
    return failed;
  }
  // For a cipher file in the root folder the folder part is dropped, giving "/plan.txt" and not
  // "//plan.txt".
  const wxString target = (folder == "/" ? wxString() : folder) + "/" + base;
  // The deciphered body becomes the plain part.
  if (!drop_front(body, start)) {
    news_message(text::rename_failed);
    return failed;
  }
  // Noted before the move, because place_keeping_old can change which of the two files exist. If
  // both were there and the "_old" one still is, the refusal has been reported; any other failure
  // gets its message here.
  const bool both_taken = store_io::exists(target) && store_io::exists(target + "_old");
  if (!place_keeping_old(store_io::local(body), store_io::local(target))) {
    // A refused replacement has said so already.
    if (!both_taken || !store_io::exists(target + "_old")) news_message(text::rename_failed);
    return failed;
  }
  restored_ = target;
  compound_step(target, capped, false, no_splice);
  return restored;
}

ell_decipher::outcome ell_decipher::stream_body(const wxString& path, bool decapped,
                                                bool no_splice) {
  restored_.clear();
  std::uint64_t offset = head_.cap_offset;
  // A decapped file has no plain header to search, so the offset stays at cap_offset; otherwise
  // the search overwrites it.
  if (!decapped && !seek_terminator(path, hdr_end_mark, offset, elliptic_header_seek_limit)) {
    throw_msg(text::endmark, 3);
    return stopped;
  }
  cipher_triple triple;
  elliptic_hdr_triple(head_.algo_name, triple);
  // With false a key mismatch is only warned of; the offer to load the key named in the header is
  // not made here.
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
  // Qualified because the local string of the same name hides the outcome value.
  return ell_decipher::restored;
}
