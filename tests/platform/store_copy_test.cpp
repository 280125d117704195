// The store's copy elsewhere (on_written): handed the file's text after each successful write only.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/log.hpp"
#include "platform/store.hpp"
#include "support/temp_dir.hpp"

namespace {

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(StoreCopy, FollowsEverySuccessfulWriteAndNoFailedOne) {
  const std::filesystem::path dir = testing_support::temp_dir("store-copy");
  engine::KeyValueStore store(dir);
  std::vector<std::string> copies;
  store.on_written = [&](const std::string& text) { copies.push_back(text); };

  store.set_int("Money", 150);
  store.flush();
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0], read(store.path()));
  store.flush();
  EXPECT_EQ(copies.size(), 1u) << "nothing changed, nothing written";

  // A folder in place of the file makes the write fail (even for root).
  const auto blocker = store.path();
  std::filesystem::remove(blocker);
  std::filesystem::create_directories(blocker / "inside");
  store.set_int("Money", 200);
  {
    engine::log::Capture capture;
    store.flush();
    EXPECT_TRUE(capture.has(engine::log::Level::Error, "failed"));
  }
  EXPECT_EQ(copies.size(), 1u) << "a failed write is not handed on";
  std::filesystem::remove_all(blocker);
  store.flush();
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_NE(copies[1].find("200"), std::string::npos);
}

}  // namespace
