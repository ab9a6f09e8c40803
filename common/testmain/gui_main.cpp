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
