// The store as the engine's service: changes handed to the disk once they have waited a quarter
// second of play, save points at the end of their frame, everything at shutdown.
#include "platform/prefs.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/recorder.hpp"

using namespace engine;

namespace {
constexpr float kFrame = 1.0f / 60;
}

TEST(Prefs, ChangesWaitAQuarterSecondOfPlaySavePointsTheirFrameAndShutdownWritesTheRest) {
  auto dir = testing_support::temp_dir("prefs");
  {
    Engine e(EngineConfig{dir, {}, 1});
    auto& store = prefs(e);
    // A coin every frame for a second of play: four writes, each a quarter second after the first
    // change it carries.
    int handed_at[4] = {};
    int writes = 0;
    for (int frame = 1; frame <= 60; ++frame) {
      store.set_int("Money", frame);
      e.tick(kFrame);
      if (static_cast<int>(store.states_handed_over()) > writes) handed_at[writes++] = frame;
    }
    EXPECT_EQ(writes, 4);
    EXPECT_EQ(handed_at[0], 15);
    EXPECT_EQ(handed_at[1], 30);
    EXPECT_EQ(handed_at[3], 60);
    store.wait_until_written(store.states_handed_over());
    EXPECT_EQ(KeyValueStore(dir).get_int("Money", 0), 60);

    e.tick(kFrame);  // nothing changed: nothing handed over
    EXPECT_EQ(store.states_handed_over(), 4u);

    // A save point goes at the end of its own frame, with what changed before it.
    store.set_int("Money", 100);
    e.tick(kFrame);
    store.set_int("LastLevel", 1);
    store.save_point();
    e.tick(kFrame);
    EXPECT_EQ(store.states_handed_over(), 5u);
    store.wait_until_written(5);
    KeyValueStore restart(dir);
    EXPECT_EQ(restart.get_int("LastLevel", 0), 1);
    EXPECT_EQ(restart.get_int("Money", 0), 100);

    store.set_float("Fire Rate", 0.5f);
  }
  EXPECT_EQ(KeyValueStore(dir).get_float("Fire Rate", 0), 0.5f);
}
