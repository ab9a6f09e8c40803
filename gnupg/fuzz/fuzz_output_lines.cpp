// libFuzzer target: decoding and line splitting of a child's output. The
// input is fed in pieces whose sizes come from its first bytes. Promises
// checked: the lines are those of a one-shot feed; no line is empty or
// holds a line end; input that is valid UTF-8 comes back unchanged, line
// ends removed; once a byte is invalid the rest is read as ISO-8859-1, so
// every byte still stands for exactly one character there.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "gnupg/output_lines.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  wxArrayString whole;
  {
    output_lines dec;
    dec.feed(bytes, size, whole);
    dec.finish(whole);
  }
  wxArrayString pieces;
  {
    output_lines dec;
    std::size_t at = 0, k = 0;
    while (at < size) {
      const std::size_t piece = 1 + (size > 0 ? data[k++ % size] % 17 : 0);
      const std::size_t n = piece < size - at ? piece : size - at;
      dec.feed(bytes + at, n, pieces);
      at += n;
    }
    dec.finish(pieces);
  }
  check(whole == pieces);

  // The non-empty runs between line ends, as bytes.
  std::vector<std::string> segments(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (bytes[i] == '\n' || bytes[i] == '\r') {
      if (!segments.back().empty()) segments.emplace_back();
    } else {
      segments.back() += bytes[i];
    }
  }
  if (segments.back().empty()) segments.pop_back();
  check(whole.size() == segments.size());

  bool latin1 = false;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const wxString& line = whole[i];
    const std::string& seg = segments[i];
    check(!line.empty());
    check(line.Find('\n') == wxNOT_FOUND && line.Find('\r') == wxNOT_FOUND);
    if (latin1) {
      check(line.length() == seg.size());
      continue;
    }
    const std::size_t valid = utf8_valid_prefix(seg.data(), seg.size());
    const wxString head = wxString::FromUTF8(seg.data(), valid);
    if (valid == seg.size()) {
      const wxScopedCharBuffer back = line.utf8_str();
      check(std::string(back.data(), back.length()) == seg);
    } else {
      check(line.StartsWith(head));
      check(line.length() == head.length() + (seg.size() - valid));
      latin1 = true;
    }
  }
  return 0;
}

// The seeds of this target are committed as they were made, by hand and
// from the program's writers; there is nothing to regenerate.
void fuzz_write_seeds(const std::string&) {}
