// The hand controller: gate effects, upgrades, power, model changes, cameras and the ground strip.
#include <cmath>
#include <fstream>

#include "hand_fixture.hpp"
#include "platform/camera_rig.hpp"
#include "platform/tween.hpp"
#include "player/electric.hpp"

using engine::Vec3;

namespace {
// Calls the hand's public methods on a loaded scene and checks what they leave in its fields,
// animators, beam materials, tweens, cameras and the store. A value meant to be read at set-up has
// to be written before `load()`; one written later is seen after `GetUpgradeDatas()`. Triggers,
// tweens and the ground strip need frames to take effect, so those tests step time between the
// call and the check. Model changes share the stone, slot and beam lists of the hand, which
// `HandUp` points at the new model. A row of this table gives the state before a `SetValues` call
// and the state wanted after it.
struct SetValuesCase {
  const char* key;
  float amount;
  bool isMulti;
  float rate, range;  // before
  float wantRate, wantRange;
  bool wantMulti;
};
}  // namespace

// A rate gate subtracts amount / 90, so 45 turns 1 into 0.5 and a positive amount means faster
// fire; a range gate adds amount / 100, so 50 turns 1 into 1.5. The limits 0.2 to 4 and 0.4 to 25
// are applied whatever the key, which is why the last row still goes from 6 to 4 and from 30 to
// 25.
TEST_F(HandTest, SetValuesAppliesGateEffectsWithinTheLimits) {
  const SetValuesCase cases[] = {
      {"Fire RATE", 90, false, 1, 10, 0.2f, 10, false},    // 1 - 1 = 0, up to the lower limit
      {"Fire RATE", -90, false, 3.5f, 10, 4, 10, false},   // 4.5, down to the upper limit
      {"Fire RATE", 45, false, 1, 10, 0.5f, 10, false},    //
      {"Fire RANGE", 50, false, 1, 1, 1, 1.5f, false},     //
      {"Fire RANGE", 100, false, 1, 24.9f, 1, 25, false},  //
      {"MULTIDAMAGE", 0, true, 1, 10, 1, 10, false},       // a locked gate switches multi-shot off
      {"MULTIDAMAGE", 0, false, 5, 0.1f, 4, 0.4f, true},   // an open one on; limits apply too
      {"fire rate", 90, false, 1, 10, 1, 10, false},       // keys are case-sensitive
      {"Fire Rate", 90, false, 6, 30, 4, 25, false},       // other text: only the limits
  };
  load();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.amount));
    hand().fireRate = c.rate;
    hand().fireRange = c.range;
    // Starts from the opposite of the wanted flag, so a call that leaves the flag alone fails the
    // multi-shot rows.
    hand().isMultiShoot = !c.wantMulti;
    hand().SetValues(c.key, c.amount, c.isMulti);
    EXPECT_FLOAT_EQ(hand().fireRate, c.wantRate);
    EXPECT_FLOAT_EQ(hand().fireRange, c.wantRange);
    if (std::string(c.key) == "MULTIDAMAGE") {
      EXPECT_EQ(hand().isMultiShoot, c.wantMulti);
    }
  }
}

TEST_F(HandTest, FireSpeedFollowsTheRateAndFastFireIdlesEveryModel) {
  load();
  hand().fireRate = 3.5f;
  hand().SetValues("Fire RATE", -90, false);
  // The rate is the time between shots and the animation speed its inverse: 3.5 + 1 = 4.5 is
  // limited to 4, and 1 / 4 = 0.25.
  EXPECT_FLOAT_EQ(animator(0).get_float("fireSpeed"), 0.25f);
  EXPECT_FLOAT_EQ(hand().fireRateAnimSpeed, 0.25f);
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(animator(i).is_trigger_set("isIdle"));

  // Exactly 0.25 is fast fire: every model idles and the speed is left as it was.
  hand().fireRate = 0.25f;
  // A key that matches no effect still runs the limits and the animation update, so the rate set
  // by hand is acted on.
  hand().SetValues("none", 0, false);
  // The inverse of 0.25 would be 4; the old 0.25 still being there shows that fast fire skips the
  // speed update.
  EXPECT_FLOAT_EQ(animator(0).get_float("fireSpeed"), 0.25f);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(animator(i).is_trigger_set("isIdle"));
}

TEST_F(HandTest, LeavingFastFireStartsTheShootingAnimationAgain) {
  load();
  start_run();
  // The animator needs frames to turn a trigger into a state, so each state check in this test
  // follows two of them.
  frames(2);
  EXPECT_EQ(animator(0).current_state(), "Shoot");
  hand().SetValues("Fire RATE", 90 * 0.8f, false);  // 1 -> 0.2: continuous fire
  frames(2);
  EXPECT_EQ(animator(0).current_state(), "Idle");
  // Back above the 0.25 threshold the hand has to ask for shooting itself, because the model was
  // left in Idle; the speed becomes 1 / 0.5 = 2.
  hand().SetValues("Fire RATE", -90 * 0.3f, false);  // 0.2 -> 0.5
  frames(2);
  EXPECT_EQ(animator(0).current_state(), "Shoot");
  EXPECT_FLOAT_EQ(animator(0).get_float("fireSpeed"), 2);
}

TEST_F(HandTest, UpgradesAreReadAtSetUpAndAbsentKeysKeepTheSceneValues) {
  store_float_before_start("Fire Rate", 0.5f);
  load();
  EXPECT_FLOAT_EQ(hand().fireRate, 0.5f);
  EXPECT_FLOAT_EQ(hand().fireRange, 10);  // no "Fire Range" key: the scene value

  // Set-up has already run, so the new value stays unseen until the upgrades are read again.
  store().set_float("Fire Range", 7);
  hand().SetUpgradeDatas(2);  // any other number: nothing
  EXPECT_FLOAT_EQ(hand().fireRange, 10);
  hand().GetUpgradeDatas();
  EXPECT_FLOAT_EQ(hand().fireRange, 7);
  // Both stored values, 0.5 and 7, lie within the limits, so reading them must not report a
  // correction.
  EXPECT_EQ(log.count(engine::log::Level::Warning, "store: upgrade"), 0u);
}

// The first read limits the value, writes it back and warns. The second then finds a valid value
// and stays silent, so a bad store entry is reported once and not at each level.
TEST_F(HandTest, StoredUpgradesOutsideTheWeaponsLimitsAreBroughtWithinThemAndReportedOnce) {
  struct Case {
    const char* key;
    float stored, want;
    const char* range;
  };
  const Case cases[] = {
      {"Fire Rate", 0.1f, 0.2f, "0.2 to 4"},
      {"Fire Rate", 6, 4, "0.2 to 4"},
      {"Fire Range", 0.1f, 0.4f, "0.4 to 25"},
      {"Fire Range", 30, 25, "0.4 to 25"},
  };
  load();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.stored));
    // The log keeps growing over the cases and each key occurs in two of them, so the check
    // compares with the count before the case and not with 1.
    const std::size_t before = log.count(engine::log::Level::Warning, c.key);
    store().set_float(c.key, c.stored);
    hand().GetUpgradeDatas();
    hand().GetUpgradeDatas();  // the next level's set-up
    EXPECT_FLOAT_EQ(std::string(c.key) == "Fire Rate" ? hand().fireRate : hand().fireRange, c.want);
    EXPECT_FLOAT_EQ(store().get_float(c.key, 0), c.want);
    EXPECT_EQ(log.count(engine::log::Level::Warning, c.key), before + 1);
    EXPECT_TRUE(log.has(engine::log::Level::Warning, c.range));
  }
}

TEST_F(HandTest, PowerIsTheSumOfStoneLevelsPlusOne) {
  load();
  hand().CalculatePower();
  // Without stones the power is 0: the one is added per stone and not to the total.
  EXPECT_EQ(hand().power, 0);
  add_stone(0, 0);
  add_stone(1, 2);
  add_stone(2, 5);
  hand().CalculatePower();
  // Levels 0, 2 and 5 give (0 + 1) + (2 + 1) + (5 + 1) = 10.
  EXPECT_EQ(hand().power, 10);
}

TEST_F(HandTest, HandUpToAnEqualOrLowerLevelChangesNothing) {
  load();
  hand().HandUp(2);
  // 40 frames are 0.8 s, enough for the rotate trigger of the real change to be used up; otherwise
  // the check below would see that one.
  frames(40);
  hand().HandUp(2);
  hand().HandUp(1);
  EXPECT_FALSE(hand().handParentAC->is_trigger_set("isRotate"));
  // Brings the total to 1.6 s, past the 1 s tween of the real change. One started by the ignored
  // calls would be only 0.8 s old and would still be counted.
  frames(40);
  EXPECT_EQ(hand().currentHandIndex, 2);
  EXPECT_TRUE(model(2).active_self());
  EXPECT_FALSE(model(1).active_self());
  EXPECT_EQ(e->service<engine::Tweens>().count(model(2).handle_id()), 0);
}

TEST_F(HandTest, HandUpMovesTheStonesAndHidesTheOldModelAfterItsShrink) {
  load();
  // Three stones for four slots: the last slot stays empty to show what happens to a beam without
  // a stone.
  Stone* stones[] = {&add_stone(0, 1), &add_stone(1, 0), &add_stone(2, 3)};
  hand().HandUp(2);
  EXPECT_EQ(hand().currentHandIndex, 2);
  EXPECT_EQ(hand().currentHand.get(), &model(2));
  EXPECT_TRUE(hand().handParentAC->is_trigger_set("isRotate"));
  EXPECT_EQ(hand().myRightHandAC.get(), &animator(2));
  EXPECT_TRUE(model(2).active_self());
  ASSERT_EQ(hand().laserHands.size(), 4u);
  ASSERT_EQ(hand().stoneSlots.size(), 4u);
  // The beam list now refers to the new model's emitters, so an emitter taken from `laserHands`
  // before a change belongs to the old model.
  EXPECT_EQ(hand().laserHands[3].get(), &model(2).child(0).child(3));
  // The slot group now hangs under the attach point of the wrist.
  EXPECT_EQ(hand().stoneSlots[0]->parent()->parent()->parent()->name(), "Attach");
  // A stone keeps its slot index across the change and takes a fixed local pose in the new slot,
  // whatever pose it had before.
  for (std::size_t i = 0; i < 3; ++i) {
    engine::Object& s = stones[i]->object();
    EXPECT_EQ(s.parent(), hand().stoneSlots[i].get());
    EXPECT_NEAR(s.local_position().y, 0.039f, 1e-5f);
    EXPECT_NEAR(s.local_position().z, -0.138f, 1e-5f);
    EXPECT_NEAR(s.local_scale().x, 0.77019f, 1e-5f);
    EXPECT_NEAR(s.local_euler_angles().x, 13.4f, 1e-3f);
  }
  // Beams take the colour of the stone in their slot (the default remote switch); an empty slot's
  // beam keeps its material.
  auto beam = [&](std::size_t i) { return hand().laserHands[i]->get_component<engine::LineRenderer>(); };
  EXPECT_EQ(beam(0)->shared_material()->name(), "Lighting_1");
  EXPECT_EQ(beam(1)->shared_material()->name(), "Lighting_0");
  EXPECT_EQ(beam(2)->shared_material()->name(), "Lighting_3");
  EXPECT_EQ(beam(3)->shared_material(), nullptr);
  EXPECT_NE(beam(0)->shared_material(), data().lightingMaterial[1]);  // a copy

  // The tweens first update in the next frame with its whole duration: the 0.2 s grow completes in
  // its 10th update (the 1 s one keeps running), the 0.35 s shrink in its 18th.
  auto& tweens = e->service<engine::Tweens>();
  EXPECT_EQ(tweens.count(model(2).handle_id()), 2);
  frames(9);
  EXPECT_EQ(tweens.count(model(2).handle_id()), 2);
  frames(1);
  EXPECT_EQ(tweens.count(model(2).handle_id()), 1);
  // 9 + 1 + 7 = 17 updates make 0.34 s, just short of the 0.35 s shrink; the next one reaches 0.36
  // s and hides the old model.
  frames(7);
  EXPECT_TRUE(model(0).active_self());
  frames(1);
  EXPECT_FALSE(model(0).active_self());
  frames(40);
  // The models are mirrored on x, so growing has to end at -1 there and not at 1.
  EXPECT_NEAR(model(2).local_scale().x, -1, 1e-5f);
  EXPECT_NEAR(model(2).local_scale().y, 1, 1e-5f);
}

// The step that hides a model must remember which model it shrank. If it looked up the current one
// when the tween ends, the second change would make it hide model 3 or leave model 1 showing.
TEST_F(HandTest, ShrinkHidesTheModelThatWasCurrentWhenTheChangeStarted) {
  load();
  hand().HandUp(1);
  frames(5);
  hand().HandUp(3);  // model 1 shrinks before it has finished growing
  // 20 frames are 0.4 s, enough for the 0.35 s shrink of model 1; that of model 0 started 5 frames
  // earlier and is over too.
  frames(20);
  EXPECT_FALSE(model(0).active_self());
  EXPECT_FALSE(model(1).active_self());
  EXPECT_TRUE(model(3).active_self());
}

// Requests to idle or shoot also reach hidden models, whose animators do not act on them yet.
// `HandUp` has to make the last request win, or a stale idle trigger could pull the new model out
// of shooting.
TEST_F(HandTest, NewModelShootsWhateverItsTriggersWereWhileHidden) {
  load();
  start_run();
  // While model 2 is hidden it is asked to idle, then to shoot, then to idle, then to shoot.
  hand().SetValues("Fire RATE", 72, false);   // 1 -> 0.2
  hand().SetValues("Fire RATE", -27, false);  // 0.5
  hand().SetValues("Fire RATE", 27, false);   // 0.2
  hand().SetValues("Fire RATE", -27, false);  // 0.5
  frames(3);
  hand().HandUp(2);
  frames(10);
  EXPECT_EQ(animator(2).current_state(), "Shoot");
  EXPECT_FALSE(animator(2).is_trigger_set("isIdle"));

  // And the other way round: last asked to idle, it idles after the change.
  hand().SetValues("Fire RATE", 27, false);  // 0.2
  // The rate is 0.2 here, below the 0.25 threshold, so model 3 was last asked to idle.
  hand().HandUp(3);
  frames(10);
  EXPECT_EQ(animator(3).current_state(), "Idle");
}

TEST_F(HandTest, GroundStripReachesTheLastGate) {
  load();
  // Added out of order, so that neither the first nor the last one added is the farthest.
  add_gate(40);
  add_gate(100);
  add_gate(70);
  engine::Object& strip = *e->find("GroundSide");
  const Vec3 scale = strip.local_scale();
  frames(2);
  EXPECT_EQ(hand().handGates.size(), 3u);
  // The strip leaves its parent, so its position and scale below are world values.
  EXPECT_EQ(strip.parent(), nullptr);
  EXPECT_NEAR(strip.position().x, -3, 1e-4f);
  EXPECT_NEAR(strip.position().y, 0, 1e-4f);
  // The middle lies halfway to the farthest gate: 100 / 2 = 50.
  EXPECT_NEAR(strip.position().z, 50, 1e-3f);
  EXPECT_NEAR(strip.local_scale().z, 108, 1e-3f);
  EXPECT_FLOAT_EQ(strip.local_scale().x, scale.x);
  EXPECT_TRUE(hand().currentStackHand);
}

TEST_F(HandTest, GroundStripWaitsForTheFirstGate) {
  load();
  engine::Object& strip = *e->find("GroundSide");
  // With no gate there is no end to reach: the strip stays under its parent and the hand keeps
  // looking in later frames.
  frames(30);
  EXPECT_TRUE(hand().handGates.empty());
  EXPECT_EQ(strip.parent()->name(), "LevelGround");
  add_gate(20);
  frames(2);
  EXPECT_EQ(hand().handGates.size(), 1u);
  EXPECT_NEAR(strip.position().z, 10, 1e-3f);
}

TEST_F(HandTest, CameraShakeAndCameraSwitches) {
  load();
  engine::Object& follow = *hand().mainPlayerFollowCamera;
  engine::Object& finish = *hand().finishCamera;
  // Read before the shake, as the pitch to which it has to return.
  const float pitch = follow.local_euler_angles().x;  // the follow camera looks down at the hand
  EXPECT_GT(pitch, 10);
  hand().CameraShake(1.75f);
  EXPECT_EQ(e->service<engine::Tweens>().count(follow.handle_id()), 1);
  frames(12);
  EXPECT_NEAR(follow.local_euler_angles().x, pitch, 1e-3f);  // a shake ends where it began

  hand().DisableAllCamera();
  EXPECT_FALSE(follow.active_self());
  EXPECT_FALSE(finish.active_self());
  // The one target passed in becomes both what the camera follows and what it looks at.
  hand().EnablePickUpCamera(finish, hand().object());
  EXPECT_TRUE(finish.active_self());
  auto* rig = finish.get_component<engine::VirtualCamera>();
  EXPECT_EQ(rig->follow.get(), &hand().object());
  EXPECT_EQ(rig->look_at.get(), &hand().object());
}

TEST_F(HandTest, StoneColoursTheBeamOfItsSlotOrTheMainBeam) {
  load();
  Stone& inSlot = add_stone(2, 4);
  inSlot.FixColor();
  // The slot number comes from the slot the stone hangs under, not from its place in the `stones`
  // list, where it is the first.
  EXPECT_EQ(inSlot.slotID, 2);
  EXPECT_EQ(inSlot.myElectric.get(), hand().laserHands[2]->get_component<Electric>());
  EXPECT_EQ(hand().laserHands[2]->get_component<engine::LineRenderer>()->shared_material()->name(),
            "Lighting_4");
  // The test does not call `CalculatePower`, yet the power is already 4 + 1 = 5.
  EXPECT_EQ(hand().power, 5);

  // Hangs under the hand itself and not in a slot, so the stone falls back to beam 0. A `slotID`
  // of 0 therefore does not prove that a stone sits in slot 0.
  engine::Object& loose = hand().object().create_child("LooseStone");
  auto& stray = loose.add_component<Stone>();
  stray.stoneLevel = 1;
  stray.FixColor();
  EXPECT_EQ(stray.slotID, 0);
  EXPECT_EQ(stray.myElectric.get(), hand().laserHands[0]->get_component<Electric>());
}

TEST_F(HandTest, WithoutTheStoneSwitchEveryBeamTakesTheHandLevelColour) {
  // The temporary stream closes at the end of the statement, so the file is complete before
  // `load()` starts the engine.
  std::ofstream(assets_dir + "/remote_config.json") << R"({"IsLightingHandCensor": false})";
  load();
  // Slot 1 is empty, yet its beam has a colour: without the switch it comes from the hand's level,
  // here 0.
  EXPECT_EQ(hand().laserHands[1]->get_component<engine::LineRenderer>()->shared_material()->name(),
            "Lighting_0");
  // A level-3 stone would give beam 0 `Lighting_3` if stones still counted; the hand's level 2
  // must win.
  add_stone(0, 3);
  hand().HandUp(2);
  for (auto& emitter : hand().laserHands)
    EXPECT_EQ(emitter->get_component<engine::LineRenderer>()->shared_material()->name(), "Lighting_2");
}
