// A level file loaded into a real game scene: the loader builds what it can and logs the rest, the
// level check reports faults without throwing, and a frame runs with the level in place.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "content/game_scene.hpp"
#include "fuzz_support.hpp"
#include "level/level_check.hpp"
#include "level/level_data.hpp"
#include "level/level_editor.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"

namespace {

struct Scene {
  std::unique_ptr<engine::Engine> engine;
  Ravelio::Tools::LevelEditor::LevelEditor* editor = nullptr;
  engine::Object* check_parent = nullptr;

  Scene() {
    engine::log::Capture quiet;
    engine = std::make_unique<engine::Engine>(
        engine::EngineConfig{fuzz::scratch() / "data", fuzz::scratch() / "assets", 1});
    Ravelio::Content::RegisterGame(*engine);
    engine->load_scene_now(Ravelio::Content::kGameScene);
    engine->tick(1.0f / 60);
    editor = engine->find_first<Ravelio::Tools::LevelEditor::LevelEditor>();
    if (!editor) fuzz::fail("the game scene has no level loader");
    check_parent = &engine->create_object("LevelCheck");
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scene scene;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  engine::log::Capture log;
  (void)Ravelio::Tools::LevelEditor::CheckLevelText(*scene.check_parent, text, "fuzz.json");
  if (scene.check_parent->child_count() != 0) fuzz::fail("the level check left copies behind");
  scene.editor->levelData = Ravelio::Tools::LevelEditor::read_level_data(text, "fuzz.json");
  scene.editor->LoadData();
  scene.engine->tick(1.0f / 60);
  return 0;
}
