#include "keys/key_export_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/text_utils.h"
#include "ecc/scan_io.h"
#include "login/record_scan.h"

namespace export_file {

namespace {

// True when the first `n` bytes of the file hold a zero byte.
bool zero_byte_within(std::FILE* f, std::uint64_t n) {
  if (std::fseek(f, 0, SEEK_SET) != 0) return true;
  char block[4096];
  while (n > 0) {
    const std::size_t want = std::size_t(n < sizeof block ? n : sizeof block);
    const std::size_t got = std::fread(block, 1, want, f);
    if (got == 0) return true;
    if (std::memchr(block, 0, got) != nullptr) return true;
    n -= got;
  }
  return false;
}

std::string utf8_of(const wxString& s) {
  const wxScopedCharBuffer b = s.utf8_str();
  return std::string(b.data(), b.length());
}
}  // namespace

header_end read_header(const wxString& path, header& out) {
  ecc_io::c_file f = ecc_io::open_file(path, "r");
  if (!f) return header_end::no_file;
  ecc_io::field_scan salt("salt: ", field_width, " "), algo("algo: ", field_width, " "),
      dom("", field_width, " ");
  wxString text;
  if (!salt.read(f.get()) || !utf8_exact(salt.value(), std::strlen(salt.value()), text) ||
      !out.salt.from_hex(text))
    return header_end::salt;
  if (!algo.read(f.get()) || !utf8_exact(algo.value(), std::strlen(algo.value()), out.cipher))
    return header_end::algo;
  if (std::fscanf(f.get(), "stretch: %i ", &out.stretch) != 1 || out.stretch < 1 ||
      out.stretch > stretch_max)
    return header_end::stretch;
  if (!dom.read(f.get()) || !utf8_exact(dom.value(), std::strlen(dom.value()), out.domain))
    return header_end::domain;
  // Only what the fields were read from counts: a head without its mark
  // runs on into the cipher text.
  const long used = std::ftell(f.get());
  if (used < 0 || zero_byte_within(f.get(), std::uint64_t(used))) return header_end::salt;
  return header_end::ok;
}

bool read_body(const wxString& path, int d_width, body& out, body_got& got) {
  record_scan::reader r(path);
  if (!r.is_open()) return false;
  // An id "\0\0x" would be read as an empty one, "ab\0cd" as "ab": a body
  // holding a zero byte is read as holding nothing.
  if (ecc_io::holds_zero_byte(path)) {
    got = body_got{};
    return true;
  }
  // A token counts as read only when its bytes are text that encodes back
  // to them: what is stored or shown must be what the file holds.
  wxString scratch;
  const auto take = [&](const char* label, int width, std::string& token) {
    return r.field(label, width, &token) == 1 && utf8_exact(token, scratch);
  };
  got.id = take("id:", field_width, out.id);
  got.name = take("fullnam:", field_width, out.name);
  got.domain = take("domnam:", field_width, out.domain);
  // d is the last field: a longer token would be taken cut, silently giving
  // another number. One byte more than the width tells it.
  got.d = take("d:", d_width + 1, out.d_hex) && out.d_hex.size() <= std::size_t(d_width);
  return true;
}

std::string header_text(const wxString& salt_hex, const wxString& cipher, int stretch,
                        const wxString& domain) {
  return "salt: " + utf8_of(salt_hex) + " \nalgo: " + utf8_of(cipher) +
         " \nstretch: " + std::to_string(stretch) + " " + utf8_of(domain) + " \n";
}

std::string body_text(const wxString& id, const wxString& holder, const wxString& domain,
                      const wxString& d_hex) {
  return "id: " + utf8_of(id) + " \nfullnam: " + utf8_of(holder) + " \ndomnam: " +
         utf8_of(domain) + " \nd: " + utf8_of(d_hex) + " ";
}

}  // namespace export_file
