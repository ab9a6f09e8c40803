// ".mac" files: make, write, check.
#include <cstdio>
#include <cstring>
#include <memory>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "common/text_utils.h"
#include "common/file_modes.h"
#include "common/store_io.h"
#include "common/store_journal.h"
#include "engine/file_hash.h"
#include "engine/mac_file.h"
#include "engine_report.h"
#include "hash_common.h"

using namespace eng;

// Added after the whole file name, extension included: notes.txt gets notes.txt.mac in the same
// folder.
const char* const mac_file_suffix = ".mac";

namespace {

constexpr std::uint32_t o2_hash_bytes = 256;
constexpr std::uint32_t mac_hash_bytes = 512;

struct file_closer {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};
using file_ptr = std::unique_ptr<std::FILE, file_closer>;

// One whitespace-free token after a label; false when the label or the token
// is missing.
bool read_token(std::FILE* f, const char* pattern, char (&token)[mac_token_max_chars + 1]) {
  // fscanf gives 1 only when the label matched and a token followed; a mismatch gives 0 and an
  // early end of file gives EOF. The width in the pattern must not exceed mac_token_max_chars,
  // because a terminating null is stored after the token.
  return std::fscanf(f, pattern, token) == 1;
}

}  // namespace

// Hashes the file at path into result, then enciphers that hash in place under key. Result is a
// MAC only when true comes back; after a failure its content must not be used.
bool make_mac(longnumber& result, const wxString& path, longnumber& key, const wxString& hash_name,
              const wxString& cipher_name) {
  if (!wxFileExists(path)) {
    report_thrown(true, _("file to be MAC'd does not exist!\n Aborting."), 3);
    return false;
  }
  // The length follows from the hash name alone: 256 for Gruvs_o2, 512 for any other name. Writing
  // and checking both pass through here, so changing a length makes existing MAC files of that
  // hash fail the check.
  const std::uint32_t L = name_is(hash_name, "Gruvs_o2") ? o2_hash_bytes : mac_hash_bytes;
  if (!get_lonu_hash(result, path, L, hash_name, true, 0)) {
    report_thrown(true, _("Could not calculate hash!\n Aborting."), 3);
    return false;
  }
  if (result.lonu_encode(key, cipher_name) != 1) {
    report_thrown(true, _("Could not lock hash for MAC\n Aborting."), 3);
    return false;
  }
  result.setsize(true);
  result.grow(4);
  return true;
}

bool write_mac_file_to(longnumber& key, const wxString& path, const wxString& out,
                       const wxString& hash_name, const wxString& cipher_name) {
  longnumber mac(8);
  if (!make_mac(mac, path, key, hash_name, cipher_name)) {
    report_thrown(true, _("Error \nCould not make MAC\nAborting"), 3);
    return false;
  }
  wxString hex;
  mac.to_hex(hex, false);
  const wxString text = _("MAC: ") + hex + _(" \nh_algo: ") + hash_name + _(" \nc_algo: ") +
                        cipher_name + _(" \n");
  const wxScopedCharBuffer bytes = text.utf8_str();
  // The bytes must be on disk before true is returned, since write_mac_file commits the journal on
  // the strength of it.
  if (!store_io::write_bytes(out, bytes.data(), bytes.length(), false) || !store_io::sync(out)) {
    report_news(true, _("MAC File\nnot opened error"));
    return false;
  }
  return true;
}

bool write_mac_file(longnumber& key, const wxString& path, const wxString& hash_name,
                    const wxString& cipher_name) {
  // The ".mac" file is replaced whole or not at all: the old one stays
  // until the new one is complete on disk.
  const wxString mac_path = path + mac_file_suffix;
  // Made absolute so that GetPath() names a folder even when path is a bare file name; the journal
  // works in that folder.
  wxFileName where(mac_path);
  where.MakeAbsolute();
  store_io::journal j(where.GetPath());
  const wxString work = j.add(where.GetFullPath());
  if (work.empty()) {
    // The MAC is still made first: a file that cannot be MAC'd says so.
    longnumber probe(8);
    if (!make_mac(probe, path, key, hash_name, cipher_name))
      report_thrown(true, _("Error \nCould not make MAC\nAborting"), 3);
    else
      report_news(true, _("MAC File\nnot opened error"));
    return false;
  }
  if (!write_mac_file_to(key, path, work, hash_name, cipher_name)) return false;
  if (!j.commit()) {
    report_news(true, _("MAC File\nnot opened error"));
    return false;
  }
  return true;
}

// Recomputes the MAC with the hash and cipher names read from the MAC file itself and compares it
// with the stored one. The quiet flag silences the messages raised here, while make_mac still
// reports its own.
bool check_mac_file(longnumber& key, const wxString& path, const wxString& mac_path, bool quiet) {
  const bool talk = !quiet;
  if (!wxFileExists(mac_path)) {
    report_thrown(talk, _("Mac-File not found.\nchecking for master_key authorization..."), 2);
    return false;
  }
  const wxCharBuffer name = mac_path.fn_str();
  file_ptr f(name.data() != nullptr ? std::fopen(name.data(), "r") : nullptr);
  char mac_text[mac_token_max_chars + 1];
  char hash_text[mac_token_max_chars + 1];
  char cipher_text[mac_token_max_chars + 1];
  // The three tokens are read in the order they were written. The blank that starts each pattern
  // skips the space and newline left after the previous value, and testing f first keeps a failed
  // open away from fscanf.
  if (!f || !read_token(f.get(), " MAC: %4000s", mac_text)) {
    report_thrown(talk, _("Could not read docpath parameter!"), 2);
    return false;
  }
  if (!read_token(f.get(), " h_algo: %4000s", hash_text)) {
    report_thrown(talk, _("Could not read hash name!"), 2);
    return false;
  }
  if (!read_token(f.get(), " c_algo: %4000s", cipher_text)) {
    report_thrown(talk, _("Could not read cipher name!"), 2);
    return false;
  }
  f.reset();
  // The names are taken only as text that gives back their own bytes.
  wxString hash_name, cipher_name;
  if (!utf8_exact(hash_text, std::strlen(hash_text), hash_name)) {
    report_thrown(talk, _("Could not read hash name!"), 2);
    return false;
  }
  if (!utf8_exact(cipher_text, std::strlen(cipher_text), cipher_name)) {
    report_thrown(talk, _("Could not read cipher name!"), 2);
    return false;
  }

  longnumber stored(8);
  stored.from_hex(wxString::FromUTF8(mac_text));
  longnumber fresh(8);
  if (!make_mac(fresh, path, key, hash_name, cipher_name)) {
    report_thrown(talk, _("could not calculate MAC from file\nAborting."), 2);
    return false;
  }
  // Compares the two as numbers, not as hex text.
  if (stored.compare(fresh) != 0) {
    report_thrown(talk, _("Wrong MAC."), 2);
    return false;
  }
  return true;
}
