// The messages a recording reporter saw, as plain values that tests compare
// whole: kind, UTF-8 text and seconds. Questions and prompts are left out.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "testsupport/recording_reporter.h"

namespace testsupport {

struct shown {
  std::string kind;  // "throw", "news", "box", "titled"
  std::string text;
  int seconds;
  bool operator==(const shown& o) const {
    return kind == o.kind && text == o.text && seconds == o.seconds;
  }
};

inline std::ostream& operator<<(std::ostream& os, const shown& s) {
  return os << "{" << s.kind << ", \"" << s.text << "\", " << s.seconds << "}";
}

inline std::vector<shown> shown_log(const recording_reporter& rec) {
  std::vector<shown> v;
  for (const recording_reporter::entry& e : rec.log) {
    const char* kind = e.how == recording_reporter::entry::news     ? "news"
                       : e.how == recording_reporter::entry::thrown ? "throw"
                       : e.how == recording_reporter::entry::box    ? "box"
                       : e.how == recording_reporter::entry::titled ? "titled"
                                                                    : nullptr;
    if (kind == nullptr) continue;
    const wxScopedCharBuffer b = e.text.utf8_str();
    v.push_back({kind, std::string(b.data(), b.length()), e.seconds});
  }
  return v;
}

}  // namespace testsupport
