// Stone stacks: throttled hits, lock pieces, experience and level-ups, handing stones to the hand,
// and the data faults of their parameters and tables.
#include <filesystem>
#include <fstream>

#include "finish_fixture.hpp"
#include "level/level_data.hpp"
#include "platform/physics.hpp"
#include "player/electric.hpp"
#include "player/hand_stone_controller.hpp"

using namespace Ravelio;
using PlayerController::HandStoneController;

// Drives stacks in a real scene, either by calling AddXp directly or by moving the hand onto them,
// and then reads levels, models, effects and the hand's stones after a counted number of frames. A
// stack takes its data at set-up, which runs in the frames after it is placed, so tests change
// parameters and tables before the first run(). After that, time decides the outcome: hits closer
// together than the throttle are dropped, and level-ups, flights and pooled effects end after
// fixed times. Stones put on the hand beforehand decide whether a new one fills a slot, replaces
// another or is refused.
class StoneStackTest : public FinishSceneTest {
 protected:
  static constexpr int kAccept = 11;  // frames between hits that are surely accepted (0.22 s)

  void SetUp() override {
    FinishSceneTest::SetUp();
    load();
  }

  /// A stack from the template at `at`, of `type`, set up and ready for its first hit.
  StoneStack& stack(StoneType type, engine::Vec3 at = {0, 0, 20}, int locks = 0, float threshold = 0) {
    Object& o = place(Content::kStoneStackPath, at);
    auto& s = *o.get_component<StoneStack>();
    // Must come before the run() below, because set-up reads Data. The order here is threshold,
    // locks, type, unlike the order of the arguments.
    s.Data = {threshold, locks, type};
    run(kAccept);
    return s;
  }
  /// A stone already on the hand, in slot `slot`, appended to the hand's stones.
  HandStoneController& put_stone(int slot, int level) {
    // A slot the current hand model does not have makes at() throw, which fails the test instead
    // of writing past the slots.
    Object& o = hand().stoneSlots.at(std::size_t(slot))->create_child("Stone");
    auto& stone = o.add_component<HandStoneController>();
    stone.stoneLevel = level;
    // Position in this list is the order of adding, not the slot: after slots 0 and 2 are filled,
    // a stone that goes into slot 1 is still last.
    hand().stones.push_back(&stone);
    return stone;
  }
  std::vector<int> hand_levels() {
    std::vector<int> out;
    // An entry whose stone is gone shows as -1, so it cannot pass for a level, which starts at 0.
    for (auto& s : hand().stones) out.push_back(s ? s->stoneLevel : -1);
    return out;
  }
  /// Active pool copies of the effect `name` under `stack`.
  static int effects(const StoneStack& s, const std::string& name) {
    int n = 0;
    // An effect that went back to the pool no longer counts, so a result of 0 after a wait means
    // that its copies were returned.
    for (auto& child : s.object().children())
      if (child->name() == name + "(Clone)" && child->active_self()) ++n;
    return n;
  }
  /// The models of `s` that show.
  static std::vector<Object*> shown(const StoneStack& s) {
    std::vector<Object*> out;
    for (auto& m : s.stones)
      if (m->active_self()) out.push_back(m.get());
    return out;
  }
  // Entry i is the experience that fills the bar at level i. With {10, 4, 10, ...} a Low stack,
  // which starts at level 1, levels up at 4.
  void set_durability(std::vector<float> table) { data().stoneDurability = std::move(table); }
};

// A dropped hit must leave out everything at once: sound, effect and experience. The second hit
// comes at 0.1 s and is dropped, the third at 0.26 s and counts.
TEST_F(StoneStackTest, HitsWithinTheThrottleHaveNoEffect) {
  StoneStack& s = stack(StoneType::Low);
  s.AddXp(1);
  EXPECT_EQ(plays("Rigid"), 1u);
  EXPECT_EQ(effects(s, "StoneHit1"), 1);
  EXPECT_FLOAT_EQ(s.currentXP, 1);
  run(5);  // 0.1 s
  s.AddXp(1);
  EXPECT_EQ(plays("Rigid"), 1u);
  EXPECT_EQ(effects(s, "StoneHit1"), 1);
  EXPECT_FLOAT_EQ(s.currentXP, 1);
  run(8);  // 0.26 s after the first
  s.AddXp(1);
  EXPECT_EQ(plays("Rigid"), 2u);
  EXPECT_FLOAT_EQ(s.currentXP, 2);
  run(80);  // the hit effects went back to the pool after 1.5 s
  EXPECT_EQ(effects(s, "StoneHit1"), 0);
  // The accepted hits are 0.26 s apart and an effect lasts 1.5 s, so two copies were out together.
  // Both must be back 1.6 s after the second hit.
  EXPECT_EQ(pool().available(*s.hitParticleList[1]), 2u);
}

TEST_F(StoneStackTest, AHitPunchesTheHolderOnlyWhileNoLevelUpPlays) {
  set_durability({10, 4, 10, 10, 10, 10});
  StoneStack& s = stack(StoneType::Low);
  // The punch scales the parent of the model, which leaves the model's own scale to the level-up.
  Object& holder = *s.currentStone->parent();
  s.AddXp(1);
  for (auto& child : s.object().children())
    if (child->name() == "StoneHit1(Clone)") {
      EXPECT_TRUE(engine::near(child->local_position(), {0, 0.89f, -0.1f}));
      EXPECT_TRUE(engine::near(child->local_rotation(), engine::Quat::euler(-150, 0, 0)));
    }
  run(2);
  EXPECT_GT(holder.local_scale().x, 1);
  run(kAccept);
  EXPECT_EQ(holder.local_scale(), engine::Vec3::one());  // back at rest

  s.AddXp(3);  // a level-up: the holder is punched once more, then left alone while it plays
  // After 0.22 s the punch of the level-up hit has died down while the level-up still plays, so a
  // scale other than one after the next hit could only come from that hit.
  run(kAccept);
  ASSERT_TRUE(s.isAnimation);
  s.AddXp(1);
  run(2);
  EXPECT_EQ(holder.local_scale(), engine::Vec3::one());
}

// With a threshold of 2, every third hit brings down one of the three pieces. Until the last has
// fallen the stack gains nothing, and the ninth hit both frees it and counts as its first
// experience.
TEST_F(StoneStackTest, LockPiecesFallOnTheThirdSixthAndNinthHit) {
  StoneStack& s = stack(StoneType::VeryLow, {0, 0, 20}, 3, 2);
  ASSERT_EQ(s.stoneLockPiece.size(), 7u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(s.stoneLockPiece[std::size_t(i)]->active_self(), i < 3) << i;
  EXPECT_TRUE(s.crackedStone->active_self());
  EXPECT_TRUE(shown(s).empty());
  EXPECT_FALSE(s.UIelements->active_self());

  // Held from the start, since the piece leaves the stack when it falls and its parent and
  // position are checked afterwards.
  Object& first = *s.stoneLockPiece[0];
  for (int hit = 1; hit <= 9; ++hit) {
    s.AddXp(1);
    // Pieces left after the hit: 3 for hits 1 and 2, 2 for hits 3 to 5, 1 for hits 6 to 8, and 0
    // at hit 9.
    const std::size_t left = hit < 3 ? 3 : hit < 6 ? 2 : hit < 9 ? 1 : 0;
    EXPECT_EQ(s.fallableObjectsList.size(), left) << "hit " << hit;
    if (hit < 9) {
      EXPECT_FLOAT_EQ(s.currentXP, 0) << "hit " << hit;
      EXPECT_FALSE(s.UIelements->active_self());
      EXPECT_TRUE(s.crackedStone->active_self());
    }
    if (hit == 3) {
      // Detached where it stands and knocked up and forward by physics.
      EXPECT_EQ(first.parent(), nullptr);
      EXPECT_FALSE(first.get_component<engine::Rigidbody>()->is_kinematic());
    }
    run(kAccept);
  }
  // The piece stood 0.45 in front of the stack's z of 20. It must have moved more than 0.1 forward
  // since the third hit, which shows that physics carries it.
  EXPECT_GT(first.position().z, 20 - 0.45f + 0.1f);
  EXPECT_FLOAT_EQ(s.currentXP, 1);
  EXPECT_FALSE(s.crackedStone->active_self());
  EXPECT_EQ(shown(s), std::vector<Object*>{s.stones[0].get()});
  EXPECT_TRUE(s.UIelements->active_self());
  EXPECT_FLOAT_EQ(s.imageFillAmaount->fill_amount(), 0.1f);  // 1 of 10
}

// Without lock pieces the threshold of 2 holds nothing back: the first hit opens the stack and its
// full 3 points count.
TEST_F(StoneStackTest, AnUnlockedLowestStackGainsFromItsFirstHit) {
  StoneStack& s = stack(StoneType::VeryLow, {0, 0, 20}, 0, 2);
  s.AddXp(3);
  EXPECT_TRUE(s.isEnter);
  EXPECT_FALSE(s.crackedStone->active_self());
  EXPECT_EQ(shown(s), std::vector<Object*>{s.stones[0].get()});
  EXPECT_TRUE(s.UIelements->active_self());
  EXPECT_FLOAT_EQ(s.currentXP, 3);
}

TEST_F(StoneStackTest, HigherTypesStartAtTheirLevelAndSaveNoLocks) {
  // Placed by hand and not through stack(), because the parameters have to go through
  // LoadParameters before the first frame sets the stack up.
  Object& o = place(Content::kStoneStackPath, {0, 0, 20});
  auto& s = *o.get_component<StoneStack>();
  s.LoadParameters(R"({"stoneFallThresHold": 5, "stoneLockLimit": 4, "stoneType": 2})");
  run(1);
  EXPECT_EQ(s.level, 2);
  EXPECT_EQ(s.currentStone.get(), s.stones[2].get());
  EXPECT_EQ(shown(s), std::vector<Object*>{s.stones[2].get()});
  EXPECT_FALSE(s.crackedStone->active_self());
  EXPECT_TRUE(s.UIelements->active_self());
  EXPECT_TRUE(s.fallableObjectsList.empty());
  EXPECT_TRUE(s.stoneLockPiece[3]->active_self());  // shown, but they never fall
  // The threshold of 5 and the limit of 4 are gone after set-up, so saving a stack of this type
  // writes zeros in their place.
  EXPECT_EQ(s.SaveParameters(),
            "{\n    \"stoneFallThresHold\": 0,\n    \"stoneLockLimit\": 0,\n    \"stoneType\": 2\n}");
}

TEST_F(StoneStackTest, ALevelUpDropsTheSurplusAndChangesTheModel) {
  set_durability({10, 10, 10, 10, 10, 10});
  StoneStack& s = stack(StoneType::Mid);
  // Kept in a reference, because currentStone points to another model once the level-up has
  // changed it.
  Object& old_model = *s.stones[2];
  for (int hit = 0; hit < 2; ++hit) {
    s.AddXp(4);
    run(kAccept);
  }
  EXPECT_FLOAT_EQ(s.imageFillAmaount->fill_amount(), 0.8f);
  // The bar held 8 of 10. The 2 points above the limit are lost and do not count towards level 3.
  // Level and bar change at once, while the model follows later.
  s.AddXp(4);  // 12 >= 10
  EXPECT_EQ(s.level, 3);
  EXPECT_FLOAT_EQ(s.currentXP, 0);
  EXPECT_FLOAT_EQ(s.imageFillAmaount->fill_amount(), 0);
  EXPECT_TRUE(s.isAnimation);
  run(9);  // 0.18 s: the level-up effect of the level being left
  EXPECT_EQ(effects(s, "StoneLevelUp2"), 1);
  EXPECT_EQ(s.currentStone.get(), &old_model);
  run(4);  // 0.26 s: grown, changed
  EXPECT_FALSE(old_model.active_self());
  EXPECT_EQ(s.currentStone.get(), s.stones[3].get());
  EXPECT_EQ(shown(s), std::vector<Object*>{s.stones[3].get()});
  EXPECT_EQ(s.hitParticle.get(), s.hitParticleList[3].get());
  run(20);  // settled and spun round
  EXPECT_FALSE(s.isAnimation);
  EXPECT_FLOAT_EQ(s.currentStone->local_scale().x, 4);
  // A quaternion and its negative are the same rotation, and a full turn may end on either, so the
  // size of w is compared and not its sign.
  EXPECT_NEAR(std::abs(s.currentStone->local_rotation().w), 1, 1e-4f);
  run(60);
  EXPECT_EQ(effects(s, "StoneLevelUp2"), 0);
}

TEST_F(StoneStackTest, AFullBarAtTheTopLevelPlaysTheLevelUpAgain) {
  set_durability({10, 10, 10, 10, 2, 2});
  // VeryHigh starts at level 4, so the first 2 points reach level 5, the last one. Another full
  // bar must empty and play again without going to a level 6.
  StoneStack& s = stack(StoneType::VeryHigh);
  s.AddXp(2);
  // Waits 0.8 s for the first level-up to finish, so that isAnimation further down can only come
  // from the second.
  run(40);
  EXPECT_EQ(s.level, 5);
  s.AddXp(2);
  EXPECT_EQ(s.level, 5);
  EXPECT_FLOAT_EQ(s.currentXP, 0);
  EXPECT_TRUE(s.isAnimation);
  run(9);
  EXPECT_EQ(effects(s, "StoneLevelUp5"), 1);
  run(30);
  EXPECT_EQ(shown(s), std::vector<Object*>{s.stones[5].get()});
  EXPECT_FALSE(s.isAnimation);
}

TEST_F(StoneStackTest, ALevelUpDuringTheSettleKeepsItsModelChange) {
  set_durability({4, 4, 4, 4, 4, 4});
  StoneStack& s = stack(StoneType::Low);
  s.AddXp(4);  // to level 2: grows until 0.26 s, settles until 0.46 s
  run(15);
  s.AddXp(4);  // to level 3 while level 2 settles: grows until 0.56 s
  // Brings the time to 0.52 s: the first settle ended at 0.46 s, and the second model change is
  // still due at 0.56 s. The next hit falls into that gap.
  run(kAccept);
  s.AddXp(1);  // after the first settle, before the second change: must not cut it short
  run(40);
  EXPECT_EQ(s.level, 3);
  EXPECT_EQ(s.currentStone.get(), s.stones[3].get());
  EXPECT_EQ(shown(s), std::vector<Object*>{s.stones[3].get()});
  EXPECT_FALSE(s.isAnimation);
  EXPECT_FLOAT_EQ(s.currentStone->local_scale().x, 4);
}

TEST_F(StoneStackTest, TheHandTakesTheStoneIntoItsFirstEmptySlot) {
  put_stone(0, 0);
  put_stone(2, 0);
  StoneStack& s = stack(StoneType::Low, {0, 0, 5});
  Object& slot1 = *hand().stoneSlots[1];
  auto& physics = engine::Physics::of(*e);
  // The beams meet the stack's stone before it is handed over.
  auto before = physics.raycast(s.currentStone->position() - engine::Vec3{0, 0, 2}, {0, 0, 1}, 3);
  // Shows that the stone can be hit while it is on the stack. Without this, the ray that passes it
  // on the hand at the end would prove nothing.
  ASSERT_TRUE(before);
  EXPECT_EQ(&before->collider->object(), s.currentStone.get());

  hand().object().set_position({0, 0, 4.8f});
  run(1);
  EXPECT_TRUE(s.isStoneCollected);
  ASSERT_EQ(hand_levels(), (std::vector<int>{0, 0, 1}));
  HandStoneController& stone = *hand().stones.back();
  EXPECT_EQ(stone.object().parent(), &slot1);
  EXPECT_EQ(stone.object().tag(), "Untagged");
  EXPECT_TRUE(stone.object().get_components_in_children<engine::Collider>(true).empty());
  // Each stone adds its level plus one: the two level-0 stones give 1 each and the new level-1
  // stone gives 2.
  EXPECT_FLOAT_EQ(hand().power, 4);  // 1 + 1 + 2
  EXPECT_FALSE(s.stones[1]->active_self());
  EXPECT_FALSE(s.UIelements->active_self());
  run(30);  // 0.6 s: flown into the slot
  EXPECT_NEAR(stone.object().local_position().x, 0.232f, 1e-4f);
  EXPECT_NEAR(stone.object().local_position().y, 1.104f, 1e-4f);
  EXPECT_NEAR(stone.object().local_position().z, -0.163f, 1e-4f);
  EXPECT_FLOAT_EQ(stone.object().local_scale().y, 1);
  // The emptied stack shrinks to nothing, while the stone is unaffected because it now hangs under
  // the hand's slot.
  EXPECT_FLOAT_EQ(s.object().local_scale().x, 0);
  // A beam passes the stone on the hand.
  auto through = physics.raycast(stone.object().position() - engine::Vec3{0, 0, 1}, {0, 0, 1}, 2);
  EXPECT_FALSE(through && &through->collider->object() == &stone.object());
  EXPECT_FALSE(through);
  run(60);
  EXPECT_EQ(pool().available(*s.particle), 1u);  // the hand-over effect went back
}

TEST_F(StoneStackTest, ABeamGrowsAStackAcrossTheStoneOnTheHand) {
  stack(StoneType::Low, {0, 0, 5});
  hand().object().set_position({0, 0, 5});
  // One frame to collect and 0.6 s of flight. The position read below is only of use once the
  // stone rests in its slot.
  run(31);  // collected, and flown into slot 0
  ASSERT_EQ(hand().stones.size(), 1u);
  Object& stone = hand().stones.back()->object();
  // A second stack straight ahead of the stone, and the main beam fired through the stone at it.
  StoneStack& ahead = stack(StoneType::Low, stone.position() + engine::Vec3{0, -0.9f, 4});
  Object& emitter = *hand().laserHands[0];
  emitter.set_active(true);
  // Half a unit behind the stone on the hand, so the ray has to cross that stone before it reaches
  // the stack.
  emitter.set_position(stone.position() - engine::Vec3{0, 0, 0.5f});
  emitter.get_component<Electric>()->SetLighting();
  EXPECT_FLOAT_EQ(ahead.currentXP, 2);  // the hand's power: one level-1 stone
  EXPECT_FALSE(ahead.isStoneCollected);
}

TEST_F(StoneStackTest, AStackCollectedWhileItGrowsShowsNoStoneAfterwards) {
  set_durability({4, 4, 4, 4, 4, 4});
  StoneStack& s = stack(StoneType::Low, {0, 0, 5});
  s.AddXp(4);  // to level 2; the model changes 0.25 s later
  // Only 0.1 s, so the hand takes the stone before the model change is due.
  run(5);
  hand().object().set_position({0, 0, 5});
  run(1);
  ASSERT_TRUE(s.isStoneCollected);
  // The level rose with the hit, so the hand gets a level-2 stone although the model of level 1
  // was still showing.
  ASSERT_EQ(hand_levels(), std::vector<int>{2});
  run(30);  // the level change has come and gone: the handed-over stone does not show again
  // The pending change still runs to its end and moves currentStone on. It just must not switch
  // the new model on, or a second stone would appear on the empty stack.
  EXPECT_EQ(s.currentStone.get(), s.stones[2].get());
  EXPECT_TRUE(shown(s).empty());
  EXPECT_FALSE(s.isAnimation);
}

TEST_F(StoneStackTest, AStrongerStoneReplacesTheEarliestWeakestOne) {
  put_stone(0, 2);
  HandStoneController& weakest = put_stone(1, 1);
  put_stone(2, 1);
  Object& slot1 = *hand().stoneSlots[1];
  engine::Vec3 was = weakest.object().position();
  // High is level 3 and the hand holds 2, 1 and 1. Of the two equal weakest stones the earlier in
  // the list goes, and the new one is added at the end, which gives 2, 1, 3.
  StoneStack& s = stack(StoneType::High, {0, 0, 5});
  hand().object().set_position({0, 0, 5});
  run(1);
  ASSERT_EQ(hand_levels(), (std::vector<int>{2, 1, 3}));
  EXPECT_EQ(hand().stones.back()->object().parent(), &slot1);
  EXPECT_EQ(weakest.object().parent(), nullptr);
  EXPECT_FLOAT_EQ(hand().power, 3 + 2 + 4);
  EXPECT_EQ(plays("Rigid"), 2u);  // first hand model: the placement and the replacement
  run(15);
  EXPECT_NEAR(weakest.object().position().x, was.x, 1e-4f);
  EXPECT_NEAR(weakest.object().position().y, 0, 1e-4f);
  EXPECT_NEAR(weakest.object().position().z, was.z + 5, 1e-4f);  // where it was on the moved hand
  EXPECT_TRUE(s.isStoneCollected);
}

TEST_F(StoneStackTest, OnALaterHandModelTheNewStoneTakesTheReplacedOnesPlace) {
  hand().HandUp(1);
  run(30);
  put_stone(0, 2);
  HandStoneController& weakest = put_stone(1, 0);
  put_stone(2, 1);
  // An unusual pose, so the checks below can tell the replaced stone's place from a fixed place in
  // the slot.
  weakest.object().set_local_position({0.1f, 0.2f, 0.3f});
  weakest.object().set_local_euler_angles({0, 90, 0});
  stack(StoneType::Mid, {0, 0, 5});
  hand().object().set_position({0, 0, 5});
  run(1);
  ASSERT_EQ(hand_levels(), (std::vector<int>{2, 1, 2}));
  EXPECT_EQ(plays("Rigid"), 1u);  // only the replacement's own
  Object& stone = hand().stones.back()->object();
  run(30);
  EXPECT_NEAR(stone.local_position().x, 0.1f, 1e-4f);
  EXPECT_NEAR(stone.local_position().y, 0.2f, 1e-4f);
  EXPECT_NEAR(stone.local_position().z, 0.3f, 1e-4f);
  EXPECT_NEAR(stone.local_euler_angles().y, 90, 1e-2f);
  EXPECT_FLOAT_EQ(stone.local_scale().x, 0.77f);
}

// The stone's level 1 only equals the weakest on the hand, and a tie does not replace. The stack
// is used up all the same: it counts as collected and shrinks away.
TEST_F(StoneStackTest, AWeakerStoneFacingAFullHandGivesNothing) {
  put_stone(0, 2);
  put_stone(1, 1);
  put_stone(2, 1);
  StoneStack& s = stack(StoneType::Low, {0, 0, 5});
  hand().object().set_position({0, 0, 5});
  run(1);
  EXPECT_EQ(hand_levels(), (std::vector<int>{2, 1, 1}));
  EXPECT_TRUE(s.isStoneCollected);
  EXPECT_TRUE(s.stones[1]->active_self());  // nothing was handed over
  run(10);
  EXPECT_FLOAT_EQ(s.object().local_scale().x, 0);
}

// One walk of the hand past a stack. A small step passes through its reach frame by frame, a large
// one jumps across it.
struct PassCase {
  float step;  // z per frame
  float side;  // x of the hand, the stack at x 0
  bool collected;
};

class StonePass : public StoneStackTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(StonePass, CollectionFollowsTheHandsPathBetweenFrames) {
  const PassCase c = GetParam();
  StoneStack& s = stack(StoneType::Low, {0, 0, 10});
  Object& h = hand().object();
  // With a step of 4 the hand stands at z 8 and then 12, both 2 away from the stack at 10. Only a
  // test of the path between the two positions can find it. Sideways, 0.5 and 0.9 are within reach
  // and 1.2 is not.
  for (float z = 0; z < 18; z += c.step) {  // with steps of 4 no frame ends within reach
    h.set_position({c.side, 0, z});
    run(1);
  }
  EXPECT_EQ(s.isStoneCollected, c.collected);
  EXPECT_EQ(hand().stones.size(), c.collected ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, StonePass,
                         ::testing::Values(PassCase{0.1f, 0.5f, true}, PassCase{0.1f, 1.2f, false},
                                           PassCase{4, 0.5f, true}, PassCase{4, 1.2f, false},
                                           PassCase{4, -0.9f, true}),
                         [](const ::testing::TestParamInfo<PassCase>& info) {
                           const PassCase& c = info.param;
                           // Two cases would both be called FastWithin. The index keeps the names
                           // unique, which GoogleTest requires.
                           return std::string(c.step > 1 ? "Fast" : "Slow") +
                                  (c.collected ? "Within" : "Aside") + std::to_string(info.index);
                         });

TEST_F(StoneStackTest, AStoneInTheKingSlotEndsWider) {
  hand().HandUp(4);
  run(30);
  ASSERT_EQ(hand().stoneSlots.size(), 5u);
  ASSERT_EQ(hand().stoneSlots[4]->name(), "KingSlot");
  // Fills the first four slots, so the fifth, the KingSlot, is the first empty one.
  for (int i = 0; i < 4; ++i) put_stone(i, 0);
  StoneStack& s = stack(StoneType::Mid, {0, 0, 5});
  hand().object().set_position({0, 0, 5});
  run(1);
  ASSERT_TRUE(s.isStoneCollected);
  Object& stone = hand().stones.back()->object();
  EXPECT_EQ(stone.parent(), hand().stoneSlots[4].get());
  run(30);
  EXPECT_FLOAT_EQ(stone.local_scale().x, 2);
  EXPECT_FLOAT_EQ(stone.local_scale().y, 1.5f);
  EXPECT_FLOAT_EQ(stone.local_scale().z, 1.5f);
  EXPECT_NEAR(stone.local_position().y, 0.039f, 1e-4f);
}

class StoneCensor : public StoneStackTest, public ::testing::WithParamInterface<bool> {
 protected:
  // Calls the base set-up directly and skips that of StoneStackTest, which would load the game
  // before the switch is written. The temporary stream closes at the end of its statement, so the
  // file is complete when load() runs.
  void SetUp() override {
    GameSceneTest::SetUp();
    std::ofstream(std::filesystem::path(assets_dir) / "remote_config.json")
        << (GetParam() ? R"({"IsLightingHandCensor": true})" : R"({"IsLightingHandCensor": false})");
    load();
  }
};

TEST_P(StoneCensor, PowerFollowsTheStonesWhateverTheSwitch) {
  put_stone(0, 4);
  StoneStack& s = stack(StoneType::High, {0, 0, 5});
  hand().object().set_position({0, 0, 5});
  run(1);
  ASSERT_TRUE(s.isStoneCollected);
  // Level 4 counts 5 and level 3 counts 4. The sum must be the same for both values of the switch.
  EXPECT_FLOAT_EQ(hand().power, 5 + 4);
  // Only with the switch on does the new stone bind to its slot's beam.
  EXPECT_EQ(bool(hand().stones.back()->myElectric), GetParam());
}

TEST_P(StoneCensor, AStoneCollectedInContinuousFireLightsItsBeamAtOnce) {
  put_stone(0, 0);
  hand().fireRate = 0.2f;  // continuous: the shooting animation no longer lights the beams
  levels().StartGame();
  run(1);
  ASSERT_EQ(hand().CurrentStateName(), "Move");
  StoneStack& s = stack(StoneType::Low, {0, 0, 5});
  // Slot 1 is still empty here. Its beam has to be dark now, or finding it lit at the end would
  // say nothing about the new stone.
  ASSERT_FALSE(hand().laserHands[1]->active_self());
  hand().object().set_position({0, 0, 5});
  run(1);
  ASSERT_TRUE(s.isStoneCollected);
  ASSERT_EQ(hand().stones.back()->object().parent(), hand().stoneSlots[1].get());
  EXPECT_TRUE(hand().laserHands[1]->active_self());
}

INSTANTIATE_TEST_SUITE_P(Switch, StoneCensor, ::testing::Bool());

TEST_F(StoneStackTest, ShortTablesAreReportedAndNeverIndexedPast) {
  Object& t = *e->resources().load_template(Content::kStoneStackPath);
  Object& o = e->instantiate(t);
  auto& s = *o.get_component<StoneStack>();
  // The lists are cut on the copy and before its first frame, so the set-up that checks their
  // sizes sees the short ones.
  s.stones.pop_back();
  s.hitParticleList.pop_back();
  s.explodeParticleList.resize(2);
  s.Data.stoneType = StoneType::VeryHigh;
  set_durability({1, 1, 1, 1, 1, 1});
  run(kAccept);
  EXPECT_TRUE(log.has(engine::log::Level::Error, "field \"stones\": expected 6 stone models, got 5"));
  EXPECT_TRUE(log.has(engine::log::Level::Error, "field \"hitParticleList\": expected 6 hit effects, got 5"));
  EXPECT_TRUE(log.has(engine::log::Level::Error,
                      "field \"explodeParticleList\": expected 6 level-up effects, got 2"));
  s.AddXp(1);  // to level 5, which has no model
  run(40);
  EXPECT_EQ(s.level, 5);
  // With no model to change to, the level-up must still come to an end. If the flag stayed set,
  // the stack would count as playing from then on.
  EXPECT_FALSE(s.isAnimation);
  s.AddXp(1);
  run(40);
  EXPECT_EQ(s.level, 5);
}

TEST_F(StoneStackTest, ADurabilityTableWithoutSixPositiveEntriesGivesNoExperience) {
  set_durability({10, 0, 10, 10, 10, 10});
  StoneStack& s = stack(StoneType::Low);
  s.AddXp(5);
  run(kAccept);
  s.AddXp(5);
  EXPECT_FLOAT_EQ(s.currentXP, 0);
  EXPECT_EQ(s.level, 1);
  // Two hits met the bad table but it is reported once. The second stack below adds its own
  // report, which makes two.
  EXPECT_EQ(log.count(engine::log::Level::Error, "field \"GameData.stoneDurability\""), 1u);
  set_durability({10, 10, 10});
  StoneStack& short_table = stack(StoneType::Low, {0, 0, 30});
  short_table.AddXp(5);
  EXPECT_FLOAT_EQ(short_table.currentXP, 0);
  EXPECT_EQ(log.count(engine::log::Level::Error, "field \"GameData.stoneDurability\""), 2u);
}

TEST_F(StoneStackTest, OutOfRangeParametersAreReportedByName) {
  Object& o = place(Content::kStoneStackPath, {0, 0, 20});
  auto& s = *o.get_component<StoneStack>();
  try {
    s.LoadParameters(R"({"stoneFallThresHold": 4, "stoneLockLimit": 9})");
    FAIL() << "no error";
  } catch (const engine::DataError& error) {
    EXPECT_EQ(error.field(), "stoneLockLimit");
  }
  EXPECT_FLOAT_EQ(s.Data.stoneFallThresHold, 4);  // the good member is applied
  try {
    s.LoadParameters(R"({"stoneType": 9})");
    FAIL() << "no error";
  } catch (const engine::DataError& error) {
    EXPECT_EQ(error.field(), "stoneType");
  }
  // With type 9 refused, the stack stays VeryLow, the type whose lock pieces fall. That is why the
  // list at the end is not empty.
  EXPECT_EQ(s.Data.stoneType, StoneType::VeryLow);  // not applied
  run(1);
  // The 9 was reported, yet it stayed in Data until set-up brought it down to 7, the number of
  // lock pieces in the template.
  EXPECT_EQ(s.Data.stoneLockLimit, 7);  // clamped at set-up, and saved so
  EXPECT_EQ(s.fallableObjectsList.size(), 7u);
}

using StoneLevelFile = FinishSceneTest;

TEST_F(StoneLevelFile, ABadRecordIsReportedWithTheFileAndTheRestApplied) {
  // Through the game's own level loading: the first level file holds a stack with a bad member.
  Ravelio::Tools::LevelEditor::LevelData level;
  Ravelio::Tools::LevelEditor::LevelObject record;
  record.Object = Content::kStoneStackPath;
  record.ParametersJSON = R"({"stoneFallThresHold": 6, "stoneLockLimit": -2, "stoneType": 0})";
  record.RootTransfrom.LocalPosition = {0, 0, 12};
  record.ChildTransfrom.LocalPosition = {0, 0.9f, 0};
  level.levelObjects = {record};
  auto file = std::filesystem::path(assets_dir) / "Levels" / "Level 0.json";
  std::filesystem::create_directories(file.parent_path());
  // The temporary stream is closed at the end of this statement, so the whole file is on disk
  // before load() reads it.
  std::ofstream(file) << Ravelio::Tools::LevelEditor::write_level_data(level);
  load();
  auto stacks = e->find_all<StoneStack>();
  ASSERT_EQ(stacks.size(), 1u);
  EXPECT_FLOAT_EQ(stacks[0]->Data.stoneFallThresHold, 6);
  // The negative limit ends as 0, so the stack has no locks, while the threshold of 6 from the
  // same record is kept.
  EXPECT_EQ(stacks[0]->Data.stoneLockLimit, 0);
  EXPECT_TRUE(stacks[0]->crackedStone->active_self());
  EXPECT_TRUE(log.has(engine::log::Level::Error, "Level 0.json"));
  EXPECT_TRUE(log.has(engine::log::Level::Error, "ParametersJSON.stoneLockLimit"));
}
