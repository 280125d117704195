// The generic movement template in its test scene: the four ways of moving, dying with and without a
// ragdoll, and coming back.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "content/movement_template.hpp"
#include "platform/engine.hpp"
#include "platform/input.hpp"
#include "platform/log.hpp"
#include "support/temp_dir.hpp"

using Ravelio::Content::MovementSceneOptions;
using Ravelio::Tools::Player::MoveTypes;
using Ravelio::Tools::Player::PlayerMovementController;

// Each test builds its scene through open(), drives it with touches or stick deflections, advances
// it with frames() and then reads the controller. The log capture is declared before the engine,
// so it is destroyed after it and outlasts the engine's shutdown.
class MovementTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 0.02f;
  static constexpr int kScene = 7;

  // Replaces any engine from an earlier call, so a reference returned before is dead after the
  // next open(). The scene builder captures this call's locals by reference, which is why the
  // scene is loaded here and must not be loaded again later.
  PlayerMovementController& open(MovementSceneOptions options) {
    auto name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
    e = std::make_unique<engine::Engine>(
        engine::EngineConfig{testing_support::temp_dir("move-" + name), {}, 1});
    PlayerMovementController* built = nullptr;
    e->register_scene(
        kScene, [&](engine::Engine& en) { built = &Ravelio::Content::BuildMovementTestScene(en, options); });
    e->load_scene_now(kScene);
    e->tick(kFrame);
    return *built;
  }
  void frames(int n, float dt = kFrame) {
    for (int i = 0; i < n; ++i) e->tick(dt);
  }
  engine::Input& input() { return e->service<engine::Input>(); }
  // The path starts below the player's object and must exist, since the result of the search is
  // dereferenced unchecked.
  static engine::Object& bone(PlayerMovementController& p, const char* path) {
    return *p.object().find(path);
  }

  engine::log::Capture log;
  std::unique_ptr<engine::Engine> e;
};

TEST_F(MovementTest, TheKindOfMovementChoosesTheFirstState) {
  struct Case {
    MoveTypes type;
    bool physics;
    const char* state;
    bool stick_shown;
  };
  const Case cases[] = {
      {MoveTypes::Swipe, false, "MoveWithSwipe", false},
      {MoveTypes::JoystickWalk, false, "MoveWithJoystick", true},
      {MoveTypes::JoystickWalk, true, "MoveWithJoystickRB", true},
      {MoveTypes::JoystickFloat, false, "FloatWithJoystick", true},
  };
  for (const Case& c : cases) {
    PlayerMovementController& p = open({c.type, c.physics});
    EXPECT_EQ(p.CurrentStateName(), c.state);
    EXPECT_EQ(p.joystick->object().active_self(), c.stick_shown) << c.state;
  }
  // A kind that is none of those above must leave the controller without any state, which
  // StateName() reports as an empty optional.
  PlayerMovementController& none = open({static_cast<MoveTypes>(7)});
  EXPECT_EQ(none.StateName(), std::nullopt);
}

TEST_F(MovementTest, TheNavigationAgentFollowsItsSwitch) {
  // The switch is read within the same expression because the second open() destroys the first
  // engine.
  EXPECT_TRUE(open({MoveTypes::Swipe, false, false, true}).navMesh->enabled());
  EXPECT_FALSE(open({MoveTypes::Swipe, false, false, false}).navMesh->enabled());
}

TEST_F(MovementTest, SwipesSteerTheLocalXWithinTheClamp) {
  PlayerMovementController& p = open({MoveTypes::Swipe});
  // The finger needs a frame at its starting point, so that the next move counts as a drag from
  // there.
  input().touch_down(0, {500, 500});
  frames(1);
  // 10000 px × 0.02 s would be 200 units, so the result of 3 is the clamp at work; the move back
  // tests the other side.
  input().touch_move(0, {10500, 500});  // far faster than any finger
  frames(1);
  EXPECT_FLOAT_EQ(p.object().local_position().x, 3);
  input().touch_move(0, {-9500, 500});
  frames(1);
  EXPECT_FLOAT_EQ(p.object().local_position().x, -3);
  input().touch_move(0, {-9400, 500});  // 100 px × 0.02 s: 2 units, no sensitivity factor
  frames(1);
  EXPECT_FLOAT_EQ(p.object().local_position().x, -1);

  p.ChangeState(nullptr);  // leaving the state ends the steering
  // Another 100 px would bring x to 1 if the state still steered.
  input().touch_move(0, {-9300, 500});
  frames(1);
  EXPECT_FLOAT_EQ(p.object().local_position().x, -1);
}

TEST_F(MovementTest, JoystickWalkingUsesTheDeflectionAsReportedAndKeepsItsFacingWhenCentred) {
  PlayerMovementController& p = open({MoveTypes::JoystickWalk, false, false, false, 2});
  p.joystick->set_deflection(1, 1);
  // 50 frames of 0.02 s make one second, so distances here equal speeds. "Speed" is the length of
  // the deflection, √2, without the movement speed of 2.
  frames(50);
  EXPECT_NEAR(p.object().position().x, 2, 1e-3f);  // 2 units per second along each axis: speed × √2
  EXPECT_NEAR(p.object().position().z, 2, 1e-3f);
  EXPECT_NEAR(p.animator->get_float("Speed"), std::sqrt(2.0f), 1e-5f);
  EXPECT_TRUE(engine::near(p.object().forward(), engine::Vec3{1, 0, 1}.normalized()));

  // One second at 2 × 0.5 adds 1 unit, taking x from 2 to 3.
  p.joystick->set_deflection(0.5f, 0);
  frames(50);
  EXPECT_NEAR(p.object().position().x, 3, 1e-3f);  // half speed
  EXPECT_TRUE(engine::near(p.object().forward(), engine::Vec3::right()));

  p.joystick->release();
  frames(5);
  EXPECT_TRUE(engine::near(p.object().forward(), engine::Vec3::right()));  // not snapped to +z
  EXPECT_EQ(p.animator->get_float("Speed"), 0);
  EXPECT_NEAR(p.object().position().x, 3, 1e-3f);
}

TEST_F(MovementTest, WalkingThroughPhysicsDrivesTheBodyWhileTheStateLasts) {
  PlayerMovementController& p = open({MoveTypes::JoystickWalk, true, false, false, 2});
  EXPECT_FALSE(p.rb->is_kinematic());
  EXPECT_FALSE(p.playerCollider->is_trigger());
  p.joystick->set_deflection(1, -0.5f);
  // Velocity is deflection times speed: 1 × 2 = 2 and −0.5 × 2 = −1. "Speed" is again the bare
  // deflection length, √(1 + 0.25).
  frames(1);
  EXPECT_FLOAT_EQ(p.rb->velocity().x, 2);
  EXPECT_FLOAT_EQ(p.rb->velocity().z, -1);
  EXPECT_NEAR(p.animator->get_float("Speed"), std::sqrt(1.25f), 1e-5f);
  // Leaving the state must undo what entering it set up: the body is kinematic again, the collider
  // a trigger and the stick hidden.
  p.ChangeState(nullptr);
  EXPECT_TRUE(p.rb->is_kinematic());
  EXPECT_TRUE(p.playerCollider->is_trigger());
  EXPECT_FALSE(p.joystick->object().active_self());
}

TEST_F(MovementTest, FloatingTurnsSmoothlyTowardsTheStickAndGlides) {
  PlayerMovementController& p = open({MoveTypes::JoystickFloat});
  p.joystick->set_deflection(0.04f, 0);  // inside the dead zone: only "Speed"
  frames(3);
  EXPECT_TRUE(engine::near(p.object().forward(), engine::Vec3::forward()));
  EXPECT_EQ(p.object().position(), engine::Vec3::zero());
  EXPECT_FLOAT_EQ(p.animator->get_float("Speed"), 0.04f);

  p.joystick->set_deflection(1, 0);
  frames(1);
  // f + (d − 2f) × 0.1 from f = +z: (0.1, 0, 0.8), normalised.
  EXPECT_TRUE(engine::near(p.object().forward(), engine::Vec3{0.1f, 0, 0.8f}.normalized()));
  // Two seconds at speed 1 could cover at most 2 units; the bound of 1.5 leaves room for the turn.
  // The facing only approaches +x, hence the wider tolerance.
  frames(100);
  EXPECT_TRUE(engine::near(p.object().forward(), engine::Vec3::right(), 1e-3f));
  EXPECT_GT(p.object().position().x, 1.5f);  // two seconds at speed 1, the first part of it turning
}

TEST_F(MovementTest, FloatingStaysSteadyInLargeFrameSteps) {
  PlayerMovementController& p = open({MoveTypes::JoystickFloat});
  p.joystick->set_deflection(0.5f, 0);
  // With a factor of 1, f + (d − 2f) would give d − f = (0.5, 0, −1), which faces backwards; the
  // test expects exactly +x.
  frames(1, 0.2f);  // 0.2 s × 5: the blend settles on the stick instead of overshooting
  EXPECT_TRUE(engine::near(p.object().forward(), engine::Vec3::right()));
  // Measured after the turning frame, so the distance checked below is pure gliding: 3 × 0.2 s ×
  // 0.5 = 0.3 units.
  float x = p.object().position().x;
  frames(3, 0.2f);
  EXPECT_TRUE(engine::near(p.object().forward(), engine::Vec3::right()));
  EXPECT_NEAR(p.object().position().x - x, 3 * 0.2f * 0.5f, 1e-4f);
}

TEST_F(MovementTest, DyingPlaysDieAndComingBackPlaysRecover) {
  PlayerMovementController& p = open({MoveTypes::Swipe});
  p.Die();
  EXPECT_EQ(p.CurrentStateName(), "Death");
  frames(1);
  EXPECT_EQ(p.animator->current_state(), "Dead");
  EXPECT_FALSE(p.ragdoll->active_self());
  frames(100);
  EXPECT_EQ(p.CurrentStateName(), "Death");  // nothing leaves Death by itself
  // Returns to the state that was active before Death, here the swipe state.
  p.RevertState();
  EXPECT_EQ(p.CurrentStateName(), "MoveWithSwipe");
  frames(1);
  EXPECT_EQ(p.animator->current_state(), "Idle");
}

TEST_F(MovementTest, ARagdollTakesOverThePoseAndFallsThenGivesTheModelBack) {
  PlayerMovementController& p = open({MoveTypes::JoystickWalk, true, true, false, 2});
  p.joystick->set_deflection(1, 0);
  frames(10);
  // A pose unlike the authored one shows that the ragdoll takes over the model's current pose. No
  // frame runs between this and the comparison, so Die() itself must do the copying.
  bone(p, "Model/Hips/Spine").set_local_rotation(engine::Quat::euler(30, 0, 10));  // a pose of the animation
  p.Die();
  EXPECT_FALSE(p.playerCollider->enabled());
  EXPECT_TRUE(p.rb->is_kinematic());
  EXPECT_TRUE(p.ragdoll->active_self());
  EXPECT_FALSE(p.animator->object().active_self());
  for (const char* b : {"Hips", "Hips/Spine", "Hips/Spine/Head", "Hips/LegL", "Hips/LegR"}) {
    engine::Object& from = bone(p, (std::string("Model/") + b).c_str());
    engine::Object& to = bone(p, (std::string("Ragdoll/") + b).c_str());
    EXPECT_TRUE(engine::near(to.position(), from.position())) << b;
    EXPECT_TRUE(engine::near(to.rotation(), from.rotation())) << b;
    // The bones must be free of kinematic control, or the head could not fall in the frames below.
    EXPECT_FALSE(to.get_component<engine::Rigidbody>()->is_kinematic()) << b;
  }
  float head = bone(p, "Ragdoll/Hips/Spine/Head").position().y;
  frames(10);
  EXPECT_LT(bone(p, "Ragdoll/Hips/Spine/Head").position().y, head);  // the ragdoll falls

  p.RevertState();
  EXPECT_EQ(p.CurrentStateName(), "MoveWithJoystickRB");
  EXPECT_TRUE(p.playerCollider->enabled());
  EXPECT_FALSE(p.rb->is_kinematic());
  EXPECT_FALSE(p.ragdoll->active_self());
  EXPECT_TRUE(p.animator->object().active_self());
  // The bodies released by Die() must be kinematic again once the model is back.
  for (auto* body : p.ragdoll->get_components_in_children<engine::Rigidbody>(true))
    EXPECT_TRUE(body->is_kinematic());
}

TEST_F(MovementTest, ARagdollShortOfBonesCopiesWhatMatchesAndReportsTheRest) {
  PlayerMovementController& p = open({MoveTypes::Swipe, false, true});
  // Removing one leg leaves the ragdoll with its root and four bones, 5 objects against the
  // model's 6, which are the counts in the expected warning.
  e->destroy_immediate(bone(p, "Ragdoll/Hips/LegR"));
  // Moves the other leg off its authored place, so a match after Die() proves that this bone was
  // still copied despite the missing one.
  bone(p, "Model/Hips/LegL").set_local_position({-0.5f, -0.3f, 0.2f});
  p.Die();
  EXPECT_TRUE(engine::near(bone(p, "Ragdoll/Hips/LegL").position(), bone(p, "Model/Hips/LegL").position()));
  EXPECT_TRUE(log.has(engine::log::Level::Warning, "has 6 objects and the ragdoll 'Ragdoll' 5"));
  EXPECT_TRUE(p.ragdoll->active_self());
}
