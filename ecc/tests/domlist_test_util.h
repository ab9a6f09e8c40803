// Helpers of the stretching, domain-check, domain-list and key-record tests,
// beyond the common test helpers (recording reporter, temporary folder,
// primed pool, file helpers): the data folder of the tests and the names
// the tests use for the reporter's records.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "testsupport/files.h"
#include "testsupport/folders.h"
#include "testsupport/recording_reporter.h"
#include "testsupport/test_pool.h"

namespace dl_test {

using namespace testsupport;

inline std::string data_file(const std::string& name) {
  return std::string(QK_TEST_DATA) + "/" + name;
}

using message = recording_reporter::entry;
using progress_record = recording_reporter::gauge;

}  // namespace dl_test
