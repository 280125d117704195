/*
 * Reads the upgrade records, builds the shop button as a template and lays out one copy per
 * upgrade. RegisterUpgradeShop comes first, since it supplies both the JSON loader that
 * LoadShopUpgrades relies on and the template that BuildUpgradeShop copies. A press on a button
 * goes straight to its UpgradeButton component, while a press on the ad area goes through
 * OfferUpgradeAd, which reports back to the same component when the result arrives.
 */
#include "content/upgrade_shop.hpp"

#include <functional>
#include <stdexcept>

#include "content/ui_parts.hpp"
#include "platform/ads.hpp"
#include "platform/error.hpp"
#include "platform/ui.hpp"

namespace Ravelio::Content {

namespace {
using engine::Object;
using engine::Vec2;
using Tools::UpgradeSystem::UpgradeButton;
using Tools::UpgradeSystem::UpgradeData;

constexpr Vec2 kButtonSize{300, 380};
constexpr float kButtonSpacing = 340;

engine::Text& label(Object& parent, const char* name, Vec2 at, std::string text, float font_size = 40) {
  return AddLabel(parent, name, {260, 60}, at, std::move(text), font_size);
}
}  // namespace

std::unique_ptr<Object> MakeUpgradeButtonTemplate() {
  auto root = Object::make_template("Upgrade Button");
  root->add_component<engine::RectTransform>(kButtonSize);
  root->add_component<engine::Image>("upgrade_button");
  auto& press = root->add_component<engine::Button>();
  auto& upgrade = root->add_component<UpgradeButton>();

  Object& icon = PlaceUi(*root, "Icon", {140, 140}, {0, 90});
  upgrade.Icon = &icon.add_component<engine::Image>();
  upgrade.Icon->raycast_target = false;
  upgrade.NameOfUpgradeText = &label(*root, "Name", {0, 160}, "NAME_OF_UPGRADE");
  upgrade.LevelText = &label(*root, "Level", {0, -10}, "1 lvl", 36);

  Object& price = PlaceUi(*root, "PriceArea", {260, 70}, {0, -80});
  price.add_component<engine::Image>("coin").raycast_target = false;
  upgrade.moneyText = &label(price, "Price", {20, 0}, "0");
  upgrade.priceArea = &price;

  // The max area takes the same spot as the price area and starts hidden, so the two must not be
  // active together.
  Object& max = PlaceUi(*root, "MaxArea", {260, 70}, {0, -80});
  label(max, "MaxLabel", {0, 0}, "MAX");
  max.set_active(false);
  upgrade.maxArea = &max;

  // The grey filter lies under the ad offer, so that the offer stays pressable on a greyed button.
  Object& gray = PlaceUi(*root, "GrayFilter", kButtonSize, {0, 0});
  auto& shade = gray.add_component<engine::Image>("gray_filter");
  shade.set_color({0.2f, 0.2f, 0.2f, 0.6f});
  shade.raycast_target = false;
  gray.set_active(false);
  upgrade.grayFilter = &gray;

  Object& ad = PlaceUi(*root, "AdArea", {260, 70}, {0, -160});
  ad.add_component<engine::Image>("ad_offer");
  auto& ad_button = ad.add_component<engine::Button>();
  label(ad, "AdLabel", {0, 0}, "FREE", 32);
  upgrade.adArea = &ad;

  upgrade.button = &press;
  press.on_click.add(upgrade, &UpgradeButton::HandleLevelUp);
  // The handler receives its button as an argument and captures nothing, so it is not tied to the
  // template's own component.
  ad_button.on_click.add(upgrade,
                         std::function<void(UpgradeButton&)>([](UpgradeButton& b) { OfferUpgradeAd(b); }));
  return root;
}

void OfferUpgradeAd(UpgradeButton& button) {
  // The button may already be destroyed when the result arrives. The Ref can be tested for that,
  // where a captured plain reference would dangle.
  engine::Ref<UpgradeButton> target(button);
  button.engine()->service<engine::RewardedAds>().show(button, [target](bool earned) {
    if (target) target->AfterAd(earned ? 1 : 0);
  });
}

void RegisterUpgradeShop(engine::Resources& resources) {
  resources.set_loader<UpgradeData>(
      ".json", [](const std::filesystem::path& file) { return Tools::UpgradeSystem::ReadUpgradeData(file); });
  resources.add_template(kUpgradeButtonTemplate, MakeUpgradeButtonTemplate());
}

std::vector<std::shared_ptr<UpgradeData>> LoadShopUpgrades(engine::Resources& resources) {
  std::vector<std::shared_ptr<UpgradeData>> out;
  for (const char* name : kShopUpgrades) {
    std::string path = std::string(kUpgradeFolder) + "/" + name;
    // This path serves only the error messages; the load itself goes by the path without an
    // extension.
    std::string file = resources.file(path, ".json").generic_string();
    std::shared_ptr<UpgradeData> data = resources.load<UpgradeData>(path);
    if (!data) throw engine::DataError("the shop's upgrade file is missing").in_file(file);
    // A matching file name is not enough: a Fire Rate.json that holds another UpgradeName is
    // refused, since the name inside must equal the store key.
    if (data->UpgradeName != name)
      throw engine::DataError(
          "expected \"" + std::string(name) + "\", the key the hand reads, got \"" + data->UpgradeName + "\"",
          "UpgradeName")
          .in_file(file);
    out.push_back(std::move(data));
  }
  return out;
}

std::vector<UpgradeButton*> BuildUpgradeShop(Object& parent,
                                             const std::vector<std::shared_ptr<UpgradeData>>& upgrades) {
  engine::Engine* e = parent.engine();
  if (!e) throw std::invalid_argument("BuildUpgradeShop: the parent must be a scene object");
  const Object* button_template = e->resources().load_template(kUpgradeButtonTemplate);
  if (!button_template) throw std::logic_error("BuildUpgradeShop: RegisterUpgradeShop was not called");
  std::vector<UpgradeButton*> buttons;
  // The row is centred on the parent: two buttons sit at -170 and 170, and their width of 300
  // leaves a gap of 40. The size test keeps an empty list from wrapping the unsigned count below
  // zero.
  float left = -kButtonSpacing * 0.5f * static_cast<float>(upgrades.size() > 0 ? upgrades.size() - 1 : 0);
  // The whole list is checked before the first copy is made, so a null or invalid entry throws
  // with the parent still untouched. Merging the two loops could leave half a row behind.
  for (const auto& upgrade : upgrades) {
    if (!upgrade) throw std::invalid_argument("BuildUpgradeShop: an upgrade is missing");
    try {
      upgrade->Validate();
    } catch (const engine::DataError& error) {
      throw error.in_record_named(upgrade->UpgradeName);
    }
  }
  for (std::size_t i = 0; i < upgrades.size(); ++i) {
    Object& copy = e->instantiate(*button_template, &parent);
    copy.set_name(upgrades[i]->UpgradeName + " Button");
    copy.get_component<engine::RectTransform>()->set_anchored_position({left + kButtonSpacing * float(i), 0});
    auto* button = copy.get_component<UpgradeButton>();
    button->UpgradeData = upgrades[i];
    buttons.push_back(button);
  }
  return buttons;
}

std::vector<UpgradeButton*> BuildUpgradeShop(Object& parent) {
  engine::Engine* e = parent.engine();
  // Checked here as well, because the resources are fetched through the engine before the other
  // overload runs.
  if (!e) throw std::invalid_argument("BuildUpgradeShop: the parent must be a scene object");
  return BuildUpgradeShop(parent, LoadShopUpgrades(e->resources()));
}

}  // namespace Ravelio::Content
