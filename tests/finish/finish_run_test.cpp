// A run from the first touch to the stop: the hand collects a stone from a stack on its way, its
// beams break into the finish rows, and it stops at the first capsule its lightning did not burst.
#include "finish_fixture.hpp"
#include "player/player_states.hpp"

using namespace Ravelio;

class FinishRunTest : public FinishSceneTest {};

TEST_F(FinishRunTest, TheHandCollectsAStoneAndStopsAtTheFirstStandingCapsule) {
  store_before_start("TutorialFinished", 1);
  store_before_start("LastLevel", 1);
  load();
  StoneStack& s = *place(Content::kStoneStackPath, {0, 0, 4}).get_component<StoneStack>();
  s.Data = {0, 0, StoneType::Low};
  Object& area = place(Content::kFinishAreaPath, {0, 0, 12});
  run(1);
  const int purse = data().Money();
  levels().StartGame();
  for (int i = 0; i < 50 * 60 && hand().StateName() != "Stop"; ++i) run(1);

  ASSERT_EQ(hand().StateName(), "Stop");
  EXPECT_TRUE(s.isStoneCollected);
  ASSERT_EQ(hand().stones.size(), 1u);
  EXPECT_FLOAT_EQ(hand().power, 2);
  // The row the hand stopped at still stands in the hand's lane; every row before it has burst there.
  int stopped_at = -1;
  for (auto* row : area.get_components_in_children<FinishSlot>(true)) {
    FinishCapsule& lane = *row->slotList[1];
    if (stopped_at < 0 && !lane.isExplode) stopped_at = row->slotId;
    if (stopped_at < 0) {
      EXPECT_TRUE(lane.isExplode) << row->slotId;
    }
  }
  ASSERT_GT(stopped_at, 0);
  EXPECT_EQ(store().get_int("HIGH_SCORE", -1), stopped_at);
  EXPECT_GE(data().Money(), purse + 15 * stopped_at);
}

TEST_F(FinishRunTest, AHandOnTheSeamOfTwoCapsulesShootsBothAndPassesTheFirstRow) {
  // Held at x = -1, the hand overlaps the left and the middle capsule by half its width each. With
  // the two stones it collects, its beams stand on either side of the seam: both capsules burst.
  store_before_start("TutorialFinished", 1);
  store_before_start("LastLevel", 1);
  load();
  for (float z : {4.0f, 7.0f})
    place(Content::kStoneStackPath, {-1, 0, z}).get_component<StoneStack>()->Data = {0, 0, StoneType::Low};
  Object& area = place(Content::kFinishAreaPath, {0, 0, 12});
  run(1);
  levels().StartGame();
  run(1);
  const engine::Vec3 p = hand().object().position();
  hand().object().set_position({-1, p.y, p.z});
  for (int i = 0; i < 50 * 60 && hand().StateName() != "Stop"; ++i) run(1);

  ASSERT_EQ(hand().StateName(), "Stop");
  ASSERT_GE(hand().stones.size(), 2u);
  EXPECT_GE(hand().finishRow, 1);
  for (auto* row : area.get_components_in_children<FinishSlot>(true))
    if (row->slotId == 0) {
      EXPECT_TRUE(row->slotList[0]->isExplode);
      EXPECT_TRUE(row->slotList[1]->isExplode);
    }
}
