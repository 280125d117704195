// Debug console: options added by the game, listed and used by name.
#include "platform/debug_console.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using engine::DebugConsole;
using engine::Engine;
using Level = engine::log::Level;

namespace {
// Options are registered with a name and callbacks, and everything after that goes through the
// name: listing, reading, setting and running. The fixture backs one option of each kind with a
// plain member, so a test can compare what the console reports with what really changed. Holder
// has no behaviour; it exists to be the owner whose destruction takes an option away.
class Holder : public engine::Component {
  ENGINE_COMPONENT(Holder)
};

/// A console with one option of each kind over plain values.
struct ConsoleFixture : ::testing::Test {
  // The engine has to come before the console reference, which is initialised from it.
  Engine e;
  DebugConsole& console = e.service<DebugConsole>();
  int money = 7;
  bool tutorial = false;
  int resets = 0;

  // Runs before each test on a new fixture, so the values and the three options start out the same
  // every time.
  void SetUp() override {
    console.add_action("Set Level", "Reset", [this] { ++resets; });
    console.add_bool(
        "Set Level", "TutorialFinished", [this] { return tutorial; }, [this](bool v) { tutorial = v; });
    // Both callbacks clamp at zero, so the limit belongs to the option's own functions: setting -5
    // stores 0.
    console.add_int(
        "Settings", "Money", [this] { return money < 0 ? 0 : money; },
        [this](int v) { money = v < 0 ? 0 : v; });
  }
};
}  // namespace

TEST_F(ConsoleFixture, ListsOptionsInOrderWithCategoriesAndKinds) {
  auto options = console.options();
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0].name, "Reset");
  EXPECT_EQ(options[0].kind, DebugConsole::Kind::Action);
  EXPECT_EQ(options[1].category, "Set Level");
  EXPECT_EQ(options[1].kind, DebugConsole::Kind::Bool);
  EXPECT_EQ(options[2].kind, DebugConsole::Kind::Int);
  // Three options give two categories: a repeated one is listed once, in the order of first use.
  EXPECT_EQ(console.categories(), (std::vector<std::string>{"Set Level", "Settings"}));
}

TEST_F(ConsoleFixture, SetsReadsAndRunsByName) {
  EXPECT_EQ(console.get_int("Money"), 7);
  // True means that the option was found and its setter ran, not that the value was stored
  // unchanged.
  EXPECT_TRUE(console.set_int("Money", -5));
  EXPECT_EQ(money, 0);
  EXPECT_TRUE(console.set_bool("TutorialFinished", true));
  EXPECT_EQ(console.get_bool("TutorialFinished"), true);
  EXPECT_TRUE(console.run("Reset"));
  EXPECT_EQ(resets, 1);
}

TEST_F(ConsoleFixture, UnknownNamesAndWrongKindsAreRefusedWithAWarning) {
  engine::log::Capture log;
  EXPECT_FALSE(console.set_int("Cash", 3));
  EXPECT_FALSE(console.run("Money"));
  EXPECT_FALSE(console.set_bool("Money", true));
  // The wrong kind gives no value at all, so it cannot be mistaken for a real 0.
  EXPECT_EQ(console.get_int("Reset"), std::nullopt);
  EXPECT_EQ(money, 7);
  EXPECT_EQ(resets, 0);
  EXPECT_TRUE(log.has(Level::Warning, "'Cash': no such option"));
  EXPECT_TRUE(log.has(Level::Warning, "'Money': it is an integer option, not an action one"));
  // One warning for each of the four refused calls above, the read included.
  EXPECT_EQ(log.count(Level::Warning), 4u);
}

TEST_F(ConsoleFixture, ReAddingANameReplacesTheOptionInPlace) {
  int other = 0;
  console.add_action("Set Level", "Reset", [&other] { ++other; });
  console.run("Reset");
  EXPECT_EQ(resets, 0);
  EXPECT_EQ(other, 1);
  // Still three options, with the new one in the first place, so a listing keeps its order.
  EXPECT_EQ(console.options().size(), 3u);
  EXPECT_EQ(console.options()[0].name, "Reset");
}

TEST_F(ConsoleFixture, OptionsOfADestroyedOwnerAreGone) {
  auto& holder = e.create_object("GameData");
  auto& owner = holder.add_component<Holder>();
  int calls = 0;
  // The last argument ties the option to the component, so it goes when the owner is destroyed.
  console.add_action(
      "Level Manager", "FinishGame", [&calls] { ++calls; }, &owner);
  EXPECT_TRUE(console.has("FinishGame"));
  e.destroy(holder);
  e.tick(0.02f);
  engine::log::Capture log;
  EXPECT_FALSE(console.run("FinishGame"));
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(console.options().size(), 3u);
}

TEST_F(ConsoleFixture, ACallbackThatThrowsIsLogged) {
  // Getter and setter both throw, so reading and writing are each tried: one gives no value, the
  // other false, and each logs the failure once.
  console.add_int(
      "Settings", "Broken", []() -> int { throw std::runtime_error("store gone"); },
      [](int) { throw std::runtime_error("store gone"); });
  engine::log::Capture log;
  EXPECT_EQ(console.get_int("Broken"), std::nullopt);
  EXPECT_FALSE(console.set_int("Broken", 1));
  EXPECT_EQ(log.count(Level::Error, "debug console option 'Broken' failed: store gone"), 2u);
}

TEST(DebugConsole, InitialisesOnDemand) {
  Engine e;
  auto& console = e.service<DebugConsole>();
  EXPECT_FALSE(console.is_initialized());
  engine::log::Capture log;
  console.initialize();
  // The second call does nothing, which is why the message is counted once.
  console.initialize();
  EXPECT_TRUE(console.is_initialized());
  EXPECT_EQ(log.count(Level::Info, "debug console initialised"), 1u);
}
