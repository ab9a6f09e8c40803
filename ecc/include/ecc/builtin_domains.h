// The four curve domains built into the program.
//
//   p256r1           brainpoolP256r1 (RFC 5639), the default domain and the
//                    value every ell_domain is constructed with
//   stretchdom_253   the domain on which passphrases are stretched
//   stretchdom_1024  the domain of the cap password stretching
//   brenic_768_1     the domain of the first-run key pair (a = -3)
//
// Each setter parses its six constants into the record (a and b reduced
// modulo p), sets G finite, the name and a_m3; it runs no curve or primality
// test and builds no reduction tables (any tables p carried are dropped).
// The two stretching domains are permanent: every key derived from a
// passphrase depends on them (tools/gen_stretch_domains.py made them).
#pragma once

#include "ecc/ellpoint.h"

void dom_p256r1(ell_domain& d);
void dom_stretch253(ell_domain& d);
void dom_stretch1024(ell_domain& d);
void dom_brenic768(ell_domain& d);

// The names the setters give.
constexpr const char* kDomP256r1Name = "p256r1";
constexpr const char* kDomStretch253Name = "stretchdom_253";
constexpr const char* kDomStretch1024Name = "stretchdom_1024";
constexpr const char* kDomBrenic768Name = "brenic_768_1";
