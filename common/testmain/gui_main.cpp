// Test main for GUI test programs: a real wxApp on a real (virtual) X
// display. Tests build dialogs, drive them with events queued on the main
// loop and check what they return.
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>

#include "common/report.h"

namespace {
class test_app : public wxApp {
public:
  bool OnInit() override { return true; }
};
}  // namespace

// The toolkit's own libraries keep caches and singletons for the life of the
// process and never free them; the leak checker of sanitizer builds is told
// to ignore what they allocate, and still checks everything else.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n"
         "leak:libglib-2.0.so\n"
         "leak:libgobject-2.0.so\n"
         "leak:libgio-2.0.so\n"
         "leak:libgtk-3.so\n"
         "leak:libgdk-3.so\n"
         "leak:libpango-1.0.so\n"
         "leak:libpangoft2-1.0.so\n"
         "leak:libpangocairo-1.0.so\n"
         "leak:libcairo.so\n"
         "leak:libX11.so\n"
         "leak:libharfbuzz.so\n"
         "leak:libatk-bridge-2.0.so\n"
         "leak:libatspi.so\n";
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Test discovery runs at build time, often without a display: listing
  // needs no toolkit.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  wxApp::SetInstance(new test_app);
  if (!wxEntryStart(argc, argv)) return 2;
  wxTheApp->CallOnInit();
  wxInitAllImageHandlers();
  msg_dialog_on = true;
  const int rc = RUN_ALL_TESTS();
  wxTheApp->OnExit();
  wxEntryCleanup();
  return rc;
}
