// libFuzzer target: the signature text reader over any bytes, with the
// verifier's widths and the timestamp checker's.
// Promises checked: the fields are read in order (a failed field leaves it
// and every later token empty, the earlier ones stored); every stored token
// holds no white space and fits its width (it is empty only when the input
// held a NUL byte, where the C string ends); a fully read text
// whose names decode gives numbers and names that the writer writes and the
// reader reads back to the same names and numbers.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "bignum/longnumber.h"
#include "fuzz_support.h"
#include "signing/signature_text.h"

namespace {

using signing::signature_field;

struct closer {
  void operator()(std::FILE* f) const {
    if (f != nullptr) std::fclose(f);
  }
};

signing::signature_read read_bytes(const std::string& text, const signing::signature_widths& w) {
  std::string copy = text;
  std::unique_ptr<std::FILE, closer> f(copy.empty() ? std::fopen("/dev/null", "rb")
                                                    : fmemopen(copy.data(), copy.size(), "rb"));
  return signing::read_signature(f.get(), w);
}

bool token_ok(const std::string& t, int width, bool has_nul) {
  if ((t.empty() && !has_nul) || t.size() > std::size_t(width)) return false;
  for (unsigned char c : t)
    if (std::isspace(c)) return false;
  return true;
}

int order(signature_field f) { return int(f); }

void check_read(const signing::signature_read& got, const signing::signature_widths& w,
                bool has_nul) {
  const std::string* tokens[] = {&got.domain_bytes, &got.r_hex, &got.s_hex, &got.hash_bytes};
  const int widths[] = {w.domain, w.r, w.s, w.hash};
  const int failed = got.ok() ? 5 : order(got.failed);
  for (int i = 0; i < 4; ++i) {
    const int field = i + 1;
    if (field < failed)
      fuzz::promise(token_ok(*tokens[i], widths[i], has_nul), "a stored token is one word within its width");
    else
      fuzz::promise(tokens[i]->empty(), "no token after the failed field");
  }
  longnumber r(8), s(8);
  fuzz::promise(got.numbers(r, s) == (failed > order(signature_field::s)),
                "numbers exist exactly when r and s were read");
}

void check_round_trip(const signing::signature_read& got, const signing::signature_widths& w) {
  if (!got.ok()) return;
  const wxString domain = got.domain_name(), hash = got.hash_name();
  if (domain.empty() || hash.empty()) return;
  longnumber r(8), s(8);
  got.numbers(r, s);
  std::string text;
  fuzz::promise(signing::signature_text(domain, r, s, hash, text), "the writer takes read names");
  const signing::signature_read again = read_bytes(text, w);
  fuzz::promise(again.ok(), "the written text reads back", text);
  fuzz::promise(again.domain_bytes == got.domain_bytes && again.hash_bytes == got.hash_bytes,
                "names read back unchanged");
  longnumber r2(8), s2(8);
  again.numbers(r2, s2);
  fuzz::promise(r2.compare(r) == 0 && s2.compare(s) == 0, "numbers read back unchanged");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::init_toolkit();
  fuzz::recording_reporter quiet;  // from_hex's notes about tokens without digits
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const auto& w : {signing::kVerifierWidths, signing::kTimestampWidths}) {
    const signing::signature_read got = read_bytes(text, w);
    check_read(got, w, text.find('\0') != std::string::npos);
    check_round_trip(got, w);
  }
  return 0;
}

// Seeds: written signatures of a few shapes, and the reading variants the
// format allows (CR LF, extra blanks, trailing text) or refuses (a long
// domain name, a cut file).
void fuzz_write_seeds(const std::string& dir) {
  fuzz::init_toolkit();
  auto written = [](const char* domain, const char* rh, const char* sh, const char* hash) {
    longnumber r(8), s(8);
    r.from_hex(rh);
    s.from_hex(sh);
    std::string out;
    signing::signature_text(domain, r, s, hash, out);
    return out;
  };
  const std::string plain =
      written("p256r1", "0ad0a7c184c9c7bede33742ed61bfa76fdc2f969712f74f57d629c172577dae3",
              "2db522ff5c139da0205f72e5dc7bd24aa5067c7b8b619a17a7ff986fa0be531d", "sha2");
  std::string crlf;
  for (char c : plain) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  const std::string seeds[] = {
      plain,
      written("brenic_768_1", "01", "ff", "Gruvs_lx3"),
      written("p256r1", "0", "0", "Yeffg_7_1"),
      crlf,
      "Domnam:   p256r1 \n\n\t r: 12ab\n  s: 34cd \nHash: JH trailing text\n",
      written(std::string(51, 'n').c_str(), "01", "02", "sha4"),
      written(std::string(100, 'm').c_str(), std::string(500, 'a').c_str(), "02", "skein"),
      plain.substr(0, plain.size() / 2),
      "Domnam: \xc3\xa4rger\n r: 1\n s: 2 \nHash: Gruvs_b ",
  };
  int i = 0;
  for (const std::string& s : seeds) fuzz::put(fuzz::fs::path(dir) / ("seed" + std::to_string(i++)), s);
}
