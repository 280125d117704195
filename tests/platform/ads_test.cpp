// Rewarded advertisements: completion after a delay of unscaled time, and no call into a requester
// that is gone.
#include "platform/ads.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using engine::Engine;
using engine::RewardedAds;
using Level = engine::log::Level;

namespace {
// Time in these tests moves only through ticks(), so a request made with show() can be looked at
// before, at and after the moment its callback is due. Shop plays the requester that show() is
// tied to, and its vector stores one entry per call, which makes an early, missing or repeated
// callback visible in the size.
class Shop : public engine::Component {
  ENGINE_COMPONENT(Shop)
 public:
  std::vector<bool> results;
};

// A step of 0.25 is exact in binary, so four ticks add up to exactly one second with no rounding
// at the boundary.
void ticks(Engine& e, int n) {
  for (int i = 0; i < n; ++i) e.tick(0.25f);
}
}  // namespace

TEST(RewardedAds, CompletesAfterOneSecondOfUnscaledTimeEvenWhilePaused) {
  Engine e;
  auto& shop = e.create_object("Shop").add_component<Shop>();
  auto& ads = e.service<RewardedAds>();
  e.time().time_scale = 0;  // the game pauses while the ad plays
  ads.show(shop, [&shop](bool earned) { shop.results.push_back(earned); });
  EXPECT_TRUE(shop.results.empty()) << "never completes inside show()";
  // Three ticks make 0.75 s, still short of the one second; the fourth reaches it.
  ticks(e, 3);
  EXPECT_TRUE(shop.results.empty());
  EXPECT_EQ(ads.pending(), 1u);
  ticks(e, 1);
  EXPECT_EQ(shop.results, (std::vector<bool>{true}));
  EXPECT_EQ(ads.pending(), 0u);
  ticks(e, 8);
  EXPECT_EQ(shop.results.size(), 1u) << "called more than once";
}

TEST(RewardedAds, TheSettingChoosesWhetherTheRewardIsEarned) {
  Engine e;
  auto& shop = e.create_object("Shop").add_component<Shop>();
  auto& ads = e.service<RewardedAds>();
  ASSERT_NE(ads.local(), nullptr);
  ads.local()->reward_earned = false;
  ads.local()->duration = 0.5f;
  ads.show(shop, [&shop](bool earned) { shop.results.push_back(earned); });
  // Two ticks make 0.5 s, the duration set above before show() was called.
  ticks(e, 2);
  EXPECT_EQ(shop.results, (std::vector<bool>{false}));
}

TEST(RewardedAds, NoCallbackAfterTheRequesterDiedOrTheRequestWasCancelled) {
  Engine e;
  auto& ads = e.service<RewardedAds>();
  auto& holder = e.create_object("Button");
  auto& button = holder.add_component<Shop>();
  int calls = 0;
  ads.show(button, [&calls, &button](bool) {
    ++calls;
    button.results.push_back(true);  // would touch freed memory if it ran
  });
  // This request names no requester, so destroying the holder does not end it; only its ticket
  // can.
  std::uint64_t ticket = ads.show([&calls](bool) { ++calls; });
  e.destroy(holder);
  EXPECT_TRUE(ads.cancel(ticket));
  EXPECT_FALSE(ads.cancel(ticket));
  // Two seconds, twice the default wait, so a request that survived would have run by now.
  ticks(e, 8);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ads.pending(), 0u);
}

TEST(RewardedAds, ACallbackThatThrowsIsLoggedWithItsRequester) {
  Engine e;
  auto& shop = e.create_object("Shop").add_component<Shop>();
  auto& ads = e.service<RewardedAds>();
  ads.show(shop, [](bool) { throw std::runtime_error("button gone"); });
  engine::log::Capture log;
  ticks(e, 4);
  EXPECT_TRUE(log.has(Level::Error, "rewarded ad callback of Shop on 'Shop' failed: button gone"));
}
