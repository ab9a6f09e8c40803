// The RARU cap: the cipher header hidden under a key stream, keyed from the
// recipient's point ("intrinsic") or from a password stretched with a salt.
//
// Capped file: [salt 256, password caps only] | primer 512 | header XOR
// stream through its first "X:" | body. No length or check value is added:
// a reader learns the kind only from the key text it is given.
//
// cap_prep(text, salt, counter, 512, key, stretchdom_1024, 13, 512, legacy)
//   key := kyprep (legacy) or keyprep_long with a 500,000-byte block of the
//   password and salt; then the counter is prepared (below).
// cap_prep_point(P, counter, 512, key, 512)
//   W := x's bytes | y's bytes (least significant first) | 00 00, developed
//   by dev_flight_3 (3 rounds, factor 1.5); key := its first 512 bytes,
//   zero-padded; then the counter.
// Counter: [primer | key] developed by dev_flight_3 (3 rounds, factor 3.5);
//   counter := bytes 256..767 of it.
// cap_stream: before every block counter += 1; block := bytes 256..767 of
//   k_develop_f4 over [counter | key] (2 rounds, code 13); the next block
//   only when another byte follows.
// decap_file(text, capped, snippet, end_mark, point, offset, legacy)
//   Writes the de-capped header through the end mark into a work file
//   beside the capped file (snippet, exclusive; removed on every failure)
//   and sets offset to where the body begins. 0 when the end mark does not
//   end within 2999 header bytes, the file ends first or a step fails.
// The cap key, counter and stream blocks live in secure memory.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <wx/string.h>

#include "bignum/longnumber.h"
#include "common/secure_mem.h"
#include "common/store_io.h"
#include "ecc/ellpoint.h"
#include "ecc/key_records.h"

constexpr int cap_salt_len = 256;
constexpr int cap_counter_len = 512;
constexpr int cap_key_len = 512;
constexpr int cap_stretch_factor = 13;
constexpr int cap_long_block = 500000;
constexpr std::uint64_t cap_header_limit = 2999;
constexpr int cap_end_mark_max = 50;
constexpr const char* intrinsic_cap_text = "intrinsic";

// The cap key of an encipherment, through the cap key question `ask`
// (1: answered). A typed password (anything but "intrinsic") is asked once
// more, the question preset to "intrinsic" again, and must come back the
// same: else "The two passwords differ!\naborting." (3 s). An empty one is
// refused ("Empty passphrase - aborting", 3 s). Any other answer shows
// `aborted` (3 s). True with text and legacy set; on false the text is
// wiped. Asked before anything is written.
bool ask_encipher_cap(const std::function<int(wxString& text, bool& legacy)>& ask,
                      wxString& text, bool& legacy, const wxString& aborted);

int cap_prep(const wxString& text, longnumber& salt, longnumber& counter, int counter_len,
             secure_bytes& key, const ell_domain& dom, int factor, int key_len, bool legacy);
int cap_prep_point(const ellpoint& P, longnumber& counter, int counter_len, secure_bytes& key,
                   int key_len);
int cap_prep_pubky(const ell_pubkey& pk, longnumber& counter, int counter_len, secure_bytes& key,
                   int key_len);

class cap_stream {
public:
  // counter: the prepared counter (counter_len bytes); key: the cap key.
  cap_stream(longnumber& counter, const secure_bytes& key);
  // The next stream byte; false when a block could not be developed (after
  // "Alert, keydevelop failed for cap!").
  bool next(std::uint8_t& out);

private:
  bool make_block();
  longnumber& counter_;
  const secure_bytes& key_;
  secure_bytes block_;
  int used_ = cap_counter_len;
};

// The header's bytes as the cap carries them: one per character, "?" for
// characters above 127 (no single-byte form under a UTF-8 locale).
std::string cap_header_bytes(const wxString& header);

int decap_file(const wxString& text, const wxString& capped, store_io::work_file& snippet,
               const wxString& end_mark, const ellpoint* point, std::uint64_t& offset,
               bool legacy);
