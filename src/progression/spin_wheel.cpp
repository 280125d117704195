/*
 * Turns the wheel, shows the bonus the slice under the pointer would give, and settles the purse
 * on the player's choice. Each frame the displayed amount is computed afresh from the pointer's
 * multiplier and the level's earnings; a claim runs the same calculation once more before storing.
 * Both choices share one flag, so whichever comes first shuts out the other.
 */
#include "progression/spin_wheel.hpp"

#include <climits>
#include <cmath>
#include <stdexcept>

#include "core/core.hpp"
#include "core/game_data.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"
#include "platform/text_format.hpp"

namespace Ravelio::Tools::SpinWheel {

namespace {
Main::GameData& game_data() { return Main::require(Main::CORE::DATA, "DATA"); }
}  // namespace

float SpinWheel::Multiplier() const {
  if (!handle) throw std::runtime_error("SpinWheel.handle is not set");
  float m = handle->multiplier;
  // NaN fails the first test and infinity the second; both become 0, which Bonus takes as no
  // bonus.
  return (m > 0 && std::isfinite(m)) ? m : 0.0f;
}

int SpinWheel::Bonus() const {
  const Main::GameData& data = game_data();
  int earned = data.totalMoneyFromLevel();
  float m = Multiplier();
  // Past this point both factors are positive: 75 earned at 1.5 gives 112.5, truncated to 112.
  if (earned <= 0 || m == 0) return 0;
  // The same float product that GameData::SaveMoneyWithBonus stores.
  double bonus = std::trunc(static_cast<double>(static_cast<float>(earned) * m));
  // Doubles hold every 32-bit int exactly. With 50 left below INT_MAX, a bonus of 120 is cut to
  // 50.
  double room = static_cast<double>(INT_MAX) - static_cast<double>(data.Money());
  if (bonus > room) bonus = room < 0 ? 0 : room;
  return static_cast<int>(bonus);
}

void SpinWheel::ButtonHandler() {
  if (chosen_) return;
  chosen_ = true;
  set_enabled(false);
  // Without a bonus to add (nothing earned, or less than at the start) the multiplier counts as 0, so
  // that the stored purse is never lowered.
  game_data().SaveMoneyWithBonus(Bonus() > 0 ? Multiplier() : 0.0f);
  // Keep this order: the purse is stored before the load, because the new scene reads it back.
  engine::prefs(*engine()).save_point();
  engine()->load_scene(kGameScene);
}

void SpinWheel::RefuseOffer() {
  if (chosen_) return;
  chosen_ = true;
  game_data().SaveMoney();
  engine::prefs(*engine()).save_point();
  engine()->load_scene(kGameScene);
}

void SpinWheel::on_start() {
  if (!wheel) throw std::runtime_error("SpinWheel.wheel is not set");
  for (const auto& slice : wheel->object().children()) {
    if (!slice->get_component<engine::Collider2D>()) continue;
    // Checked at the start because a slice with a bad name would silently leave the previous
    // slice's multiplier in force.
    if (!Handle::SliceMultiplier(slice->name()))
      engine::log::error("spin wheel slice '" + slice->name() + "': the name gives no multiplier above 0");
  }
}

void SpinWheel::on_update() {
  if (!wheel || !handle || !infoText || !moneyText)
    throw std::runtime_error("SpinWheel: wheel, handle, infoText and moneyText must be set");
  engine::Object& w = wheel->object();
  // Scaling by frame time keeps the speed independent of frame rate: 3 degrees per frame at 60
  // frames per second.
  w.set_local_rotation(w.local_rotation() * engine::Quat::angle_axis(kDegreesPerSecond * time().delta_time,
                                                                     engine::Vec3::forward()));
  infoText->set_text(engine::text::format("Claim {0}x", handle->multiplier));
  moneyText->set_text(engine::text::format("+{0}", Bonus()));
}

}  // namespace Ravelio::Tools::SpinWheel
