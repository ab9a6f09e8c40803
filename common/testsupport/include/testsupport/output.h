// What a call prints to standard output.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

// Runs f with standard output captured and gives what it printed.
std::string printed(const std::function<void()>& f);

}  // namespace testsupport
