#pragma once
// The upgrade shop as authored: the two upgrades that feed the hand, "Fire Rate" and "Fire Range", read
// from assets/Upgrades/<name>.json at start-up, and one shop button per upgrade made from the "Upgrade
// Button" template (icon, name, level, price area, rewarded-ad offer, max area, grey filter; the press
// bound to HandleLevelUp, the ad offer to a rewarded advertisement whose result goes to AfterAd).
//
// Wiring left to the game scene: the parent of the buttons (the game data's upgradeItems) and what
// OnUpgrade is bound to.
#include <memory>
#include <string>
#include <vector>

#include "core/store_keys.hpp"
#include "platform/engine.hpp"
#include "progression/upgrade_button.hpp"

namespace Ravelio::Content {

/// Where upgrade files live under the assets folder, and the button template's path.
inline constexpr const char* kUpgradeFolder = "Upgrades";
inline constexpr const char* kUpgradeButtonTemplate = "UI/Upgrade Button";
/// The shop's upgrades, in button order; the hand reads these store keys.
inline constexpr const char* kShopUpgrades[] = {Main::StoreKeys::kFireRate, Main::StoreKeys::kFireRange};

/// Registers the upgrade file reader (assets/<path>.json) and the "Upgrade Button" template.
void RegisterUpgradeShop(engine::Resources& resources);
/// The button template (outside any scene).
std::unique_ptr<engine::Object> MakeUpgradeButtonTemplate();

/// Loads "Upgrades/Fire Rate" and "Upgrades/Fire Range". Throws a DataError naming the file when one is
/// missing, bad, or carries another UpgradeName.
std::vector<std::shared_ptr<Tools::UpgradeSystem::UpgradeData>> LoadShopUpgrades(
    engine::Resources& resources);

/// Copies the button template once per upgrade under `parent` (a scene object with a RectTransform),
/// side by side, and returns the buttons. Needs RegisterUpgradeShop. An upgrade whose table fails
/// UpgradeData::Validate is a DataError naming the upgrade and the field; nothing is built then.
std::vector<Tools::UpgradeSystem::UpgradeButton*> BuildUpgradeShop(
    engine::Object& parent, const std::vector<std::shared_ptr<Tools::UpgradeSystem::UpgradeData>>& upgrades);
/// The same with the shop's own upgrades, loaded from the engine's resources.
std::vector<Tools::UpgradeSystem::UpgradeButton*> BuildUpgradeShop(engine::Object& parent);

/// Starts a rewarded advertisement for `button`; its result reaches AfterAd (1 when earned, else 0).
void OfferUpgradeAd(Tools::UpgradeSystem::UpgradeButton& button);

}  // namespace Ravelio::Content
