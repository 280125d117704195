// Battery stations and their pieces in a real game scene (with the scene's hand at z 0, not moving).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/battery_stations.hpp"
#include "content/hand_evolve_gate.hpp"
#include "platform/pool.hpp"
#include "player/hand_controller.hpp"
#include "player/player_controller_sm.hpp"
#include "track/battery_controller.hpp"
#include "track/battery_sm.hpp"
#include "track_fixture.hpp"

using Ravelio::BatteryController;
using Ravelio::HandController;
namespace content = Ravelio::Content;
using Piece = Ravelio::BatterySM::BatterySM;

namespace {
// No drain unless a test asks for it; thresholds 10, 20, 30, 40; a cycle every 0.5 s.
constexpr const char* kCalm = R"({"batteryStaminaValue": [0, 0, 0, 0], "batteryEvolveValue": [10, 20, 30, 40],
                                 "batterySpawnRate": [0.5, 0.5, 0.5, 0.5], "slotID": 7})";

// Scene fixture for station and piece tests. They raise a station's charge with hits through
// CreateBattery or by writing batteryXP, let frames of 0.02 s pass, then read the station's public
// members, the tweens and the log. Pieces fill the slots at once on the first accepted hit and
// then once per cycle. They leave when a fourth needs room or when the hand comes near, and travel
// to a gate ahead, where their value is added to its total.
class StationTest : public TrackTest {
 protected:
  // The parameters go in before the first frame, because that frame runs the set-up that checks
  // and uses them. A null `json` keeps the template's own values.
  BatteryController& station(const char* json = kCalm, engine::Vec3 at = {3, 0, 20}) {
    auto& s = *place(content::kBatteryStationPath, at).get_component<BatteryController>();
    if (json) s.LoadParameters(json);
    frames(1);
    return s;
  }
  // No frame runs here, so a gate is set up by whichever frame comes next, often the one inside
  // station().
  HandController& gate(engine::Vec3 at) {
    return *place(content::kHandEvolveGatePath, at).get_component<HandController>();
  }
  engine::Object& hand() { return Ravelio::PlayerController::PlayerControllerSM::instance->object(); }
  // A box keeps its body as child 0 with the spinner below it, its spawn point as child 1 and its
  // flap as child 2. The lookup starts at currentBox, so the result changes with the level.
  static engine::Object& spinner(const BatteryController& s) { return s.currentBox->child(0).child(0); }
  /// Sets the charge and lets one frame apply it.
  void charge(BatteryController& s, float xp) {
    // Writing the field goes round CreateBattery and so round its throttle. The value replaces the
    // old charge instead of adding to it.
    s.batteryXP = xp;
    frames(1);
  }
};
}  // namespace

// The three hits come at 0 s, 0.1 s and 0.22 s. The middle one is too early and leaves charge,
// sound and punch counter alone. Two accepted hits give 6, still below the threshold of 10, so no
// level change disturbs the counts.
TEST_F(StationTest, TheFirstAcceptedHitSpawnsAtOnceAndHitsWithinTheThrottleAreLost) {
  auto& s = station();
  EXPECT_TRUE(s.spawnRateCor.empty());
  s.CreateBattery(3);
  EXPECT_FLOAT_EQ(s.batteryXP, 3);
  EXPECT_EQ(plays("Rigid"), 1u);
  // No frame has run since the hit, so the piece was made inside the call itself.
  ASSERT_EQ(s.batteryList.size(), 1u);
  EXPECT_TRUE(s.spawnRateCor.running());
  auto& piece = *s.batteryList[0]->get_component<Piece>();
  EXPECT_EQ(piece.Data.machineID, 7);
  EXPECT_FLOAT_EQ(piece.myBatteryLevel, 0);
  EXPECT_EQ(s.batteryList[0]->parent(), s.batterySlotList[0].get());
  EXPECT_EQ(s.punchDirCounter, 1);

  frames(5);  // 0.1 s later
  s.CreateBattery(3);
  EXPECT_FLOAT_EQ(s.batteryXP, 3);
  EXPECT_EQ(plays("Rigid"), 1u);
  EXPECT_EQ(s.punchDirCounter, 1);
  frames(6);
  s.CreateBattery(3);
  EXPECT_FLOAT_EQ(s.batteryXP, 6);
  // At 0.22 s the 0.5 s cycle is not yet due. A restarted routine would have spawned at once and
  // left two pieces here.
  EXPECT_EQ(s.batteryList.size(), 1u);  // the routine was not started again
}

TEST_F(StationTest, ReachingTheThresholdRaisesTheLevelAndShowsTheNextBoxInPlace) {
  auto& s = station();
  engine::Object& first = *s.currentBox;
  // The box gets a pose no template would have, so the checks below can tell whether the next box
  // takes it over.
  first.set_local_position({0.2f, 0, 0.1f});
  first.set_local_euler_angles({0, 30, 0});
  // Exactly 10 is enough to rise. A fifth of that threshold, 2, is carried into level 1, whose
  // threshold is 20.
  charge(s, 10);
  EXPECT_EQ(s.batteryLevel, 1);
  EXPECT_FLOAT_EQ(s.batteryXP, 2);  // 20 % of the threshold stays
  engine::Object& box = *s.currentBox;
  EXPECT_NE(&box, &first);
  EXPECT_FALSE(first.active_self());
  EXPECT_TRUE(box.active_self());
  EXPECT_EQ(box.parent(), &s.object());
  EXPECT_EQ(box.local_position(), engine::Vec3(0.2f, 0, 0.1f));
  EXPECT_NEAR(box.local_euler_angles().y, 30, 1e-3);
  // The spawn point has to follow the swap, or new pieces would still come out of the hidden box.
  EXPECT_EQ(s.batterySpawnPoint.get(), &box.child(1));
  EXPECT_EQ(s.punchDirCounter, 2);  // a double punch
  frames(1);
  EXPECT_NEAR(s.fillImage->fill_amount(), 0.1f, 1e-6f);  // 2 / 20
}

// Level 3 is the last one, yet its threshold of 40 still limits the charge. Reaching it neither
// swaps the box nor cuts the charge to a fifth, but the double punch plays as on a real rise.
TEST_F(StationTest, AtTheTopTheChargeStaysFullAndTheBoxStays) {
  auto& s = station();
  charge(s, 10);  // 1
  charge(s, 20);  // 2
  charge(s, 30);  // 3
  ASSERT_EQ(s.batteryLevel, 3);
  engine::Object* top = s.currentBox.get();
  const int punches = s.punchDirCounter;
  charge(s, 40);
  EXPECT_EQ(s.batteryLevel, 3);
  EXPECT_FLOAT_EQ(s.batteryXP, 40);
  EXPECT_EQ(s.currentBox.get(), top);
  EXPECT_TRUE(top->active_self());
  EXPECT_EQ(s.punchDirCounter, punches + 2);
}

TEST_F(StationTest, EachSpawningCycleAnimatesTheBoxOfItsLevel) {
  struct Case {
    int level;
    bool spins;
    float blend_seconds;  // 0: the body's blend shape stays at rest
    bool flaps;
  } cases[] = {{0, true, 0, false}, {1, true, 0.1f, false}, {2, false, 0.2f, false}, {3, false, 0, true}};
  auto flap_x = [](const engine::Object& flap) {  // -180..180
    // Euler angles may come back as 270 where the flap stands at -90; the remainder maps both to
    // the same number.
    return std::remainder(flap.local_euler_angles().x, 360.0f);
  };
  // The stations stand side by side at x -3, 0, 3 and 6, since those of earlier cases stay in the
  // scene.
  float x = -6;
  for (auto c : cases) {
    auto& s = station(kCalm, {x += 3, 0, 20});
    const float thresholds[] = {10, 20, 30};
    // One charge lifts the station by one level, so level 2 takes 10 and then 20. A single large
    // charge would not do.
    for (int l = 0; l < c.level; ++l) charge(s, thresholds[l]);
    ASSERT_EQ(s.batteryLevel, c.level);
    // Body and flap are looked up after charging, because a rise puts another box in currentBox.
    auto& body = *s.currentBox->child(0).get_component<engine::SkinnedMeshRenderer>();
    engine::Object& flap = s.currentBox->child(2);
    s.CreateBattery(1);  // the first cycle runs now
    EXPECT_EQ(tweens().count(spinner(s).handle_id()), c.spins ? 1 : 0) << c.level;
    float peak = 0;
    // Twenty frames are 0.4 s, short of the next cycle at 0.5 s, so what is seen belongs to the
    // first cycle alone.
    for (int f = 1; f <= 20; ++f) {
      frames(1);
      peak = std::max(peak, body.get_blend_shape_weight(0));
      if (f == 5) {  // 0.1 s: a 0.1 s pump has snapped back, a 0.2 s one is half way
        EXPECT_EQ(body.get_blend_shape_weight(0) > 0, c.blend_seconds > 0.15f) << c.level;
      }
      if (f == 10) {
        EXPECT_NEAR(flap_x(flap), c.flaps ? -90 : 0, 0.01f) << c.level;
      }
    }
    EXPECT_EQ(peak > 50, c.blend_seconds > 0) << c.level;
    EXPECT_FLOAT_EQ(body.get_blend_shape_weight(0), 0) << c.level;
    EXPECT_NEAR(flap_x(flap), 0, 0.01f) << c.level;  // the flap is back
  }
}

// Right after the spawn the piece is scaled to 1.5 with its blend shape at 100. Fourteen frames
// are 0.28 s, still inside the 0.3 s wait; the fifteenth ends the jump.
TEST_F(StationTest, ASpawnedPieceSwellsBackAndJumpsIntoItsSlot) {
  auto& s = station();
  s.CreateBattery(1);
  auto& piece = *s.batteryList[0]->get_component<Piece>();
  auto& mesh = *piece.myBlendShapes;
  EXPECT_FLOAT_EQ(piece.object().child(0).local_scale().x, 1.5f);
  EXPECT_FLOAT_EQ(mesh.get_blend_shape_weight(0), 100);
  frames(14);
  EXPECT_FLOAT_EQ(mesh.get_blend_shape_weight(0), 100);  // waits 0.3 s
  frames(1);
  EXPECT_TRUE(engine::near(piece.object().local_position(), {0, 0, -0.1f}, 1e-5f));  // landed at 0.3 s
  // This ends 1.3 s after the hit, before the fourth cycle at 1.5 s would send the piece out of
  // its slot.
  seconds(1.0f);
  EXPECT_FLOAT_EQ(mesh.get_blend_shape_weight(0), 0);
}

TEST_F(StationTest, DrainingDropsALevelThatStartsFullButLevelZeroStays) {
  auto& s = station(R"({"batteryStaminaValue": [5, 5, 100, 5], "batteryEvolveValue": [10, 20, 30, 40],
                        "batterySpawnRate": [0.5, 0.5, 0.5, 0.5]})");
  // The charge is set a little above the threshold of 10, because this station drains and a frame
  // takes 5 * 0.02 = 0.1 from it.
  s.batteryXP = 11;
  frames(1);  // level 1
  s.batteryXP = 25;
  frames(1);  // level 2
  ASSERT_EQ(s.batteryLevel, 2);
  frames(10);  // 100 per second drains 8 in 4 frames
  EXPECT_EQ(s.batteryLevel, 1);
  // Falling to level 1 fills the charge to that level's own threshold, 20. A frame there costs
  // 0.1, so the tolerance is worth two frames of draining.
  EXPECT_NEAR(s.batteryXP, 20 - 5 * 0.02f * 6, 0.2f);  // refilled to 20, draining at 5 per second since

  // Level 0 empties and stays; no piece spawns while the charge is 0, and the spinner stops.
  auto& z = station(R"({"batteryStaminaValue": [20, 5, 5, 5], "batteryEvolveValue": [10, 20, 30, 40],
                        "batterySpawnRate": [0.5, 0.5, 0.5, 0.5]})",
                    {-3, 0, 20});
  // A charge of 1 drained at 20 per second lasts 0.05 s. The first piece is already out by then,
  // while the cycles at 0.5 s and 1 s find the charge empty.
  z.CreateBattery(1);
  ASSERT_EQ(z.batteryList.size(), 1u);
  EXPECT_EQ(tweens().count(spinner(z).handle_id()), 1);
  seconds(1.1f);
  EXPECT_EQ(z.batteryLevel, 0);
  EXPECT_FLOAT_EQ(z.batteryXP, 0);
  EXPECT_EQ(z.batteryList.size(), 1u);
  EXPECT_EQ(tweens().count(spinner(z).handle_id()), 0);
}

TEST_F(StationTest, TheFourthSpawnSendsTheThreeWaitingPiecesFirst) {
  auto& s = station();
  s.CreateBattery(5);
  // Cycles at 0, 0.5 and 1 s have filled the three slots; the next half second brings the fourth.
  seconds(1.0f);
  ASSERT_EQ(s.batteryList.size(), 3u);
  // The references are copied, since the station drops these pieces from batteryList when it sends
  // them.
  std::vector<engine::Ref<engine::Object>> first(s.batteryList);
  for (auto& p : first) p->get_component<Piece>()->myBatteryLevel = 2;  // as if spawned at level 2
  seconds(0.5f);
  ASSERT_EQ(s.batteryList.size(), 1u);
  // The new piece takes slot 0 after the others have left, and index already points to slot 1.
  EXPECT_EQ(s.index, 1);
  EXPECT_EQ(s.batteryList[0]->parent(), s.batterySlotList[0].get());
  for (auto& p : first) {
    auto& piece = *p->get_component<Piece>();
    EXPECT_EQ(piece.CurrentStateName(), "Move");
    EXPECT_FLOAT_EQ(piece.myBatteryLevel, 2);  // kept
  }
}

TEST_F(StationTest, TheHandPassingSendsEveryWaitingPieceWithABonusAndEndsTheSpawning) {
  auto& s = station();
  s.CreateBattery(5);
  frames(1);
  charge(s, 10);
  charge(s, 20);  // level 2: the bonus makes the pieces level 3
  ASSERT_EQ(s.batteryLevel, 2);
  ASSERT_FALSE(s.batteryList.empty());
  std::vector<engine::Ref<engine::Object>> waiting(s.batteryList);
  // The hand stops 1.5 units short of the station at z 20, which is near enough to count as
  // passing.
  hand().set_position({0, 0, 18.5f});
  frames(1);
  EXPECT_TRUE(s.isPlayerPass);
  EXPECT_TRUE(s.batteryList.empty());
  // These pieces were waiting before the station rose, yet they leave with 3. The bonus builds on
  // the station's present level, 2 + 1, and not on the level at their spawn.
  for (auto& p : waiting) EXPECT_FLOAT_EQ(p->get_component<Piece>()->myBatteryLevel, 3);

  // Once the hand is no longer behind the station, the routine ends at a later cycle; one second
  // covers the next one.
  hand().set_position({0, 0, 20});
  seconds(1.0f);
  EXPECT_FALSE(s.spawnRateCor.running());
  // An ended routine keeps its handle, which sets it apart from a station that was never hit,
  // where the handle is empty.
  EXPECT_FALSE(s.spawnRateCor.empty());
  EXPECT_TRUE(s.batteryList.empty());
}

TEST_F(StationTest, FrequentLevelChangesAddNoBoxesAndOneSpinPerSpinner) {
  auto& s = station();
  s.CreateBattery(1);
  const std::size_t children = s.object().child_count();
  for (int round = 0; round < 20; ++round) {
    charge(s, 10);  // up to 1
    s.batteryXP = 0;
    frames(1);  // down to 0 (starts full: 10 again)
    // The fall to level 0 refilled the charge to 10, exactly the threshold to rise. Without this
    // second reset the station would climb again by itself.
    s.batteryXP = 0;
    frames(1);
    seconds(0.5f);  // spawning cycles animate the box
  }
  EXPECT_LE(s.object().child_count(), children + 1);  // the level-1 box, made once
  for (std::size_t i = 0; i < s.object().child_count(); ++i) {
    engine::Object& c = s.object().child(i);
    // Slots and other plain children have no grandchild at this place, so the guard keeps child(0)
    // from reaching past the end.
    if (c.child_count() > 0 && c.child(0).child_count() > 0) {
      EXPECT_LE(tweens().count(c.child(0).child(0).handle_id()), 1) << c.name();
    }
  }
}

TEST_F(StationTest, HitParticlesArePooledAndReturned) {
  auto& s = station();
  auto& pool = e->service<engine::Pool>();
  const auto* particle = e->resources().load_template(content::kBatteryHitParticlePath);
  seconds(0.2f);
  s.CreateParticle({3, 1, 19});
  s.CreateParticle({3, 1, 19});
  seconds(3.1f);
  // Two calls at the same moment leave one returned copy, so the second call made none of its own.
  EXPECT_EQ(pool.available(*particle), 1u);
}

// An array must hold four entries, and thresholds and spawn rates must be above zero. A wrong
// length is reported under the array's name, a bad entry with its index. No frame runs, so the
// refusal comes from the loader.
TEST_F(StationTest, BadParametersAreRefusedAndNamed) {
  struct Case {
    const char* json;
    const char* field;
  } cases[] = {
      {R"({"batteryEvolveValue": [10, 20, 30]})", "batteryEvolveValue"},
      {R"({"batteryStaminaValue": [1, 2, 3, 4, 5]})", "batteryStaminaValue"},
      {R"({"batteryEvolveValue": [10, 0, 30, 40]})", "batteryEvolveValue[1]"},
      {R"({"batterySpawnRate": [1, 1, -1, 1]})", "batterySpawnRate[2]"},
  };
  for (auto c : cases) {
    auto& s = *place(content::kBatteryStationPath, {3, 0, 20}).get_component<BatteryController>();
    const auto before = s.Data;
    try {
      s.LoadParameters(c.json);
      ADD_FAILURE() << c.json;
    } catch (const engine::DataError& err) {
      EXPECT_EQ(err.field(), c.field);
    }
    EXPECT_EQ(s.Data.batteryEvolveValue, before.batteryEvolveValue);
    EXPECT_EQ(s.Data.batterySpawnRate, before.batterySpawnRate);
    EXPECT_EQ(s.Data.batteryStaminaValue, before.batteryStaminaValue);
  }
  // The good members of a partly bad record count.
  auto& s = *place(content::kBatteryStationPath, {3, 0, 20}).get_component<BatteryController>();
  // The zero rate is refused with an exception, but slotID from the same record has been applied
  // by then.
  EXPECT_THROW(s.LoadParameters(R"({"slotID": 4, "batterySpawnRate": [0, 1, 1, 1]})"), engine::DataError);
  EXPECT_EQ(s.Data.slotID, 4);
}

TEST_F(StationTest, AnAuthoredFaultLeavesTheStationIdleWithANamedError) {
  using Fault = void (*)(BatteryController&);
  struct Case {
    Fault fault;
    const char* field;
  } cases[] = {
      {[](BatteryController& s) { s.batterySlotList.clear(); }, "batterySlotList"},
      {[](BatteryController& s) { s.energyBox.pop_back(); }, "energyBox"},
      {[](BatteryController& s) { s.eneryBattery[2].reset(); }, "eneryBattery[2]"},
      {[](BatteryController& s) { s.Data.batteryEvolveValue[3] = 0; }, "Data.batteryEvolveValue[3]"},
  };
  for (auto c : cases) {
    log.clear();
    auto& s = *place(content::kBatteryStationPath, {3, 0, 20}).get_component<BatteryController>();
    // The fault goes in between placing and the first frame, because the set-up in that frame does
    // the checking.
    c.fault(s);
    frames(1);
    EXPECT_TRUE(log.has(engine::log::Level::Error, std::string("\"") + c.field + "\"")) << c.field;
    EXPECT_FALSE(s.usable());
    // A charge of 50 would be plenty for a working station to spawn and rise, so an empty list and
    // level 0 show that it really idles.
    s.CreateBattery(50);
    frames(3);
    EXPECT_TRUE(s.batteryList.empty());
    EXPECT_EQ(s.batteryLevel, 0);
  }
  // A level outside 0..3 is clamped and named; the station works.
  auto& s = *place(content::kBatteryStationPath, {3, 0, 20}).get_component<BatteryController>();
  s.batteryLevel = 7;
  s.index = -2;
  frames(1);
  EXPECT_LE(s.batteryLevel, 3);  // 3, then down to 2 since it is empty
  EXPECT_EQ(s.index, 0);
  EXPECT_TRUE(log.has(engine::log::Level::Error, "\"batteryLevel\""));
  EXPECT_TRUE(log.has(engine::log::Level::Error, "\"index\""));
  EXPECT_TRUE(s.usable());
}

// --- pieces -------------------------------------------------------------------------------------

TEST_F(StationTest, APieceGoesToTheNearestGateAheadAndDeliversItsLevel) {
  auto& behind = gate({0, 0, 10});
  auto& far = gate({0, 0, 60});
  auto& near = gate({0, 0, 40});
  auto& s = station();
  s.CreateBattery(5);
  seconds(0.3f);
  auto& piece = *s.batteryList[0]->get_component<Piece>();
  EXPECT_EQ(piece.myTargetHand.get(), &near);
  EXPECT_NE(piece.myTargetHand.get(), &behind);

  // Sent when the slots are full: a level-0 piece delivers 1.
  engine::Ref<engine::Object> first(s.batteryList[0]);
  seconds(1.3f);  // the fourth cycle sends the first three
  ASSERT_EQ(piece.CurrentStateName(), "Move");
  // Without charge the cycles stop spawning; otherwise later groups would be sent too and raise
  // the gate's total.
  s.batteryXP = 0;  // no more pieces
  seconds(6);
  EXPECT_FALSE(first.alive());  // arrived, deactivated and gone
  // Three pieces arrive, and each counts 1 although its level is 0.
  EXPECT_FLOAT_EQ(near.totalBatteryAmaount, 3);
  EXPECT_FLOAT_EQ(far.totalBatteryAmaount, 0);
  EXPECT_FLOAT_EQ(behind.totalBatteryAmaount, 0);
}

TEST_F(StationTest, PiecesSentAsTheHandPassesALevelTwoStationDeliverThree) {
  auto& g = gate({0, 0, 40});
  auto& s = station();
  s.CreateBattery(5);
  charge(s, 25);
  charge(s, 25);
  ASSERT_EQ(s.batteryLevel, 2);
  const auto waiting = s.batteryList.size();
  // One move does both jobs here: the waiting pieces are sent with the bonus and no new ones
  // follow, so the count taken above stays right.
  hand().set_position({0, 0, 20});  // within 1.5 units, and no longer behind: the spawning ends too
  seconds(6);
  EXPECT_FLOAT_EQ(g.totalBatteryAmaount, 3.0f * static_cast<float>(waiting));
}

TEST_F(StationTest, APieceOnTheConveyorLineStartsItsSecondLegAtOnce) {
  auto& g = gate({0, 0, 40});
  auto& s = station(kCalm, {0.6f, 0, 20});  // slot 0 lies on the conveyor line (x 0)
  s.CreateBattery(1);
  s.batteryXP = 0;  // one piece only
  seconds(0.4f);    // landed in the slot, target chosen
  auto& piece = *s.batteryList[0]->get_component<Piece>();
  ASSERT_NEAR(piece.object().position().x, 0, 1e-5f);
  // Changing the state by hand sends this single piece without waiting for a fourth spawn or for
  // the hand.
  piece.ChangeState(std::make_shared<Ravelio::BatterySM::Move>(piece, false));
  frames(1);
  // The first leg leads sideways to the conveyor line. With no distance to cover, it is over
  // within the one frame.
  EXPECT_TRUE(std::static_pointer_cast<Ravelio::BatterySM::Move>(piece.currentState)->isConveyorMovement);
  seconds(6);
  EXPECT_FLOAT_EQ(g.totalBatteryAmaount, 1);
}

TEST_F(StationTest, ASecondLegWithoutATargetLooksAtOnceOrRetiresThePiece) {
  auto& s = station(kCalm, {0.6f, 0, 20});
  s.CreateBattery(1);
  s.batteryXP = 0;  // one piece only
  auto piece_ref = s.batteryList[0];
  auto& piece = *piece_ref->get_component<Piece>();
  // Sent at once from the conveyor line: the second leg begins before the 0.25 s choice.
  auto& g = gate({0, 0, 40});
  // The piece is still jumping towards its slot, so it is put on the line by hand; its height and
  // depth stay as they are.
  piece.object().set_position({0, piece.object().position().y, piece.object().position().z});
  piece.ChangeState(std::make_shared<Ravelio::BatterySM::Move>(piece, false));
  frames(1);
  EXPECT_EQ(piece.myTargetHand.get(), &g);
  seconds(6);
  EXPECT_FLOAT_EQ(g.totalBatteryAmaount, 1);

  // No gate ahead at all: nothing is delivered and the piece is gone.
  auto& lone = station(kCalm, {0.6f, 0, 80});
  lone.CreateBattery(1);
  lone.batteryXP = 0;
  seconds(0.3f);
  engine::Ref<engine::Object> orphan(lone.batteryList[0]);
  auto& op = *orphan->get_component<Piece>();
  EXPECT_FALSE(op.myTargetHand.alive());
  op.ChangeState(std::make_shared<Ravelio::BatterySM::Move>(op, true));
  frames(1);
  EXPECT_FALSE(orphan.alive());
  EXPECT_FLOAT_EQ(g.totalBatteryAmaount, 1);
}

TEST_F(StationTest, APieceSavesAndLoadsItsRecord) {
  auto& s = station();
  s.CreateBattery(1);
  auto& piece = *s.batteryList[0]->get_component<Piece>();
  EXPECT_EQ(piece.SaveParameters(), "{\n    \"machineID\": 7\n}");
  piece.LoadParameters(R"({"machineID": 3})");
  EXPECT_EQ(piece.Data.machineID, 3);
  EXPECT_THROW(piece.LoadParameters(R"({"machineID": "x"})"), engine::DataError);
}

TEST_F(StationTest, ParametersRoundTripAsJson) {
  auto& a = station();
  auto& b = *place(content::kBatteryStationPath, {3, 0, 30}).get_component<BatteryController>();
  b.LoadParameters(a.SaveParameters());
  EXPECT_EQ(b.SaveParameters(), a.SaveParameters());
  // Equal texts alone could also mean two untouched records; 7 and 0.5 come from the first
  // station's own parameters.
  EXPECT_EQ(b.Data.slotID, 7);
  EXPECT_FLOAT_EQ(b.Data.batterySpawnRate[3], 0.5f);
}
