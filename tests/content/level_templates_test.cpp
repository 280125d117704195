// Level templates: the short authoring form of a whole level, built into a scene as one template and
// written back as a level file; the game's own templates and level files, which must agree; and the
// faults of a template file, named with file, record and field.
#include "content/level_templates.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "content/game_scene.hpp"
#include "core/game_scene_fixture.hpp"
#include "level/level_data.hpp"
#include "level/level_editor.hpp"
#include "level/level_object.hpp"
#include "level/level_saver.hpp"
#include "platform/error.hpp"
#include "support/level_authoring.hpp"
#include "track/multiplier_gate.hpp"
#include "track/obstacle_controller.hpp"

namespace content = Ravelio::Content;
namespace lvl = Ravelio::Tools::LevelEditor;
namespace fs = std::filesystem;

namespace {

// Drives level templates through a real engine, from JSON text to built objects, then to a saved
// level file and back. Each test chooses its assets folder, the repository's or a temp one, before
// the engine is made, because the engine is given the folder at construction. A copy made from a
// template is what gets saved, measured or compared. Faults show in two ways: reading one file
// throws, while registration and building write to the inherited log capture, which the tests
// count and clear.
class LevelTemplates : public GameSceneTest {
 protected:
  /// An engine with the game's content registered from `assets`.
  engine::Engine& content_engine(const std::string& assets) {
    // Has to precede make_engine(), which passes assets_dir to the engine's configuration; SetUp()
    // had pointed it at a per-test temp folder.
    assets_dir = assets;
    make_engine();
    content::RegisterGame(*e);
    return *e;
  }
  std::string write_template(const std::string& name, const std::string& text) {
    // Does nothing when the folder is already there, so a test may write several templates in
    // turn.
    fs::create_directories(fs::path(assets_dir) / "LevelTemplates");
    const auto file = fs::path(assets_dir) / "LevelTemplates" / (name + ".json");
    // Opening truncates, so a second text under the same name replaces the first. The temporary
    // stream closes at the end of this statement, which leaves the file complete before its path
    // is returned.
    std::ofstream(file) << text;
    return file.string();
  }
  /// The parameters and placement of every child of `parent`, as the saving tool sees them.
  static lvl::LevelData saved(const engine::Object& parent) { return lvl::SaveLevel(parent); }
};

// Builds the template of each index, saves the copy and compares the text with the shipped level
// file of the same number. The same copy is then measured, and the difficulty checks after the
// loop work on those measurements alone.
TEST_F(LevelTemplates, TheGamesLevelFilesAreItsTemplatesSavedAndTheyGetHarder) {
  auto& engine = content_engine(testing_support::repo_assets_dir().string());
  const auto templates = engine.resources().load_all_templates(content::kLevelTemplateFolder);
  const auto files = engine.resources().list<lvl::LevelData>("Levels");
  ASSERT_GE(files.size(), 10u);
  // With equal counts, the look-ups by number below also show up a template or a file that has no
  // partner.
  ASSERT_EQ(templates.size(), files.size());
  EXPECT_EQ(log.count(engine::log::Level::Error), 0u);

  struct Size {
    float length = 0;
    int obstacles = 0, pieces = 0, badGates = 0;
  };
  // Ordered by level number, since the checks below treat the index as the progress through the
  // game.
  std::vector<Size> sizes;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string name = "Level " + std::to_string(i);
    SCOPED_TRACE(name);
    const engine::Object* level =
        engine.resources().load_template(std::string(content::kLevelTemplateFolder) + "/" + name);
    ASSERT_NE(level, nullptr);
    engine::Object& copy = engine.instantiate(*level);
    EXPECT_EQ(
        lvl::write_level_data(saved(copy)),
        testing_support::read_file_text(testing_support::repo_assets_dir() / "Levels" / (name + ".json")))
        << "run scripts/levels.sh after editing a level template";
    Size s;
    for (const auto& child : copy.children()) {
      ++s.pieces;
      // A level without a finish piece keeps length 0 and fails the lower bound checked later.
      if (child->compare_tag("Finish")) s.length = child->position().z;
      if (child->get_component<Ravelio::ObstacleController>()) ++s.obstacles;
      // The whole condition adds 0 or 1, so a gate that is both locked and negative, say FireRate
      // -35 with isLock true, counts as one bad gate.
      if (auto* gate = child->get_component<Ravelio::Gameplay::Gate::MultiplierGate>())
        s.badGates += gate->Data.FireRate < 0 || gate->Data.Range < 0 || gate->Data.isLock;
    }
    sizes.push_back(s);
    // Removes the copy before the next level is built, so that copies do not pile up in the scene.
    // The measurements are already stored by value.
    engine.destroy_immediate(copy);
  }
  // A warm-up with nothing bad in it, then a bad gate in every level and obstacles among them; the
  // tracks stay short (the finish rows make up the rest of a level), and the second half of the levels
  // holds more bad gates than the first.
  int early = 0, late = 0, obstacles = 0;
  // This trace counts from 1, while the file names count from 0: index 4 is "Level 4" in the loop
  // above and "level 5" here.
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 1));
    // Indices 0 to 2 must have no bad gate and those from 4 on at least one; index 3 may go either
    // way.
    if (i < 3) {
      EXPECT_EQ(sizes[i].badGates, 0);
    } else if (i >= 4) {
      EXPECT_GT(sizes[i].badGates, 0);
    }
    EXPECT_GT(sizes[i].length, 10);
    EXPECT_LT(sizes[i].length, 40);
    (i < sizes.size() / 2 ? early : late) += sizes[i].badGates;
    obstacles += sizes[i].obstacles;
  }
  // With an odd count the middle level belongs to the later half: for 11 levels, 11 / 2 = 5, so
  // indices 0 to 4 are early and 5 to 10 late.
  EXPECT_GT(late, early);
  EXPECT_GE(obstacles, 4);

  // The levels loop over a tail of the list.
  const content::LevelSource source = content::ReadLevelSource(engine.resources());
  EXPECT_EQ(source.type, Ravelio::Main::LevelListTypes::LevelDataFromFolder);
  // Above 0, so the loop leaves out at least the first level; below the file count, so the tail is
  // not empty.
  EXPECT_GT(source.startIndexAfterLoop, 0);
  EXPECT_LT(std::size_t(source.startIndexAfterLoop), files.size());
}

// Sends four pieces through template, objects, level file and level loader, then compares the two
// sets of children index by index. The order of the pieces must therefore survive as well as their
// values.
TEST_F(LevelTemplates, ASavedTemplateLoadsAsTheSameObjectsWithTheSameParameters) {
  auto& engine = content_engine(testing_support::temp_dir("assets-roundtrip"));
  write_template("Level 0", R"({"pieces": [
      {"Object": "Templates/FireRateGate", "Position": [-1.5, 0, 20], "Parameters": {"FireRate": -35, "isLock": false}},
      {"Object": "Templates/StoneStack", "Position": [1, 0, 8], "Parameters": {"stoneType": 0, "stoneLockLimit": 3}},
      {"Object": "Templates/ThornObstacle", "Position": [0, 0, 30], "Rotation": [0, 90, 0], "ActiveSelf": false},
      {"Object": "Templates/FinishArea", "Position": [0, 0, 50]}
  ]})");
  // Comes after write_template(), since the template is built from the file on disk.
  content::RegisterLevelTemplates(engine.resources());
  const engine::Object* level = engine.resources().load_template("LevelTemplates/Level 0");
  ASSERT_NE(level, nullptr);
  engine::Object& built = engine.instantiate(*level);
  // Fatal on a mismatch, because the checks below index children 0 and 2.
  ASSERT_EQ(built.child_count(), 4u);
  EXPECT_EQ(built.child(0).get_component<Ravelio::Gameplay::Gate::MultiplierGate>()->Data.FireRate, -35);
  EXPECT_FALSE(built.child(2).active_self());
  // A piece keeps its template's own parts where the template made them.
  EXPECT_EQ(built.child(2).child(0).local_position(),
            engine.resources().load_template("Templates/ThornObstacle")->child(0).local_position());

  const auto file = fs::path(assets_dir) / "Levels" / "Level 0.json";
  lvl::SaveLevelFile(built, file);
  engine::Object& parent = engine.create_object("Level");
  auto& loader = engine.create_object("LevelEditor").add_component<lvl::LevelEditor>();
  // The parent and the data must both be set before LoadData(), which places the copies under this
  // parent. No frame runs in this test, so no piece has moved when the two sides are compared.
  loader.levelParent = &parent;
  loader.levelData = lvl::load_level_data_file(file);
  loader.LoadData();
  ASSERT_EQ(parent.child_count(), built.child_count());
  for (std::size_t i = 0; i < parent.child_count(); ++i) {
    SCOPED_TRACE(i);
    const engine::Object& a = built.child(i);
    const engine::Object& b = parent.child(i);
    EXPECT_EQ(b.name(), a.name());
    EXPECT_EQ(lvl::TransformInfo::of(b), lvl::TransformInfo::of(a));
    EXPECT_EQ(b.active_self(), a.active_self());
    auto* pa = a.get_component_in_children<lvl::ILevelObject>(true);
    auto* pb = b.get_component_in_children<lvl::ILevelObject>(true);
    // Either both pieces have parameters or neither has. Being fatal, this keeps a null pb from
    // being dereferenced below.
    ASSERT_EQ(pa == nullptr, pb == nullptr);
    if (pa) {
      EXPECT_EQ(pb->SaveParameters(), pa->SaveParameters());
    }
  }
  EXPECT_EQ(log.count(engine::log::Level::Error), 0u);
}

// Covers three stages: the reader throws on a faulty text, registration logs a bad file and
// carries on, and building logs a parameter that the object refuses.
TEST_F(LevelTemplates, AFaultyTemplateFileIsNamedWithFileRecordAndField) {
  auto& engine = content_engine(testing_support::temp_dir("assets-faults"));
  struct Case {
    const char* text;
    const char* message;
  };
  // Records count from 0, as do the elements of a position: in the fourth case the good piece is
  // record 0 and the bare 3 is record 1.
  const Case cases[] = {
      {"{\"pieces\": [", "not valid JSON"},
      {"{}", "field \"pieces\": is missing"},
      {R"({"pieces": {}})", "field \"pieces\": expected an array"},
      {R"({"pieces": [{"Object": "Templates/Money"}, 3]})", "record 1"},
      {R"({"pieces": [{"Position": [0, 0, 1]}]})", "record 0: field \"Object\": is missing"},
      {R"({"pieces": [{"Object": "Templates/NoSuchThing"}]})",
       "record 0: field \"Object\": no template \"Templates/NoSuchThing\""},
      {R"({"pieces": [{"Object": "Templates/Money", "Position": [0, "a", 1]}]})",
       "record 0: field \"Position[1]\": expected a number"},
      {R"({"pieces": [{"Object": "Templates/Money"}, {"Object": "Templates/Money", "Parameters": 5}]})",
       "record 1: field \"Parameters\": expected an object"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Every case overwrites the same file, and the returned path is what the message must contain.
    const std::string file = write_template("Bad", c.text);
    try {
      (void)content::ReadLevelTemplate(file, engine.resources());
      // Reached only when nothing was thrown.
      ADD_FAILURE() << "accepted";
    } catch (const engine::DataError& error) {
      const std::string what = error.what();
      EXPECT_NE(what.find(file), std::string::npos) << what;
      EXPECT_NE(what.find(c.message), std::string::npos) << what;
    }
  }
  // Registration, which the game defers to the first look-up, leaves a bad file out, says so, and
  // keeps the good ones.
  write_template("Bad", R"({"pieces": [{"Object": "Templates/NoSuchThing"}]})");
  write_template("Good", R"({"pieces": [{"Object": "Templates/Money"}]})");
  // Drops earlier entries, so that the single error expected below belongs to the look-up of the
  // folder.
  log.clear();
  (void)engine.resources().template_paths(content::kLevelTemplateFolder);
  EXPECT_EQ(log.count(engine::log::Level::Error), 1u);
  EXPECT_EQ(engine.resources().load_template("LevelTemplates/Bad"), nullptr);
  ASSERT_NE(engine.resources().load_template("LevelTemplates/Good"), nullptr);

  // Parameters that the object refuses are named when the level is built; the good ones apply.
  write_template(
      "Odd",
      R"({"pieces": [{"Object": "Templates/FireRateGate", "Parameters": {"FireRate": "many", "Range": 3}}]})");
  // Registers again because this template was written after the folder had been looked up.
  content::RegisterLevelTemplates(engine.resources());
  // Cleared between registration and building: Bad.json still lies in the folder, and the count
  // below is meant for the fault found while building.
  log.clear();
  engine::Object& odd = engine.instantiate(*engine.resources().load_template("LevelTemplates/Odd"));
  // Fatal, because back() on an empty list of entries would be undefined.
  ASSERT_EQ(log.count(engine::log::Level::Error), 1u);
  EXPECT_NE(log.entries().back().text.find("record 0: field \"Parameters.FireRate\""), std::string::npos)
      << log.entries().back().text;
  EXPECT_EQ(odd.child(0).get_component<Ravelio::Gameplay::Gate::MultiplierGate>()->Data.Range, 3);
}

// Sets assets_dir directly instead of calling content_engine(), because load() makes the engine
// itself and registers the game with the given source.
TEST_F(LevelTemplates, TheLevelManagerPlaysALevelTemplateFromItsFolder) {
  assets_dir = testing_support::repo_assets_dir().string();
  content::LevelSource source;
  source.type = Ravelio::Main::LevelListTypes::TemplateFromFolder;
  source.folder = content::kLevelTemplateFolder;
  load(source);
  EXPECT_EQ(levels().levelObjectCount,
            int(e->resources().load_all_templates(content::kLevelTemplateFolder).size()));
  // A fresh store starts at level 0, and the copy carries the template's name followed by
  // "(Clone)".
  const engine::Object* copy = e->find("Level 0(Clone)");
  ASSERT_NE(copy, nullptr);
  EXPECT_GT(copy->child_count(), 5u);
  EXPECT_EQ(log.count(engine::log::Level::Error), 0u);
}

}  // namespace
