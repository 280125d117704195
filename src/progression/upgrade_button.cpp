#include "progression/upgrade_button.hpp"

#include <algorithm>
#include <stdexcept>

#include "core/core.hpp"
#include "core/fx_manager.hpp"
#include "core/game_data.hpp"
#include "platform/prefs.hpp"
#include "platform/remote_config.hpp"
#include "platform/text_format.hpp"

namespace Ravelio::Tools::UpgradeSystem {

namespace {
template <class T>
T& need(const engine::Ref<T>& ref, const char* field) {
  if (!ref) throw std::runtime_error(std::string("UpgradeButton.") + field + " is not set");
  return *ref;
}
}  // namespace

// --- reading the upgrade ------------------------------------------------------------------------

const UpgradeSystem::UpgradeData& UpgradeButton::data() const {
  if (!UpgradeData) throw std::runtime_error("UpgradeButton.UpgradeData is not set");
  return *UpgradeData;
}

std::vector<int> UpgradeButton::prices() const {
  return data().PricesPerLevel(engine()->service<engine::RemoteConfig>());
}
std::vector<float> UpgradeButton::values() const {
  return data().ValuesPerLevel(engine()->service<engine::RemoteConfig>());
}

// Both are read only below N, where the lists always have an entry (shorter remote lists are refused).
int UpgradeButton::cost() const { return prices().at(static_cast<std::size_t>(Level())); }
float UpgradeButton::value() const { return values().at(static_cast<std::size_t>(Level())); }

int UpgradeButton::Money() const { return Main::require(Main::CORE::DATA, "DATA").Money(); }
void UpgradeButton::Money(int value) { Main::require(Main::CORE::DATA, "DATA").Money(value); }

bool UpgradeButton::HaveIMaxedOut() const { return Level() >= data().LevelCount(); }
bool UpgradeButton::DoIHaveMoney() const { return !HaveIMaxedOut() && cost() <= Money(); }

int UpgradeButton::Level() const {
  if (!UpgradeData) return 0;
  return engine::prefs(*engine()).get_int(levelKey(), 0);
}

void UpgradeButton::Level(int v) {
  int count = static_cast<int>(values().size());
  v = std::clamp(v, 0, count);
  engine::prefs(*engine()).set_int(levelKey(), v);
  need(LevelText, "LevelText").set_text(engine::text::int_text(static_cast<long long>(v) + 1) + " lvl");
}

// --- buying -------------------------------------------------------------------------------------

void UpgradeButton::HandleLevelUp() {
  if (!HaveIMaxedOut() && DoIHaveMoney()) LevelUp();
}

void UpgradeButton::LevelUp() {
  // The purchase is written whole before anything cosmetic runs, so that a failing effect cannot lose
  // a level that was paid for.
  int level = Level();
  int price = cost();
  float bought = value();
  Main::GameData& game = Main::require(Main::CORE::DATA, "DATA");
  game.Money(Main::SaturatingAdd(game.Money(), -static_cast<double>(price)));  // a negative price adds
  game.SaveMoney();
  engine::prefs(*engine()).set_float(upgradeName(), bought);
  Level(level + 1);
  engine::prefs(*engine()).save_point();

  Main::Cue(Main::Cues::Purchase);
  Punch();
  // A listener that fails is logged; the others and the shop's refresh still run.
  OnUpgrade.invoke_each([this](auto&& call) { engine()->call_hook(*this, "OnUpgrade", call); });
  for (UpgradeButton* other : engine()->find_all<UpgradeButton>()) other->ButtonOrganizer();
}

void UpgradeButton::Punch() {
  engine::Object& self = object();
  float s = localScale.x;
  punch_.tween.kill();
  self.set_local_scale(engine::Vec3::one() * s);
  engine::Ref<engine::Object> target(self);
  punch_.tween =
      engine::tweens(*engine())
          .punch_scale(self, engine::Vec3::one() * (s * kPunchAmount), kPunchSeconds, kPunchVibrato, 1)
          .on_complete([target, s] {
            if (target) target->set_local_scale(engine::Vec3::one() * s);
          });
}

void UpgradeButton::AfterAd(int val) {
  if (val == 1) FreeLevelUp();
}

void UpgradeButton::FreeLevelUp() {
  // A maxed-out upgrade has no next level to give (its value would lie past the list).
  if (HaveIMaxedOut()) return;
  int level = Level();
  engine::prefs(*engine()).set_float(upgradeName(), value());
  Level(level + 1);
  ButtonOrganizer();
}

// --- showing ------------------------------------------------------------------------------------

void UpgradeButton::ButtonOrganizer() {
  need(Icon, "Icon").set_sprite(data().Icon);
  need(NameOfUpgradeText, "NameOfUpgradeText").set_text(upgradeName());
  bool maxed = HaveIMaxedOut();
  bool affordable = DoIHaveMoney();
  need(priceArea, "priceArea").set_active(!maxed);
  need(maxArea, "maxArea").set_active(maxed);
  if (adArea) adArea->set_active(!maxed);
  need(grayFilter, "grayFilter").set_active(maxed || !affordable);
  need(button, "button").set_interactable(affordable);
  if (!maxed) need(moneyText, "moneyText").set_text(engine::text::int_text(cost()));
}

void UpgradeButton::on_start() {
  // The stored level is clamped first, so that the refresh never reads a price for a level outside
  // the table (a stored level below 0).
  Level(Level());
  ButtonOrganizer();
  localScale = object().local_scale();
}

}  // namespace Ravelio::Tools::UpgradeSystem
