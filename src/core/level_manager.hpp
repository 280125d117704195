#pragma once
// LevelManager: chooses the level from the stored progress (or a fixed custom level), puts it into
// the scene before the first frame, and moves the game through the level's start and end.
//
// Levels are numbered from 0 and shown from 1. After the last level the order loops over the tail
// of the list from `startIndexAfterLoop` on. A `currentLevel` below 0 or a `startIndexAfterLoop`
// outside the list are data faults: choosing the level then fails with an error naming the field.
#include <memory>
#include <string>
#include <vector>

#include "core/core.hpp"
#include "level/level_editor.hpp"
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace Ravelio::Main {

enum class LevelListTypes : int {
  TemplateList = 0,         ///< levelTemplates
  TemplateFromFolder = 1,   ///< templates loaded by path from levelFolderPath
  LevelDataList = 2,        ///< levelDataAssets
  LevelDataFromFolder = 3,  ///< level-data assets loaded by path from levelDataFolderPath
};

/// The list index of level number `currentLevel` (from 0) among `totalLevelNumber` levels: the
/// levels in turn, then the tail from `startIndexAfterLoop` on, over and over. Throws
/// std::out_of_range, naming the field, for a level below 0, no levels, or a start outside the list.
[[nodiscard]] int LevelIndex(int currentLevel, int totalLevelNumber, int startIndexAfterLoop);
/// Whether a hand that stopped at `finishRow` has won the level being played: FinishRowWins, with
/// the scene's level manager saying whether the level is a warm-up one (none when there is no manager).
[[nodiscard]] bool LevelWonAt(int finishRow);

/// The resource path of the level at list index `index` in `folder`: "{folder}/Level {index}".
[[nodiscard]] std::string LevelPath(const std::string& folder, int index);

class LevelManager : public engine::Component {
  ENGINE_COMPONENT(LevelManager)
 public:
  using LevelEditorType = ::Ravelio::Tools::LevelEditor::LevelEditor;
  using LevelDataType = ::Ravelio::Tools::LevelEditor::LevelData;

  LevelListTypes LevelListType = LevelListTypes::TemplateList;
  std::vector<engine::Ref<engine::Object>> levelTemplates;
  std::vector<std::shared_ptr<engine::Asset>> levelDataAssets;  ///< each expected to be level data
  std::string levelFolderPath;
  int levelObjectCount = 0;  ///< filled by GetLevelCount
  std::string levelDataFolderPath;
  int levelDataCount = 0;  ///< filled by GetLevelCount
  bool customLevel = false;
  int customLevelNo = 0;
  int currentLevel = 0;  ///< 0-based number of the level being played
  int startIndexAfterLoop = 0;
  int warmUpLevels = 0;  ///< the first levels of the order, which a stop at finish row 0 still wins
  engine::Event<> OnLevelLoad;
  engine::Event<> OnLevelStart;
  engine::Event<> OnLevelEnd;
  engine::Ref<engine::Object> currentLevelObject;
  std::shared_ptr<engine::Asset> currentLevelData;
  engine::Ref<LevelEditorType> LevelEditor;  ///< the scene's level loader, found on creation

  /// Plays "OnStart", raises OnLevelStart, and sets the game state to OnGame (tutorial finished)
  /// or Tutorial. Starts counting the level's earnings first.
  void StartGame();
  /// From Tutorial or OnGame only: raises OnLevelEnd, plays "OnWin", state Win, level number + 1.
  void FinishGame();
  /// From Tutorial or OnGame only: raises OnLevelEnd, plays "OnLose", state Fail.
  void GameOver();
  /// Counts the level templates and level-data assets under the two folders ("" counts all).
  void GetLevelCount();
  /// Whether the level being played is one of the order's first `warmUpLevels` (a custom level never is).
  [[nodiscard]] bool InWarmUp() const { return !customLevel && currentLevel < warmUpLevels; }
  /// The list index for `currentLevel` among `totalLevelNumber` levels (the looping rule).
  [[nodiscard]] int GetLevelIndex(int totalLevelNumber) const;

  void on_create() override;
  void on_start() override;
  void visit_refs(engine::RefVisitor& v) override {
    v.all(levelTemplates, currentLevelObject, LevelEditor);
    OnLevelLoad.visit_refs(v);
    OnLevelStart.visit_refs(v);
    OnLevelEnd.visit_refs(v);
  }

 private:
  void SetCurrentLevelObject();
  void Initialize_Template();
  void Initialize_LevelData();
  void LevelUp();
};

}  // namespace Ravelio::Main
