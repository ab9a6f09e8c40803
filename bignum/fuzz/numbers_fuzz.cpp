// The number readers: number files (read_lonufil), hexadecimal text
// (from_hex) and decimal text (from_dec). The first input byte picks the
// row, the rest is the file or the text.
//
// Promises: reading a number file changes no file, and a number read is
// written and read back to the same value; hexadecimal text gives the value
// of its hexadecimal digits (every other character skipped) and its
// to_hex form reads back to that value; a number read from decimal digits
// prints back as those digits without leading zeros.
#include <string>

#include "bignum/longnumber.h"
#include "fuzz_support.h"

namespace {

using namespace fuzz;

enum row { number_file, hex_text, dec_text, row_count };

constexpr std::size_t text_max = 4000;  // the conversions are quadratic

wxString text_of(const std::uint8_t* data, std::size_t size) {
  const char* c = reinterpret_cast<const char*>(data);
  wxString s = wxString::FromUTF8(c, size);
  if (s.empty() && size > 0) s = wxString(c, wxConvISO8859_1, size);
  return s;
}

std::string hex(longnumber& x) {
  wxString h;
  promise(x.to_hex(h, false) == 1, "a number prints as hexadecimal");
  return h.ToStdString();
}

// The hexadecimal digits of a text, lowercase, leading zeros dropped.
std::string digits_of(const wxString& s, bool decimal) {
  std::string d;
  for (wxUniChar c : s) {
    const wxUint32 u = c.GetValue();
    const bool dig = u >= '0' && u <= '9';
    const bool hx = (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    if (dig || (!decimal && hx)) d += char(u >= 'A' && u <= 'F' ? u - 'A' + 'a' : u);
  }
  const std::size_t nz = d.find_first_not_of('0');
  return nz == std::string::npos ? "0" : d.substr(nz);
}

void read_number_file(const std::uint8_t* data, std::size_t size) {
  work_dir& w = work_dir::get();
  const fs::path file = w / "number.lonu";
  put(file, data, size);
  const snapshot before = take_snapshot(w.path());
  longnumber x;
  recording_reporter rep;
  const int r = x.read_lonufil(wxString::FromUTF8(file.string()));
  promise(take_snapshot(w.path()) == before, "reading a number file changes no file");
  if (r != 1) {
    promise(size == 0 || size > longnumber::lonufil_max_bytes,
            "a number file of 1 to 60000 bytes reads");
    return;
  }
  if (size >= 16384) return;  // beyond to_hex
  const fs::path again = w / "again.lonu";
  promise(x.write_lonufil(wxString::FromUTF8(again.string())) == 1, "a number read is written");
  longnumber y;
  promise(y.read_lonufil(wxString::FromUTF8(again.string())) == 1, "a number written reads");
  promise(hex(x) == hex(y), "a number file reads back to the same value");
}

void read_hex(const std::uint8_t* data, std::size_t size) {
  if (size > text_max) return;
  const wxString text = text_of(data, size);
  longnumber x;
  recording_reporter rep;
  if (x.from_hex(text) != 1) return;
  const std::string h = hex(x);
  const std::string want = digits_of(text, false);
  promise(digits_of(wxString(h), false) == want, "hexadecimal text gives the value of its digits",
          h + " / " + want);
  longnumber y;
  promise(y.from_hex(h) == 1 && hex(y) == h, "to_hex reads back to the same value");
}

void read_dec(const std::uint8_t* data, std::size_t size) {
  if (size > text_max) return;
  const wxString text = text_of(data, size);
  longnumber x;
  recording_reporter rep;
  if (x.from_dec(text) != 1) return;
  wxString back;
  promise(x.to_dec(back) == 1, "a number prints as decimal");
  bool only_digits = !text.empty();
  for (wxUniChar c : text) only_digits = only_digits && c >= '0' && c <= '9';
  if (only_digits)
    promise(back.ToStdString() == digits_of(text, true), "decimal digits print back as read",
            back.ToStdString());
  longnumber y;
  promise(y.from_dec(back) == 1, "to_dec reads back");
  promise(hex(x) == hex(y), "to_dec reads back to the same value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return run_picked(data, size, [](std::uint8_t pick, const std::uint8_t* text, std::size_t n) {
    switch (pick % row_count) {
      case number_file: read_number_file(text, n); break;
      case hex_text: read_hex(text, n); break;
      default: read_dec(text, n); break;
    }
  });
}

// Number files written by write_lonufil, and the hexadecimal and decimal
// texts that to_hex and to_dec print, for a few values.
void fuzz_write_seeds(const std::string& dir) {
  work_dir& w = work_dir::get();
  w.clean();
  const char* const values[] = {"0", "1", "ff", "100", "1b9dc1440ba0b5b13f6608e30ffc15d8b5b69b7fc77fa8af",
                                "a9fb57dba1eea9bc3e660a909d838d726e3bf623d52620282013481d1f6e5377"};
  int i = 0;
  for (const char* v : values) {
    longnumber x;
    x.from_hex(v);
    const fs::path f = w / "n.lonu";
    promise(x.write_lonufil(wxString::FromUTF8(f.string())) == 1, "a seed is written");
    write_seed(dir, "lonufil_" + std::to_string(i), number_file, get(f));
    wxString h, d;
    x.to_hex(h, false);
    x.to_dec(d);
    const std::string hs = h.ToStdString(), ds = d.ToStdString();
    write_seed(dir, "hex_" + std::to_string(i), hex_text, bytes(hs.begin(), hs.end()));
    write_seed(dir, "dec_" + std::to_string(i), dec_text, bytes(ds.begin(), ds.end()));
    ++i;
  }
  w.clean();
}
