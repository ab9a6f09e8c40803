#include "common/text_utils.h"

#include <algorithm>

void reverse_wxstring(wxString& text) {
  const std::size_t n = text.length();
  for (std::size_t i = 0; i < n / 2; ++i) {
    const wxUniChar c = text[i];
    text[i] = text[n - 1 - i];
    text[n - 1 - i] = c;
  }
}

int split_string(const wxString& text, wxArrayString& fields, wxUniChar separator) {
  fields.Clear();
  wxString field;
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
    if (*it == separator) {
      if (!field.empty()) {
        fields.Add(field);
        field.clear();
      }
    } else {
      field += *it;
    }
  }
  if (!field.empty()) fields.Add(field);
  return int(fields.GetCount());
}

void clean_blanks(const wxString& text, wxString& result) {
  wxString copy = text;
  copy.Trim(true).Trim(false);
  wxString out = copy.Left(2);
  wxString rest = copy.Mid(2);
  for (;;) {
    const std::size_t blank = rest.find(' ');
    if (blank == wxString::npos) break;
    // The rest now starts at the next word; it is searched again from there,
    // so a one-letter word hands over the blank that follows it.
    rest = rest.Mid(blank);
    rest.Trim(false);
    if (rest.empty()) break;
    out += rest.Left(2);
  }
  result = out;
}

int hex_value(int digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return -1;
}

int read_hex_bytes(std::FILE* file, std::uint8_t* buffer, int count) {
  if (count <= 0) return 0;
  int stored = 0;
  char pair[3];
  while (stored < count) {
    // Skips white space, then takes up to two characters that are not.
    if (std::fscanf(file, " %2s", pair) != 1) break;
    const int hi = hex_value(static_cast<unsigned char>(pair[0]));
    if (hi < 0 || pair[1] == '\0') break;
    const int lo = hex_value(static_cast<unsigned char>(pair[1]));
    if (lo < 0) break;
    buffer[stored++] = std::uint8_t(16 * hi + lo);
  }
  std::reverse(buffer, buffer + stored);
  return stored;
}

int is_small_prime(std::int32_t a) {
  if (a == 2 || a == 3 || a == 5 || a == 7 || a == 11) return 1;
  if (a == 4) return 0;
  // Only prime divisors are tried. Divisibility is tested first: it is cheap,
  // and the recursive test is needed only for the divisors that hit.
  for (std::int64_t b = 2; b * b <= a; ++b) {
    if (a % b == 0 && is_small_prime(std::int32_t(b)) == 1) return 0;
  }
  return 1;
}

namespace {

// The toolkit's encoder asserts on characters beyond the Unicode range
// instead of refusing them quietly.
bool encodable(const wxString& text) {
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    if (wxUint32((*it).GetValue()) > 0x10FFFFu) return false;
  return true;
}

}  // namespace

bool utf8_bytes(const wxString& text, std::string& bytes) {
  bytes.clear();
  if (text.empty()) return true;
  if (!encodable(text)) return false;
  const wxScopedCharBuffer b = text.utf8_str();
  if (b.data() == nullptr || b.length() == 0) return false;
  bytes.assign(b.data(), b.length());
  return true;
}

bool utf8_exact(const char* bytes, std::size_t count, wxString& text) {
  text.clear();
  if (count == 0) return true;
  if (bytes == nullptr) return false;
  const wxString decoded = wxString::FromUTF8(bytes, count);
  std::string back;
  if (decoded.empty() || !utf8_bytes(decoded, back)) return false;
  if (back.size() != count || back.compare(0, count, bytes, count) != 0) return false;
  text = decoded;
  return true;
}
