// The finish area: its 20 rows, the high-score marker, capsules under fire, payment and popups.
#include <algorithm>
#include <cmath>

#include "finish_fixture.hpp"
#include "platform/camera.hpp"
#include "platform/physics.hpp"
#include "platform/tween.hpp"
#include "player/electric.hpp"

using namespace Ravelio;

namespace {
/// Counts the volumes that enter its object's volumes.
class EnterCounter : public engine::Component {
  ENGINE_COMPONENT(EnterCounter)
 public:
  EnterCounter() = default;
  int enters = 0;
  void on_volume_enter(engine::Collider&) override { ++enters; }
};
}  // namespace

class FinishAreaTest : public FinishSceneTest {
 protected:
  /// The game scene (LastLevel stored as `last_level`) with a finish area at the origin, set up.
  void start(int last_level = 1) {
    // The store has to be filled before load(), because the scene takes its saved values from
    // there. Tests that need other stored values also write them before they call start().
    store_before_start("LastLevel", last_level);
    load();
    hand_ = &hand();
    area = &place(Content::kFinishAreaPath, {0, 0, 20});
    run(10);  // 0.2 s: capsules accept their first hit
  }
  // The search returns the rows in slotId order, which the layout test checks; capsule() relies on
  // it to treat its first argument as a row number.
  std::vector<FinishSlot*> rows() const { return area->get_components_in_children<FinishSlot>(); }
  FinishCapsule& capsule(int row, int index = 1) {
    return *rows().at(std::size_t(row))->slotList.at(std::size_t(index));
  }
  Money& money_of(FinishCapsule& c) { return *c.money->get_component<Money>(); }
  // Popups are direct children of the game panel and are known by their clone name. The list is
  // built afresh on each call, so expired popups drop out and the newest is at the back.
  std::vector<engine::Text*> popups() {
    std::vector<engine::Text*> out;
    for (auto& child : ui().panelGame->children())
      if (child->name() == "TextMoney(Clone)") out.push_back(child->get_component<engine::Text>());
    return out;
  }

  Object* area = nullptr;
  PlayerController::PlayerControllerSM* hand_ = nullptr;
};

TEST_F(FinishAreaTest, LaysOutTwentyRowsWithTheirHitPoints) {
  start();
  // The steps between rows grow along the area: 3 up to row 4, then 9, 21, 41, 191 and finally 541
  // for the last two rows.
  const int hp[] = {2, 5, 8, 11, 14, 23, 32, 41, 50, 71, 92, 113, 134, 175, 366, 557, 748, 939, 1480, 2021};
  auto list = rows();
  ASSERT_EQ(list.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    FinishSlot& row = *list[std::size_t(i)];
    EXPECT_EQ(row.slotId, i);
    EXPECT_EQ(FinishSlotMultiplier::RowHitPoints(i), hp[i]);
    // Rows stand 4 units apart from z = 3, so row 7 is at 4 * 7 + 3 = 31. The marker cases below
    // use the same formula.
    EXPECT_FLOAT_EQ(row.object().local_position().z, 4.0f * float(i) + 3) << i;
    EXPECT_EQ(row.object().parent(), area);
    for (auto& c : row.slotList) {
      EXPECT_FLOAT_EQ(c->totalHp, float(hp[i]));
      EXPECT_FLOAT_EQ(c->currentHp, float(hp[i]));
      EXPECT_EQ(c->hpText->text(), std::to_string(hp[i]));
      EXPECT_FLOAT_EQ(money_of(*c).moneyCount, 15);  // 10 authored + 5 from the game data, once each
    }
  }
  EXPECT_EQ(FinishSlotMultiplier::instance.get(), area->get_component<FinishSlotMultiplier>());
}

struct MarkerCase {
  int stored;  // -1: no stored high score
  int last_level;
  bool shown;
  float z;
};

// Without a stored score the marker stands at row 0, z = 3. In level 0 it is hidden but still
// placed, so the last case expects 31 as well.
class HighScoreMarker : public FinishAreaTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(HighScoreMarker, SitsOnTheStoredRowAndIsHiddenInTheFirstLevel) {
  const MarkerCase c = GetParam();
  // A negative value leaves the key out of the store altogether, which is a different case from a
  // stored row 0.
  if (c.stored >= 0) store_before_start("HIGH_SCORE", c.stored);
  start(c.last_level);
  Object& marker = *area->get_component<FinishSlotMultiplier>()->highScoreTable;
  EXPECT_EQ(marker.active_self(), c.shown);
  EXPECT_FLOAT_EQ(marker.local_position().z, c.z);
  EXPECT_FLOAT_EQ(marker.local_position().y, -0.46f);  // its own x and y are kept
}

INSTANTIATE_TEST_SUITE_P(Cases, HighScoreMarker,
                         ::testing::Values(MarkerCase{7, 1, true, 31}, MarkerCase{-1, 1, true, 3},
                                           MarkerCase{19, 3, true, 79}, MarkerCase{7, 0, false, 31}),
                         [](const ::testing::TestParamInfo<MarkerCase>& info) {
                           // Test names may hold only letters, digits and underscores, so the -1
                           // case needs a word in place of its number.
                           const MarkerCase& c = info.param;
                           return (c.stored < 0 ? std::string("NoScore")
                                                : "Score" + std::to_string(c.stored)) +
                                  "Level" + std::to_string(c.last_level);
                         });

// Row 0 has 2 hit points. The hit at 0 s leaves 1, the one at 0.1 s changes nothing and plays
// nothing, and the one at 0.2 s takes the last point and pays.
TEST_F(FinishAreaTest, HitsFasterThanTheShakeRateAreDropped) {
  start();
  FinishCapsule& c = capsule(0);
  c.HpReduce(1);
  EXPECT_FLOAT_EQ(c.currentHp, 1);
  EXPECT_EQ(c.hpText->text(), "1");
  EXPECT_EQ(plays("Rigid"), 1u);
  EXPECT_EQ(c.particle->play_count(), 1);
  run(5);  // 0.1 s
  c.HpReduce(1);
  EXPECT_FLOAT_EQ(c.currentHp, 1);
  EXPECT_EQ(plays("Rigid"), 1u);
  run(5);  // 0.2 s after the first
  int purse = data().Money();
  c.HpReduce(1);
  EXPECT_FLOAT_EQ(c.currentHp, 0);
  EXPECT_EQ(c.hpText->text(), "0");
  EXPECT_TRUE(c.isExplode);
  EXPECT_EQ(data().Money(), purse + 15);
  EXPECT_EQ(store().get_int("Money", -1), purse + 15);
}

// A burst must stay final however it is asked for again: by a direct Explosion() call in the same
// frame, or by a hit and another call 8 frames (0.16 s) later, when the capsule is already
// inactive.
TEST_F(FinishAreaTest, AHitPastTheHitPointsBurstsOnceAndPaysOnce) {
  start();
  FinishCapsule& c = capsule(1);  // 5 hit points
  int purse = data().Money();
  c.HpReduce(40);
  EXPECT_FLOAT_EQ(c.currentHp, 0);
  EXPECT_EQ(c.hpText->text(), "0");
  EXPECT_FALSE(c.hpText->object().active_self());
  EXPECT_EQ(c.object().layer(), FinishCapsule::kBurstLayer);
  c.Explosion();
  run(8);
  c.HpReduce(40);
  c.Explosion();
  EXPECT_EQ(data().Money(), purse + 15);
  EXPECT_EQ(popups().size(), 1u);
  EXPECT_FALSE(c.object().active_self());  // shrunk away in 0.15 s, then deactivated
}

// The two conversions differ on purpose of this check: 14.9 adds 14 to the purse, while the popup
// reads "+15$".
TEST_F(FinishAreaTest, PaymentTruncatesWhileThePopupRounds) {
  start();
  FinishCapsule& c = capsule(0);
  money_of(c).moneyCount = 14.9f;
  int purse = data().Money();
  c.HpReduce(5);
  EXPECT_EQ(data().Money(), purse + 14);
  ASSERT_EQ(popups().size(), 1u);
  EXPECT_EQ(popups()[0]->text(), "+15$");
  run(87);  // 1.74 s: still there
  EXPECT_EQ(popups().size(), 1u);
  EXPECT_EQ(popups()[0]->color().a, 0);  // faded out by 1.2 s
  // Two more frames make 1.78 s, so the popup's removal falls between 1.74 s and that.
  run(2);
  EXPECT_TRUE(popups().empty());
}

TEST_F(FinishAreaTest, ThePopupRisesWhileItsTextAndIconFadeToClearGreen) {
  start();
  capsule(0).HpReduce(5);
  ASSERT_EQ(popups().size(), 1u);
  engine::Text& text = *popups()[0];
  Object& popup = text.object();
  auto& icon = *popup.child(0).get_component<engine::Image>();
  const float y0 = popup.local_position().y;
  const engine::Color clear_green{73 / 255.0f, 185 / 255.0f, 0, 0};
  // Compares the summed difference of all four channels, since a finished fade may miss the exact
  // value by a rounding error.
  auto near = [](engine::Color a, engine::Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a) < 1e-5f;
  };
  run(60);  // 1.2 s: the text has faded, the icon not yet
  EXPECT_TRUE(near(text.color(), clear_green));
  EXPECT_GT(icon.color().a, 0);
  run(20);  // 1.6 s: risen by 40 to 79, the icon faded too
  // The height varies from popup to popup, so the test checks its bounds and that it is whole
  // instead of one fixed value.
  const float rise = popup.local_position().y - y0;
  EXPECT_GE(rise, 40 - 1e-3f);
  EXPECT_LE(rise, 79 + 1e-3f);
  EXPECT_NEAR(rise, std::round(rise), 1e-3f);  // a whole number of units
  EXPECT_TRUE(near(icon.color(), clear_green));
}

TEST_F(FinishAreaTest, PopupsPickASideAtRandom) {
  start();
  engine::Vec3 p = engine::Camera::main(*e)->screen_to_world_point(hand_->object().position());
  int right = 0, left = 0;
  for (int row = 0; row < 20; ++row)
    for (int i = 0; i < 3; ++i) {
      // The damage is far above the largest row's 2021 hit points, so each of the 20 * 3 capsules
      // bursts on its first hit and adds one popup, 60 in all.
      capsule(row, i).HpReduce(1e6f);
      engine::Object& popup = popups().back()->object();
      float x = popup.local_position().x, drop = p.y - popup.local_position().y;
      if (std::abs(x - (p.x + 200)) < 1e-3f)
        ++right;
      else if (std::abs(x - (p.x - 50)) < 1e-3f)
        ++left;
      else
        ADD_FAILURE() << "popup at x " << x;
      EXPECT_GE(drop, 90 - 1e-3f);
      EXPECT_LE(drop, 149 + 1e-3f);
    }
  EXPECT_EQ(right + left, 60);
  // If both sides are equally likely, 30 popups are expected on each with a standard deviation of
  // about 3.9, so a count of 15 or fewer is very unlikely to come from chance.
  EXPECT_GT(right, 15);
  EXPECT_GT(left, 15);
}

TEST_F(FinishAreaTest, ABurstCapsuleMeetsNeitherBeamsNorTheHand) {
  start();
  FinishCapsule& first = capsule(0);
  auto& physics = engine::Physics::of(*e);
  engine::Vec3 from{0.8f, 1, 20};
  // Casts anew on each call, because the nearest collider changes once the first capsule has
  // burst.
  auto ray = [&] { return physics.raycast(from, {0, 0, 1}, 20); };
  ASSERT_TRUE(ray());
  EXPECT_EQ(ray()->collider->object().get_component<FinishCapsule>(), &first);

  // A hand-like runner: a kinematic body with a trigger volume, sitting inside row 0's capsule.
  Object& runner = e->create_object("Runner");
  runner.set_position(first.object().position() + engine::Vec3{-0.5f, 1, 0});
  runner.add_component<engine::Rigidbody>().set_kinematic(true);
  runner.add_component<engine::BoxCollider>(engine::Vec3{0.5f, 0.5f, 0.5f}).set_trigger(true);
  first.HpReduce(100);
  // Added after the burst, so the overlap with the intact capsule is not counted; only an entry
  // reported from then on would raise the number.
  auto& counter = runner.add_component<EnterCounter>();
  // One frame is less than the 0.15 s of shrinking. The capsule is still active, so it is not
  // deactivation that keeps the ray and the runner from meeting it.
  e->tick(kFrame);  // still shrinking
  EXPECT_TRUE(first.object().active_self());
  ASSERT_TRUE(ray());
  EXPECT_EQ(ray()->collider->object().get_component<FinishCapsule>(), &capsule(1));
  EXPECT_EQ(counter.enters, 0);

  // The hand's own beam reaches the next row at once.
  hand_->power = 3;
  Object& emitter = *hand_->laserHands[0];
  emitter.set_active(true);
  emitter.set_position(from);
  emitter.get_component<Electric>()->SetLighting();
  // The burst capsule still stands between the emitter and row 1, yet the full power of 3 arrives
  // there.
  EXPECT_FLOAT_EQ(capsule(1).currentHp, 5 - 3);
  EXPECT_TRUE(first.object().active_self());
}

TEST_F(FinishAreaTest, PooledEffectsGoBack) {
  start();
  FinishCapsule& c = capsule(2);
  engine::Vec3 at{0, 1, 30};
  run(1);  // the first effect comes once more than 0.2 s have passed
  c.CreateParticle(at);
  c.CreateParticle(at);  // within 0.2 s: none
  c.HpReduce(1e6f);      // the money burst
  Object& hit_template = *c.finishCapsuleHit;
  Object& burst_template = *hand_->dollarBlastParticle;
  // Counts the pool's clones of one template that are out in the scene. Clones waiting for reuse
  // are skipped, as they may still be among the roots.
  auto in_use = [&](Object& original) {
    int n = 0;
    for (auto& root : e->roots())
      if (pool().owns(*root) && !pool().is_waiting(*root) && root->name() == original.name() + "(Clone)") ++n;
    return n;
  };
  ASSERT_EQ(in_use(hit_template), 1);
  EXPECT_EQ(in_use(burst_template), 1);
  for (auto& root : e->roots())
    if (root->name() == "CapsuleHit(Clone)") {
      // The effect is shifted from the given point (0, 1, 30): 0.3 up and 0.95 back along z, which
      // gives y = 1.3 and z = 29.05.
      EXPECT_FLOAT_EQ(root->local_scale().x, 0.45f);
      EXPECT_FLOAT_EQ(root->position().y, 1.3f);
      EXPECT_FLOAT_EQ(root->position().z, 29.05f);
    }
  run(151);  // a little over 3 s
  EXPECT_EQ(in_use(hit_template), 0);
  EXPECT_EQ(in_use(burst_template), 0);
  // One available clone of each shows that the effects were returned for reuse and not destroyed.
  EXPECT_EQ(pool().available(hit_template), 1u);
  EXPECT_EQ(pool().available(burst_template), 1u);
}

TEST_F(FinishAreaTest, RotateObjSpinsForTheWholeLevel) {
  start();
  auto& area_c = *area->get_component<FinishSlotMultiplier>();
  Object& spinner = *area_c.rotateObj;
  // 240 frames are 4.8 s, which with the 0.2 s run by start() make the 5 s.
  run(240);  // 5 s: one turn, then the next from where it ended
  EXPECT_TRUE(engine::tweens(*e).count(spinner.handle_id()) > 0);
  auto* pulse = spinner.get_component<engine::TweenAnimation>();
  ASSERT_TRUE(pulse->is_playing());
  // The spin and the pulse are separate animations on the same object; this call ends the pulse
  // alone.
  area_c.TurnOffRotateObj();
  EXPECT_FALSE(pulse->enabled());
  EXPECT_FALSE(pulse->is_playing());
  EXPECT_TRUE(engine::tweens(*e).count(spinner.handle_id()) > 0);  // the spin goes on
}

TEST_F(FinishAreaTest, ARowTemplateWithoutAFinishSlotBuildsNoRows) {
  load();
  auto bad = Object::make_template("BadRow");
  bad->create_child("Capsule").add_component<FinishCapsule>();
  Object& bad_t = e->resources().add_template("Tests/BadRow", std::move(bad));
  Object& t = *e->resources().load_template(Content::kFinishAreaPath);
  // The field is changed on the template before the area is instantiated, because the new area
  // builds its rows from its own copy. For the same reason the test calls load() and not start(),
  // which would place a normal area first.
  t.get_component<FinishSlotMultiplier>()->finishSlotParentTemplate = &bad_t;
  Object& a = e->instantiate(t);
  run(1);
  EXPECT_TRUE(a.get_components_in_children<FinishSlot>().empty());
  // The faulty template carries a capsule, so a count of 0 also shows that no half-built row was
  // left behind.
  EXPECT_EQ(a.get_components_in_children<FinishCapsule>().size(), 0u);
  EXPECT_TRUE(log.has(engine::log::Level::Error,
                      "record \"FinishArea(Clone)\": field \"finishSlotParentTemplate\": the row template "
                      "carries no FinishSlot"));
}

TEST_F(FinishAreaTest, ACapsuleWithoutMoneyBurstsAndPaysNothing) {
  start();
  FinishCapsule& c = capsule(0);
  engine::Engine& en = *e;
  // Removed at once, since an ordinary destroy would leave the Money in place until the end of the
  // frame and the hit below would still find it.
  en.destroy_immediate(*c.money->get_component<Money>());
  int purse = data().Money();
  c.HpReduce(10);
  EXPECT_TRUE(c.isExplode);
  EXPECT_EQ(data().Money(), purse);
  EXPECT_TRUE(log.has(engine::log::Level::Error, "field \"money\": the money object carries no Money"));
  ASSERT_EQ(popups().size(), 1u);
  EXPECT_EQ(popups()[0]->text(), "+0$");
}

TEST_F(FinishAreaTest, APaymentSaturatesThePurseInsteadOfWrappingRound) {
  // The purse starts 10 below the largest int, so adding 15 would pass the limit by 5.
  store_before_start("Money", 2147483647 - 10);
  start();
  capsule(0).HpReduce(5);  // pays 15
  EXPECT_EQ(data().Money(), 2147483647);
  EXPECT_EQ(store().get_int("Money", -1), 2147483647);
  // Converting a float this large to int is undefined in C++, so the amount has to be limited
  // before the conversion, not only after the addition.
  money_of(capsule(1)).moneyCount = 1e20f;  // beyond what an int holds
  capsule(1).HpReduce(50);
  EXPECT_EQ(data().Money(), 2147483647);
}

TEST_F(FinishAreaTest, ACapsuleThatBurstsAfterTheLevelEndedPaysNothing) {
  for (bool won : {true, false}) {
    SCOPED_TRACE(won ? "won" : "lost");
    start();
    levels().StartGame();
    won ? levels().FinishGame() : levels().GameOver();
    // Read after the level has ended, so money the ending itself may bring is not mistaken for the
    // capsule's payment.
    const int purse = data().Money();
    capsule(0).HpReduce(5);
    EXPECT_TRUE(capsule(0).isExplode);
    EXPECT_EQ(data().Money(), purse);
    EXPECT_EQ(store().get_int("Money", 0), purse);
    EXPECT_TRUE(popups().empty());
    // Ends this engine so that the second pass starts from a scene whose level has not finished
    // yet.
    e.reset();
  }
}
