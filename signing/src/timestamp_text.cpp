#include "signing/timestamp_text.h"

#include <ctime>

#include "common/text_utils.h"

namespace signing {

namespace {

// White space: ASCII, the space separators (Zs), line and paragraph
// separators. Control: C0, DEL, C1, and the bidirectional formatting
// controls, which could reorder what a reader sees.
bool breaks_word(wxUniChar::value_type c) {
  if (c <= 0x20 || (c >= 0x7f && c <= 0xa0)) return true;
  // No UTF-8 form (surrogates, beyond U+10FFFF): the time file could not
  // be written with it.
  if ((c >= 0xd800 && c <= 0xdfff) || c > 0x10ffff) return true;
  switch (c) {
    case 0x1680:  // ogham space mark
    case 0x180e:  // mongolian vowel separator (a space in older tables)
    case 0x202f:  // narrow no-break space
    case 0x205f:  // medium mathematical space
    case 0x3000:  // ideographic space
    case 0x2028:  // line separator
    case 0x2029:  // paragraph separator
    case 0x061c:  // arabic letter mark
    case 0x200e:  // left-to-right mark
    case 0x200f:  // right-to-left mark
    case 0xfeff:  // zero width no-break space (byte order mark)
      return true;
    default: break;
  }
  if (c >= 0x2000 && c <= 0x200a) return true;  // en quad .. hair space
  if (c >= 0x202a && c <= 0x202e) return true;  // embeddings and overrides
  if (c >= 0x2066 && c <= 0x2069) return true;  // isolates
  return false;
}

wxString formatted(std::int64_t seconds, const char* format) {
  const std::time_t t = std::time_t(seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return wxString();
  char buf[64];
  const std::size_t n = std::strftime(buf, sizeof buf, format, &local);
  return wxString::FromAscii(buf, n);
}

}  // namespace

wxString timing_word(const wxString& text) {
  wxString out;
  out.reserve(text.length());
  for (wxString::const_iterator it = text.begin(); it != text.end(); ++it) {
    const wxUniChar c = *it;
    out += breaks_word(c.GetValue()) ? wxUniChar('_') : c;
  }
  return out;
}

wxString timing_file_name(const wxString& path) {
  const size_t slash = path.find_last_of('/');
  return timing_word(slash == wxString::npos ? path : path.substr(slash + 1));
}

wxString local_date(std::int64_t seconds) { return formatted(seconds, "%Y-%m-%d"); }
wxString local_time(std::int64_t seconds) { return formatted(seconds, "%H:%M:%S"); }

wxString zone_abbreviation(std::int64_t seconds) {
  const std::time_t t = std::time_t(seconds);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return wxString();
  char buf[64];
  const std::size_t n = std::strftime(buf, sizeof buf, "%Z", &local);
  // The C library's abbreviation is in the locale's encoding.
  return wxString(buf, wxConvLibc, n);
}

wxString timing_text(const timing_fields& f, std::int64_t seconds) {
  wxString t = "Timestamping ";
  t += timing_file_name(f.stamped_path);
  t += " for ";
  t += timing_word(f.client);
  t += "\nat: ";
  t += local_date(seconds);
  t += " ";
  t += local_time(seconds);
  t += " ";
  t += timing_word(f.zone);
  t += " \nby ";
  t += timing_word(f.stamper);
  t += " using_key: ";
  t += timing_word(f.key_id);
  t += "\nComment: ";
  t += timing_word(f.comment);
  return t;
}

bool time_file_bytes(const wxString& timing, std::string& out) {
  out.clear();
  std::string text;
  if (!utf8_bytes(timing, text)) return false;
  out.reserve(text.size() + 2 * sizeof kStarLine + 4);
  out += kStarLine;
  out += "\n\n";
  out += text;
  out += kStarLine;
  out += "\n";
  return true;
}

wxString timestamp_path(const wxString& stamped) { return stamped + kStampExtension; }

}  // namespace signing
