/*
 * Turns a level number into a level in the scene and drives the game state from start to win or
 * loss. At scene start it picks a template or a level-data asset by LevelListType, puts it in
 * place and raises OnLevelLoad. The start and end methods raise their event first and change the
 * state in GameData last, whose setter reports to analytics. A win then raises the stored level,
 * while `currentLevel` keeps the number that was played.
 */
#include "core/level_manager.hpp"

#include <stdexcept>

#include "core/feedback_names.hpp"
#include "core/fx_manager.hpp"
#include "core/game_data.hpp"
#include "core/ui_manager.hpp"
#include "platform/text_format.hpp"

namespace Ravelio::Main {

namespace {
// FinishGame and GameOver act only while this holds, so the first of them to set an end state wins
// and later calls do nothing.
bool playing(GameStates s) { return s == GameStates::Tutorial || s == GameStates::OnGame; }
}  // namespace

bool LevelWonAt(int finishRow) {
  const LevelManager* manager = CORE::LEVELMANAGER.get();
  // Without a manager no level counts as warm-up, so row 0 loses. With `warmUpLevels` 2, a stop at
  // row 0 wins on level 1 and loses on level 2.
  return FinishRowWins(finishRow, manager && manager->InWarmUp());
}

void LevelManager::on_create() {
  LevelEditor = engine()->find_first<LevelEditorType>();
  CORE::LEVELMANAGER = this;
}

void LevelManager::on_start() {
  // A custom level replaces only the number used here; it still passes through the looping rule,
  // and the stored progress is left alone.
  currentLevel = customLevel ? customLevelNo : require(CORE::DATA, "DATA").LastLevel();
  UIManager& ui = require(CORE::UI, "UI");
  if (!ui.levelText) throw std::runtime_error("UIManager.levelText is not set");
  ui.levelText->set_text(engine::text::format("Level {0}", SaturatingAdd(currentLevel, 1)));
  SetCurrentLevelObject();
  switch (LevelListType) {
    case LevelListTypes::TemplateList:
    case LevelListTypes::TemplateFromFolder: Initialize_Template(); break;
    case LevelListTypes::LevelDataList:
    case LevelListTypes::LevelDataFromFolder: Initialize_LevelData(); break;
  }
}

int LevelManager::GetLevelIndex(int n) const { return LevelIndex(currentLevel, n, startIndexAfterLoop); }

int LevelIndex(int currentLevel, int n, int startIndexAfterLoop) {
  if (currentLevel < 0)
    throw std::out_of_range("LevelManager.currentLevel is " + std::to_string(currentLevel) +
                            "; levels are numbered from 0");
  if (n <= 0) throw std::out_of_range("LevelManager: no levels to choose from");
  // `startIndexAfterLoop` plays no part until the list has been played through, so it is checked
  // only after this return.
  if (currentLevel < n) return currentLevel % n;
  if (startIndexAfterLoop < 0 || startIndexAfterLoop >= n)
    throw std::out_of_range("LevelManager.startIndexAfterLoop is " + std::to_string(startIndexAfterLoop) +
                            "; it must lie in 0.." + std::to_string(n - 1));
  // With 5 levels and a loop start of 2, levels 5, 6 and 7 map to 2, 3 and 4, and level 8 to 2
  // again. The check above keeps the divisor at 1 or more.
  return startIndexAfterLoop + ((currentLevel - n) % (n - startIndexAfterLoop));
}

std::string LevelPath(const std::string& folder, int index) {
  return engine::text::format("{0}/Level {1}", folder, index);
}

void LevelManager::SetCurrentLevelObject() {
  auto& res = engine()->resources();
  switch (LevelListType) {
    case LevelListTypes::TemplateList:
      // LevelIndex throws when there are no levels, so an empty source is skipped and the current
      // object or data keeps the value it already had. If that is null, the initialize step
      // returns without raising OnLevelLoad.
      if (!levelTemplates.empty())
        currentLevelObject = levelTemplates[static_cast<std::size_t>(GetLevelIndex(static_cast<int>(levelTemplates.size())))];
      break;
    case LevelListTypes::TemplateFromFolder:
      if (levelObjectCount >= 1)
        currentLevelObject = res.load_template(LevelPath(levelFolderPath, GetLevelIndex(levelObjectCount)));
      break;
    case LevelListTypes::LevelDataList:
      if (!levelDataAssets.empty())
        currentLevelData = levelDataAssets[static_cast<std::size_t>(GetLevelIndex(static_cast<int>(levelDataAssets.size())))];
      break;
    case LevelListTypes::LevelDataFromFolder:
      if (levelDataCount >= 1)
        currentLevelData = res.load<LevelDataType>(LevelPath(levelDataFolderPath, GetLevelIndex(levelDataCount)));
      break;
  }
}

void LevelManager::Initialize_Template() {
  engine::Object* level = currentLevelObject.get();
  if (!level) return;
  engine()->instantiate(*level);
  OnLevelLoad.invoke();
}

void LevelManager::Initialize_LevelData() {
  if (!currentLevelData) return;
  if (!LevelEditor) throw std::runtime_error("LevelManager: level data needs a LevelEditor in the scene");
  LevelEditor->levelData = std::dynamic_pointer_cast<LevelDataType>(currentLevelData);
  LevelEditor->LoadData();
  OnLevelLoad.invoke();
}

void LevelManager::StartGame() {
  GameData& data = require(CORE::DATA, "DATA");
  // The level's earnings (used by the spin wheel) count from its start.
  data.SetInitials();
  require(CORE::FX, "FX").Play(Main::Feedback::kOnStart);
  // Handlers run while the previous state is still set; the new one comes only after they return.
  OnLevelStart.invoke();
  data.GameState(data.TutorialFinished() ? GameStates::OnGame : GameStates::Tutorial);
}

void LevelManager::FinishGame() {
  GameData& data = require(CORE::DATA, "DATA");
  if (!playing(data.GameState())) return;
  // Handlers still see a level being played, so an Earn call made from one is paid. Once the state
  // is Win, Earn refuses.
  OnLevelEnd.invoke();
  require(CORE::FX, "FX").Play(Main::Feedback::kOnWin);
  data.GameState(GameStates::Win);
  LevelUp();
}

void LevelManager::GameOver() {
  GameData& data = require(CORE::DATA, "DATA");
  if (!playing(data.GameState())) return;
  OnLevelEnd.invoke();
  require(CORE::FX, "FX").Play(Main::Feedback::kOnLose);
  // No LevelUp follows a loss, so the stored progress still points at the same level.
  data.GameState(GameStates::Fail);
}

void LevelManager::LevelUp() {
  GameData& data = require(CORE::DATA, "DATA");
  data.LastLevel(SaturatingAdd(data.LastLevel(), 1));
}

void LevelManager::GetLevelCount() {
  auto& res = engine()->resources();
  // on_start does not refresh these counts: the two folder modes use what is set by then, and a
  // count below 1 loads nothing.
  levelObjectCount = static_cast<int>(res.load_all_templates(levelFolderPath).size());
  levelDataCount = static_cast<int>(res.list<LevelDataType>(levelDataFolderPath).size());
}

}  // namespace Ravelio::Main
