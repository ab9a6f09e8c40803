/*
 * Wraps a call in GoogleTest's stdout capture, which cannot be nested.
 */
#include "testsupport/output.h"

#include <gtest/gtest.h>

namespace testsupport {

std::string printed(const std::function<void()>& f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

}  // namespace testsupport
