// The spin wheel on the authored screen: the pointer takes the slices' multipliers as the wheel turns;
// claiming stores the bonus, refusing the purse, and either reloads the game scene.
#include "progression/spin_wheel.hpp"

#include <climits>
#include <filesystem>
#include <fstream>

#include "content/spin_wheel_screen.hpp"
#include "core/game_scene_fixture.hpp"
#include "platform/error.hpp"
#include "platform/log.hpp"
#include "platform/resources.hpp"
#include "platform/text_format.hpp"
#include "platform/ui.hpp"
#include "support/temp_dir.hpp"

using Ravelio::Tools::SpinWheel::Handle;
using Ravelio::Tools::SpinWheel::SpinWheel;

class SpinWheelTest : public GameSceneTest {
 protected:
  /// The game scene with a purse that grew by `earned` since the level's start, and the wheel screen
  /// with these slices on its canvas.
  SpinWheel& open_wheel(int purse_at_start, int earned, const std::vector<std::string>& slices) {
    load();
    e->resources().add_template(Ravelio::Content::kSpinWheelTemplate,
                                Ravelio::Content::MakeSpinWheelTemplate(slices));
    data().Money(purse_at_start);
    data().SetInitials();
    data().Money(purse_at_start + earned);
    SpinWheel& wheel = Ravelio::Content::BuildSpinWheel(*e->find("Canvas"));
    e->tick(kFrame);
    return wheel;
  }
  /// Turns the wheel until the pointer reads `multiplier` (at most one turn).
  void turn_until(SpinWheel& wheel, float multiplier) {
    for (int i = 0; i < 100 && wheel.handle->multiplier != multiplier; ++i) e->tick(kFrame);
    ASSERT_EQ(wheel.handle->multiplier, multiplier);
    e->tick(kFrame);  // the texts follow in the frame
  }
  static std::string info(SpinWheel& w) { return w.infoText->text(); }
  static std::string bonus(SpinWheel& w) { return w.moneyText->text(); }
  static engine::Button& button(SpinWheel& w, const char* name) {
    return *w.object().find(name)->get_component<engine::Button>();
  }
  /// Ends the frame in which a choice was made; the game scene is built anew.
  void reload() {
    e->tick(kFrame);
    ASSERT_EQ(e->scene_index(), 1);
  }
};

TEST_F(SpinWheelTest, BeforeAnySliceTheWheelOffersTheEarningsOnce) {
  SpinWheel& w = open_wheel(100, 40, Ravelio::Content::DefaultWheelSlices());
  EXPECT_EQ(info(w), "Claim 1x");
  EXPECT_EQ(bonus(w), "+40");
}

TEST_F(SpinWheelTest, TheWheelTurnsHalfATurnPerSecond) {
  SpinWheel& w = open_wheel(0, 0, Ravelio::Content::DefaultWheelSlices());
  engine::Quat before = w.wheel->object().local_rotation();
  for (int i = 0; i < 25; ++i) e->tick(kFrame);  // 0.5 s
  EXPECT_TRUE(engine::near(w.wheel->object().local_rotation(),
                           before * engine::Quat::angle_axis(90, engine::Vec3::forward()), 1e-3f));
}

TEST_F(SpinWheelTest, ClaimingSliceThreeOnFortyEarnedStoresTheBonus) {
  SpinWheel& w = open_wheel(100, 40, {"3", "x2", "1.5x", "x4"});
  turn_until(w, 3);
  EXPECT_EQ(info(w), "Claim 3x");
  EXPECT_EQ(bonus(w), "+120");
  ASSERT_TRUE(button(w, "ClaimButton").click());
  EXPECT_FALSE(w.enabled());  // the wheel stops
  EXPECT_EQ(store().get_int("Money", -1), 140 + 120);
  ASSERT_TRUE(button(w, "RefuseButton").click());  // a late refusal must not undo the claim
  EXPECT_EQ(store().get_int("Money", -1), 260);
  reload();
  EXPECT_EQ(data().Money(), 260);
}

TEST_F(SpinWheelTest, RefusingStoresThePurseAsItIs) {
  SpinWheel& w = open_wheel(100, 40, {"3", "x2"});
  turn_until(w, 3);
  ASSERT_TRUE(button(w, "RefuseButton").click());
  EXPECT_TRUE(w.enabled());  // refusing does not stop the wheel; the scene load ends it
  EXPECT_EQ(store().get_int("Money", -1), 140);
  reload();
  EXPECT_EQ(data().Money(), 140);
}

TEST_F(SpinWheelTest, TheBonusIsTruncatedAndNeverLowersThePurse) {
  struct Case {
    const char* slice;
    int start, earned;
    const char* shown;
    int stored;
  };
  const Case cases[] = {
      {"1.5x", 0, 75, "+112", 75 + 112},
      {"x5", 200, 0, "+0", 200},   // nothing earned
      {"x3", 100, -40, "+0", 60},  // spent in the shop after the level's start
      {"x2.5", 0, 7, "+17", 7 + 17},
  };
  for (const Case& c : cases) {
    SpinWheel& w = open_wheel(c.start, c.earned, {c.slice, "x1"});
    float m = *Handle::SliceMultiplier(c.slice);
    turn_until(w, m);
    EXPECT_EQ(bonus(w), c.shown) << c.slice << " on " << c.earned;
    ASSERT_TRUE(button(w, "ClaimButton").click());
    EXPECT_EQ(store().get_int("Money", -1), c.stored) << c.slice << " on " << c.earned;
    e.reset();
  }
}

TEST_F(SpinWheelTest, AHugeBonusStopsAtTheTopOfThe32BitRange) {
  SpinWheel& w = open_wheel(1'000'000'000, 1'000'000'000, {"x5", "x1"});
  turn_until(w, 5);
  EXPECT_EQ(bonus(w), "+" + std::to_string(INT_MAX - 2'000'000'000));
  w.ButtonHandler();
  EXPECT_EQ(store().get_int("Money", -1), INT_MAX);
}

TEST(WheelSlices, TheMultiplierIsTheFirstNumberInTheNameAndAboveZero) {
  struct Case {
    const char* name;
    std::optional<float> multiplier;
  };
  const Case cases[] = {
      {"x2", 2.0f},         {"1.5x", 1.5f},          {"+3x", 3.0f},
      {"x.5", 0.5f},        {"x2 or x3", 2.0f},      {"Slice-2", std::nullopt},
      {"x0", std::nullopt}, {"-0.5x", std::nullopt}, {"Jackpot", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Handle::SliceMultiplier(c.name), c.multiplier) << c.name;
  // What the pattern itself reads: a sign only right before the number, a trailing point left out.
  const std::pair<const char*, std::optional<float>> numbers[] = {
      {"Slice-2", -2.0f}, {"x-.5", -0.5f}, {"+-3", -3.0f}, {"x2.", 2.0f}, {"a.b7.25c", 7.25f}, {"-x", std::nullopt},
  };
  for (const auto& [name, number] : numbers) EXPECT_EQ(Handle::NameNumber(name), number) << name;
  engine::text::set_decimal_separator(',');
  EXPECT_EQ(Handle::SliceMultiplier("x1.5"), 1.5f);  // the device's number format plays no part
  engine::text::set_decimal_separator('.');
}

TEST(WheelSlices, AnAuthoredSliceWithoutAMultiplierIsADataError) {
  try {
    (void)Ravelio::Content::MakeSpinWheelTemplate({"x2", "Slice-2", "x3"});
    ADD_FAILURE();
  } catch (const engine::DataError& e) {
    EXPECT_EQ(e.record(), "Slice-2");
    EXPECT_EQ(e.field(), "slices[1]");
  }
  EXPECT_THROW((void)Ravelio::Content::MakeSpinWheelTemplate({"x2"}), engine::DataError);
}

TEST_F(SpinWheelTest, ASliceWithoutAMultiplierIsReportedAndLeavesThePointerAsItWas) {
  SpinWheel& w = open_wheel(0, 10, {"x2", "x3"});
  // A slice renamed in the scene: reported when a wheel starts, skipped by the pointer.
  engine::Object& slice = *w.wheel->object().find("x2");
  slice.set_name("Slice-2");
  SpinWheel& second = Ravelio::Content::BuildSpinWheel(*e->find("Canvas"));
  second.wheel->object().child(0).set_name("Bonus");
  e->tick(kFrame);
  EXPECT_TRUE(log.has(engine::log::Level::Error, "spin wheel slice 'Bonus'"));
  turn_until(w, 3);
  for (int i = 0; i < 100; ++i) e->tick(kFrame);  // a full turn passes "Slice-2" again
  EXPECT_EQ(w.handle->multiplier, 3);
}

namespace {
/// The names of the slices of the wheel registered over `assets`, clockwise from the top.
std::vector<std::string> registered_slices(const std::filesystem::path& assets) {
  engine::Resources resources(assets);
  Ravelio::Content::RegisterSpinWheel(resources);
  const engine::Object* screen = resources.load_template(Ravelio::Content::kSpinWheelTemplate);
  std::vector<std::string> names;
  for (const auto& slice : screen->find("Wheel")->children()) names.push_back(slice->name());
  return names;
}
}  // namespace

TEST(WheelSlices, TheWheelTakesItsSlicesFromTheDesignerFileAndFallsBackOnAFault) {
  const std::filesystem::path dir = testing_support::temp_dir("wheel-slices");
  std::filesystem::create_directories(dir / "Data");
  EXPECT_EQ(registered_slices(dir), Ravelio::Content::DefaultWheelSlices());  // no file

  std::ofstream(dir / "Data/SpinWheel.json") << R"({"slices": ["x1.5", "x2", "x6"]})";
  EXPECT_EQ(registered_slices(dir), (std::vector<std::string>{"x1.5", "x2", "x6"}));

  std::ofstream(dir / "Data/SpinWheel.json") << R"({"slices": ["x1.5", "none"]})";
  engine::log::Capture log;
  EXPECT_EQ(registered_slices(dir), Ravelio::Content::DefaultWheelSlices());
  ASSERT_EQ(log.entries().size(), 1u);
  EXPECT_NE(log.entries()[0].text.find("SpinWheel.json"), std::string::npos) << log.entries()[0].text;
  EXPECT_NE(log.entries()[0].text.find("slices[1]"), std::string::npos) << log.entries()[0].text;
}

TEST(WheelSlices, TheShippedWheelIsValid) {
  const auto slices = Ravelio::Content::ReadWheelSlices(std::filesystem::path(RAVELIO_SOURCE_DIR) /
                                                        "assets" / Ravelio::Content::kWheelSlicesFile);
  EXPECT_GE(slices.size(), 2u);
  EXPECT_NO_THROW((void)Ravelio::Content::MakeSpinWheelTemplate(slices));
}
