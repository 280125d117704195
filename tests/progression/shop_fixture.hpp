#pragma once
// A real game scene with shop buttons made from the authored button template, over a small upgrade
// table (Price, Value) = (100, 1.0), (250, 0.8), (500, 0.6) whose lists the remote configuration can
// replace.
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "content/upgrade_shop.hpp"
#include "core/game_scene_fixture.hpp"
#include "platform/remote_config.hpp"
#include "platform/text_format.hpp"
#include "platform/ui.hpp"
#include "progression/upgrade_button.hpp"

namespace shop_test {

using Ravelio::Tools::UpgradeSystem::UpgradeButton;
using Ravelio::Tools::UpgradeSystem::UpgradeData;
using Ravelio::Tools::UpgradeSystem::UpgradeLevel;

inline std::shared_ptr<UpgradeData> small_table(const std::string& name, const std::string& key) {
  auto d = std::make_shared<UpgradeData>();
  d->UpgradeName = name;
  d->Icon = "icon_" + key;
  d->pricesRemoteKey = key + "_PRICES";
  d->valuesRemoteKey = key + "_VALUES";
  d->defaultUpgradeData = {{100, 1.0f}, {250, 0.8f}, {500, 0.6f}};
  return d;
}

class ShopTest : public GameSceneTest {
 protected:
  /// Loads the game scene and builds one button per table under a shop panel of the canvas.
  std::vector<UpgradeButton*> open_shop(int money, std::vector<std::shared_ptr<UpgradeData>> tables) {
    load();
    Ravelio::Content::RegisterUpgradeShop(e->resources());
    data().Money(money);
    engine::Object& canvas = *e->find("Canvas");
    engine::Object& panel = engine::create_ui_object(canvas, "Shop", {1080, 400});
    auto buttons = Ravelio::Content::BuildUpgradeShop(panel, tables);
    e->tick(kFrame);  // the buttons set themselves up before their first frame
    return buttons;
  }
  UpgradeButton& open_one(int money) { return *open_shop(money, {small_table("Fire Rate", "FR")}).front(); }

  /// Replaces the remote configuration (the data folder's file) and reads it again.
  void remote(const std::string& json) {
    std::ofstream(data_dir + "/remote_config.json") << json;
    e->service<engine::RemoteConfig>().reload();
  }

  static engine::Object& part(UpgradeButton& b, const char* path) { return *b.object().find(path); }
  static std::string text(UpgradeButton& b, const char* path) {
    return part(b, path).get_component<engine::Text>()->text();
  }
  static engine::Button& press(UpgradeButton& b) { return *b.object().get_component<engine::Button>(); }
  static std::string price(UpgradeButton& b) { return text(b, "PriceArea/Price"); }
  static std::string level(UpgradeButton& b) { return text(b, "Level"); }
  static bool greyed(UpgradeButton& b) { return part(b, "GrayFilter").active_self(); }
};

}  // namespace shop_test
