// The elliptic cipher file in front of its body: the plain-text cipher
// header, the inner head that the body enciphers ahead of the carried file,
// and the file key agreed on the recipient's curve.
//
// These bytes leave the machine and are read by other installations, so
// each is format: nothing here may be "improved" without breaking files.
//
// ecipher_header(kid, domnam, Bx, By, algo)
//   "kid: " kid " domnam: " domnam "\n Bx: " hex(Bx) "\n By: " hex(By)
//   " algo: " algo " X:" as UTF-8 bytes; hex is longnumber's top-byte-first
//   lowercase form ("0a..", "0" for zero).
// header_refusal(kid, domnam, header, capped, stream_cipher)
//   Empty when the readers can read the header back, else the message that
//   names the field: an empty id or domain name, one holding white space or
//   "X:", longer than 200 / 100 bytes of UTF-8; uncapped with a counter or
//   stream cipher, an "X:" that does not begin within the first 1000 bytes;
//   capped, a non-ASCII id or domain name or a header over 2999 bytes.
// draw_inner_random(tap, out)
//   The 30 random bytes of the inner head, drawn one at a time; a pair
//   reading "X:" is drawn again (left byte first) until it does not, and the
//   scan steps back one pair, since the new left byte may pair with its
//   left neighbour. False when a draw failed (nothing of it may be used).
// inner_head_name(path)
//   The carried file's name without its folder: blanks of the name become
//   "_", "X:" becomes "X_" in name and extension; a leading dot belongs to
//   the name.
// filler_blanks(r16, length, r8)
//   floor(sqrt(r16 * length / 16009.0)) + r8.
// draw_filler(tap, length, z)
//   Draws b1, b2 (r16 = 256 b1 + b2) and r8, in that order.
// inner_head(random, name, z)
//   random[30] " fnam: " name (UTF-8) z blanks " X:".
// agree_file_key(dom, Q, tap, B, key)
//   k uniform in [1, q-1] from the tap; B := k·Q; key := the significant
//   bytes of x(k·G), least significant first (no hash, no derivation). k is
//   held in secure memory and wiped on return. False when the draw failed
//   or a result is the point at infinity.
// file_key_for(dom, d, B, key)
//   The holder's side: key := x((d^-1 mod q)·B) the same way.
#pragma once

#include <cstdint>
#include <string>

#include <wx/string.h>

#include "common/secure_mem.h"
#include "ecc/ellpoint.h"
#include "engine/pool_tap.h"

constexpr std::size_t ecipher_kid_max = 200;
constexpr std::size_t ecipher_domnam_max = 100;
constexpr std::size_t capped_header_max = 2999;
constexpr double ecipher_filler_divisor = 16009.0;

std::string ecipher_header(const wxString& kid, const wxString& domnam, longnumber& Bx,
                           longnumber& By, const wxString& algo);

wxString header_refusal(const wxString& kid, const wxString& domnam, const std::string& header,
                        bool capped, bool stream_cipher);

// True for the base ciphers whose reader seeks "X:" within the first 1000
// bytes (the counter-mode and stream names).
bool is_stream_base_cipher(const wxString& algo);

bool draw_inner_random(pool_tap& tap, std::uint8_t out[30]);

wxString inner_head_name(const wxString& path);

std::uint64_t filler_blanks(unsigned r16, std::uint64_t length, unsigned r8);
bool draw_filler(pool_tap& tap, std::uint64_t length, std::uint64_t& z);

std::string inner_head(const std::uint8_t random[30], const wxString& name, std::uint64_t z);

bool agree_file_key(const ell_domain& dom, const ellpoint& Q, pool_tap& tap, ellpoint& B,
                    secure_bytes& key);
bool file_key_for(const ell_domain& dom, longnumber& d, const ellpoint& B, secure_bytes& key);
