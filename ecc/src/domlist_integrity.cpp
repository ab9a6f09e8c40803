// The domain list's MAC and maintainer signature, and its start-up load.
#include "ecc/domlist_integrity.h"

#include <cstring>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "common/report.h"
#include "common/store_journal.h"
#include "common/text_utils.h"
#include "ecc/builtin_domains.h"
#include "ecc/domain_check.h"
#include "ecc/ecdsa.h"
#include "ecc/scan_io.h"
#include "engine/mac_file.h"

using namespace ecc_io;

// Names a maintainer signature may use, matched exactly and in any order. The set is narrower than
// the digest table in ecdsa_common.cpp: "Gruvs_l", "JH" and "skein" can be hashed there but are
// refused here before any hashing.
const char* const list_signature_hashes[9] = {"Yeffg_7_1", "sha2",     "Gruvs_3",
                                              "Gruvs_o2",  "Gruvs_o5", "sha4",
                                              "Gruvs_lx",  "Gruvs_lx3", "Gruvs_lc"};

namespace {

constexpr int missing_list_seconds = 3;

// The built-in maintainer key: see the header for how it was made (a test
// derives it again from maintainer_key_origin_text).
constexpr const char* default_maint_x =
    "06be9cb1b54ac8178817106fced189482a8da7a3f76d908721e6bd8ed4345a97";
constexpr const char* default_maint_y =
    "0746e381e31fa27fedbc7e74739857c1f566733fa3ded019d273c556690a2978";

bool accepted_hash(const char* name) {
  for (const char* h : list_signature_hashes)
    if (std::strcmp(h, name) == 0) return true;
  return false;
}

// A number token must hold a hexadecimal digit; from_hex would report one
// that does not, and the check shows no message of its own.
bool has_hex_digit(const char* text) {
  for (; *text != '\0'; ++text)
    if (hex_value(static_cast<unsigned char>(*text)) >= 0) return true;
  return false;
}

// Inserts no separator, so the directory and the file name must bring it between them.
wxString list_path_of(const wxString& secrets_dir) { return secrets_dir + domlist_file_name; }

}  // namespace

maintainer_key_setting default_maintainer_key() {
  return maintainer_key_setting{default_maint_x, default_maint_y};
}

// Has to run before load_domain_list, whose signature step verifies against this key. The key is
// bound to stretch_dom by name, and that step must be given the same domain, because the
// coordinates mean nothing on another curve.
void add_maintainer_key(ell_pubkey& maint_pubkey, const ell_domain& stretch_dom,
                        const maintainer_key_setting& key) {
  longnumber x(8), y(8);
  x.from_hex(key.x_hex);
  y.from_hex(key.y_hex);
  ellpoint Q;
  ellpt_init_xy(Q, x, y);
  pubky_set(maint_pubkey, Q, stretch_dom.name, maint_key_id, maint_key_holder);
}

// Returns 1 only for a signature that verifies over the whole list file. An absent file, an
// overlong path, a missing field and a refused hash name all give the same 0, so the caller simply
// goes on to its next way of loading.
int check_list_signature(const wxString& list_path, const ell_domain& stretch_dom,
                         const ell_pubkey& maint_pubkey) {
  if (list_path.length() > list_path_max_chars) return 0;
  if (!wxFileExists(list_path)) return 0;
  const wxString sig_path = list_path + domlist_sig_suffix;
  if (!wxFileExists(sig_path)) return 0;
  const std::string local = local_path(sig_path);
  // Measured again in bytes, since a converted path can take more bytes than it has characters.
  if (local.empty() || local.size() > sig_path_max_bytes) return 0;
  c_file f(std::fopen(local.c_str(), "r"));
  if (!f) return 0;

  field_scan domain_name("Domnam: ", ecsm_name_max, " ");
  field_scan r_text("r: ", ecsm_number_max, " ");
  field_scan s_text("s: ", ecsm_number_max, " ");
  field_scan hash_text("Hash: ", ecsm_name_max, " ");
  // The scans share one file position, so the fields must stand in this order; the first one
  // missing ends the reading.
  if (!domain_name.read(f.get()) || !r_text.read(f.get()) || !s_text.read(f.get()) ||
      !hash_text.read(f.get()))
    return 0;
  f.reset();
  if (!accepted_hash(hash_text.value())) return 0;
  if (!has_hex_digit(r_text.value()) || !has_hex_digit(s_text.value())) return 0;

  longnumber r(8), s(8);
  r.from_hex(r_text.utf8());
  s.from_hex(s_text.utf8());
  // The final 1 lets the verifier show its own texts at once. A signature that merely does not
  // match has no text and just yields 0.
  return ell_verify_file(list_path, stretch_dom, maint_pubkey.Q, r, s,
                         wxString::FromUTF8(hash_text.value()), 1)
             ? 1
             : 0;
}

// The MAC covers the file as it is on disk at this moment, so call this only once the content has
// been accepted; the next start will then load it by MAC without asking.
bool renew_domlist_mac(longnumber& login_key, const wxString& list_path) {
  return write_mac_file(login_key, list_path, domlist_mac_hash, domlist_mac_cipher);
}

// Replaces the list and its MAC as a pair. Both are written to work files first, and commit is
// reached only when both are complete, so a new list is not put in place with the MAC of the old
// one.
bool domlist_write_with_mac(const dom_list& list, const wxString& list_path,
                            longnumber& login_key) {
  // A bare file name has an empty path part; made absolute, it gives the journal a real directory.
  wxFileName where(list_path);
  where.MakeAbsolute();
  const wxString target = where.GetFullPath();
  store_io::journal j(where.GetPath());
  const wxString list_work = j.add(target);
  // An empty name means that the journal refused the file. It is passed on here, so the single
  // test below covers both additions.
  const wxString mac_work = list_work.empty() ? wxString() : j.add(target + domlist_mac_suffix);
  if (mac_work.empty()) {
    news_message(_("could not open domain-list file for writing"));
    return false;
  }
  // The list comes first because its MAC is computed from the work file; the target still holds
  // the old content until the commit.
  if (domlist_write(list, list_work) != 1 ||
      !write_mac_file_to(login_key, list_work, mac_work, domlist_mac_hash, domlist_mac_cipher))
    return false;
  if (!j.commit()) {
    news_message(_("could not write domain-list file"));
    return false;
  }
  return true;
}

void add_minimal_domains(dom_list& list, ell_domain& cur_domain, ell_domain& stretch_dom,
                         bool with_1024) {
  domlist_add(list, &cur_domain, 0);
  domlist_add(list, &stretch_dom, 0);
  if (with_1024) {
    ell_domain big;
    dom_stretch1024(big);
    domlist_add(list, &big, 0);
  }
}

// A domain that fails both checks is named once. An empty list passes, so a caller that needs at
// least one domain must test the count itself, as check_list_file does.
bool check_all_domains(dom_list& list, rand_pool& pool, wxArrayString& failed) {
  failed.clear();
  for (std::uint32_t i = 0; i < list.count; ++i) {
    ell_domain& d = *list.items[i];
    // Both checks run on every domain, so that the user learns all of it.
    const int sound = check_domain(d, pool);
    const int mov = mov_test(d);
    if (!sound || !mov) failed.Add(d.name);
  }
  return failed.empty();
}

// The caller may use the domains in checked only after true: on failure they are still there, the
// bad ones included. A read that yields nothing is noticed by the count of 0.
bool check_list_file(const wxString& list_path, rand_pool& pool, dom_list& checked) {
  domlist_clear(checked);
  domlist_read(checked, list_path, 0);
  wxArrayString failed;
  const bool passed = check_all_domains(checked, pool, failed);
  if (checked.count > 0 && passed) return true;
  wxString text;
  if (checked.count == 0) {
    text = _("No domain could be read from the domain list.");
  } else {
    text = _("These domains failed the check:");
    for (const wxString& name : failed) text += "\n" + name;
  }
  news_message(text + _("\nStarting on the minimal domain list."));
  return false;
}

// Tries the MAC, then the maintainer signature, and asks the user only when both fail. A missing
// list leaves the portfolio as it was. A MAC that could not be renewed does not stop the load; it
// only shows in mac_renewed.
domlist_load_result load_domain_list(domlist_env& env, const dom_mac_asker& ask_dom_mac) {
  domlist_load_result res;
  const wxString list_path = list_path_of(env.secrets_dir);
  if (!wxFileExists(list_path)) {
    throw_msg(_("Ellipse list not found."), missing_list_seconds);
    res.how = domlist_load::missing;
    return res;
  }
  if (check_mac_file(env.login_key, list_path, list_path + domlist_mac_suffix, true)) {
    domlist_read(env.portfolio, list_path, 0);
    res.how = domlist_load::by_mac;
    return res;
  }
  if (check_list_signature(list_path, env.stretch_dom, env.maint_pubkey)) {
    res.mac_renewed = renew_domlist_mac(env.login_key, list_path);
    domlist_read(env.portfolio, list_path, 0);
    res.how = domlist_load::by_signature;
    return res;
  }

  // An empty asker counts as a cancelled question. An answer without a case of its own ends in the
  // default, which offers two domains instead of three.
  const int answer = ask_dom_mac ? ask_dom_mac() : wxID_CANCEL;
  switch (answer) {
    case dom_mac_accept:
      res.mac_renewed = renew_domlist_mac(env.login_key, list_path);
      domlist_read(env.portfolio, list_path, 0);
      res.how = domlist_load::accepted;
      return res;
    case dom_mac_check_all: {
      // Read into a list of its own, so that a single failing domain keeps the whole file out of
      // the portfolio.
      dom_list scratch;
      if (check_list_file(list_path, env.pool, scratch)) {
        res.mac_renewed = renew_domlist_mac(env.login_key, list_path);
        // Taken from scratch rather than read again, so the domains loaded are the very ones that
        // were checked.
        for (std::uint32_t i = 0; i < scratch.count; ++i)
          domlist_add(env.portfolio, scratch.items[i].get(), 0);
        res.how = domlist_load::checked;
        return res;
      }
      add_minimal_domains(env.portfolio, env.cur_domain, env.stretch_dom, true);
      res.how = domlist_load::check_failed;
      return res;
    }
    case dom_mac_minilist:
      add_minimal_domains(env.portfolio, env.cur_domain, env.stretch_dom, true);
      res.how = domlist_load::minilist;
      return res;
    default:
      add_minimal_domains(env.portfolio, env.cur_domain, env.stretch_dom, false);
      res.how = domlist_load::closed;
      return res;
  }
}
