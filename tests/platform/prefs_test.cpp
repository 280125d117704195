// The store as the engine's service: written at the end of a frame that changed it, and at shutdown.
#include "platform/prefs.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/recorder.hpp"

using namespace engine;

TEST(Prefs, WrittenAtTheEndOfAChangingFrameAndAtShutdown) {
  auto dir = testing_support::temp_dir("prefs");
  auto file = std::filesystem::path(dir) / "store.json";
  {
    Engine e(EngineConfig{dir, {}, 1});
    prefs(e).set_int("Money", 150);
    EXPECT_FALSE(std::filesystem::exists(file));
    e.tick(0.02f);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(KeyValueStore(dir).get_int("Money", 0), 150);
    auto stamp = std::filesystem::last_write_time(file);
    e.tick(0.02f);  // nothing changed: no write
    EXPECT_EQ(std::filesystem::last_write_time(file), stamp);
    prefs(e).set_float("Fire Rate", 0.5f);
  }
  EXPECT_EQ(KeyValueStore(dir).get_float("Fire Rate", 0), 0.5f);
}
