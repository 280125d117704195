/*
 * Creates an empty per-process folder for a test and returns its path.
 */
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "support/temp_dir.hpp"

namespace testing_support {

std::string temp_dir(const std::string& name) {
  const char* root = std::getenv("RAVELIO_TEST_TMP");
  std::filesystem::path base = root ? std::filesystem::path(root) : std::filesystem::temp_directory_path();
  auto dir = base / (name + "-" + std::to_string(::getpid()));
  // Asking for the same name twice in one process gives the same path, so earlier contents go
  // first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

}  // namespace testing_support
