// Elliptic key records and the ".pell" reader.
#include "ecc/key_records.h"

#include <cstring>

#include <wx/filefn.h>
#include <wx/intl.h>

#include "common/report.h"
#include "common/text_utils.h"
#include "ecc/ell_mult.h"
#include "ecc/scan_io.h"

using namespace ecc_io;

namespace {

constexpr int long_path_seconds = 3;
constexpr int malformed_seconds = 2;

// The guard lets a caller pass a key's own field back to privky_set or pubky_set to keep it
// unchanged.
void assign_text(wxString& field, const wxString& value) {
  if (&field != &value) field = value;
}

}  // namespace

void privky_from_int(ell_privkey& key, std::uint32_t d, const ell_domain& domain,
                     const wxString& id, const wxString& holder) {
  key.d.setzero();
  key.d.resize_quiet(privky_int_capacity);
  key.d.set_int(d);
  // Repeated so that d ends with this capacity whatever size set_int leaves behind.
  key.d.resize_quiet(privky_int_capacity);
  key.d.setsize(true);
  // ell_mult works in place, so Q has to hold the base point before the call; afterwards it is d
  // times G and matches the scalar.
  ellpt_copy(key.Q, domain.G);
  ell_mult(key.Q, key.d, domain, 1);
  key.dom_name = domain.name;
  key.id = id;
  key.holder = holder;
}

void privky_init_dummy(ell_privkey& key, const ell_domain& cur_domain) {
  key.d.setzero();
  key.d.from_hex(privky_filler_hex);
  key.d.setsize(true);
  key.dom_name = cur_domain.name;
  key.id = privky_dummy_id;
  key.holder = privky_dummy_holder;
  // The filler scalar gets no matching public point: Q is the point at infinity, unlike in
  // privky_from_int, which computes it.
  ellpt_set_inf(key.Q);
}

int privky_copy(ell_privkey& dst, ell_privkey& src) {
  // Set ahead of the self-copy test, so the flag is on even when dst and src are the same key, and
  // before the secret scalar is copied in.
  dst.d.set_secure(true);
  if (&dst == &src) return 1;
  dst.d.copy(src.d, false);
  ellpt_copy(dst.Q, src.Q);
  dst.dom_name = src.dom_name;
  dst.id = src.id;
  dst.holder = src.holder;
  return 1;
}

// Q is not touched here. A caller that changes d must also bring Q up to date, or the record pairs
// a new scalar with an old point.
int privky_set(ell_privkey& key, longnumber& d, const wxString& dom_name, const wxString& id,
               const wxString& holder) {
  key.d.set_secure(true);
  if (&key.d != &d) key.d.copy(d, false);
  key.d.setsize(true);
  assign_text(key.dom_name, dom_name);
  assign_text(key.id, id);
  assign_text(key.holder, holder);
  return 1;
}

// The scalar is cleared along with the names, and the coordinates shrink to 8 bytes. The record
// itself stays in place and can be filled again.
void privky_free(ell_privkey& key) {
  key.d.setzero();
  ellpt_set_inf(key.Q);
  key.Q.x.resize_quiet(8);
  key.Q.y.resize_quiet(8);
  key.dom_name.clear();
  key.id.clear();
  key.holder.clear();
}

void pubky_init_trivial(ell_pubkey& key, const ell_domain& cur_domain) {
  key.dom_name = pubky_trivial_dom_name;
  key.id = pubky_trivial_id;
  key.holder = pubky_trivial_holder;
  // Q = G is the public point that belongs to the private scalar 1.
  ellpt_copy(key.Q, cur_domain.G);
}

int pubky_set(ell_pubkey& key, const ellpoint& point, const wxString& dom_name, const wxString& id,
              const wxString& holder) {
  if (&key.Q != &point) ellpt_copy(key.Q, point);
  assign_text(key.dom_name, dom_name);
  assign_text(key.id, id);
  assign_text(key.holder, holder);
  return 1;
}

int pubky_copy(ell_pubkey& dst, const ell_pubkey* src) {
  // A null source gives 0 and leaves dst as it was; copying a key onto itself counts as success.
  if (src == nullptr) return 0;
  if (&dst == src) return 1;
  ellpt_copy(dst.Q, src->Q);
  dst.dom_name = src->dom_name;
  dst.id = src->id;
  dst.holder = src->holder;
  return 1;
}

void pubky_free(ell_pubkey& key) {
  ellpt_set_inf(key.Q);
  key.Q.x.resize_quiet(8);
  key.Q.y.resize_quiet(8);
  key.dom_name.clear();
  key.id.clear();
  key.holder.clear();
}

// The fields are read in a fixed order and stored one by one. A 0 for a malformed file can
// therefore leave key partly overwritten, for example with new names and the old Q, so the caller
// must use key only after a 1.
int read_pell(ell_pubkey& key, const wxString& path) {
  if (!wxFileExists(path)) {
    news_message(_("File not present!"));
    return 0;
  }
  if (path.length() > std::size_t(pell_path_max)) {
    throw_msg(_("Filename has excessive length\n will not load key!"), long_path_seconds);
    return 0;
  }
  c_file f = open_file(path, "r");
  if (!f) {
    news_message(_("key file could not be opened!"));
    return 0;
  }
  // Returns 0 itself, so each failed read can report and leave in one statement.
  const auto malformed = [] {
    throw_msg(_("malformed key\ncannot load"), malformed_seconds);
    return 0;
  };
  // A name is taken only as text that gives back its own bytes.
  const auto take = [&f](field_scan& field, wxString& target) {
    // Decoded into a local first: target keeps its old text when the read or the exact UTF-8 check
    // fails.
    wxString text;
    if (!field.read(f.get()) || !utf8_exact(field.value(), std::strlen(field.value()), text))
      return false;
    target = text;
    return true;
  };
  field_scan id("ID_of_key: ", pell_text_max, " ");
  if (!take(id, key.id)) return malformed();
  field_scan holder("Name_of_Keyholder: ", pell_text_max, " ");
  if (!take(holder, key.holder)) return malformed();
  field_scan dom("EllipCurve_Domain_Name: ", pell_text_max, " ");
  if (!take(dom, key.dom_name)) return malformed();
  field_scan ax("Ax: ", pell_coord_max, " ");
  if (!ax.read(f.get())) return malformed();
  key.Q.x.from_hex(ax.utf8());
  field_scan ay("Ay: ", pell_coord_max, " ");
  if (!ay.read(f.get())) return malformed();
  key.Q.y.from_hex(ay.utf8());
  return 1;
}

void make_startup_placeholder(ell_privkey& k, const ell_domain& dom) {
  privky_from_int(k, startup_placeholder_d, dom, wxGetTranslation(startup_placeholder_id),
                  wxGetTranslation(startup_placeholder_id));
}

// The id alone does not decide: the scalar must match too, so a key that merely shares a
// placeholder's id but has another d gives false.
bool is_placeholder_key(ell_privkey& k) {
  longnumber scalar;
  if (k.id == startup_placeholder_id) {
    scalar.set_int(startup_placeholder_d);
    if (k.d.compare(scalar) == 0) return true;
  }
  if (k.id == privky_dummy_id) {
    // Parsed from the same hex text that privky_init_dummy loads, so the comparison is between
    // numbers and not between spellings.
    scalar.from_hex(privky_filler_hex);
    if (k.d.compare(scalar) == 0) return true;
  }
  return false;
}
