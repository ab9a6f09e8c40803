/*
 * Reads labelled, whitespace-separated fields from a text file, one scanf call per field, and
 * tells a match from a mismatch and from the end of the file. The calls share one stream position,
 * so fields must be asked for in file order. The token buffer is kept between calls and wiped
 * before it is replaced or released.
 */
#include "login/record_scan.h"

#include <vector>

#include "common/secure_mem.h"
#include "common/store_io.h"

namespace record_scan {

namespace {
constexpr std::size_t format_bytes = 64;
}

reader::reader(const wxString& path) {
  const std::string local = store_io::local(path);
  if (!local.empty()) f_ = std::fopen(local.c_str(), "r");
}

reader::~reader() {
  if (f_ != nullptr) std::fclose(f_);
  if (!token_.empty()) secure_wipe(token_.data(), token_.size());
}

// Gives 1 for a match, 0 for a mismatch and -1 at the end of input or without a file. The label
// becomes part of a scanf format, so it must be short enough for the buffer and free of percent
// signs.
int reader::field(const char* label, int width, std::string* out) {
  if (f_ == nullptr) return -1;
  char format[format_bytes];
  int end = -1;
  int rc;
  if (width > 0) {
    // Label "id:" with width 20 gives " id: %20s%n". scanf does not count %n in its result, but it
    // sets end only when everything before it matched.
    std::snprintf(format, sizeof format, " %s %%%ds%%n", label, width);
    if (token_.size() < std::size_t(width) + 1) {
      if (!token_.empty()) secure_wipe(token_.data(), token_.size());
      token_.assign(std::size_t(width) + 1, '\0');
    }
    token_[0] = '\0';
    rc = std::fscanf(f_, format, token_.data(), &end);
    if (end >= 0) {
      if (out != nullptr) out->assign(token_.data());
      return 1;
    }
  } else {
    // The suppressed %*s adds nothing to scanf's count, so a match returns 0 just like a mismatch.
    // Only end tells them apart.
    std::snprintf(format, sizeof format, " %s %%*s%%n", label);
    rc = std::fscanf(f_, format, &end);
    if (end >= 0) {
      if (out != nullptr) out->clear();
      return 1;
    }
  }
  return rc == EOF ? -1 : 0;
}

int reader::field_whole(const char* label, int width, std::string* out) {
  if (width <= 0) return field(label, width, out);
  std::string token;
  // One character more than allowed is requested to expose an overlong token. With width 8, a
  // 12-character token yields 9 characters and too_long, and the other 3 stay in the stream.
  const int got = field(label, width + 1, &token);
  if (got == 1 && token.size() > std::size_t(width)) {
    if (out != nullptr) *out = std::move(token);
    return too_long;
  }
  if (got == 1 && out != nullptr) *out = std::move(token);
  return got;
}

bool reader::only_space_left() {
  if (f_ == nullptr) return true;
  int c;
  do {
    c = std::fgetc(f_);
  } while (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f');
  if (c == EOF) return true;
  std::ungetc(c, f_);
  return false;
}

bool reader::skip_char() { return f_ != nullptr && std::fgetc(f_) != EOF; }

}  // namespace record_scan
