// libFuzzer target: the timestamp checker's claimed-signer reader over any
// timestamp file. Promises checked: the reader agrees with a plain model of
// its rule (words of at most 1000 non-blank bytes; word 20 "by" gives word
// 21, else the first "by" among words 21 to 49 the word after it, else
// "unknown" with a warning); a warning always comes with "unknown".
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "signing/timestamp_read.h"

namespace {

bool blank(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The words as "%1000s" reads them, compared as C strings (up to a zero byte).
std::vector<std::string> words(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (true) {
    while (i < size && blank(data[i])) ++i;
    if (i >= size) break;
    std::string w;
    while (i < size && !blank(data[i]) && w.size() < 1000) w.push_back(char(data[i++]));
    out.push_back(std::string(w.c_str()));
  }
  return out;
}

wxString model(const std::vector<std::string>& w, bool& warned) {
  warned = false;
  auto word = [&w](std::size_t k) { return k <= w.size() ? w[k - 1] : std::string(); };
  if (w.size() >= 20) {
    if (word(20) == "by") {
      if (w.size() >= 21) return wxString::FromUTF8(word(21).c_str());
    } else {
      for (std::size_t k = 21; k <= 49 && k <= w.size(); ++k) {
        if (word(k) == "by") {
          if (w.size() >= k + 1) return wxString::FromUTF8(word(k + 1).c_str());
          break;
        }
      }
    }
  }
  warned = true;
  return signing::kSignerUnknown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::FILE* f = size == 0 ? std::tmpfile() : fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
  fuzz::promise(f != nullptr, "the input opens");
  const signing::claimed_signer got = signing::read_claimed_signer(f);
  std::fclose(f);
  bool warned = false;
  const wxString expected = model(words(data, size), warned);
  fuzz::promise((got.warning != nullptr) == warned, "a warning exactly when no name was found");
  fuzz::promise(got.name == expected, "the name the rule gives");
  if (got.warning != nullptr)
    fuzz::promise(got.name == signing::kSignerUnknown, "a warning comes with unknown");
  return 0;
}

void fuzz_write_seeds(const std::string& dir) {
  const fuzz::fs::path d(dir);
  fuzz::fs::create_directories(d);
  const std::string sig =
      "Domnam: p256r1\n r: 0a1b\n s: 2c3d \nHash: sha2 \n\nstamp_data: "
      "\n* ************************************************ \n\n";
  const std::string stars = "\n* ************************************************ \n";
  fuzz::put(d / "maker_form",
            sig +
                "Timestamping report.pdf for ACME_Ltd\nat: 2024-03-05 14:07:09 MEZ \nby "
                "Jane_Roe using_key: jr01\nComment: first_version" +
                stars);
  fuzz::put(d / "late_by",
            sig +
                "Timestamping report.pdf for ACME Ltd\nat: 2024-03-05 14:07:09 MEZ summer "
                "\nby Jane_Roe using_key: jr01\nComment: x" +
                stars);
  fuzz::put(d / "short", std::string("Domnam: p256r1\n r: 0a\n"));
  fuzz::put(d / "by_last", sig + "Timestamping f for c\nat: d t z \nby");
}
