// The lightning beams: reach, firing modes, the five targets and where each disarms, the flicker,
// the shooting events, continuous fire, and the layers that the beams skip.
#include "player/electric.hpp"

#include "content/battery_stations.hpp"
#include "content/finish_area.hpp"
#include "content/multiplier_gates.hpp"
#include "content/obstacle_templates.hpp"
#include "content/stone_stack.hpp"
#include "finish/finish_capsule.hpp"
#include "finish/finish_slot.hpp"
#include "finish/stone_stack.hpp"
#include "hand_fixture.hpp"
#include "platform/physics.hpp"
#include "platform/pool.hpp"
#include "player/finish_hand_lighting.hpp"
#include "player/hand_ac.hpp"
#include "track/battery_controller.hpp"
#include "track/multiplier_gate.hpp"

namespace {
class BeamTest : public HandTest {
 protected:
  void SetUp() override {
    HandTest::SetUp();
    load();
    hand().power = 1;
  }
  engine::Object& emitter(std::size_t i = 0) { return *hand().laserHands.at(i); }
  Electric& beam(std::size_t i = 0) { return *emitter(i).get_component<Electric>(); }
  /// Switches emitter `i` on and fires it, as a shot does.
  Electric& fire(std::size_t i = 0) {
    emitter(i).set_active(true);
    beam(i).SetLighting();
    return beam(i);
  }
  /// Runs frames with the gate's lightning throttle open, so that every delivered hit counts.
  void frames_open(Gate& gate, int n) {
    for (int i = 0; i < n; ++i) {
      gate.timer = 1;
      e->tick(kFrame);
    }
  }
  /// Hits the gate has taken (each worth power × factor = 1).
  static int hits(const Gate& gate) { return int(gate.totalBatteryAmaount); }
  Gate& gate_ahead(float z) {
    Gate& g = add_gate(z);
    e->tick(kFrame);  // its set-up
    g.timer = 1;
    return g;
  }
  float emitter_z() { return emitter().position().z; }
};
}  // namespace

TEST_F(BeamTest, ReachesOneAndAHalfFireRangesAhead) {
  hand().fireRange = 10;
  Gate& far = gate_ahead(17);  // its face lies beyond 15 units
  fire();
  EXPECT_NEAR(beam().transformPointB->position().z, emitter_z() + 15, 1e-4f);
  frames_open(far, 3);
  EXPECT_NEAR(beam().transformPointB->position().z, emitter_z() + 15, 1e-4f);
  EXPECT_EQ(hits(far), 0);
  EXPECT_TRUE(beam().isCanTrigger);
}

TEST_F(BeamTest, FiringModesDeliverOncePerShotEveryFrameOrContinuously) {
  struct Case {
    float fireRate;
    bool multi;
    int wantHitsAfter5Frames;
    bool onAfterHalfASecond;
  };
  const Case cases[] = {
      {1, false, 1, false},     // one hit per shot, visible for 0.2 s
      {1, true, 6, false},      // the shot, then every frame while on
      {0.25f, false, 6, true},  // continuous: stays on and hits every frame
      {0.2f, false, 6, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fireRate);
    hand().fireRate = c.fireRate;
    hand().isMultiShoot = c.multi;
    Gate& g = gate_ahead(6);
    fire();
    EXPECT_EQ(hits(g), 1);
    EXPECT_NEAR(beam().transformPointB->position().z, 6 - 0.25f, 1e-4f);  // on the gate's face
    frames_open(g, 5);
    EXPECT_EQ(hits(g), c.wantHitsAfter5Frames);
    frames_open(g, 20);
    EXPECT_EQ(emitter().active_self(), c.onAfterHalfASecond);
    emitter().set_active(false);
    e->destroy_immediate(g.object());
  }
}

TEST_F(BeamTest, GateVolumeJustAheadIsIgnoredAndTheBeamStaysArmed) {
  auto& gate = *place(Ravelio::Content::kFireRateGatePath, {0, 0, emitter_z() + 0.5f})
                    .get_component<Ravelio::Gameplay::Gate::MultiplierGate>();
  frames(12);
  const float before = gate.Data.FireRate;
  fire();
  EXPECT_TRUE(beam().isCanTrigger);
  EXPECT_EQ(gate.Data.FireRate, before);

  // Further ahead the gate takes the hit and the beam is spent.
  gate.object().set_position({0, 0, emitter_z() + 4});
  engine::Physics::of(*e).sync_transforms();
  fire();
  EXPECT_FALSE(beam().isCanTrigger);
  EXPECT_GT(gate.Data.FireRate, before);
}

TEST_F(BeamTest, StationAtOrBehindTheEmitterDisarmsWithoutCharging) {
  engine::Object& station = place(Ravelio::Content::kBatteryStationPath, {0.3f, 0, emitter_z() - 0.2f});
  // Its volume reaches ahead of the emitter, so the ray meets it although the station stands behind.
  station.get_component<engine::BoxCollider>()->set_center({0, 1, 1.2f});
  frames(12);
  fire();
  EXPECT_FALSE(beam().isCanTrigger);
  EXPECT_EQ(station.get_component<Ravelio::BatteryController>()->batteryXP, 0);
}

TEST_F(BeamTest, BurstCapsuleIsIgnoredAndAStandingOneTakesTheHit) {
  engine::Object& row = place(Ravelio::Content::kFinishRowPath, {0, 0, emitter_z() + 4});
  frames(12);
  auto& slot = *row.get_component<Ravelio::FinishSlot>();
  for (auto& c : slot.slotList) c->currentHp = 0;
  fire();
  EXPECT_TRUE(beam().isCanTrigger);
  for (auto& c : slot.slotList) c->currentHp = 5;
  fire();
  EXPECT_FALSE(beam().isCanTrigger);
  EXPECT_EQ(slot.slotList[1]->currentHp, 4);  // the middle capsule lies in the beam
}

TEST_F(BeamTest, StoneHitsFeedTheStackUnlessItWasCollected) {
  // The stack's stone holder sits 0.9 up; lower the stack so that its stone meets the beam.
  engine::Object& o =
      place(Ravelio::Content::kStoneStackPath, {emitter().position().x, -0.4f, emitter_z() + 4});
  auto& stack = *o.get_component<Ravelio::StoneStack>();
  frames(12);
  const float xp = stack.currentXP;
  stack.isStoneCollected = true;
  fire();
  EXPECT_FALSE(beam().isCanTrigger);  // spent on the stone all the same
  EXPECT_EQ(stack.currentXP, xp);
  EXPECT_EQ(e->find("BeamHit(Clone)"), nullptr);
}

TEST_F(BeamTest, StoneHitEffectsAreThrottled) {
  hand().fireRate = 0.2f;  // keeps the beam on
  fire();
  frames(11);
  beam().CreateParticle();
  beam().CreateParticle();
  auto& pool = e->service<engine::Pool>();
  int shown = 0;
  for (auto& root : e->roots()) shown += root->name() == "BeamHit(Clone)" && root->active_self();
  EXPECT_EQ(shown, 1);
  frames(160);
  EXPECT_EQ(pool.available(*beam().hitParticle), 1u);
}

TEST_F(BeamTest, LineFlickersFromItsTiling) {
  Electric& b = beam();
  emitter().set_active(true);
  e->tick(kFrame);  // set up with its line renderer, then switched off: only the redraw runs below
  emitter().set_active(false);
  b.randomness = 0;
  b.transformPointA->set_position({0, 0, 0});
  b.transformPointB->set_position({0, 0, 10});
  b.timer = 1;
  b.CalculatePoints();
  EXPECT_EQ(b.mainTextureOffset.x, 0);  // the first redraw has no amplitude yet
  EXPECT_FLOAT_EQ(b.mainTextureScale.x, 5);
  EXPECT_FLOAT_EQ(b.randomness, 0.5f);
  bool moved = false;
  for (int i = 0; i < 20; ++i) {
    b.timer = 1;
    b.CalculatePoints();
    EXPECT_LE(std::abs(b.mainTextureOffset.x), 0.5f);
    moved |= b.mainTextureOffset.x != 0;
  }
  EXPECT_TRUE(moved);
  auto* line = emitter().get_component<engine::LineRenderer>();
  EXPECT_EQ(line->material()->main_texture_offset().x, b.mainTextureOffset.x);
  EXPECT_NEAR(engine::distance(line->get_position(0), line->get_position(1)), 10, 1e-4f);  // local points
  // Redrawn at most every 0.05 s.
  const float offset = b.mainTextureOffset.x;
  b.timer = 0;
  b.CalculatePoints();
  EXPECT_EQ(b.mainTextureOffset.x, offset);
}

TEST_F(BeamTest, ShotsFireEmitterZeroAndEveryStonedSlotButNeverBeforeTheRun) {
  auto& events = *model(0).get_component<Ravelio::PlayerController::HandAC>();
  add_stone(0, 0);
  add_stone(2, 1);  // slot 2's stone; slot 1 stays empty
  hand().stones[1]->object().set_parent(hand().stoneSlots[2].get());
  events.ShootEnable();  // still idle
  EXPECT_EQ(plays("Rigid"), 0u);
  EXPECT_FALSE(emitter(0).active_self());

  start_run();
  const std::size_t before = plays("Rigid");
  events.ShootEnable();
  EXPECT_EQ(plays("Rigid"), before + 3);  // once per slot
  EXPECT_TRUE(emitter(0).active_self());
  EXPECT_FALSE(emitter(1).active_self());
  EXPECT_TRUE(emitter(2).active_self());
  events.ShootDisable();
  for (std::size_t i = 0; i < 3; ++i) EXPECT_FALSE(emitter(i).active_self());
}

TEST_F(BeamTest, KingSlotEmitterNeverFiresForItsStone) {
  hand().HandUp(4);
  frames(20);
  start_run();
  for (std::size_t i = 0; i < 5; ++i) add_stone(i, 0);
  ASSERT_EQ(emitter(4).name(), "KingSlot");
  model(4).get_component<Ravelio::PlayerController::HandAC>()->ShootEnable();
  EXPECT_TRUE(emitter(3).active_self());
  EXPECT_FALSE(emitter(4).active_self());
}

TEST_F(BeamTest, TheShootingClipFiresAtTheFireRate) {
  Gate& g = gate_ahead(8);
  start_run();
  hand().moveSpeed = 0;
  frames_open(g, 100);  // two seconds at one shot per second
  EXPECT_EQ(hits(g), 2);
}

TEST_F(BeamTest, TrackTriggersInFrontOfATargetDoNotHideIt) {
  // A money pick-up and a speed strip stand between the emitter and a hand-evolve gate.
  place(Ravelio::Content::kMoneyPath, {emitter().position().x, 0, emitter_z() + 2});
  engine::Object& strip =
      place(Ravelio::Content::kSpeedModifierPath, {emitter().position().x, 0.5f, emitter_z() + 3});
  strip.set_local_scale({1, 4, 1});
  Gate& g = gate_ahead(8);
  fire();
  EXPECT_EQ(hits(g), 1);
  EXPECT_NEAR(beam().transformPointB->position().z, 8 - 0.25f, 1e-4f);
}

TEST_F(BeamTest, ContinuousFireLightsTheBeamsWheneverItBegins) {
  Gate& g = gate_ahead(8);
  hand().fireRate = 0.2f;  // as an upgrade would leave it
  start_run();
  EXPECT_TRUE(emitter(0).active_self());  // lit at the run's start, with no shot
  frames_open(g, 30);
  EXPECT_GE(hits(g), 30);
  EXPECT_TRUE(emitter(0).active_self());

  // Back to slow fire, then a gate makes it fast while every beam is off.
  hand().SetValues("Fire RATE", -90, false);  // 1.2
  frames(15);
  EXPECT_FALSE(emitter(0).active_self());
  hand().SetValues("Fire RATE", 90, false);  // 0.2
  EXPECT_TRUE(emitter(0).active_self());

  // A model change lights the new model's beams, and a stone that arrives lights its own.
  hand().HandUp(1);
  EXPECT_TRUE(emitter(0).active_self());
  EXPECT_EQ(&emitter(0), &model(1).child(0).child(0));
  Stone& s = add_stone(2, 0);
  EXPECT_FALSE(emitter(2).active_self());
  s.FixColor();
  EXPECT_TRUE(emitter(2).active_self());
}

TEST_F(BeamTest, FinishLightingFlickersBetweenItsPointsAndHitsNothing) {
  engine::Object& o = e->create_object("FinishLightning");
  o.add_component<engine::LineRenderer>();
  auto& deco = o.add_component<FinishHandLighting>();
  deco.transformPointA = &o.create_child("A");
  deco.transformPointB = &o.create_child("B");
  deco.transformPointB->set_local_position({0, 0, 6});
  Gate& g = gate_ahead(3);
  frames(3);  // set up, then redrawn once 0.05 s have passed
  EXPECT_EQ(o.get_component<engine::LineRenderer>()->position_count(), 2);
  EXPECT_FLOAT_EQ(deco.mainTextureScale.x, 3);
  EXPECT_FLOAT_EQ(o.get_component<engine::LineRenderer>()->material()->get_texture_scale("_MainTex").x, 3);
  EXPECT_FLOAT_EQ(deco.randomness, 0.3f);
  EXPECT_EQ(hits(g), 0);
}

TEST_F(BeamTest, StoneInSlotZeroFiresTheMainBeamTwiceInOneShot) {
  // Two rows ahead: the first shot of emitter 0 bursts the near capsule, the second reaches the far one.
  engine::Object& nearRow = place(Ravelio::Content::kFinishRowPath, {0, 0, emitter_z() + 4});
  engine::Object& farRow = place(Ravelio::Content::kFinishRowPath, {0, 0, emitter_z() + 8});
  Ravelio::FinishCapsule& nearOne = *nearRow.get_component<Ravelio::FinishSlot>()->slotList[1];
  Ravelio::FinishCapsule& farOne = *farRow.get_component<Ravelio::FinishSlot>()->slotList[1];
  nearOne.currentHp = 1;
  farOne.currentHp = 5;
  add_stone(0, 0);
  start_run();
  hand().power = 1;
  frames(10);  // past the capsules' first 0.15 s
  model(0).get_component<Ravelio::PlayerController::HandAC>()->ShootEnable();
  EXPECT_TRUE(nearOne.isExplode);
  EXPECT_EQ(farOne.currentHp, 4);
}
