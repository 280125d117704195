// The run's contacts and the finish stop: obstacles, the finish line, capsules and the best row,
// money, hand-evolve gates, speed strips, and the stop itself (also when the level is lost).
#include <algorithm>
#include <vector>

#include "content/finish_area.hpp"
#include "content/multiplier_gates.hpp"
#include "content/obstacle_templates.hpp"
#include "core/ui_manager.hpp"
#include "finish/finish_capsule.hpp"
#include "finish/finish_slot.hpp"
#include "finish/finish_slot_multiplier.hpp"
#include "finish/money.hpp"
#include "hand_fixture.hpp"
#include "platform/camera_rig.hpp"
#include "platform/input.hpp"
#include "platform/physics.hpp"
#include "platform/tween.hpp"
#include "player/hand_ac.hpp"
#include "player/player_states.hpp"
#include "track/multiplier_gate.hpp"
#include "track/obstacle_controller.hpp"
#include "track/speed_modifier.hpp"

namespace content = Ravelio::Content;
using engine::Vec3;

namespace {
// Runs the hand into obstacles, gates, pick-ups, strips and finish rows, and checks what a contact
// does to the hand, the purse, the store and the panels. A test loads the scene, adjusts its data,
// starts the run and places the object, then ticks until the effect shows or a frame limit is
// reached. Placing the hand just before a row saves the long way there. Loops that need new stored
// values drop the engine at the end of a round, so that the next `load()` reads them.
class RunTest : public HandTest {
 protected:
  // Loads only when there is no engine, so a test may call `load()` first and change data without
  // losing it here.
  void run() {
    if (!e) load();
    start_run();
  }
  /// Runs frames until `done` holds (at most `limit`); returns whether it held.
  template <class F>
  bool run_until(F done, int limit = 500) {
    // The condition is tested before each tick, so one that already holds costs no frame. It is
    // evaluated again for the result and must therefore have no side effects.
    for (int i = 0; i < limit && !done(); ++i) e->tick(kFrame);
    return done();
  }
  // Valid only while the hand is in Move: in another state the cast of the reference throws
  // `std::bad_cast`.
  Ravelio::PlayerController::Move& move() {
    return dynamic_cast<Ravelio::PlayerController::Move&>(*hand().currentState);
  }
  float hand_z() { return hand().object().position().z; }
  void put_hand_at(float z) {
    Vec3 p = hand().object().position();
    hand().object().set_position({p.x, p.y, z});
  }
  // The tick also moves a running hand on by 0.04, so tests that need an exact place set it after
  // this call.
  Ravelio::FinishSlotMultiplier& finish_area(float z) {
    auto& area = *place(content::kFinishAreaPath, {0, 0, z}).get_component<Ravelio::FinishSlotMultiplier>();
    e->tick(kFrame);  // lays out its rows
    return area;
  }
};
}  // namespace

TEST_F(RunTest, ObstacleShakesPushesBackAndTheTouchedPartGoes) {
  run();
  auto& thorn = *place(content::kThornObstaclePath, {0, 0, 2}).get_component<Ravelio::ObstacleController>();
  auto& bar = *place(content::kCylinderObstaclePath, {0, 0, 30}).get_component<Ravelio::ObstacleController>();
  ASSERT_TRUE(run_until([&] { return thorn.obstacleHit > 0; }));
  EXPECT_FALSE(thorn.object().child(0).active_self());  // a thorn block vanishes at once
  EXPECT_EQ(e->service<engine::Tweens>().count(hand().mainPlayerFollowCamera->handle_id()), 1);
  frames(62);  // 1.25 s: pushed 3 back from where it touched (front face 1.5), overriding the run
  // The front face at 1.5 less the 0.5 by which the hand reaches ahead puts the touch at 1; pushed
  // back 3, it ends at -2. The tolerance covers the 0.04 step of one frame.
  EXPECT_NEAR(hand_z(), 1.5f - 0.5f - 3, 0.05f);

  // From -2 the hand would need some 15 s at speed 2 to get to the bar, more than the 500 frames
  // `run_until` allows.
  put_hand_at(28);
  ASSERT_TRUE(run_until([&] { return bar.obstacleHit > 0; }));
  frames(150);  // the sweeping bar may touch twice; each touch sinks it on to -4
  EXPECT_NEAR(bar.object().child(0).position().y, -4, 1e-3f);  // other parts sink
  EXPECT_EQ(hand().CurrentStateName(), "Move");                // an obstacle never ends the run
}

TEST_F(RunTest, FinishLineSwitchesToTheFinishCamera) {
  run();
  // Near the start and before any finish area, so the camera switch is seen to come from the line
  // alone.
  place(content::kFinishLinePath, {0, 0, 1.5f});
  ASSERT_TRUE(run_until([&] { return hand().finishCamera->active_self(); }));
  EXPECT_FALSE(hand().mainPlayerFollowCamera->active_self());
  auto* rig = hand().finishCamera->get_component<engine::VirtualCamera>();
  EXPECT_EQ(rig->follow.get(), &hand().object());
  EXPECT_EQ(rig->look_at.get(), &hand().object());
}

// The pay is the finish money × (last level + 1): 50 × 1 = 50 and 50 × 3 = 150.
TEST_F(RunTest, StopPaysTheFinishMoneyAndFreezesTheHand) {
  struct Case {
    int lastLevel;
    int wantGain;
  };
  for (Case c : {Case{0, 50}, Case{2, 150}}) {
    SCOPED_TRACE(c.lastLevel);
    store_before_start("LastLevel", c.lastLevel);
    load();
    data().defaultFinishGiveMoney = 50;
    run();
    hand().HandUp(1);  // model 0 still shrinking when the hand stops
    const int money = data().Money();
    auto& area = finish_area(10);
    // Row 1, because a stop at row 0 pays nothing. The hand starts 1.05 before it and gains 0.04 a
    // frame, so it meets the capsule within the 10 frames allowed.
    put_hand_at(area.object().position().z + Ravelio::FinishSlotMultiplier::RowZ(1) - 1.05f);
    ASSERT_TRUE(run_until([&] { return hand().CurrentStateName() == "Stop"; }, 10));
    EXPECT_EQ(hand().finishRow, 1);
    EXPECT_EQ(data().Money(), money + c.wantGain);
    EXPECT_EQ(store().get_int("Money", -1), money + c.wantGain);
    EXPECT_FALSE(ui().panelGame->active_self());
    EXPECT_TRUE(ui().sucsessGame->active_self());
    EXPECT_EQ(plays("Stop"), 1u);
    // Hidden models are switched off as well, so none can animate or fire if it is shown later.
    for (int i = 0; i < 6; ++i) {
      EXPECT_FALSE(animator(i).enabled());
      EXPECT_FALSE(model(i).get_component<Ravelio::PlayerController::HandAC>()->enabled());
    }
    EXPECT_FALSE(hand().object().get_component<engine::TouchInput>()->enabled());
    const float z = hand_z();
    // 1.2 s, in which a running hand would have covered 2.4 units.
    frames(60);
    EXPECT_EQ(hand_z(), z);
    EXPECT_TRUE(model(0).active_self());  // its shrink was stopped with every other tween
    for (int i = 0; i < 2; ++i)
      for (auto& emitter : model(i).child(0).children()) EXPECT_FALSE(emitter->active_self());
    // A shooting event that still arrives fires nothing once the hand has stopped.
    model(1).get_component<Ravelio::PlayerController::HandAC>()->ShootEnable();
    EXPECT_FALSE(hand().laserHands[0]->active_self());
    // Drops the engine so that the next round can store its `LastLevel` before a new one starts.
    e.reset();
  }
}

TEST_F(RunTest, BestRowIsStoredOnlyWhenItBeatsTheLastOne) {
  struct Case {
    int stored;
    bool wantNew;
  };
  // The hand stops at row 5 both times: equalling a stored 5 is no new best, beating a stored 4
  // is.
  for (Case c : {Case{5, false}, Case{4, true}}) {
    SCOPED_TRACE(c.stored);
    store_before_start("HIGH_SCORE", c.stored);
    load();
    run();
    auto& area = finish_area(10);
    engine::Object& marker = *area.highScoreTable;
    const Vec3 before = marker.position();
    put_hand_at(area.object().position().z + Ravelio::FinishSlotMultiplier::RowZ(5) - 1.05f);
    ASSERT_TRUE(run_until([&] { return hand().CurrentStateName() == "Stop"; }, 10));
    EXPECT_EQ(store().get_int("HIGH_SCORE", -1), c.wantNew ? 5 : c.stored);
    // The field keeps the old best after the store has the new one, so code that needs the new row
    // during this level must not read it from here.
    EXPECT_EQ(hand().highScore, float(c.stored));  // the next level set-up reads the new one
    if (c.wantNew) {
      EXPECT_TRUE(marker.active_self());
      EXPECT_NEAR(store().get_float("HIGH_SCORE.POSITIONZ", 0), hand_z(), 1e-4f);
      // 51 frames are 1.02 s, by which time the marker has come to rest 0.2 to the left of the
      // hand.
      frames(51);
      EXPECT_NEAR(marker.local_position().y, -0.46f, 1e-4f);
      EXPECT_NEAR(marker.local_position().x, hand().object().position().x - 0.2f, 1e-4f);
    } else {
      // Without a new best the marker does not move, and no position is stored for it.
      EXPECT_EQ(marker.position(), before);
      EXPECT_FALSE(store().has_key("HIGH_SCORE.POSITIONZ"));
    }
    e.reset();
  }
}

// The volumes meet long before the hand is close enough, so the distance has to be checked again
// while the contact lasts. Checking it just once, on entry, would let the hand run through the
// capsule.
TEST_F(RunTest, CapsuleFarAheadDoesNotStopTheHandUntilItIsNear) {
  run();
  auto& area = finish_area(10);
  auto& row = *area.object().get_component_in_children<Ravelio::FinishSlot>();
  Ravelio::FinishCapsule& capsule = *row.slotList[1];
  // A deep capsule volume whose front reaches 4.5 units towards the hand.
  capsule.object().get_component<engine::BoxCollider>()->set_size({2, 2, 8});
  const float capsule_z = capsule.object().position().z;
  // At 4.2 from the capsule the hand is already inside the volume, which reaches out 4.5, but
  // still beyond the stopping distance of 3.
  ASSERT_TRUE(run_until([&] { return hand_z() > capsule_z - 4.2f; }));
  EXPECT_EQ(hand().CurrentStateName(), "Move");  // met from 3 units or more away: runs on
  ASSERT_TRUE(run_until([&] { return hand().CurrentStateName() == "Stop"; }, 200));
  EXPECT_LT(capsule_z - hand_z(), 3);
  // The hand gains 0.04 a frame, so the first frame under 3 finds it no nearer than about 2.96; a
  // smaller distance would mean a late stop.
  EXPECT_GT(capsule_z - hand_z(), 2.9f);
}

TEST_F(RunTest, CapsuleOnlyGrazedAtItsSideDoesNotStopTheHand) {
  // The hand (1 wide) at x spans x - 0.5 .. x + 0.5 and overlaps the left capsule (-3..-1) by
  // -0.5 - x. Less than a quarter unit only grazes it: the hand runs past row 0, whose middle capsule
  // is gone, to stop at the middle capsule of row 1; more stands in its way.
  struct Case {
    float x;
    int row;
  };
  // The overlaps are -0.5 + 0.5 = 0, 0.7 - 0.5 = 0.2 and 0.8 - 0.5 = 0.3; just the last one
  // exceeds the quarter unit and stops the hand at row 0.
  for (const Case c : {Case{-0.5f, 1}, Case{-0.7f, 1}, Case{-0.8f, 0}}) {
    SCOPED_TRACE("x " + std::to_string(c.x));
    load();
    run();
    Vec3 p = hand().object().position();
    hand().object().set_position({c.x, p.y, p.z});
    auto& area = finish_area(10);
    std::vector<Ravelio::FinishSlot*> rows;
    for (auto* row : area.object().get_components_in_children<Ravelio::FinishSlot>()) rows.push_back(row);
    // Sorted by `slotId`, so that index 0 is row 0 whatever order the search returns.
    std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->slotId < b->slotId; });
    // At these x values the hand also overlaps the middle column, whose capsule would stop it at
    // row 0 and hide what the left one does.
    rows[0]->slotList[1]->object().set_active(false);
    ASSERT_TRUE(run_until([&] { return hand().CurrentStateName() == "Stop"; }, 1200));
    EXPECT_EQ(hand().finishRow, c.row);
    e.reset();
  }
}

TEST_F(RunTest, CapsuleBehindTheHandsMiddleDoesNotStopIt) {
  // The hand has run halfway through row 0 in the middle column when it is steered into the left
  // column: it meets the left capsule of row 0 from the side, behind its own middle, and runs on.
  run();
  auto& area = finish_area(10);
  std::vector<Ravelio::FinishSlot*> rows;
  for (auto* row : area.object().get_components_in_children<Ravelio::FinishSlot>()) rows.push_back(row);
  std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->slotId < b->slotId; });
  const float row0 = rows[0]->slotList[0]->object().position().z;
  Vec3 p = hand().object().position();
  // The hand's middle is 0.8 past the row and its rear reaches back to 0.3 past it, so the two
  // still touch. The x of -2 is the middle of the left column, which rules out a mere graze as the
  // reason for running on.
  hand().object().set_position({-2, p.y, row0 + 0.8f});
  frames(2);
  EXPECT_EQ(hand().CurrentStateName(), "Move");
  ASSERT_TRUE(run_until([&] { return hand().CurrentStateName() == "Stop"; }, 1200));
  // The next capsule in the same column lies ahead of the hand, so the normal rule applies again.
  EXPECT_EQ(hand().finishRow, 1);
}

// Beyond row 19 no capsule is left to stop the hand, so its position has to end the run, or it
// would go on for ever. The best is held to 19, the last row's number.
TEST_F(RunTest, HandPastTheLastRowStopsWithTheLastRowAsItsBest) {
  run();
  auto& area = finish_area(10);
  put_hand_at(area.object().position().z + Ravelio::FinishSlotMultiplier::RowZ(19) + 1.5f);
  frames(1);
  EXPECT_EQ(hand().CurrentStateName(), "Stop");
  EXPECT_EQ(store().get_int("HIGH_SCORE", -1), 19);
}

TEST_F(RunTest, AStopAtRowZeroPaysNothingAndAHugeLevelNumberSaturatesThePay) {
  struct Case {
    int lastLevel, row;
    bool wantPaid;
  };
  // Level 2 would pay 100 × 3 = 300 at a later row, so an unchanged purse at row 0 shows that the
  // pay was withheld. The second case pays at row 1, where both the product and its sum with the
  // 300 already held go beyond an int.
  for (Case c : {Case{2, 0, false}, Case{2147483647, 1, true}}) {
    SCOPED_TRACE(c.row);
    store_before_start("LastLevel", c.lastLevel);
    store_before_start("Money", 300);
    load();
    data().defaultFinishGiveMoney = 100;
    run();
    auto& area = finish_area(10);
    put_hand_at(area.object().position().z + Ravelio::FinishSlotMultiplier::RowZ(c.row) - 1.05f);
    ASSERT_TRUE(run_until([&] { return hand().CurrentStateName() == "Stop"; }, 10));
    EXPECT_EQ(hand().finishRow, c.row);
    const int want = c.wantPaid ? 2147483647 : 300;  // 100 × (2147483647 + 1) saturates
    EXPECT_EQ(data().Money(), want);
    EXPECT_EQ(store().get_int("Money", -1), want);
    EXPECT_EQ(ui().sucsessGame->active_self(), c.wantPaid);  // a loss shows no success panel
    e.reset();
  }
}

// The level can also end through the level manager, with no finish contact. The hand then notices
// it in its next frame and stops, but the finish money belongs to a stop at a row and is not paid,
// even when the level counts as won.
TEST_F(RunTest, ALevelEndedElsewhereFreezesTheHandWithoutPay) {
  for (bool won : {false, true}) {
    SCOPED_TRACE(won ? "won" : "lost");
    load();
    data().defaultFinishGiveMoney = 100;
    run();
    const int money = data().Money();
    won ? levels().FinishGame() : levels().GameOver();
    frames(1);
    EXPECT_EQ(hand().CurrentStateName(), "Stop");
    EXPECT_EQ(data().Money(), money);
    // After a win the success panel replaces the game panel; after a loss the game panel stays.
    EXPECT_NE(ui().panelGame->active_self(), won);
    EXPECT_EQ(ui().sucsessGame->active_self(), won);
    const float z = hand_z();
    frames(30);
    EXPECT_EQ(hand_z(), z);
    for (auto& emitter : hand().laserHands) EXPECT_FALSE(emitter->active_self());
    e.reset();
  }
}

TEST_F(RunTest, MoneyTextsAlternateSidesAndPayTruncated) {
  run();
  // Holds the hand in place, so that the contacts below are the ones passed in by the test.
  hand().moveSpeed = 0;
  const int money = data().Money();
  std::vector<engine::Object*> pickups;
  for (int i = 0; i < 3; ++i) {
    // x = 10 is far outside the steering limits of -3 to 3, so the hand cannot touch a pick-up by
    // itself.
    engine::Object& p = place(content::kMoneyPath, {10, 0, 5.0f + float(i)});  // off the lane
    // A fraction that tells the two roundings apart: the text shows 3, while the purse gets 2 for
    // each, 6 for the three.
    p.get_component<Ravelio::Money>()->moneyCount = 2.6f;
    pickups.push_back(&p);
  }
  frames(1);
  for (auto* p : pickups) move().OnVolumeEnter(*p->get_component<engine::BoxCollider>());
  // Pays nothing more: the total stays at 6 and the vibration count at 3.
  move().OnVolumeEnter(*pickups[0]->get_component<engine::BoxCollider>());  // taken already
  EXPECT_EQ(data().Money(), money + 6);
  EXPECT_EQ(store().get_int("Money", -1), money + 6);
  EXPECT_EQ(plays("SoftVibration"), 3u);
  std::vector<engine::Object*> texts;
  for (auto& child : ui().panelGame->children())
    if (child->name() == "TextMoney(Clone)") texts.push_back(child.get());
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0]->get_component<engine::Text>()->text(), "+3$");
  EXPECT_NEAR(texts[0]->local_position().x - texts[1]->local_position().x, 250, 1e-3f);  // right, left
  EXPECT_NEAR(texts[2]->local_position().x, texts[0]->local_position().x, 1e-3f);        // right again
  for (auto* p : pickups) EXPECT_FALSE(p->active_self());
  // 88 frames make 1.76 s, just past the life of the texts.
  frames(88);  // 1.75 s
  for (auto& child : ui().panelGame->children()) EXPECT_NE(child->name(), "TextMoney(Clone)");
}

TEST_F(RunTest, MoneyWithTwoVolumesPaysOnce) {
  run();
  engine::Object& p = place(content::kMoneyPath, {0, 0, 2});
  // A second volume on the same object gives the hand two contacts with one pick-up, possibly in
  // the same frame, so the pick-up itself has to remember that it was taken.
  p.add_component<engine::SphereCollider>(0.6f).set_trigger(true);
  const int money = data().Money();
  ASSERT_TRUE(run_until([&] { return !p.active_self(); }));
  // Leaves time for the contact with the other volume to arrive before the purse is checked.
  frames(5);
  EXPECT_EQ(data().Money(), money + 10);
}

TEST_F(RunTest, CollectableGateChangesTheHandAndHidesItsIcons) {
  run();
  // Its level, 3, is above the hand's, so the missing `isCanCollectable` is what keeps the hand
  // from changing.
  Gate& idle_gate = add_gate(2, 3);
  ASSERT_TRUE(run_until([&] { return hand_z() > 3; }));
  EXPECT_EQ(hand().currentHandIndex, 0);  // not collectable: nothing
  Gate& g = add_gate(6, 2);
  g.isCanCollectable = true;
  // The hand takes over the gate's level as its model index, here 2.
  ASSERT_TRUE(run_until([&] { return hand().currentHandIndex == 2; }));
  EXPECT_FALSE(g.image_CurrentGear->object().parent()->active_self());
  EXPECT_TRUE(idle_gate.image_CurrentGear->object().parent()->active_self());
  EXPECT_TRUE(g.object().active_self());  // the gate stays
}

// A positive multiplier multiplies the speed and a negative one divides by its size: 2 × 2 = 4 and
// 2 / 2 = 1. Zero leaves the speed at 2.
TEST_F(RunTest, SpeedStripsChangeTheSpeedWhileTheHandIsOnThem) {
  struct Case {
    float multiplier, want;
  };
  load();
  run();
  float z = 3;
  for (Case c : {Case{2, 4}, Case{-2, 1}, Case{0, 2}}) {
    SCOPED_TRACE(c.multiplier);
    engine::Object& strip = place(content::kSpeedModifierPath, {0, 0, z});
    strip.get_component<Ravelio::SpeedModifier>()->Data.Multiplier = c.multiplier;
    ASSERT_TRUE(run_until([&] { return hand_z() > z; }));
    EXPECT_FLOAT_EQ(hand().moveSpeed, c.want);
    // 3 units past its middle the hand has left the strip, and the speed must be back at exactly
    // 2, or the next case would start from a wrong value.
    ASSERT_TRUE(run_until([&] { return hand_z() > z + 3; }));
    EXPECT_FLOAT_EQ(hand().moveSpeed, 2);
    // The next strip lies 8 further on, so the hand is off one strip before it meets the other.
    z += 8;
  }
}

TEST_F(RunTest, OfTwoGatesSideBySideOneAppliesAndTheHandStillStopsAtTheFinish) {
  run();
  auto& rate = *place(content::kFireRateGatePath, {-1.4f, 0, 3})
                    .get_component<Ravelio::Gameplay::Gate::MultiplierGate>();
  auto& range =
      *place(content::kRangeGatePath, {1.4f, 0, 3}).get_component<Ravelio::Gameplay::Gate::MultiplierGate>();
  frames(1);
  // Taken after the gates' first frame and before the hand gets to them, as the base for working
  // out both possible results.
  const float fireRate = hand().fireRate, fireRange = hand().fireRange;
  const float rateValue = rate.Data.FireRate, rangeValue = range.Data.Range;
  auto& area = finish_area(8);
  ASSERT_TRUE(run_until([&] { return hand_z() > 4; }));
  // The first gate's slide-down quiets its neighbour: one effect, applied once.
  const bool rateApplied = hand().fireRate == std::clamp(fireRate - rateValue / 90, 0.2f, 4.0f);
  const bool rangeApplied = hand().fireRange == std::clamp(fireRange + rangeValue / 100, 0.4f, 25.0f);
  // Exactly one of the two has to hold: both true would mean two effects, both false none, or one
  // applied twice.
  EXPECT_NE(rateApplied, rangeApplied);
  EXPECT_TRUE(rateApplied || hand().fireRate == fireRate);
  EXPECT_TRUE(rangeApplied || hand().fireRange == fireRange);
  // The hand has to remain a trigger volume after a gate, since the capsules at the finish stop it
  // through such contacts.
  EXPECT_TRUE(hand().object().get_component<engine::BoxCollider>()->is_trigger());
  ASSERT_TRUE(run_until([&] { return hand().CurrentStateName() == "Stop"; }));
  // Stopping short of row 19 shows that a capsule stopped the hand, not the end of the rows.
  EXPECT_LT(hand_z(), area.object().position().z + Ravelio::FinishSlotMultiplier::RowZ(19));
}

TEST_F(RunTest, OtherContactsChangeNothing) {
  run();
  engine::Object& plain = e->create_object("Crate");
  plain.set_position({0, 0, 2});
  // A trigger right in the hand's lane but without a game component, so the contact is reported
  // and has to be ignored.
  plain.add_component<engine::BoxCollider>(Vec3{2, 2, 1}).set_trigger(true);
  const float speed = hand().moveSpeed;
  // The crate ends at 2.5 and the hand's rear is 0.5 behind its middle, so past 3 the whole
  // contact is over.
  ASSERT_TRUE(run_until([&] { return hand_z() > 3; }));
  EXPECT_EQ(hand().moveSpeed, speed);
  EXPECT_EQ(hand().CurrentStateName(), "Move");
  EXPECT_EQ(hand().currentHandIndex, 0);
}
