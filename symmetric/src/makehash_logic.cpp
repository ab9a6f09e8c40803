/*
 * Hashes a file with the routine chosen from a table, shows the digest as hex and saves it as a
 * text file beside the input. make_hash picks the row, run calls the matching engine function, and
 * the text is filled up to the digest's full width before it is stored. The file is written under
 * a temporary name and takes its final one on commit. Drop and chooser just supply the path.
 */
#include "symmetric/makehash_logic.h"

#include <sys/stat.h>

#include <wx/filename.h>
#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/dialog_logic.h"
#include "common/report.h"
#include "common/store_io.h"
#include "engine/file_hash.h"

namespace {

using R = hash_routine;
// The fourth value is the length handed to the routine, in that routine's own unit: sha2 gets 256
// for a digest of 32 bytes, Gruvs_o5 gets 512 for 512 bytes. The skein routine takes no length.
// The last value is the digest's size in bytes, which the padding relies on.
constexpr hash_row table[makehash_format::rows] = {
    {"sha256(256 bit)", "sha2", R::sha, 256, 32},
    {"sha512(512 bit)", "sha4", R::sha, 512, 64},
    {"JH (SHA3-Finalist 512 bit)", "JH", R::jh, 512, 64},
    {"skein(SHA3-Finalist 1024 bit)", "skein", R::skein, 0, 128},
    {"Yeffg_7_1(1024 bit)", "Yeffg_7_1", R::yeffg_7_1, 128, 128},
    {"Gruvs_3(1024 bit)", "Gruvs_3", R::gruvs_3, 128, 128},
    {"Gruvs_o2(2048 bit)", "Gruvs_o2", R::by_name, 256, 256},
    {"Gruvs_o5(4096 bit)", "Gruvs_o5", R::by_name, 512, 512},
    {"Gruvs_l(4096 bit)", "Gruvs_l", R::by_name, 512, 512},
    {"Gruvs_lx(4096 bit)", "Gruvs_lx", R::by_name, 512, 512},
    {"Gruvs_lx3(4096 bit)", "Gruvs_lx3", R::by_name, 512, 512},
    {"Gruvs_lc(4096 bit,3 Paths)", "Gruvs_lc", R::by_name, 512, 512},
    {"Gruvs_ld(4096 bit,4 Paths)", "Gruvs_ld", R::by_name, 512, 512},
    {"Gruvs_lb(4096 bit,2 Paths)", "Gruvs_lb", R::by_name, 512, 512},
    {"Gruvs_c(4096 bit,3 Paths)", "Gruvs_c", R::by_name, 512, 512},
    {"Gruvs_d(4096 bit,4 Paths)", "Gruvs_d", R::by_name, 512, 512},
    {"Gruvs_b(4096 bit,2 Paths)", "Gruvs_b", R::by_name, 512, 512},
};

const char* const msg_no_file = "file to hash does not exist!\nDo Nothing.";
constexpr int t_no_file = 3;
const char* const msg_done_1 = "Hashing  ";
const char* const msg_done_2 = "\nTextfile: ";
const char* const msg_done_3 = " created in hex notation, hibyte left";
constexpr int t_done = 10;
const char* const msg_write_failed = "Error! could not write the hash file\n";

// Some of the routines report success as 1 and others as a bool; both are brought to a bool here.
bool run(const hash_row& r, longnumber& out, const wxString& path) {
  const wxString id = wxGetTranslation(r.id);
  switch (r.routine) {
    case R::sha: return sha_hash_file(out, path, int(r.length), true, 0) == 1;
    case R::jh: return jh_hash_file(out, path, int(r.length), true, 0) == 1;
    case R::skein: return get_lonu_hash_skein(out, path, true, 0) == 1;
    case R::yeffg_7_1: return hash_file_yeffg_7_1(out, path, r.length, true, 0);
    case R::gruvs_3: return hash_file_gruvs_3(out, path, r.length, true, 0);
    case R::by_name: return get_lonu_hash(out, path, r.length, id, true, 0);
  }
  return false;
}

// The hash file is no secret: it gets the mode a new file would get.
bool write_hash_file(const wxString& target, const wxString& text) {
  store_io::staged_set staged;
  const wxString temp = staged.add(target);
  if (temp.empty()) return false;
  const std::string bytes(text.ToAscii());
  if (!store_io::write_bytes(temp, bytes.data(), bytes.size(), false)) return false;
  // umask can be read only by setting it, so it is put back at once. A mask of 022 gives 0666 &
  // ~022 = 0644. The mode is set before the commit, so the final name does not appear with another
  // one.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const std::string local = store_io::local(temp);
  if (::chmod(local.c_str(), 0666 & ~mask) != 0) return false;
  return staged.commit();
}

}  // namespace

const hash_row* hash_rows() { return table; }

bool makehash_logic::make_hash(makehash_fields& f) {
  // Takes the first line of the field; a text without a line break is taken whole.
  const wxString path = f.path.BeforeFirst('\n');
  if (!store_io::exists(path)) {
    throw_msg(wxGetTranslation(msg_no_file), t_no_file);
    return false;
  }
  if (f.choice < 0 || f.choice >= makehash_format::rows) return false;
  const hash_row& r = table[f.choice];
  longnumber out(8);
  const bool ok = run(r, out, path);
  const wxString output =
      path + wxGetTranslation(makehash_format::id_separator) + wxGetTranslation(r.id);
  wxString text;
  out.to_hex(text, true);
  // Fills up a text that came out shorter than the digest. Pad with true adds at the end: for
  // sha256, 64 digits are due, so 62 get two zeros.
  if (ok && text.length() < 2 * std::size_t(r.digest_bytes))
    text.Pad(2 * r.digest_bytes - text.length(), '0', true);
  // Stored even after a failed run, so an earlier file's digest does not stay on show. The hash
  // file is written only after success.
  f.result = text;
  if (!ok) return false;
  if (!write_hash_file(output, text)) {
    news_message(wxGetTranslation(msg_write_failed) + output);
    return false;
  }
  throw_msg(wxGetTranslation(msg_done_1) + path + wxGetTranslation(msg_done_2) + output +
                wxGetTranslation(msg_done_3),
            t_done);
  return true;
}

bool makehash_logic::on_drop(makehash_fields& f, const wxArrayString& files) {
  wxString name;
  if (!single_file_drop(files, name)) return false;
  take_dropped(f, name);
  return true;
}

void makehash_logic::take_dropped(makehash_fields& f, const wxString& name) {
  f.path = name;
  env_.last_docdir = wxFileName(name).GetPath(wxPATH_GET_VOLUME);
}

bool makehash_logic::on_file_chosen(makehash_fields& f, const wxString& chosen) {
  // An empty name means the chooser was cancelled; the old path stays.
  if (chosen.empty()) return false;
  f.path = chosen;
  return true;
}
