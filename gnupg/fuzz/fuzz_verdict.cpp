// libFuzzer target: the judgement of a signature check over any gpg answer.
// The input's first line is the chosen key id; the lines up to one that
// reads "--" are gpg's status lines, the rest its messages (each as the
// runner stores them). Promises checked: an accepted verdict starts with
// "Signature verified!", needs a chosen id of 16 or 40 hex digits that
// stands, whatever the case, in a "[GNUPG:] GOODSIG" or "[GNUPG:] VALIDSIG"
// line, and no "BADSIG" or "ERRSIG" line before the first "GOODSIG" line;
// without status lines the verdict is left as it was.
#include <string>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "common/report.h"
#include "gnupg/gpg_file_ops.h"
#include "gnupg/output_lines.h"

namespace {

class quiet_reporter : public headless_reporter {
public:
  int news(const wxString&) override { return 1; }
  int thrown(const wxString&, int) override { return 1; }
};

void check(bool ok) {
  if (!ok) std::abort();
}

bool hex_id(const wxString& id) {
  if (id.length() != 16 && id.length() != 40) return false;
  for (wxUniChar c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static quiet_reporter reporter;
  msg_dialog_on = true;
  set_reporter(&reporter);
  wxArrayString lines;
  output_lines decoder;
  decoder.feed(reinterpret_cast<const char*>(data), size, lines);
  decoder.finish(lines);

  wxString key;
  wxArrayString out, err;
  bool in_err = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 0) {
      key = lines[i];
    } else if (!in_err && lines[i] == "--") {
      in_err = true;
    } else {
      (in_err ? err : out).Add(lines[i]);
    }
  }
  wxString verdict = "as before";
  const bool good = judge_signature(key, out, err, verdict);
  if (out.empty()) check(!good && verdict == "as before");
  if (good) {
    check(verdict.StartsWith("Signature verified!"));
    check(hex_id(key));
    bool seen = false;
    for (const wxString& line : out) {
      if (!line.Contains("GOODSIG")) {
        check(!line.Contains("BADSIG") && !line.Contains("ERRSIG"));
        continue;
      }
      break;
    }
    for (const wxString& line : out)
      if ((line.StartsWith("[GNUPG:] GOODSIG ") || line.StartsWith("[GNUPG:] VALIDSIG ")) &&
          line.Upper().Contains(key.Upper()))
        seen = true;
    check(seen);
  }
  set_reporter(nullptr);
  return 0;
}

// The seeds of this target are committed as they were made, by hand and
// from the program's writers; there is nothing to regenerate.
void fuzz_write_seeds(const std::string&) {}
