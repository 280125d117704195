#pragma once
// One workbench over the repository's assets for a whole test program: building the game scene is
// the dearest part of each editor service.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "editing/workbench.hpp"
#include "platform/log.hpp"
#include "support/level_authoring.hpp"

namespace testing_support {

class EditorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    engine::log::Capture quiet;
    bench_ = std::make_unique<Ravelio::Editing::Workbench>(repo_assets_dir());
  }
  static void TearDownTestSuite() { bench_.reset(); }
  static Ravelio::Editing::Workbench& bench() { return *bench_; }

  static std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  engine::log::Capture log;

 private:
  static inline std::unique_ptr<Ravelio::Editing::Workbench> bench_;
};

}  // namespace testing_support
