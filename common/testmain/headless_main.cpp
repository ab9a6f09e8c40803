// Test main for headless test programs: the base library is initialised
// (threads, strings, files) and the message boxes are switched off, so every
// report is printed instead of shown.
#include <gtest/gtest.h>
#include <wx/init.h>

#include "common/report.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  wxInitializer init(argc, argv);
  if (!init.IsOk()) return 2;
  msg_dialog_on = false;
  set_reporter(nullptr);
  return RUN_ALL_TESTS();
}
