#include "editing/workbench.hpp"

#include "content/game_scene.hpp"
#include "level/level_check.hpp"

namespace Ravelio::Editing {

Workbench::Workbench(std::filesystem::path assets_dir)
    : scratch_(std::make_unique<engine::ScratchFolder>("ravelio-workbench-")) {
  StaticsScope scope(statics_);
  engine_ = std::make_unique<engine::Engine>(engine::EngineConfig{scratch_->path(), std::move(assets_dir), 1});
  // The game scene with no level of its own, set up by its first frame, so that the level objects
  // made here meet the scene's managers as a level's objects do.
  Content::LevelSource host;
  host.type = Main::LevelListTypes::TemplateList;
  Content::RegisterGame(*engine_, host);
  engine_->load_scene_now(Content::kGameScene);
  engine_->tick(0);
  parent_ = engine::Ref<engine::Object>(engine_->create_object("LevelCheck"));
}

Workbench::~Workbench() {
  // The engine is current while it goes, and the caller's engine comes back after.
  GameStatics saved = GameStatics::Current();
  if (saved.engine == engine_.get()) saved.engine = nullptr;  // it goes now
  statics_.Apply();
  engine_.reset();
  saved.Apply();
}

engine::Object& Workbench::parent() {
  if (!parent_) parent_ = engine::Ref<engine::Object>(engine_->create_object("LevelCheck"));
  return *parent_.get();
}

std::vector<engine::DataError> Workbench::Check(std::string_view text, const std::string& file) {
  return Use([&](engine::Engine&, engine::Object& parent) {
    return Tools::LevelEditor::CheckLevelText(parent, text, file);
  });
}

}  // namespace Ravelio::Editing
