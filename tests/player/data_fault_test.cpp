// Faulty scene data and designer tables: each is reported by name and the game goes on.
#include <fstream>

#include "hand_fixture.hpp"
#include "player/hand_ac.hpp"

TEST_F(HandTest, HandUpWithoutAModelForTheLevelIsReportedAndChangesNothing) {
  load();
  // Level 4 is now past the end of the list, while entry 1 is emptied below but still in range.
  // Both have to give the same kind of error.
  hand().handObjects.resize(3);
  hand().HandUp(4);
  hand().handObjects[1].reset();
  hand().HandUp(1);
  EXPECT_EQ(log.count(engine::log::Level::Error, "handObjects: no hand model for level 4"), 1u);
  EXPECT_EQ(log.count(engine::log::Level::Error, "handObjects: no hand model for level 1"), 1u);
  EXPECT_EQ(hand().currentHandIndex, 0);
  // The three emitters of model 0 stay in place, because a refused change must not clear the lists
  // of the current model.
  EXPECT_EQ(hand().laserHands.size(), 3u);
}

TEST_F(HandTest, ModelWithFewerSlotsThanStonesKeepsTheRestWhereTheyAre) {
  load();
  for (std::size_t i = 0; i < 3; ++i) add_stone(i, 0);
  // Model 1 loses one slot holder and one emitter.
  e->destroy_immediate(model(1).child(1).child(2));
  // Emitters hang under child 0 and slots under child 1, so the model ends up with two of each for
  // three stones.
  e->destroy_immediate(model(1).child(0).child(2));
  hand().HandUp(1);
  EXPECT_TRUE(log.has(engine::log::Level::Error, "no slot for stone 2 (2 slots)"));
  EXPECT_TRUE(log.has(engine::log::Level::Error, "fewer beam emitters (2) than stones (3)"));
  EXPECT_EQ(hand().stones[1]->object().parent(), hand().stoneSlots[1].get());
  // Runs on with stone 2 left without a slot, to show that later frames cope with it.
  frames(30);
}

TEST_F(HandTest, GroundWithoutAStripIsReportedAndTheGatesAreStillListed) {
  make_engine();
  load({}, false);
  engine::Object& strip = *e->find("GroundSide");
  // The strip has to be gone before the frames below run, since they produce the report.
  e->destroy_immediate(strip);
  add_gate(50);
  frames(3);
  EXPECT_TRUE(log.has(engine::log::Level::Error, "levelParent: 'LevelGround' has no ground strip child"));
  EXPECT_EQ(hand().handGates.size(), 1u);
}

TEST_F(HandTest, GateTablesThatCannotEndTheLevelUpAreReported) {
  struct Case {
    std::vector<float> limits;
    const char* message;
  };
  const Case cases[] = {
      {{10, 0, 30, 40, 50, 60}, "the limit of level 1 is not above 0"},
      {{10, 20, -5, 40, 50, 60}, "the limit of level 2 is not above 0"},
      {{10, 20}, "holds 2 entries, needs 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    load();
    // The table is replaced before the gate's first frame, which is when its set-up reads it.
    data().handEvolveLimit = c.limits;
    Gate& g = add_gate(20);
    frames(1);
    // 500 is more than any limit in the tables, so a gate that still used them would level up at
    // once.
    g.AddXp(500);
    frames(20);  // no endless loop, no read past the table
    EXPECT_TRUE(log.has(engine::log::Level::Error, c.message));
    EXPECT_EQ(log.count(engine::log::Level::Error, "handEvolveLimit"), 1u);  // once per gate
    // The limit of level 0 is a valid 10 in every case, yet the gate does not advance: one bad
    // entry stops the whole table from being used.
    EXPECT_EQ(g.level, 0);
    // Each case starts with an empty log and a new engine; otherwise the count of one above would
    // include the reports of earlier cases. The gate reference ends with the engine.
    log.clear();
    e.reset();
  }
}

TEST_F(HandTest, GateLevelOutsideTheTablesIsClampedAtSetUp) {
  load();
  // Icons remain for levels 0 to 3 only. The high gate is clamped from 9 to 5 and so has no icon,
  // while the low one, raised from -2 to 0, still gets its own.
  data().stackHandIcons.resize(4);
  Gate& high = add_gate(20, 9);
  Gate& low = add_gate(30, -2);
  frames(1);
  EXPECT_EQ(high.level, 5);
  EXPECT_EQ(low.level, 0);
  EXPECT_TRUE(log.has(engine::log::Level::Error, "level 9 is outside 0..5; clamped"));
  EXPECT_TRUE(log.has(engine::log::Level::Error, "stackHandIcons: holds 4 entries, needs 6"));
  EXPECT_TRUE(log.has(engine::log::Level::Error, "stackHandIcons: no icon for level 5"));
  EXPECT_EQ(low.image_CurrentGear->sprite(), "hand_0");
}

TEST_F(HandTest, ShortBeamMaterialTableIsReportedAtSetUpAndNeverReadPast) {
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // engine is made and the scene loaded.
  std::ofstream(assets_dir + "/remote_config.json") << R"({"IsLightingHandCensor": false})";
  make_engine();
  load({}, false);
  // Materials remain for levels 0 and 1. The hand at level 3 and the stone at level 5 below each
  // look past the end by a different path.
  data().lightingMaterial.resize(2);
  frames(1);
  EXPECT_TRUE(
      log.has(engine::log::Level::Error, "lightingMaterial: holds 2 entries, needs one per level 0..5"));
  hand().HandUp(3);
  EXPECT_TRUE(log.has(engine::log::Level::Error, "lightingMaterial: no material for level 3"));
  Stone& s = add_stone(0, 5);
  s.FixColor();
  EXPECT_TRUE(log.has(engine::log::Level::Error, "lightingMaterial: no material for level 5"));
}

TEST_F(HandTest, ShotsOnAModelWithoutEmittersReportItOnce) {
  load();
  start_run();
  add_stone(2, 0);
  hand().laserHands.resize(2);  // slot 2 has a stone but no emitter
  auto& events = *model(0).get_component<Ravelio::PlayerController::HandAC>();
  events.ShootEnable();
  // The second shot meets the same missing emitter, but the error must be counted only once.
  events.ShootEnable();
  EXPECT_EQ(log.count(engine::log::Level::Error, "laserHands: no beam emitter for slot 2"), 1u);
  // The gap at slot 2 does not stop the shot: emitter 0 is still switched on.
  EXPECT_TRUE(hand().laserHands[0]->active_self());
}
