#pragma once
// GameData: the game state, the purse held while the scene lives, the stored settings and
// progress, the remote switches and the designer tables that other parts index by level.
//
// Properties are getter/setter pairs of one name: `Money()` reads, `Money(v)` writes. Store reads
// and remote reads happen at every call; nothing is cached. Booleans in the store read true only
// for a stored 1.
#include <memory>
#include <string>
#include <vector>

#include "core/core.hpp"
#include "core/game_states.hpp"
#include "platform/engine.hpp"

namespace engine {
class Material;
}

namespace Ravelio::Main {

class GameData : public engine::Component {
  ENGINE_COMPONENT(GameData)
 public:
  // --- authored with the scene -------------------------------------------------------------
  bool DynamicGameSpeed = false;            ///< turns the game-speed control on
  float defaultFinishGiveMoney = 0;         ///< finish money per level number
  float finishBlockGiveMoneyAmaount = 0;    ///< money each finish capsule adds to its value
  std::vector<std::shared_ptr<engine::Material>> lightingMaterial;  ///< by hand or stone level
  std::vector<float> handEvolveLimit;       ///< experience per hand level
  std::vector<float> stoneDurability;       ///< per stone-stack level
  std::vector<std::string> stackHandIcons;  ///< sprite of each hand level

 private:
  int money = 0;
  int initMoney = 0;
  GameStates gameState = GameStates::PreGame;

 public:
  float conveyorPositionX = 0;  ///< world x of `conveyor`, taken before the first frame
  engine::Ref<engine::Object> conveyor;
  engine::Ref<engine::Object> upgradeItems;  ///< hidden on the first level

  // --- properties --------------------------------------------------------------------------
  [[nodiscard]] GameStates GameState() const { return gameState; }
  /// Stores the state, then reports it to analytics (no check for an unchanged value).
  void GameState(GameStates value);
  [[nodiscard]] int LastLevel() const;
  void LastLevel(int value);
  [[nodiscard]] int Money() const { return money; }
  /// Sets the purse and shows it in the HUD's money text; the store is not written.
  void Money(int value);
  /// money − initMoney, kept within 32 bits.
  [[nodiscard]] int totalMoneyFromLevel() const;
  [[nodiscard]] float GameSpeed() const;
  /// Time scale = value; fixed physics step = value × 0.02 s.
  void GameSpeed(float value);
  [[nodiscard]] bool TutorialFinished() const;
  void TutorialFinished(bool value);
  [[nodiscard]] bool Sound() const;
  /// Stores the flag, then sets the master volume to 1 or 0.
  void Sound(bool value);
  [[nodiscard]] bool Vibration() const;
  /// Stores the flag, then sets the haptics on/off switch and its amplitude multiplier (1 or 0).
  void Vibration(bool value);
  [[nodiscard]] bool FPS() const;
  void FPS(bool value);
  [[nodiscard]] bool Debugger() const;
  [[nodiscard]] bool IsLightingHandCensor() const;
  [[nodiscard]] bool RemoteBoolExample() const;
  [[nodiscard]] std::string RemoteStringExample() const;
  /// The remote "*"-separated list; a piece that is not an integer throws std::invalid_argument.
  [[nodiscard]] std::vector<int> RemoteListExample() const;

  // --- operations --------------------------------------------------------------------------
  /// initMoney ← money: the level's earnings count from here.
  void SetInitials() { initMoney = money; }
  /// Store "Money" ← money.
  void SaveMoney();
  /// Pays `amount`, truncated towards zero, into the purse through the `Money` setter and stores it
  /// (`SaveMoney`); the purse saturates at the 32-bit limits instead of wrapping round. A level that
  /// has ended, won or lost, earns nothing more: then nothing changes and the result is false.
  bool Earn(float amount);
  /// Store "Money" ← money + trunc((money − initMoney) × bonus), kept within 32 bits; `money` stays.
  void SaveMoneyWithBonus(float bonus);

  void on_create() override;
  void on_start() override;
  void on_update() override;  ///< the game-speed control
  void visit_refs(engine::RefVisitor& v) override { v.all(conveyor, upgradeItems); }

 private:
  [[nodiscard]] engine::Engine& game() const;
  [[nodiscard]] bool stored_flag(const char* key, int default_value) const;
  void store_flag(const char* key, bool value);
};

/// `base` + `amount` truncated towards zero, saturated to the 32-bit range instead of wrapping
/// round; a NaN amount adds nothing. The purse and the level number grow through it.
[[nodiscard]] int SaturatingAdd(int base, double amount);

/// Splits a remote list at every "*" (empty pieces kept) and parses each piece as a decimal
/// integer; throws std::invalid_argument naming the piece that is not one.
std::vector<int> ParseRemoteList(const std::string& text);

}  // namespace Ravelio::Main
