// The crowd template in its test scene: the steering limit and walls, finger steering, the pull towards
// the centre, spawning into the crowd and despawning to empty.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "content/crowd_template.hpp"
#include "extensions/transform_plus.hpp"
#include "platform/engine.hpp"
#include "platform/error.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "support/temp_dir.hpp"

using Ravelio::Tools::Player::CrowdController;

class CrowdTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.02f;
  static constexpr int kScene = 8;

  CrowdController& open(int members = 0) {
    auto name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    e = std::make_unique<engine::Engine>(
        engine::EngineConfig{testing_support::temp_dir("crowd-" + name), {}, 1});
    CrowdController* built = nullptr;
    e->register_scene(
        kScene, [&](engine::Engine& en) { built = &Ravelio::Content::BuildCrowdTestScene(en, members); });
    e->load_scene_now(kScene);
    e->tick(kFrame);
    return *built;
  }
  /// Members placed by hand at these local x positions (unit-wide meshes), as a scene would.
  void place(CrowdController& crowd, std::initializer_list<float> xs) {
    for (float x : xs) e->instantiate(*crowd.crowdPlayer, crowd.players.get()).set_local_position({x, 0, 0});
  }

  engine::log::Capture log;
  std::unique_ptr<engine::Engine> e;
};

TEST_F(CrowdTest, TheSteeringLimitFollowsTheCrowdsWidthAndNeverGoesBelowZero) {
  CrowdController& crowd = open();
  place(crowd, {-1, 0, 1});  // 3 units wide on a 7-unit platform
  EXPECT_FLOAT_EQ(crowd.Clamp(), 2);
  place(crowd, {-5, 5});  // wider than the platform: held in the middle
  EXPECT_FLOAT_EQ(crowd.Clamp(), 0);
  crowd.autoClampWithCrowd = false;
  crowd.Clamp(1.5f);
  EXPECT_FLOAT_EQ(crowd.Clamp(), 1.5f);
  EXPECT_FLOAT_EQ(crowd.leftWall->local_position().x, -1.5f);
  EXPECT_FLOAT_EQ(crowd.rightWall->local_position().x, 1.5f);
  crowd.Clamp(-2);
  EXPECT_FLOAT_EQ(crowd.Clamp(), 0);
}

TEST_F(CrowdTest, FingerSteeringStaysBetweenTheLimits) {
  CrowdController& crowd = open();
  crowd.autoClampWithCrowd = false;
  crowd.Clamp(2);
  crowd.sensitivity = 2;
  auto& input = e->service<engine::Input>();
  input.touch_down(0, {500, 500});
  e->tick(kFrame);
  input.touch_move(0, {550, 500});  // 50 px on a 1920-px screen: 50 × 2 × 0.02 = 2... clamped to 2
  e->tick(kFrame);
  EXPECT_FLOAT_EQ(crowd.center->local_position().x, 2);
  input.touch_move(0, {-99500, 500});
  e->tick(kFrame);
  EXPECT_FLOAT_EQ(crowd.center->local_position().x, -2);
  input.touch_move(0, {-99475, 500});  // 25 px: +1
  e->tick(kFrame);
  EXPECT_FLOAT_EQ(crowd.center->local_position().x, -1);
  EXPECT_EQ(crowd.center->local_position().y, 0);
}

TEST_F(CrowdTest, MembersArePulledTowardsTheCentreAndFaceTheCrowdsWay) {
  CrowdController& crowd = open();
  crowd.solidity = 1.5f;
  place(crowd, {2});
  crowd.object().set_rotation(engine::Quat::euler(0, 90, 0));  // the crowd runs along +x now
  engine::Object& member = crowd.players->child(0);
  e->tick(kFrame);
  auto* body = member.get_component<engine::Rigidbody>();
  // The centre is 2 units away: 3 units per second towards it.
  EXPECT_NEAR(body->velocity().length(), 3, 1e-4f);
  EXPECT_TRUE(engine::near(member.forward(), crowd.object().forward()));
  float before = engine::distance(member.position(), crowd.center->position());
  for (int i = 0; i < 10; ++i) e->tick(kFrame);
  EXPECT_LT(engine::distance(member.position(), crowd.center->position()), before);
}

TEST_F(CrowdTest, SpawnPlacesMembersInsideTheCrowdWhereverTheCrowdIs) {
  CrowdController& crowd = open();
  crowd.object().set_position({10, 0, 50});
  place(crowd, {0});
  for (int i = 0; i < 20; ++i) {
    engine::Vec3 middle = crowd.players->inverse_transform_point(
        Ravelio::Extentions::TransformPlus::GetBounds<engine::Renderer>(*crowd.players).center);
    engine::Object& m = crowd.Spawn();
    EXPECT_EQ(m.parent(), crowd.players.get());
    EXPECT_EQ(m.local_position().y, 0);
    EXPECT_EQ(m.local_rotation(), engine::Quat::identity());
    // Within a unit of the crowd's middle, in the crowd's own space.
    engine::Vec3 offset = m.local_position() - middle;
    EXPECT_LE(std::hypot(offset.x, offset.z), 1.0f + 1e-4f);
  }
  EXPECT_EQ(crowd.playerList.size(), 20u);
}

TEST_F(CrowdTest, DespawningEndsInGameOverAndLeavesTheScenesOwnMembers) {
  CrowdController& crowd = open(2);
  place(crowd, {0});  // placed by the scene, not spawned
  engine::Ref<engine::Object> newest = crowd.playerList.back();
  crowd.DeSpawn();
  EXPECT_EQ(crowd.playerList.size(), 1u);
  e->tick(kFrame);
  EXPECT_FALSE(newest);
  crowd.DeSpawn();
  e->tick(kFrame);
  EXPECT_TRUE(crowd.playerList.empty());
  EXPECT_FALSE(log.has(engine::log::Level::Info, "GameOver"));
  crowd.DeSpawn();
  crowd.DeSpawn();
  EXPECT_EQ(log.count(engine::log::Level::Info, "GameOver"), 2u);
  EXPECT_EQ(crowd.players->child_count(), 1u);
}

TEST_F(CrowdTest, ACrowdWithoutAMemberTemplateIsADataErrorNamingIt) {
  CrowdController& crowd = open();
  crowd.crowdPlayer = {};
  try {
    crowd.Spawn();
    ADD_FAILURE();
  } catch (const engine::DataError& error) {
    EXPECT_EQ(error.record(), "Crowd");
    EXPECT_EQ(error.field(), "crowdPlayer");
  }
  engine::Object& copy = e->instantiate(crowd.object());  // a copy set up without one reports it
  (void)copy;
  e->tick(kFrame);
  EXPECT_TRUE(log.has(engine::log::Level::Error, "crowdPlayer"));
}
