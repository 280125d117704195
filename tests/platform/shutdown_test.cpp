// An engine kept in a static (as a fuzz target or an embedding keeps it) is torn down at exit, after
// statics that were first used later are gone: its teardown must reach none of them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/engine.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"

namespace {

[[noreturn]] void run_and_exit() {
  static std::unique_ptr<engine::Engine> kept = std::make_unique<engine::Engine>();
  // The engine's facilities are first used after it was built, so their statics come later.
  engine::Object& root = kept->create_object("root");
  root.create_child("child");
  root.set_active(false);
  root.set_active(true);
  kept->service<engine::Tweens>();
  kept->service<engine::EventSystem>();
  kept->tick(1.0f / 60);
  std::exit(0);
}

TEST(Shutdown, AnEngineHeldInAStaticTearsDownCleanlyAtExit) {
  // A fresh process, so that no earlier test has touched those statics yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(run_and_exit(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
