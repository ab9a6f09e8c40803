/*
 * Joins a signature text and its document into one compound file, and splits such a file back into
 * the two. Writing draws random bytes from the pool to size a run of blanks, puts the signature
 * text, end marker and blanks into a work file, then joins that file and the document around the
 * split marker. Splitting works the other way through two work files beside the compound, which
 * take their final names as a pair before the compound is deleted.
 */
#include "ecrypt/compound.h"

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <string>

#include "common/file_split.h"
#include "common/report.h"
#include "common/store_io.h"
#include "ecrypt/ell_encipher.h"
#include "ecrypt/field_text.h"
#include "engine/file_join.h"
#include "engine/old_placement.h"

namespace {

wxString folder_of(const wxString& path) { return folder_part(path, "."); }

wxString bare_name(const wxString& path) { return path.AfterLast('/'); }

}  // namespace

// A length below 1 counts as zero, so an empty document still gets r8 blanks. With the divisor
// 16003, r16 = 256, length = 16003 and r8 = 5 give sqrt(256) + 5 = 21.
std::uint64_t compound_filler(unsigned r16, std::int64_t length, unsigned r8) {
  const double l = length < 1 ? 0.0 : double(length);
  return std::uint64_t(std::sqrt(double(r16) * l / compound_filler_divisor)) + r8;
}

bool write_compound(pool_tap& pool, const wxString& sig_text, const wxString& document,
                    const wxString& output, const wxString& stem, ecipher_steps* steps) {
  std::uint8_t b1 = 0, b2 = 0, r8 = 0;
  if (!pool.next_byte(b1) || !pool.next_byte(b2)) {
    throw_msg("Could not draw random numbers!\nAborting.", 3);
    return false;
  }
  struct stat st;
  const std::string doc = store_io::local(document);
  if (doc.empty() || ::stat(doc.c_str(), &st) != 0) {
    throw_msg("The document cannot be read!\nDo Nothing.", 3);
    return false;
  }
  // Drawn only once the document is known to exist, so a missing document uses up two pool bytes,
  // not three.
  if (!pool.next_byte(r8)) {
    throw_msg("Could not draw random numbers!\nAborting.", 3);
    return false;
  }
  const std::uint64_t z = compound_filler(256u * b1 + b2, std::int64_t(st.st_size), r8);
  // The head is measured in UTF-8 bytes, not characters, so non-ASCII text is written in full.
  const wxScopedCharBuffer text = sig_text.utf8_str();
  std::string head(text.data(), text.length());
  head += "  ";
  head += compound_end_sig;
  head.append(std::size_t(z), ' ');
  store_io::work_file pilot;
  if (!pilot.create(folder_of(output), stem)) {
    throw_msg("The signature work file cannot be written!\nAborting.", 3);
    return false;
  }
  const bool written = steps ? steps->write(pilot.path(), head.data(), head.size())
                             : store_io::write_bytes(pilot.path(), head.data(), head.size(), false);
  if (!written) {
    throw_msg("The signature work file cannot be written!\nAborting.", 3);
    return false;
  }
  // The pilot must outlive this call, because the join reads it by path.
  return steps ? steps->join_ex(pool, pilot.path(), document, output, compound_split_here, 0)
               : join_files_ex(pool, pilot.path(), document, output, compound_split_here, 0);
}

bool compound_names(const wxString& restored, wxString& doc, wxString& sig) {
  // The length test refuses a bare ".sf", which would leave an empty document name; "a.sf" gives
  // "a".
  if (!restored.EndsWith(compound_suffix) || restored.length() <= 3) return false;
  doc = restored.Left(restored.length() - 3);
  sig = doc + compound_sig_suffix;
  return true;
}

compound_split split_compound_parts(const wxString& path, bool end_sig_first) {
  wxString doc, sig;
  if (!compound_names(path, doc, sig)) return compound_split::failed;
  const wxString folder = folder_of(path);
  store_io::work_file sig_tmp, doc_tmp;
  if (!sig_tmp.create(folder, ".sigpart") || !doc_tmp.create(folder, ".docpart"))
    return compound_split::failed;
  const wxString sig_name = bare_name(sig_tmp.path()), doc_name = bare_name(doc_tmp.path());
  compound_split form = compound_split::failed;
  // Tried only on request; if it fails, control falls through to the single-marker form.
  if (end_sig_first && split_file_restart(path, sig_name, doc_name, compound_end_sig,
                                          compound_split_here) == 1)
    form = compound_split::two_markers;
  if (form == compound_split::failed) {
    // The older compound: "split_here:" alone. split_file takes a missing
    // marker for success, so its absence is tested first.
    std::uint64_t pos = 0;
    if (!seek_terminator(path, compound_split_here, pos, std::numeric_limits<std::uint64_t>::max()))
      return compound_split::no_marker;
    if (split_file(path, sig_name, doc_name, compound_split_here) != 1)
      return compound_split::failed;
    form = compound_split::split_here_alone;
  }
  // Both names are settled before either part takes its name, so a "No"
  // changes nothing but leaves the compound.
  if (!place_pair_keeping_old(store_io::local(sig_tmp.path()), store_io::local(sig),
                              store_io::local(doc_tmp.path()), store_io::local(doc)))
    return compound_split::failed;
  // Reached only after both parts are in place. The compound goes last, so every earlier failure
  // still leaves it to split again.
  sig_tmp.release();
  doc_tmp.release();
  store_io::remove(path);
  return form;
}

int split_compound(const wxString& path) {
  const compound_split form = split_compound_parts(path, true);
  return form == compound_split::two_markers || form == compound_split::split_here_alone ? 1 : 0;
}
