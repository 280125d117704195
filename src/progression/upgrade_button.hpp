#pragma once
// UpgradeButton: a shop button for one upgrade. It shows the upgrade's icon and name, the level
// ("3 lvl": the levels bought + 1), the price of the next level, and whether that can be bought (greyed
// out and not interactable otherwise) or the upgrade is maxed out. A press buys the next level; a
// rewarded advertisement grants it for free (AfterAd).
//
// Store keys of an upgrade u: u + "_Level" (int, levels bought, 0..N) and u (float, the value of the last
// level bought, which the hand reads when a level starts). Money and the bought level are written in the
// same frame, so the store's next write holds both or, if the game dies first, neither.
//
// Faults are handled as the shop needs: a press that cannot pay, and a free level on a maxed-out
// upgrade, change nothing; the ad offer hides while the upgrade is maxed out; a stored level outside
// 0..(value count) is clamped and stored at set-up. A missing UpgradeData or UI reference ends the
// step with an error naming the field.
#include <memory>

#include "core/store_keys.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"
#include "progression/upgrade_data.hpp"

namespace Ravelio::Tools::UpgradeSystem {

class UpgradeButton : public engine::Component {
  ENGINE_COMPONENT(UpgradeButton)
 public:
  engine::Ref<engine::Image> Icon;
  engine::Ref<engine::Text> LevelText;          ///< "3 lvl"
  engine::Ref<engine::Text> NameOfUpgradeText;  ///< the upgrade's name
  engine::Ref<engine::Text> moneyText;          ///< the price of the next level
  engine::Ref<engine::Object> grayFilter;       ///< shown when the next level cannot be bought
  engine::Ref<engine::Button> button;           ///< its press runs HandleLevelUp
  engine::Ref<engine::Object> priceArea;        ///< shown while not maxed out
  engine::Ref<engine::Object> adArea;           ///< the rewarded-ad offer; shown while not maxed out
  engine::Ref<engine::Object> maxArea;          ///< shown when maxed out
  engine::Vec3 localScale =
      engine::Vec3::one();  ///< the resting scale (x is used), taken before the first frame
  std::shared_ptr<UpgradeSystem::UpgradeData> UpgradeData;
  engine::Event<> OnUpgrade;  ///< raised after every paid level-up

  /// Seconds, amount and vibrations of the press punch.
  static constexpr float kPunchSeconds = 0.2f;
  static constexpr float kPunchAmount = 0.15f;
  static constexpr int kPunchVibrato = 10;

  /// Levels bought: the stored u + "_Level" (0 when absent, and without UpgradeData).
  [[nodiscard]] int Level() const;
  /// Stores `v` clamped to 0..(value count) and shows it + 1 as "<n> lvl".
  void Level(int v);

  /// The press: buys the next level when it is not maxed out and the purse can pay; else nothing.
  void HandleLevelUp();
  /// The rewarded advertisement's result: 1 grants the next level for free; any other value nothing.
  void AfterAd(int val);
  /// Shows the price, level state and affordability (also after any purchase in the shop).
  void ButtonOrganizer();

  void on_start() override;
  void visit_refs(engine::RefVisitor& v) override {
    v.all(Icon, LevelText, NameOfUpgradeText, moneyText, grayFilter, button, priceArea, adArea, maxArea);
    OnUpgrade.visit_refs(v);
  }

 private:
  void LevelUp();
  void FreeLevelUp();
  void Punch();

  [[nodiscard]] const UpgradeSystem::UpgradeData& data() const;
  [[nodiscard]] const std::string& upgradeName() const { return data().UpgradeName; }
  [[nodiscard]] std::vector<int> prices() const;
  [[nodiscard]] std::vector<float> values() const;
  [[nodiscard]] int cost() const;
  [[nodiscard]] float value() const;
  [[nodiscard]] int Money() const;
  void Money(int value);
  [[nodiscard]] bool HaveIMaxedOut() const;
  [[nodiscard]] bool DoIHaveMoney() const;
  [[nodiscard]] std::string levelKey() const { return upgradeName() + Main::StoreKeys::kLevelSuffix; }

  // The running press punch; a copy of the button starts without one.
  struct Punching {
    engine::Tween tween;
    Punching() = default;
    Punching(const Punching&) {}
    Punching& operator=(const Punching&) = delete;
  };
  Punching punch_;
};

}  // namespace Ravelio::Tools::UpgradeSystem
