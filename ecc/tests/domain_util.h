// Domains for the tests: the built-ins by name, and the published curves of
// the data files.
#pragma once

#include <string>

#include "ecc/builtin_domains.h"
#include "test_util.h"

inline std::string data_path(const char* file) { return std::string(QK_TEST_DATA) + "/" + file; }

// Sets one of the four built-in domains by its name.
inline void set_builtin(ell_domain& d, const std::string& name) {
  if (name == kDomStretch253Name)
    dom_stretch253(d);
  else if (name == kDomStretch1024Name)
    dom_stretch1024(d);
  else if (name == kDomBrenic768Name)
    dom_brenic768(d);
  else
    dom_p256r1(d);
}

inline const char* const kBuiltinNames[] = {kDomP256r1Name, kDomStretch253Name, kDomStretch1024Name,
                                            kDomBrenic768Name};

// A curve of ec_curve_parameters.txt by its section name ("brainpoolP256r1",
// "NIST P-256 ..."), with a_m3 as elldom_check_a3 sets it. False when absent.
inline bool load_curve(ell_domain& d, const std::string& prefix) {
  for (const auto& s : read_sections(data_path("ec_curve_parameters.txt"))) {
    if (s.title.compare(0, prefix.size() + 1, "[" + prefix) != 0) continue;
    set_hex(d.p, s.v.at("p"));
    set_hex(d.a, s.v.at("A"));
    set_hex(d.b, s.v.at("B"));
    set_hex(d.q, s.v.at("q"));
    set_hex(d.G.x, s.v.at("x"));
    set_hex(d.G.y, s.v.at("y"));
    d.G.inf = 0;
    d.name = wxString::FromUTF8(prefix.c_str());
    d.a_m3 = 0;
    elldom_check_a3(d);
    return true;
  }
  return false;
}
