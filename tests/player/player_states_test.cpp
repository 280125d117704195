// The hand's states: set-up in Idle, the start of the run, forward motion and steering.
#include "player/player_states.hpp"

#include "hand_fixture.hpp"
#include "platform/camera.hpp"
#include "platform/input.hpp"

// Follows the hand from Idle through Move to Stop and checks what each change of state sets up,
// restores or shuts off. Idle reads the best row and copies the steering limits and speed; Move
// puts the copies back, drives the hand forward and listens to the fingers; Stop freezes it. A
// change of state takes effect in a frame, so tests tick after starting or ending the level.
// Touches are queued on the input service and steer the hand in the tick that follows.
TEST_F(HandTest, SetUpReadsTheBestRowAndCopiesTheLimits) {
  store_before_start("HIGH_SCORE", 7);
  load();
  EXPECT_EQ(hand().CurrentStateName(), "Idle");
  EXPECT_EQ(hand().highScore, 7);
  EXPECT_EQ(hand().initMinSwipeClamp, -3);
  EXPECT_EQ(hand().initMaxSwipeClamp, 3);
  EXPECT_EQ(hand().initMoveSpeed, 2);
}

TEST_F(HandTest, PreGameKeepsTheHandIdleStillAndSilent) {
  load();
  const engine::Vec3 start = hand().object().position();
  // Two seconds at 0.02 s a frame; at the run's speed of 2 the hand would have moved 4 units.
  frames(100);
  EXPECT_EQ(hand().CurrentStateName(), "Idle");
  EXPECT_EQ(hand().object().position().z, start.z);
  EXPECT_EQ(animator(0).current_state(), "Idle");
  for (auto& emitter : hand().laserHands) EXPECT_FALSE(emitter->active_self());
}

TEST_F(HandTest, RunStartsOnTheFrameAfterTheGameStarts) {
  load();
  hand().minSwipeClamp = -1;  // changed during set-up: the run restores the copies
  levels().StartGame();
  e->tick(kFrame);
  EXPECT_EQ(hand().CurrentStateName(), "Move");
  EXPECT_EQ(hand().minSwipeClamp, -3);
  EXPECT_TRUE(hand().mainPlayerFollowCamera->active_self());
  EXPECT_FALSE(hand().finishCamera->active_self());
  EXPECT_FLOAT_EQ(animator(0).get_float("fireSpeed"), 1);
  frames(1);
  EXPECT_EQ(animator(0).current_state(), "Shoot");
  // Read once the run is under way, so the frames that start it do not count: 10 frames of 0.02 s
  // at speed 2 make 0.4.
  const float z = hand().object().position().z;
  frames(10);
  EXPECT_NEAR(hand().object().position().z - z, 10 * 0.02f * 2, 1e-4f);
}

TEST_F(HandTest, ALevelEndedBeforeTheRunFreezesTheHandAsItLeavesIdle) {
  for (auto end : {Ravelio::Main::GameStates::Win, Ravelio::Main::GameStates::Fail}) {
    SCOPED_TRACE(int(end));
    load();
    // A non-zero reward, so that a payment made by mistake would show in the purse.
    data().defaultFinishGiveMoney = 100;
    const int purse = data().Money();
    const float z = hand().object().position().z;
    data().GameState(end);
    // Two steps are needed: this frame takes the hand from Idle to Move although the level is
    // over, and the next lets Move notice it and go to Stop. Neither may advance the hand.
    frames(1);
    EXPECT_EQ(hand().CurrentStateName(), "Move");
    frames(1);
    EXPECT_EQ(hand().CurrentStateName(), "Stop");
    frames(10);
    EXPECT_EQ(hand().object().position().z, z);
    EXPECT_EQ(data().Money(), purse);  // an ended level pays no finish money
  }
}

TEST_F(HandTest, EveryFingerSteersWithinTheLimits) {
  load();
  start_run();
  e->service<engine::Screen>().set_size(1000, 2000);
  // Pixels are scaled by sensitivity / screen width: 20 / 1000 = 0.02.
  hand().sensivity = 20;  // 0.02 units per pixel
  auto& input = e->service<engine::Input>();
  input.touch_down(1, {500, 500});
  input.touch_down(2, {600, 500});
  e->tick(kFrame);
  EXPECT_EQ(hand().object().local_position().x, 0);  // no movement in the frame a finger touches

  // Opposite moves in one frame: both deltas apply, each clamped on its own.
  input.touch_move(1, {600, 500});  // +100 px × 0.02 = +2
  input.touch_move(2, {550, 500});  // -50 px × 0.02 = -1
  e->tick(kFrame);
  EXPECT_NEAR(hand().object().local_position().x, 1, 1e-5f);
  input.touch_move(1, {1000, 500});  // +8, clamped to 3
  // The order of clamping shows here: 1 + 8 is cut to 3, then 3 - 6 = -3. Adding both deltas
  // before clamping would give 1 + 8 - 6 = 3, the other edge.
  input.touch_move(2, {250, 500});   // -6 from 3
  e->tick(kFrame);
  EXPECT_NEAR(hand().object().local_position().x, -3, 1e-5f);

  // A finger at rest still clamps: a hand pushed outside jumps back to the limit.
  input.touch_up(2);
  // Finger 1 is still down, which the clamp needs to run; y and z are kept so that only the lane
  // changes.
  engine::Vec3 p = hand().object().local_position();
  hand().object().set_local_position({7, p.y, p.z});
  e->tick(kFrame);
  EXPECT_NEAR(hand().object().local_position().x, 3, 1e-5f);
}

TEST_F(HandTest, LeavingTheRunStopsTheFingerInput) {
  load();
  start_run();
  auto& input = e->service<engine::Input>();
  EXPECT_EQ(input.finger_listener_count(), 1u);
  // Goes to Stop directly, without a finish contact, to show that leaving Move is what removes the
  // listener; one left behind could still steer a stopped hand.
  hand().ChangeState(std::make_shared<Ravelio::PlayerController::Stop>(hand()));
  EXPECT_EQ(input.finger_listener_count(), 0u);
}

// A drag moves the hand by sensitivity × the share of the width covered: 4.5 × 1/3 = 1.5. Frame
// time must not enter the result, since a finger delta is already a distance.
TEST_F(HandTest, ADragOfAThirdOfTheScreenSteersOneLaneAtAnyFrameRateAndScreenSize) {
  struct Case {
    float frame;  // seconds
    int width, moves;
  };
  // The moves are chosen so that each drag lasts a third of a second: 20 / 60, 10 / 30, 40 / 120
  // and 6 / 18.
  for (const Case c : {Case{1.0f / 60, 390, 20}, Case{1.0f / 30, 390, 10}, Case{1.0f / 120, 390, 40},
                       Case{1.0f / 60, 1080, 20}, Case{1.0f / 18, 780, 6}}) {
    load();
    start_run();
    e->service<engine::Screen>().set_size(c.width, 844);
    hand().sensivity = 4.5f;
    auto& input = e->service<engine::Input>();
    const float x0 = hand().object().local_position().x;
    // Starts at 0.3 of the width and ends at about 0.63, so the finger stays on the screen at each
    // size.
    const float from = 0.3f * float(c.width), third = float(c.width) / 3;
    input.touch_down(1, {from, 400});
    e->tick(c.frame);
    for (int i = 1; i <= c.moves; ++i) {
      input.touch_move(1, {from + third * float(i) / float(c.moves), 400});
      e->tick(c.frame);
    }
    EXPECT_NEAR(hand().object().local_position().x - x0, 1.5f, 0.01f)
        << "frame " << c.frame << " s, width " << c.width << " px";
    input.touch_up(1);
    e->tick(c.frame);
  }
}
