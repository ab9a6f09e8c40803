// libFuzzer target: the importers' reading of an unlocked private-key
// export body over any text, with both importers' d widths. Promises
// checked: every token read is one token within its width; when all four
// are read, the body the exporter writes from them reads back to the same
// tokens; a d token that parses is decoded as the importers decode it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/report.h"
#include "memory_file.h"
#include "keys/key_export_file.h"
#include "primitives/lonu_code.h"

namespace {

using fuzz::memory_file;
using fuzz::quiet_reporter;

void check(bool ok) {
  if (!ok) std::abort();
}

bool token(const std::string& s, std::size_t width) {
  if (s.empty() || s.size() > width) return false;
  for (char c : s)
    if (c == '\0' || std::strchr(" \t\n\v\f\r", c) != nullptr) return false;
  return true;
}

// The token as text, or empty when its bytes are no UTF-8.
wxString text_of(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

void one_width(const wxString& path, int d_width) {
  export_file::body b;
  export_file::body_got got;
  check(export_file::read_body(path, d_width, b, got));
  const std::size_t w = std::size_t(export_file::field_width);
  // A token read is text that encodes back to its bytes.
  if (got.id) check(token(b.id, w) && !text_of(b.id).empty());
  if (got.name) check(token(b.name, w) && !text_of(b.name).empty());
  if (got.domain) check(token(b.domain, w) && !text_of(b.domain).empty());
  if (got.d) {
    check(token(b.d_hex, std::size_t(d_width)));
    longnumber d;
    const wxString hex = text_of(b.d_hex);
    if (!hex.empty() && d.from_hex(hex)) {
      check(lonu_coded_length(hex) <= b.d_hex.size() / 2 + 1);
      // The importers decode what they read: any length and value the text
      // gives must be handled (refused or decoded), never overrun.
      static longnumber key;
      static const bool keyed = key.set_utf8("fuzzing key") == 1;
      check(keyed);
      d.lonu_decode(key, "Gruvs_o5", lonu_coded_length(hex));
    }
  }
  if (!got.all()) return;
  const wxString id = text_of(b.id), name = text_of(b.name), dom = text_of(b.domain),
                 d = text_of(b.d_hex);
  check(!id.empty() && !name.empty() && !dom.empty() && !d.empty());
  const std::string text = export_file::body_text(id, name, dom, d);
  memory_file out("exportbody", text.data(), text.size());
  export_file::body again;
  export_file::body_got got_again;
  check(export_file::read_body(out.path, d_width, again, got_again));
  check(got_again.all());
  check(again.id == b.id && again.name == b.name && again.domain == b.domain &&
        again.d_hex == b.d_hex);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static quiet_reporter reporter;
  msg_dialog_on = true;
  set_reporter(&reporter);
  memory_file in("exportbody", data, size);
  one_width(in.path, 2046);
  one_width(in.path, 2048);
  set_reporter(nullptr);
  return 0;
}

// The seeds of this target are committed as they were made, by hand and
// from the exporter's writer; there is nothing to regenerate.
void fuzz_write_seeds(const std::string&) {}
