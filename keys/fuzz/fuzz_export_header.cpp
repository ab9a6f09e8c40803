// libFuzzer target: the importers' reading of a private-key export's head
// (the bytes before the mark) over any text. Promises checked: a head that
// reads has a stretch factor of 1 to stretch_max and one-token fields of at most
// 400 bytes, and the head the exporter writes from those values reads back
// to the same values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/report.h"
#include "memory_file.h"
#include "keys/key_export_file.h"

namespace {

using fuzz::memory_file;
using fuzz::quiet_reporter;

void check(bool ok) {
  if (!ok) std::abort();
}

bool one_token(const wxString& s) {
  const wxScopedCharBuffer b = s.utf8_str();
  if (b.length() == 0 || b.length() > std::size_t(export_file::field_width)) return false;
  for (std::size_t i = 0; i < b.length(); ++i)
    if (std::strchr(" \t\n\v\f\r", b.data()[i]) != nullptr) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static quiet_reporter reporter;
  msg_dialog_on = true;
  set_reporter(&reporter);
  memory_file in("exporthead", data, size);
  export_file::header h;
  if (export_file::read_header(in.path, h) == export_file::header_end::ok) {
    check(h.stretch >= 1 && h.stretch <= export_file::stretch_max);
    // Tokens that are no exact UTF-8 text are not read, so these are text.
    check(one_token(h.cipher) && one_token(h.domain));
    {
      wxString salt_hex;
      check(h.salt.to_hex(salt_hex, false) == 1);
      const std::string text = export_file::header_text(salt_hex, h.cipher, h.stretch, h.domain);
      memory_file out("exporthead", text.data(), text.size());
      export_file::header again;
      check(export_file::read_header(out.path, again) == export_file::header_end::ok);
      check(again.cipher == h.cipher && again.domain == h.domain && again.stretch == h.stretch);
      check(again.salt.compare(h.salt) == 0);
    }
  }
  set_reporter(nullptr);
  return 0;
}

// The seeds of this target are committed as they were made, by hand and
// from the exporter's writer; there is nothing to regenerate.
void fuzz_write_seeds(const std::string&) {}
