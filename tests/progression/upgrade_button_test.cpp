// The shop button: buying level by level, the press punch, refreshing the shop, remote lists, the
// rewarded-ad level, stored levels out of range.
#include "platform/ads.hpp"
#include "platform/tween.hpp"
#include "shop_fixture.hpp"

using namespace shop_test;

TEST_F(ShopTest, BuysEveryLevelUpToTheLastAndThenNothing) {
  UpgradeButton& b = open_one(120);
  EXPECT_EQ(level(b), "1 lvl");
  EXPECT_EQ(price(b), "100");
  EXPECT_EQ(text(b, "Name"), "Fire Rate");
  EXPECT_EQ(part(b, "Icon").get_component<engine::Image>()->sprite(), "icon_FR");
  EXPECT_FALSE(greyed(b));

  ASSERT_TRUE(press(b).click());
  EXPECT_EQ(data().Money(), 20);
  EXPECT_EQ(ui().moneyText->text(), "20");
  EXPECT_EQ(store().get_int("Money", -1), 20);
  EXPECT_EQ(store().get_float("Fire Rate", -1), 1.0f);  // the hand reads this key
  EXPECT_EQ(store().get_int("Fire Rate_Level", -1), 1);
  EXPECT_EQ(level(b), "2 lvl");
  EXPECT_EQ(price(b), "250");
  EXPECT_TRUE(greyed(b));
  EXPECT_FALSE(press(b).interactable());
  b.HandleLevelUp();  // short of money: nothing
  EXPECT_EQ(data().Money(), 20);

  // Exactly the price is enough; then the last level, after which the upgrade is maxed out.
  data().Money(250 + 500);
  b.ButtonOrganizer();
  ASSERT_TRUE(press(b).click());
  EXPECT_EQ(data().Money(), 500);
  EXPECT_EQ(price(b), "500");
  EXPECT_FALSE(greyed(b));
  ASSERT_TRUE(press(b).click());
  EXPECT_EQ(data().Money(), 0);
  EXPECT_EQ(store().get_float("Fire Rate", -1), 0.6f);
  EXPECT_EQ(store().get_int("Fire Rate_Level", -1), 3);
  EXPECT_EQ(level(b), "4 lvl");
  EXPECT_FALSE(part(b, "PriceArea").active_self());
  EXPECT_TRUE(part(b, "MaxArea").active_self());
  EXPECT_FALSE(part(b, "AdArea").active_self());  // nothing left to offer
  EXPECT_TRUE(greyed(b));
  EXPECT_FALSE(press(b).interactable());

  data().Money(10000);
  b.HandleLevelUp();
  EXPECT_EQ(data().Money(), 10000);
  EXPECT_EQ(store().get_int("Fire Rate_Level", -1), 3);
}

TEST_F(ShopTest, APurchaseReachesTheStoreFileWholeAtTheFramesEnd) {
  UpgradeButton& b = open_one(300);
  ASSERT_TRUE(press(b).click());
  e->tick(kFrame);
  auto& store = engine::prefs(*e);
  ASSERT_EQ(store.states_handed_over(), 1u) << "a purchase does not wait for the quarter second";
  store.wait_until_written(1);
  engine::KeyValueStore file(data_dir);  // what a restart would read
  EXPECT_EQ(file.get_int("Money", -1), 200);
  EXPECT_EQ(file.get_int("Fire Rate_Level", -1), 1);
  EXPECT_EQ(file.get_float("Fire Rate", -1), 1.0f);
}

TEST_F(ShopTest, APressPunchesTheButtonAndItSettlesOnItsOwnScale) {
  UpgradeButton& b = open_one(1000);
  b.object().set_local_scale(engine::Vec3::one() * 2);  // the button's scale as laid out...
  b.localScale = engine::Vec3::one() * 2;
  ASSERT_TRUE(press(b).click());
  e->tick(kFrame);
  EXPECT_NE(b.object().local_scale(), engine::Vec3::one() * 2);
  ASSERT_TRUE(press(b).click());  // ...a press during the punch starts it again from the resting scale
  for (int i = 0; i < 15; ++i) e->tick(kFrame);
  EXPECT_EQ(b.object().local_scale(), engine::Vec3::one() * 2);
  EXPECT_EQ(engine::tweens(*e).count(b.object().handle_id()), 0);
}

TEST_F(ShopTest, APurchaseRefreshesEveryButtonAndRaisesOnUpgrade) {
  auto buttons = open_shop(300, {small_table("Fire Rate", "FR"), small_table("Fire Range", "RG")});
  UpgradeButton& rate = *buttons[0];
  UpgradeButton& range = *buttons[1];
  int upgrades = 0;
  rate.OnUpgrade.add([] { throw std::runtime_error("listener broke"); });  // logged; the rest goes on
  rate.OnUpgrade.add([&] { ++upgrades; });
  ASSERT_TRUE(press(rate).click());   // 300 -> 200
  EXPECT_FALSE(press(rate).click());  // 200 < 250: greyed, not interactable
  EXPECT_EQ(upgrades, 1);
  ASSERT_TRUE(press(range).click());  // 200 -> 100
  EXPECT_EQ(data().Money(), 100);
  EXPECT_EQ(store().get_float("Fire Range", -1), 1.0f);
  EXPECT_TRUE(greyed(rate));  // refreshed by the other button's purchase
  EXPECT_TRUE(greyed(range));
  EXPECT_TRUE(log.has(engine::log::Level::Error, "listener broke"));
}

TEST_F(ShopTest, AnAuthoredTableWithAFreeLevelIsRefused) {
  load();
  Ravelio::Content::RegisterUpgradeShop(e->resources());
  auto table = small_table("Fire Rate", "FR");
  table->defaultUpgradeData[1].Price = 0;
  try {
    (void)Ravelio::Content::BuildUpgradeShop(*e->find("Canvas"), {table});
    ADD_FAILURE();
  } catch (const engine::DataError& error) {
    EXPECT_EQ(error.record(), "Fire Rate");
    EXPECT_EQ(error.field(), "defaultUpgradeData[1].Price");
  }
  EXPECT_EQ(e->find_first<UpgradeButton>(), nullptr);
}

// Remote price and value lists: taken whole, or the default column as a whole.
TEST_F(ShopTest, RemoteListsAreTakenWholeOrNotAtAll) {
  struct Case {
    const char* prices;
    const char* values;
    const char* shown_price;  // and charged
    float stored_value;
  };
  const Case cases[] = {
      {"10*20*30", nullptr, "10", 1.0f},  // prices replaced, values still the table's
      {"10*20*30", "0.5*0.4*0.3", "10", 0.5f},
      {"100*abc*300", nullptr, "100", 1.0f},   // one bad piece discards the list
      {"10**30", nullptr, "100", 1.0f},        // an empty piece is a bad piece
      {"", "", "100", 1.0f},                   // empty
      {"0*20*30", nullptr, "100", 1.0f},       // a free level
      {"-5*20*30", "0*1*2", "100", 1.0f},      // a negative price; a value that breaks the weapon
      {"10*20*30*40", "2*3*4*5", "10", 2.0f},  // longer lists are fine
      {"10*20", "0.5*0.4", "100", 1.0f},       // shorter than the table: the defaults
      {nullptr, "1,5*2*3", "100", 1.0f},       // a decimal comma is not a number here
  };
  load();
  Ravelio::Content::RegisterUpgradeShop(e->resources());
  for (const Case& c : cases) {
    nlohmann::json json = nlohmann::json::object();
    if (c.prices) json["FR_PRICES"] = c.prices;
    if (c.values) json["FR_VALUES"] = c.values;
    std::ofstream(data_dir + "/remote_config.json") << json.dump();
    e->service<engine::RemoteConfig>().reload();
    store().delete_key("Fire Rate_Level");
    store().delete_key("Fire Rate");
    UpgradeButton& b =
        *Ravelio::Content::BuildUpgradeShop(*e->find("Canvas"), {small_table("Fire Rate", "FR")})[0];
    data().Money(1000);
    e->tick(kFrame);
    std::string label = std::string(c.prices ? c.prices : "-") + " / " + (c.values ? c.values : "-");
    EXPECT_EQ(price(b), c.shown_price) << label;
    ASSERT_TRUE(press(b).click()) << label;
    EXPECT_EQ(data().Money(), 1000 - std::stoi(c.shown_price)) << label;
    EXPECT_EQ(store().get_float("Fire Rate", -1), c.stored_value) << label;
    e->destroy(b.object());
    e->tick(kFrame);
  }
  EXPECT_TRUE(log.has(engine::log::Level::Warning, "remote list \"FR_PRICES\" has 2 entries, 3 needed"));
}

TEST_F(ShopTest, RemoteValuesReadWithADecimalPointWhateverTheDevicesNumberFormat) {
  UpgradeButton& b = open_one(1000);
  remote(R"({"FR_VALUES": "0.5*0.4*0.3"})");
  engine::text::set_decimal_separator(',');
  b.HandleLevelUp();
  engine::text::set_decimal_separator('.');
  EXPECT_EQ(store().get_float("Fire Rate", -1), 0.5f);
}

TEST_F(ShopTest, ARewardedAdGivesTheNextLevelForFree) {
  auto buttons = open_shop(300, {small_table("Fire Rate", "FR"), small_table("Fire Range", "RG")});
  UpgradeButton& rate = *buttons[0];
  UpgradeButton& range = *buttons[1];
  int upgrades = 0;
  rate.OnUpgrade.add([&] { ++upgrades; });
  ASSERT_TRUE(press(rate).click());  // level 1, 200 left
  data().Money(100);                 // the other button still shows the purse of before
  rate.AfterAd(0);
  EXPECT_EQ(store().get_int("Fire Rate_Level", -1), 1);
  rate.AfterAd(1);
  EXPECT_EQ(store().get_int("Fire Rate_Level", -1), 2);
  EXPECT_EQ(store().get_float("Fire Rate", -1), 0.8f);
  EXPECT_EQ(data().Money(), 100);
  EXPECT_EQ(level(rate), "3 lvl");
  EXPECT_EQ(price(rate), "500");
  EXPECT_EQ(upgrades, 1);       // free levels raise no OnUpgrade
  EXPECT_FALSE(greyed(range));  // and refresh only their own button

  // Through the offer's own button and the advertisement service: earned, then not earned.
  auto& ads = e->service<engine::RewardedAds>();
  engine::Button& offer = *part(range, "AdArea").get_component<engine::Button>();
  ASSERT_TRUE(offer.click());
  for (int i = 0; i < 60; ++i) e->tick(kFrame);
  EXPECT_EQ(store().get_int("Fire Range_Level", -1), 1);
  ads.local()->reward_earned = false;
  ASSERT_TRUE(offer.click());
  for (int i = 0; i < 60; ++i) e->tick(kFrame);
  EXPECT_EQ(store().get_int("Fire Range_Level", -1), 1);
}

TEST_F(ShopTest, AFreeLevelOnAMaxedOutUpgradeChangesNothing) {
  store_before_start("Fire Rate_Level", 3);
  UpgradeButton& b = open_one(0);
  b.AfterAd(1);
  EXPECT_EQ(store().get_int("Fire Rate_Level", -1), 3);
  EXPECT_FALSE(store().has_key("Fire Rate"));
  EXPECT_FALSE(part(b, "AdArea").active_self());
}

TEST_F(ShopTest, AStoredLevelOutsideTheTableIsClampedAtSetUp) {
  for (auto [stored, clamped, label] : {std::tuple{7, 3, "4 lvl"}, std::tuple{-2, 0, "1 lvl"}}) {
    store_before_start("Fire Rate_Level", stored);
    UpgradeButton& b = open_one(1000);
    EXPECT_EQ(store().get_int("Fire Rate_Level", -99), clamped) << stored;
    EXPECT_EQ(level(b), label) << stored;
    EXPECT_EQ(part(b, "MaxArea").active_self(), clamped == 3) << stored;
    e.reset();
  }
}
