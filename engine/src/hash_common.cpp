/*
 * Fills short blocks, combines buffers, loads texts and digests into a longnumber, and makes the
 * path and name checks. No state is kept between calls: each function works on the caller's
 * arguments.
 */
#include "hash_common.h"

#include <wx/filefn.h>
#include <wx/intl.h>

#include "bignum/longnumber.h"
#include "engine/file_hash.h"
#include "engine_report.h"

const char* const empty_file_dummy =
    "Empty File. Inserting dummy value for empty file. This is a very short value compared to "
    "the regular value!";

namespace eng {

// The k bytes read are never changed, so they stay the source throughout. With k = 3 and L = 8,
// bytes 3 to 7 become 3^b0, 4^b1, 5^b2, 6^b0 and 7^b1.
void pad_block(std::uint8_t* block, std::uint32_t k, std::uint32_t L) {
  std::uint32_t j = 0;  // i mod k, kept without a division per byte
  for (std::uint32_t i = k; i < L; ++i) {
    block[i] = std::uint8_t(i) ^ block[j];
    if (++j == k) j = 0;
  }
}

void mirror_xor(std::uint8_t* A, const std::uint8_t* X, std::uint32_t L) {
  const std::uint8_t* x = X + L;
  for (std::uint32_t i = 0; i < L; ++i) A[i] ^= *--x;
}

void set_empty_dummy(longnumber& result) { result.set_utf8(wxString::FromUTF8(empty_file_dummy)); }

void set_digest_bytes(longnumber& result, const std::uint8_t* digest, std::uint32_t n) {
  result.setzero();
  std::memcpy(result.buf, digest, n);
  result.counted = 0;
  result.setsize(true);
}

bool digest_path_ok(const wxString& path, bool show) {
  if (path.length() <= std::size_t(max_digest_path_chars)) return true;
  report_news(show,
              _("Alert! Filename excessively long\n truncating!\nmust check for malicious attack!"));
  return false;
}

bool digest_file_exists(const wxString& path, bool show) {
  if (wxFileExists(path)) return true;
  report_news(show, _("File: ") + path + _(" is not readable"));
  return false;
}

bool name_is(const wxString& name, const char* literal) {
  // The literal is translated before comparing, so name must be in the language now in use.
  return name == wxGetTranslation(wxString::FromUTF8(literal));
}

}  // namespace eng
