// Speed modifiers: the strip lies at world y 0.175, paints itself by the sign of its multiplier, gives
// the hand its speed, takes its multiplier from a level file, and reports a multiplier of 0.
#include "track/speed_modifier.hpp"

#include <gtest/gtest.h>

#include "level/level_data.hpp"
#include "level/level_editor.hpp"
#include "platform/physics.hpp"
#include "track/obstacle_fixture.hpp"

using namespace obstacle_test;
using engine::Color;
using engine::Vec3;
using engine::Vec4;
using engine::log::Level;
using Ravelio::SpeedModifier;
namespace lvl = Ravelio::Tools::LevelEditor;

namespace {

using SpeedModifiers = ObstacleFixture;

SpeedModifier& modifier_of(engine::Object& o) { return *o.get_component<SpeedModifier>(); }

TEST_F(SpeedModifiers, PaintsByTheSignOfTheMultiplierAndGivesTheHandItsSpeed) {
  const engine::Object& strip = *e.resources().load_template(Ravelio::Content::kSpeedModifierPath);
  const auto& shared = *strip.get_component<engine::MeshRenderer>()->shared_material();
  const Color positive = shared.get_color("_Positive_Color");
  const Color negative = shared.get_color("_Negative_Color");
  ASSERT_NE(positive, negative);

  struct Case {
    float multiplier;
    bool positive;
    float speed;  // on a base speed of 2
  };
  for (Case c : {Case{2, true, 4}, Case{0.5f, true, 1}, Case{-2, false, 1}, Case{-0.5f, false, 4},
                 Case{0, false, 2}}) {
    SCOPED_TRACE(c.multiplier);
    engine::Object& o = place(Ravelio::Content::kSpeedModifierPath, {0, 0, 4});
    modifier_of(o).Data.Multiplier = c.multiplier;
    e.tick(kFrame);

    const engine::Material& m = *o.get_component<engine::MeshRenderer>()->material();
    EXPECT_EQ(m.get_float("_SpeedMultiplier"), c.multiplier);
    EXPECT_EQ(m.get_vector("_Tiling"), (c.positive ? Vec4{1, 1, 0, 0} : Vec4{1, -1, 0, 0}));
    EXPECT_EQ(m.color(), c.positive ? positive : negative);
    EXPECT_EQ(modifier_of(o).IsPositive(), c.positive);
    EXPECT_FLOAT_EQ(modifier_of(o).ModifiedSpeed(2), c.speed);
  }
  // Each strip painted its own copy; the template's material is untouched.
  EXPECT_EQ(shared.color(), Color::white());
  EXPECT_FALSE(shared.has_float("_SpeedMultiplier"));
}

TEST_F(SpeedModifiers, LiesAtWorldHeightPointOneSevenFiveWhereverItIsPlaced) {
  engine::Object& high = place(Ravelio::Content::kSpeedModifierPath, {1.5f, 7, 20});
  engine::Object& low = place(Ravelio::Content::kSpeedModifierPath, {-1, -4, 30});
  const Vec3 high_at = high.position(), low_at = low.position();
  e.tick(kFrame);
  EXPECT_FLOAT_EQ(high.position().y, SpeedModifier::kFloorHeight);
  EXPECT_FLOAT_EQ(low.position().y, 0.175f);
  EXPECT_FLOAT_EQ(high.position().x, high_at.x);
  EXPECT_FLOAT_EQ(high.position().z, high_at.z);
  EXPECT_FLOAT_EQ(low.position().x, low_at.x);
  EXPECT_FLOAT_EQ(low.position().z, low_at.z);
  EXPECT_FLOAT_EQ(high.local_position().y, 0.175f - 2);  // the level parent stands at y 2

  // The designers' tools call it on a strip they move.
  high.set_position({3, 1, 3});
  modifier_of(high).SnapToFloor();
  EXPECT_TRUE(engine::near(high.position(), {3, 0.175f, 3}, 1e-6f));
}

TEST_F(SpeedModifiers, TakesItsMultiplierFromALevelFileBeforeItsSetUp) {
  auto& editor = e.create_object("LevelEditor").add_component<lvl::LevelEditor>();
  editor.levelParent = level;
  auto data = std::make_shared<lvl::LevelData>();
  data->file = "Levels/Level 9.json";
  auto rec = [](const char* json) {
    lvl::LevelObject r;
    r.Object = Ravelio::Content::kSpeedModifierPath;
    r.ParametersJSON = json;
    return r;
  };
  data->levelObjects = {rec("{\n    \"Multiplier\": -2\n}"), rec(""), rec(R"({"Multiplier": "fast"})"),
                        rec(R"({"Multiplier": 0})")};
  editor.levelData = data;
  editor.LoadData();
  ASSERT_EQ(level->child_count(), 4u);
  e.tick(kFrame);

  SpeedModifier& slow = modifier_of(level->child(0));
  EXPECT_EQ(slow.Data.Multiplier, -2);
  EXPECT_EQ(slow.ModifiedSpeed(2), 1);
  EXPECT_EQ(level->child(0).get_component<engine::MeshRenderer>()->material()->get_float("_SpeedMultiplier"),
            -2);
  EXPECT_EQ(slow.SaveParameters(), "{\n    \"Multiplier\": -2\n}");
  EXPECT_EQ(modifier_of(level->child(1)).Data, SpeedModifier::ParameterData{});  // the template's 1

  // A member of the wrong type: reported with file, record and field; the template's value stays.
  EXPECT_EQ(modifier_of(level->child(2)).Data.Multiplier, 1);
  EXPECT_TRUE(log.has(Level::Error, "Levels/Level 9.json: record 2: field \"ParametersJSON.Multiplier\""));

  // A multiplier of 0: kept (and painted as negative), reported by the loader and by the strip; the
  // hand keeps its base speed on it.
  SpeedModifier& zero = modifier_of(level->child(3));
  EXPECT_EQ(zero.Data.Multiplier, 0);
  EXPECT_EQ(zero.ModifiedSpeed(2), 2);
  EXPECT_TRUE(log.has(Level::Error,
                      "Levels/Level 9.json: record 3: field \"ParametersJSON.Multiplier\": a "
                      "multiplier of 0 gives no finite speed"));
  EXPECT_TRUE(log.has(Level::Warning,
                      "SpeedModifier 'SpeedModifier' at z 10: field \"Multiplier\": a "
                      "multiplier of 0 gives no finite speed"));
  EXPECT_EQ(log.count(Level::Warning), 1u);
  EXPECT_EQ(level->child(3).get_component<engine::MeshRenderer>()->material()->get_vector("_Tiling"),
            (Vec4{1, -1, 0, 0}));
}

TEST_F(SpeedModifiers, TheHandFindsTheModifierOnTheTriggerItRunsOver) {
  engine::Object& o = place(Ravelio::Content::kSpeedModifierPath);
  auto* volume = o.get_component<engine::Collider>();
  ASSERT_NE(volume, nullptr);
  EXPECT_TRUE(volume->is_trigger());
  EXPECT_EQ(volume->object().get_component<SpeedModifier>(), &modifier_of(o));
}

TEST_F(SpeedModifiers, WithoutARendererItStillLiesDownAndReportsTheMissingField) {
  engine::Object& o = place(Ravelio::Content::kSpeedModifierPath, {0, 3, 0});
  modifier_of(o).ModifierRenderer.reset();
  e.tick(kFrame);
  EXPECT_FLOAT_EQ(o.position().y, 0.175f);
  EXPECT_TRUE(log.has(Level::Error, "ModifierRenderer is not set"));
}

}  // namespace
