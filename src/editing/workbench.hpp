#pragma once
// Workbench: a private engine for the level tools (`ravelio validate`, and the level editor's check,
// save, palette and score): the game registered over a scratch data folder of its own, its scene built with no
// level, and a parent object under which level objects are made and taken away again.
//
// Its engine keeps the game's slots of its own; every use runs inside Use(), which makes the
// workbench's engine current and puts the caller's back after (game_statics.hpp), so a workbench
// lives beside the player's game in one process without touching it. Its log entries go to the caller's log.
// Frame thread only; one Use() at a time.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editing/game_statics.hpp"
#include "platform/engine.hpp"
#include "platform/error.hpp"
#include "platform/handle.hpp"
#include "platform/scratch_folder.hpp"

namespace Ravelio::Editing {

class Workbench {
 public:
  /// Builds the engine over `assets_dir`. Throws DataError when no scratch folder can be made.
  explicit Workbench(std::filesystem::path assets_dir);
  ~Workbench();
  Workbench(const Workbench&) = delete;
  Workbench& operator=(const Workbench&) = delete;

  /// Runs `f(engine, parent)` with the workbench's statics in place; returns what `f` returns.
  template <class F>
  decltype(auto) Use(F&& f) {
    StaticsScope scope(statics_);
    return std::forward<F>(f)(*engine_, parent());
  }

  /// Every fault of the level file text `text`, named `file` in the messages: the designers' check
  /// (level/level_check.hpp), exactly as `ravelio validate` reports it.
  [[nodiscard]] std::vector<engine::DataError> Check(std::string_view text, const std::string& file);

  [[nodiscard]] engine::Engine& engine() { return *engine_; }
  [[nodiscard]] const std::filesystem::path& data_dir() const { return scratch_->path(); }

 private:
  engine::Object& parent();

  std::unique_ptr<engine::ScratchFolder> scratch_;
  std::unique_ptr<engine::Engine> engine_;
  GameStatics statics_;
  engine::Ref<engine::Object> parent_;
};

}  // namespace Ravelio::Editing
