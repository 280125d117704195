// What the finish rows show of how hard they are: each row's capsules in a colour that runs from
// green to purple as the hit points rise, neighbours apart, and a burst capsule's pieces flying in
// its colour.
#include <cmath>

#include "finish/capsule_paint.hpp"
#include "finish_fixture.hpp"

using namespace Ravelio;

class CapsulePaintTest : public FinishSceneTest {
 protected:
  void SetUp() override {
    FinishSceneTest::SetUp();
    store_before_start("LastLevel", 1);
    load();
    area = &place(Content::kFinishAreaPath, {0, 0, 20});
    run(10);
  }
  FinishCapsule& capsule(int row, int index = 1) {
    auto rows = area->get_components_in_children<FinishSlot>();
    return *rows.at(std::size_t(row))->slotList.at(std::size_t(index));
  }
  static engine::Color body(FinishCapsule& c) {
    return c.platformObject->get_component<engine::MeshRenderer>()->shared_material()->color();
  }
  static float hue(engine::Color c) {  // degrees, 0 = red
    return std::atan2(std::sqrt(3.0f) * (c.g - c.b), 2 * c.r - c.g - c.b) * 180 / 3.14159265f;
  }
  Object* area = nullptr;
};

TEST_F(CapsulePaintTest, RowsRunFromGreenThroughRedToPurple) {
  EXPECT_NEAR(hue(body(capsule(0))), 130, 2);   // the first row green
  EXPECT_NEAR(hue(body(capsule(19))), -75, 2);  // the last purple
  float last = 1000;
  for (int row = 0; row < 20; ++row) {
    const engine::Color c = body(capsule(row));
    EXPECT_EQ(c, body(capsule(row, 0))) << row;  // a row is one colour
    EXPECT_EQ(c, CapsulePaint::ColorFor(float(FinishSlotMultiplier::RowHitPoints(row)))) << row;
    EXPECT_LT(hue(c), last) << row;  // every row further along the hues than the one before
    last = hue(c);
    if (row > 0) {  // and plainly apart from its neighbour, the early near-greens too
      const engine::Color b = body(capsule(row - 1));
      EXPECT_GT(std::hypot(c.r - b.r, c.g - b.g, c.b - b.b), 0.2f) << row;
    }
  }
}

TEST_F(CapsulePaintTest, ABurstCapsuleThrowsPiecesInItsColour) {
  FinishCapsule& c = capsule(3);
  auto* paint = c.object().get_component<CapsulePaint>();
  ASSERT_NE(paint, nullptr);
  ASSERT_TRUE(paint->pieces);
  EXPECT_FALSE(paint->pieces->is_playing());
  EXPECT_EQ(c.particle->shared_material()->color(), body(c));  // hit sparks in its colour too
  c.HpReduce(1000);
  run(20);  // the capsule has shrunk away and is deactivated; its pieces fly on
  EXPECT_FALSE(c.object().active_self());
  EXPECT_TRUE(paint->pieces->is_playing());
  EXPECT_EQ(paint->pieces->shared_material()->color(), body(c));
  EXPECT_EQ(paint->pieces->play_count(), 1);
}
