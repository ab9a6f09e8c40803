// Keeps the program's messages off a benchmark's table: news, thrown
// messages and boxes return at once and are counted in `shown`. Titled boxes
// print and yes-no questions get No, as with the headless reporter, unless
// the caller sets quiet_titled (they return at once too) or say_yes (every
// question gets Yes).
#pragma once

#include "common/report.h"

namespace bench_quiet {

class quiet_reporter : public headless_reporter {
public:
  int shown = 0;
  bool quiet_titled = false;
  bool say_yes = false;

  int news(const wxString&) override { return ++shown, 1; }
  int thrown(const wxString&, int) override { return ++shown, 1; }
  int box(const wxString&) override { return ++shown, 1; }
  int titled(const wxString& caption, const wxString& text) override {
    return quiet_titled ? 1 : headless_reporter::titled(caption, text);
  }
  int ask_yes_no(const wxString& question) override {
    return say_yes ? 1 : headless_reporter::ask_yes_no(question);
  }
};

}  // namespace bench_quiet
