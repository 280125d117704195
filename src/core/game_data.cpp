/*
 * Holds the running level's purse and state in memory, and passes settings, progress and saved
 * money through to the preference store. On creation the component publishes itself in CORE::DATA
 * and applies the stored sound, vibration and money, so the UI must be reachable through CORE by
 * then. The purse changes in memory first and reaches the store by a separate save, and additions
 * to it go through SaturatingAdd. While enabled, the per-frame update lets the mouse change the
 * time scale, always together with the physics step.
 */
#include "core/game_data.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <stdexcept>

#include "core/debug_options.hpp"
#include "core/fx_manager.hpp"
#include "core/store_keys.hpp"
#include "core/ui_manager.hpp"
#include "platform/analytics.hpp"
#include "platform/audio.hpp"
#include "platform/debug_console.hpp"
#include "platform/haptics.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"
#include "platform/remote_config.hpp"
#include "platform/text_format.hpp"
#include "platform/ui.hpp"

namespace Ravelio::Main {

namespace {
constexpr float kBaseFixedStep = 0.02f;
constexpr float kScrollStep = 0.25f;
constexpr float kMaxGameSpeed = 5;
}  // namespace

// Turns a null engine into an exception, so the methods below can chain on the result without a
// check of their own.
engine::Engine& GameData::game() const {
  engine::Engine* e = engine();
  if (!e) throw std::logic_error("GameData is not in a scene");
  return *e;
}

// A missing key gives `default_value`, which passes through the same comparison with 1: Sound and
// Vibration therefore start on, FPS and TutorialFinished off. A stored 2 reads as false.
bool GameData::stored_flag(const char* key, int default_value) const {
  return engine::prefs(game()).get_int(key, default_value) == 1;
}

void GameData::store_flag(const char* key, bool value) { engine::prefs(game()).set_int(key, value ? 1 : 0); }

// --- properties -------------------------------------------------------------------------------

void GameData::GameState(GameStates value) {
  gameState = value;
  auto& analytics = game().service<engine::Analytics>();
  switch (value) {
    case GameStates::Tutorial:
    case GameStates::OnGame:
      // Analytics gets levels counted from 1, so a stored level 0 is reported as 1. The number
      // comes from the stored progress, not from the level manager's `currentLevel`.
      analytics.level_started(SaturatingAdd(LastLevel(), 1));
      break;
    case GameStates::Win:
      // FinishGame sets Win before it raises the stored level, so LastLevel() is still the level
      // just won here. Raising it first would report the following level.
      analytics.level_completed(SaturatingAdd(LastLevel(), 1));
      engine::prefs(game()).save_point();  // a finished level is never lost
      break;
    case GameStates::Fail:
      analytics.level_failed(SaturatingAdd(LastLevel(), 1));
      engine::prefs(game()).save_point();
      break;
    case GameStates::PreGame:
      break;
  }
}

int GameData::LastLevel() const { return engine::prefs(game()).get_int(Main::StoreKeys::kLastLevel, 0); }
void GameData::LastLevel(int value) { engine::prefs(game()).set_int(Main::StoreKeys::kLastLevel, value); }

void GameData::Money(int value) {
  // The purse is assigned before the UI is looked up: if the missing text throws, `money` already
  // has the new value, and a caller such as Earn does not get to its save.
  money = value;
  UIManager& ui = require(CORE::UI, "UI");
  if (!ui.moneyText) throw std::runtime_error("UIManager.moneyText is not set");
  ui.moneyText->set_text(std::to_string(money));
}

float GameData::GameSpeed() const { return game().time().time_scale; }
void GameData::GameSpeed(float value) {
  auto& t = game().time();
  t.time_scale = value;
  // Scaling the step with the time scale keeps the number of physics steps per real second
  // constant: at scale 2 a step covers 0.04 s of game time, still 50 steps a second. The value is
  // not clamped here; the 0 to 5 range belongs to on_update.
  t.fixed_delta_time = value * kBaseFixedStep;
}

bool GameData::TutorialFinished() const { return stored_flag(Main::StoreKeys::kTutorialFinished, 0); }
void GameData::TutorialFinished(bool value) { store_flag(Main::StoreKeys::kTutorialFinished, value); }

bool GameData::Sound() const { return stored_flag("Sound", 1); }
void GameData::Sound(bool value) {
  store_flag("Sound", value);
  game().service<engine::Audio>().set_master_volume(value ? 1.0f : 0.0f);
}

bool GameData::Vibration() const { return stored_flag("Vibration", 1); }
void GameData::Vibration(bool value) {
  store_flag("Vibration", value);
  // The switch too: with vibration stored off it is off since the scene started, and turning the
  // setting on must give vibration at once, not from the next scene on.
  auto& haptics = game().service<engine::Haptics>();
  haptics.set_enabled(value);
  haptics.set_amplitude_multiplier(value ? 1.0f : 0.0f);
}

bool GameData::FPS() const { return stored_flag("FPS", 0); }
void GameData::FPS(bool value) { store_flag("FPS", value); }

bool GameData::Debugger() const { return game().service<engine::RemoteConfig>().get_bool("Debugger", false); }
bool GameData::IsLightingHandCensor() const {
  return game().service<engine::RemoteConfig>().get_bool("IsLightingHandCensor", true);
}
bool GameData::RemoteBoolExample() const {
  return game().service<engine::RemoteConfig>().get_bool("RemoteBoolExample", false);
}
std::string GameData::RemoteStringExample() const {
  return game().service<engine::RemoteConfig>().get_string("RemoteStringExample", "Text from remote");
}
std::vector<int> GameData::RemoteListExample() const {
  return ParseRemoteList(game().service<engine::RemoteConfig>().get_string("RemoteListExample", "1*2*3*3*4"));
}

std::vector<int> ParseRemoteList(const std::string& text) {
  std::vector<int> out;
  for (const std::string& piece : engine::text::split(text, '*')) {
    std::optional<int> value = engine::text::parse_int(piece);
    // One bad piece rejects the whole list: "4*x*6" throws at "x", and the 4 already parsed is
    // dropped with `out`.
    if (!value)
      throw std::invalid_argument("RemoteListExample: \"" + piece + "\" in \"" + text +
                                  "\" is not an integer");
    out.push_back(*value);
  }
  return out;
}

// --- operations -------------------------------------------------------------------------------

int SaturatingAdd(int base, double amount) {
  // Formed in double, where every 32-bit sum is exact, then kept within the 32-bit range.
  const double total = static_cast<double>(base) + (std::isnan(amount) ? 0.0 : std::trunc(amount));
  // The clamp must come before the cast, since converting an out-of-range double to int is
  // undefined. INT_MAX plus 1 is 2147483648.0 here and comes back as INT_MAX.
  return static_cast<int>(std::clamp(total, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// `initMoney` is negated as a double because -INT_MIN does not fit an int. The result is negative
// when the purse has fallen below its value at the level's start.
int GameData::totalMoneyFromLevel() const { return SaturatingAdd(money, -static_cast<double>(initMoney)); }

void GameData::SaveMoney() { engine::prefs(game()).set_int(Main::StoreKeys::kMoney, money); }

bool GameData::Earn(float amount) {
  if (LevelEnded(gameState)) return false;
  // A purse of 100 and an amount of 7.9 give 107. Zero and negative amounts take the same path and
  // are saved too, but give no coin cue.
  Money(SaturatingAdd(money, static_cast<double>(amount)));
  SaveMoney();
  if (amount > 0) Cue(Cues::Coin);
  return true;
}

void GameData::SaveMoneyWithBonus(float bonus) {
  // With `initMoney` 100, `money` 150 and bonus 2, `earned` is 100 and 250 is stored, while the
  // purse stays 150. A later SaveMoney would therefore overwrite the bonus with 150.
  const float earned = static_cast<float>(totalMoneyFromLevel()) * bonus;
  // A huge bonus saturates instead of wrapping round.
  engine::prefs(game()).set_int(Main::StoreKeys::kMoney, SaturatingAdd(money, static_cast<double>(earned)));
}

// --- lifecycle --------------------------------------------------------------------------------

void GameData::on_create() {
  CORE::DATA = this;
  if (Debugger()) {
    game().service<engine::DebugConsole>().initialize();
    AddDebugOptions(game(), *this);
  }
  game().service<engine::Audio>().set_master_volume(Sound() ? 1.0f : 0.0f);
  game().service<engine::Haptics>().set_enabled(Vibration());
  // Loading through the setter also fills the HUD text. `initMoney` is still 0 at this point, so
  // until SetInitials runs the whole purse counts as earned in the level.
  Money(engine::prefs(game()).get_int(Main::StoreKeys::kMoney, 0));
  // Levels are numbered from 0: a negative level number (a damaged or hand-edited store) would
  // leave every start without a level, so it is put back to the first level.
  if (const int stored = LastLevel(); stored < 0) {
    engine::log::warning("store: \"LastLevel\" is " + std::to_string(stored) +
                         ", below the first level 0; set to 0");
    LastLevel(0);
  }
}

void GameData::on_start() {
  if (!conveyor) throw std::runtime_error("GameData.conveyor is not set");
  conveyorPositionX = conveyor->position().x;
  // Only the first level needs `upgradeItems`, so the reference may stay unset on later ones,
  // whereas `conveyor` is required on every level.
  if (LastLevel() == 0) {
    if (!upgradeItems) throw std::runtime_error("GameData.upgradeItems is not set");
    upgradeItems->set_active(false);
  }
}

void GameData::on_update() {
  if (!DynamicGameSpeed) return;
  auto& input = game().service<engine::Input>();
  auto& t = game().time();
  // There is no return after the reset, so a scroll in the same frame steps from 1, to 1.25 or
  // 0.75.
  if (input.mouse_button_down(engine::MouseButton::Middle)) {
    t.time_scale = 1;
    t.fixed_delta_time = kBaseFixedStep;
  }
  float scroll = input.scroll_delta().y;
  if (scroll == 0) return;
  // Only the direction of the scroll counts, not its size: each frame with scrolling moves the
  // scale by 0.25. The clamp ends the steps at 0 and 5, so 4.9 scrolled up becomes 5.
  float scale = std::clamp(t.time_scale + (scroll > 0 ? kScrollStep : -kScrollStep), 0.0f, kMaxGameSpeed);
  t.time_scale = scale;
  t.fixed_delta_time = scale * kBaseFixedStep;
}

}  // namespace Ravelio::Main
