// Counts the toolkit's assertions while it lives (instead of printing
// them), so that a test can show that no file content reaches one.
#pragma once

#include <wx/debug.h>

namespace testsupport {

class assert_watch {
public:
  assert_watch() : old_(wxSetAssertHandler(&assert_watch::on_assert)) { seen() = 0; }
  ~assert_watch() { wxSetAssertHandler(old_); }
  assert_watch(const assert_watch&) = delete;
  assert_watch& operator=(const assert_watch&) = delete;

  int count() const { return seen(); }

private:
  static int& seen() {
    static int n = 0;
    return n;
  }
  static void on_assert(const wxString&, int, const wxString&, const wxString&, const wxString&) {
    ++seen();
  }
  wxAssertHandler_t old_;
};

}  // namespace testsupport
