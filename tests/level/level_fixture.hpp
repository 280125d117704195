#pragma once
// Test fixture for the level loader: a parameter-bearing gate shaped like the game's multiplier gate,
// a few templates registered as resources, a level parent and a LevelEditor, and level files written
// into a temp assets folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "level/level_data.hpp"
#include "level/level_editor.hpp"
#include "level/level_object.hpp"
#include "platform/engine.hpp"
#include "platform/json_record.hpp"
#include "support/recorder.hpp"

namespace level_test {

namespace lvl = Ravelio::Tools::LevelEditor;

enum class PowerType : int { FIRERATE = 0, RANGE = 1, MULTIDAMAGE = 2 };

/// A tunable track object: its parameters in `Data`, saved and loaded as JSON text. It notes what it
/// sees in its creation and before-first-frame steps.
class TestGate : public engine::Component, public lvl::ILevelObject {
  ENGINE_COMPONENT(TestGate)
 public:
  struct ParameterData {
    PowerType Type = PowerType::FIRERATE;
    float FireRate = 0;
    float Range = 0;
    bool canMove = false;
    float MoveAmount = 0;
    float MoveTime = 0;
    bool isLock = false;
    float currentHitValue = 0;
    float unlockThreshold = 0;
    ENGINE_JSON_FIELDS(ParameterData, Type, FireRate, Range, canMove, MoveAmount, MoveTime, isLock,
                       currentHitValue, unlockThreshold)
    bool operator==(const ParameterData&) const = default;
  };

  TestGate() = default;
  TestGate(const TestGate&) = default;

  ParameterData Data;
  ParameterData seenOnCreate;
  ParameterData seenOnStart;
  bool created = false;
  bool started = false;
  int updates = 0;

  [[nodiscard]] std::string SaveParameters() const override { return engine::json::write(Data); }
  void LoadParameters(std::string_view json) override { engine::json::read(Data, json); }
  void on_create() override {
    created = true;
    seenOnCreate = Data;
  }
  void on_start() override {
    started = true;
    seenOnStart = Data;
  }
  void on_update() override { ++updates; }
};

/// The gate template's stored parameters.
inline TestGate::ParameterData gate_defaults() {
  TestGate::ParameterData d;
  d.Type = PowerType::RANGE;
  d.FireRate = 2;
  d.Range = 5;
  d.canMove = true;
  d.MoveAmount = 1.5f;
  d.MoveTime = 0.75f;
  d.isLock = true;
  d.currentHitValue = 0;
  d.unlockThreshold = 10;
  return d;
}

inline std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Templates:
///   "Templates/MultiplierGate": root "MultiplierGate" with a TestGate (gate_defaults()), children
///       "Visual" (at 0,1,0) and "Hit" (at 0,2,0);
///   "Templates/Pillar": root "Pillar", no children, no parameters;
///   "Templates/Station": root "Station" without parameters; child "Spare" (stored inactive, with a
///       TestGate), child "Body" with a grandchild "Core" carrying a TestGate.
class LevelFixture : public ::testing::Test {
 protected:
  LevelFixture()
      : dir_(testing_support::temp_dir(::testing::UnitTest::GetInstance()->current_test_info()->name())),
        e(engine::EngineConfig{dir_ / "data", dir_ / "assets", 1}) {
    lvl::register_level_data_loader(e.resources());

    auto gate = engine::Object::make_template("MultiplierGate");
    gate->add_component<TestGate>().Data = gate_defaults();
    gate->create_child("Visual").set_local_position({0, 1, 0});
    gate->create_child("Hit").set_local_position({0, 2, 0});
    e.resources().add_template("Templates/MultiplierGate", std::move(gate));

    e.resources().add_template("Templates/Pillar", engine::Object::make_template("Pillar"));

    auto station = engine::Object::make_template("Station");
    auto& spare = station->create_child("Spare");
    spare.add_component<TestGate>();
    spare.set_active(false);
    station->create_child("Body").create_child("Core").add_component<TestGate>();
    e.resources().add_template("Templates/Station", std::move(station));

    level = &e.create_object("Level");
    editor = &e.create_object("LevelEditor").add_component<lvl::LevelEditor>();
    editor->levelParent = level;
  }

  /// Writes "<assets>/Levels/<name>.json" and returns its path.
  std::filesystem::path write_level(const std::string& name, const std::string& text) {
    auto file = assets() / "Levels" / (name + ".json");
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }
  std::shared_ptr<lvl::LevelData> load(const std::string& name) {
    return e.resources().load<lvl::LevelData>("Levels/" + name);
  }
  /// Loads the level file into the fixture's level parent.
  void build(const std::string& name) {
    editor->levelData = load(name);
    ASSERT_NE(editor->levelData, nullptr);
    editor->LoadData();
  }
  [[nodiscard]] std::filesystem::path assets() const { return dir_ / "assets"; }
  /// The first TestGate of `o`, inactive objects included (throws, failing the test, when none).
  static TestGate& gate_of(const engine::Object& o) {
    auto* g = o.get_component_in_children<TestGate>(true);
    if (!g) throw std::runtime_error("no TestGate on " + o.name());
    return *g;
  }

  std::filesystem::path dir_;
  engine::Engine e;
  engine::Object* level = nullptr;
  lvl::LevelEditor* editor = nullptr;
};

}  // namespace level_test

namespace level_test {

/// What a gate's SaveParameters gives for `d`.
inline std::string params_text(const TestGate::ParameterData& d) { return engine::json::write(d); }

/// The text of a level file with these records.
inline std::string level_text(std::vector<lvl::LevelObject> records) {
  lvl::LevelData data;
  data.levelObjects = std::move(records);
  return lvl::write_level_data(data);
}

/// A record of `path` at `position`, with parameters `json`.
inline lvl::LevelObject record(std::string path, engine::Vec3 position = {}, std::string json = {}) {
  lvl::LevelObject r;
  r.Object = std::move(path);
  r.ParametersJSON = std::move(json);
  r.RootTransfrom.LocalPosition = position;
  return r;
}

}  // namespace level_test
