// The reader of single-domain files.
#include "ecc/domain_files.h"

#include <cstring>

#include <wx/intl.h>

#include "common/report.h"
#include "common/text_utils.h"
#include "ecc/domain_check.h"
#include "ecc/scan_io.h"

using namespace ecc_io;

namespace {

// Names the targets of the table below; field_of turns each into a reference to the domain's
// number.
enum class which { p, a, b, q, gx, gy };

// One labelled value of the file. A missing label ends the read with its text; a low byte count
// only shows a warning, and seconds belongs to that warning.
struct elps_step {
  which field;
  const char* label;
  const char* missing;  // the file ended before the label
  const char* low;      // 3 bytes or fewer
  int seconds;
};

// The rows are worked through from first to last, so their order must be that of the labels in the
// file. The texts are stored untranslated and translated when shown.
const elps_step elps_steps[] = {
    {which::p, " MODUL:", "error, could not read Modul p", "Warning, insufficient byte-# read", 3},
    {which::a, " coeff_A:", "error, could not Coefficient a", "Warning, insufficient byte-# read", 3},
    {which::b, " coeff_B:", "error, could not read coefficient b",
     "Warning, insufficient byte-# read", 3},
    {which::q, " q_MODUL:", "error, could not read Group order q",
     "Warning, insufficient byte-# read", 3},
    {which::gx, " X0:", "error, could not read Point X0", "Warning, very low byte-# read", 5},
    {which::gy, " Y0:", "error, could not read Point Y0", "Warning, very low byte-# read", 3},
};

// G.y is returned after the switch so that every path yields a reference. A new enumerator needs
// its own case, or its value would land in G.y.
longnumber& field_of(ell_domain& d, which w) {
  switch (w) {
    case which::p: return d.p;
    case which::a: return d.a;
    case which::b: return d.b;
    case which::q: return d.q;
    case which::gx: return d.G.x;
    case which::gy: break;
  }
  return d.G.y;
}

void complete(ell_domain& d) {
  // elldom_check_a3 only ever sets the flag, so one inherited from the copied domain has to be
  // cleared first.
  d.a_m3 = 0;
  elldom_check_a3(d);
}

}  // namespace

// Everything is read into s and copied to the caller's domain at the very end, so a failure on the
// way leaves that domain as it was.
int domfile_read(ell_domain& domain, const wxString& path) {
  c_file f = open_file(path, "r");
  if (!f) {
    news_message(_("could not open elliptic-domain-file"));
    return 0;
  }
  ell_domain s;
  if (!elldom_copy(s, domain)) return 0;

  field_scan name("ID: ", elps_name_max, "");
  // A name that is not text giving back its own bytes could not be written
  // again as it was read.
  if (!name.read(f.get()) ||
      !utf8_exact(name.value(), std::strlen(name.value()), s.name) || s.name.empty()) {
    news_message(_("error, could not read name"));
    return 0;
  }

  // The copy above also took over the base-point table, which belongs to the old parameters.
  elldom_drop_table(s);
  std::uint8_t bytes[elps_value_max_bytes];
  for (const elps_step& st : elps_steps) {
    if (!match_label(f.get(), st.label)) {
      news_message(wxGetTranslation(st.missing));
      return 0;
    }
    const int n = read_hex_bytes(f.get(), bytes, elps_value_max_bytes);
    longnumber& v = field_of(s, st.field);
    // Zeroed first, so that a label without digits gives 0 and not the value inherited from the
    // caller's domain.
    v.setzero();
    if (n > 0) v.set_bytes(bytes, n);
    if (n <= elps_low_byte_count) throw_msg(wxGetTranslation(st.low), st.seconds);
  }
  f.reset();

  if (!ellpt_on_curve(s.G, s)) {
    throw_msg(_("wrong domain parameters or incomplete spec of Do! \nsupposedly primitive point d0 "
                "is not on curve\n please load valid Domain!"),
              10);
    throw_msg(_("trying to evaluate suggestion for primitive point.\nmight try manually edit elps "
                "file afterwards"),
              3);
    if (!find_prim_point(s.G, s)) return 0;
  }
  complete(s);
  return elldom_copy(domain, s) ? 1 : 0;
}
