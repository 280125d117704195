// The level files the game ships with, from file to placed objects: each builds in the real game
// scene through the level manager and the level loader with the authored templates and no fault, is
// written in the saving tool's own form, and places its track pieces where the file says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/obstacle_templates.hpp"
#include "game_scene_fixture.hpp"
#include "level/level_data.hpp"
#include "level/level_editor.hpp"
#include "level/level_saver.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "support/level_authoring.hpp"
#include "track/multiplier_gate.hpp"
#include "track/obstacle_controller.hpp"
#include "track/pillar_generator.hpp"
#include "track/speed_modifier.hpp"

using engine::log::Level;
using Ravelio::Content::LevelSource;
namespace lvl = Ravelio::Tools::LevelEditor;

namespace {

class LevelFiles : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    assets_dir = testing_support::repo_assets_dir().string();
    ASSERT_TRUE(std::filesystem::is_directory(assets_dir + "/Levels")) << assets_dir;
  }

  /// The shipped level files' resource paths, "Levels/Level 0" first.
  std::vector<std::string> level_paths() {
    engine::Engine probe(engine::EngineConfig{data_dir, assets_dir, 1});
    lvl::register_level_data_loader(probe.resources());
    return probe.resources().list<lvl::LevelData>("Levels");
  }

  /// Plays level `index` (0-based) in a fresh game scene; returns the level parent.
  engine::Object& build_level(int index) {
    e.reset();
    make_engine();
    LevelSource source;
    source.customLevel = true;
    source.customLevelNo = index;
    load(source);
    engine::Object* parent = e->find("Level");
    if (!parent) throw std::runtime_error("the game scene has no level parent");
    return *parent;
  }

  std::shared_ptr<lvl::LevelData> data_of(const std::string& path) {
    return e->resources().load<lvl::LevelData>(path);
  }
};

TEST_F(LevelFiles, EveryLevelBuildsInTheGameSceneWithoutAFault) {
  const auto paths = level_paths();
  ASSERT_GE(paths.size(), 2u);
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // The level manager finds level i under the name the loop rule gives it.
    const std::string path = "Levels/Level " + std::to_string(i);
    SCOPED_TRACE(path);
    ASSERT_NE(std::find(paths.begin(), paths.end(), path), paths.end());
    engine::Object& level = build_level(static_cast<int>(i));
    e->tick(kFrame);
    const auto data = data_of(path);
    ASSERT_FALSE(data->error) << data->error->what();
    ASSERT_EQ(level.child_count(), data->levelObjects.size());
    for (std::size_t k = 0; k < data->levelObjects.size(); ++k) {
      const auto& record = data->levelObjects[k];
      const engine::Object& copy = level.child(k);
      EXPECT_EQ(copy.name(), e->resources().load_template(record.Object)->name()) << "record " << k;
    }
    for (const auto& entry : log.entries())
      EXPECT_EQ(entry.level, Level::Info) << "record of the log: " << entry.text;
    log.clear();
  }
}

TEST_F(LevelFiles, EveryFileIsInTheSavingToolsFormAndKeepsTheTemplatesPartsInPlace) {
  make_engine();
  Ravelio::Content::RegisterGame(*e);
  engine::Object& parent = e->create_object("Level");
  auto& editor = e->create_object("LevelEditor").add_component<lvl::LevelEditor>();
  editor.levelParent = &parent;
  for (const auto& path : level_paths()) {
    SCOPED_TRACE(path);
    editor.levelData = data_of(path);
    ASSERT_TRUE(editor.levelData);
    editor.LoadData();  // no frame runs: nothing has moved yet
    EXPECT_EQ(lvl::write_level_data(lvl::SaveLevel(parent)),
              testing_support::read_file_text(assets_dir + "/" + path + ".json"));

    // An obstacle's first child is its moving part: a file that moved it would move the part that the
    // hand touches away from where the template authored it.
    for (const auto& record : editor.levelData->levelObjects) {
      const engine::Object* t = e->resources().load_template(record.Object);
      ASSERT_NE(t, nullptr) << record.Object;
      if (t->get_component<Ravelio::ObstacleController>() && t->child_count() > 0) {
        EXPECT_EQ(record.ChildTransfrom, lvl::TransformInfo::of(t->child(0))) << record.Object;
      }
    }
  }
}

TEST_F(LevelFiles, TheLevelsPlaceTheirTrackPiecesAndTheyComeToLife) {
  int obstacles = 0, modifiers = 0, generators = 0, finish_lines = 0;
  const std::size_t count = level_paths().size();
  for (std::size_t n = 0; n < count; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    engine::Object& level = build_level(int(n));
    const auto data = data_of("Levels/Level " + std::to_string(n));
    for (int i = 0; i < 50; ++i) e->tick(kFrame);  // a second before the start: the track moves meanwhile
    const int lines_before = finish_lines;
    for (std::size_t k = 0; k < data->levelObjects.size(); ++k) {
      SCOPED_TRACE("record " + std::to_string(k) + ": " + data->levelObjects[k].Object);
      const auto& record = data->levelObjects[k];
      engine::Object& copy = level.child(k);
      const engine::Vec3 at = record.RootTransfrom.LocalPosition;
      const auto* gate = copy.get_component<Ravelio::Gameplay::Gate::MultiplierGate>();
      if (!gate || !gate->Data.canMove) {  // a swinging gate moves aside
        EXPECT_FLOAT_EQ(copy.position().x, at.x);
      }  // a swinging gate moves aside
      EXPECT_FLOAT_EQ(copy.position().z, at.z);

      if (auto* obstacle = copy.get_component<Ravelio::ObstacleController>()) {
        ++obstacles;
        const bool moves = obstacle->Data.Type != Ravelio::ObstacleType::THRON;
        EXPECT_EQ(copy.child(0).local_rotation() != engine::Quat::identity(), moves);
        EXPECT_TRUE(copy.child(0).compare_tag("Obstacle"));
      } else if (auto* modifier = copy.get_component<Ravelio::SpeedModifier>()) {
        ++modifiers;
        auto expected = Ravelio::SpeedModifier::ParameterData{};
        engine::json::read(expected, record.ParametersJSON);
        EXPECT_EQ(modifier->Data, expected);
        EXPECT_FLOAT_EQ(copy.position().y, Ravelio::SpeedModifier::kFloorHeight);
        EXPECT_EQ(copy.get_component<engine::MeshRenderer>()->material()->get_float("_SpeedMultiplier"),
                  expected.Multiplier);
      } else if (copy.get_component<Ravelio::PillarGenerator>()) {
        ++generators;
        EXPECT_GT(copy.child_count(), 0u);
      } else if (copy.compare_tag("Finish")) {
        ++finish_lines;
        ASSERT_NE(copy.get_component<engine::Collider>(), nullptr);
        EXPECT_TRUE(copy.get_component<engine::Collider>()->is_trigger());
      }
    }
    // Each level has one finish line.
    EXPECT_EQ(finish_lines, lines_before + 1);
    EXPECT_EQ(levels().currentLevel, int(n));
    EXPECT_EQ(ui().levelText->text(), "Level " + std::to_string(n + 1));
  }
  // Every kind of track piece is in the levels.
  EXPECT_GE(obstacles, 4);
  EXPECT_GE(modifiers, 2);
  EXPECT_GE(generators, 1);
}

TEST_F(LevelFiles, ALevelAuthoredFromTheTemplatesLeavesTheirPartsWhereTheyWereMade) {
  // A level of the author's making, in a temp assets folder: the records carry the templates' own
  // child placements, so a copy's bar or saw stays where the template put it.
  assets_dir = testing_support::temp_dir("authored-assets");
  make_engine();
  Ravelio::Content::RegisterGame(*e);
  testing_support::LevelAuthor author(e->resources());
  author.add(Ravelio::Content::kCylinderObstaclePath, {0, 0, 10});
  author.add(Ravelio::Content::kSpeedModifierPath, {1, 3, 20}, R"({"Multiplier": 3})");
  auto& hidden = author.add(Ravelio::Content::kThornObstaclePath, {0, 0, 30});
  hidden.ActiveSelf = false;
  author.write(assets_dir, "Level 0");

  load();
  engine::Object& level = *e->find("Level");
  ASSERT_EQ(level.child_count(), 3u);
  auto authored_part = [&](const char* path) {
    return lvl::TransformInfo::of(e->resources().load_template(path)->child(0)).LocalPosition;
  };
  EXPECT_EQ(level.child(0).child(0).local_position(), authored_part(Ravelio::Content::kCylinderObstaclePath));
  auto& modifier = *level.child(1).get_component<Ravelio::SpeedModifier>();
  EXPECT_EQ(modifier.ModifiedSpeed(2), 6);
  EXPECT_FLOAT_EQ(level.child(1).position().y, 0.175f);
  EXPECT_FALSE(level.child(2).active_self());
  EXPECT_EQ(level.child(2).child(0).local_position(), authored_part(Ravelio::Content::kThornObstaclePath));
  EXPECT_NE(authored_part(Ravelio::Content::kThornObstaclePath), engine::Vec3{});

  EXPECT_THROW(author.add("Templates/NoSuchThing", {}), std::invalid_argument);
}

}  // namespace
