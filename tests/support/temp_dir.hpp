#pragma once
#include <string>

namespace testing_support {

/// A fresh, empty folder for one test under the build's test-tmp folder (RAVELIO_TEST_TMP) or the
/// system temp folder; the name is made unique per process.
std::string temp_dir(const std::string& name);

}  // namespace testing_support
