// Helpers of the domain list dialog and prime generator tests: a recording
// reporter whose self-closing messages time out unless told to answer "Ok",
// and the domain records the tests edit.
#pragma once

#include <functional>

#include "domlist_test_util.h"
#include "ecc/builtin_domains.h"
#include "ecc/ellpoint.h"

namespace dlg_test {

// The recording reporter with its self-closing messages timing out unless
// `thrown_answer` says otherwise (1 "Ok", 0 time-out).
struct answering_reporter : dl_test::recording_reporter {
  answering_reporter() {
    thrown_answer = [](const wxString&) { return 0; };
  }
};

// p256r1 under another name, with q replaced by a number of `qbits` bits
// (only the size matters to the sorting).
inline void sized_domain(ell_domain& d, const wxString& name, int qbits) {
  dom_p256r1(d);
  d.name = name;
  d.q.set_int(1);
  d.q.shift_bits(qbits - 1);
  d.q.setsize(true);
}

inline wxString hex(longnumber& x) {
  wxString h;
  x.to_hex(h, false);
  return h;
}

// Every parameter of two domains as text, for equality checks.
inline wxString params(ell_domain& d) {
  return d.name + "|" + hex(d.p) + "|" + hex(d.a) + "|" + hex(d.b) + "|" + hex(d.q) + "|" +
         hex(d.G.x) + "|" + hex(d.G.y);
}

}  // namespace dlg_test
