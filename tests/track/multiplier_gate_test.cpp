// Multiplier gates in a real game scene: hits, texts, colours, locks, the swing, entry and effects.
#include "track/multiplier_gate.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "content/multiplier_gates.hpp"
#include "level/level_data.hpp"
#include "level/level_editor.hpp"
#include "platform/physics.hpp"
#include "platform/pool.hpp"
#include "player/player_controller_sm.hpp"
#include "track_fixture.hpp"

using Ravelio::Gameplay::Gate::MultiplierGate;
using Ravelio::Gameplay::Gate::PowerType;
namespace content = Ravelio::Content;

namespace {
// Scene fixture for gates. Tests load a JSON record, hit the gate with UpdateGate, move the hand
// into it, and read the shown text, colours and fill as well as the player's values. Accepted hits
// change the gate's record and its display together. Hits must lie about 0.2 s apart, which is why
// many tests wait before one. Entry hands the gate's power to the player and then lets the gate
// sink.
class GateTest : public TrackTest {
 protected:
  /// A gate from `path`, its parameters loaded from `json` (if any), set up by one frame.
  MultiplierGate& gate(const char* path, const std::string& json = {}, engine::Vec3 at = {0, 0, 10}) {
    auto& g = *place(path, at).get_component<MultiplierGate>();
    if (!json.empty()) g.LoadParameters(json);
    frames(1);
    return g;
  }
  static std::string level(const MultiplierGate& g) { return g.T_Level->text(); }
  static bool green(const MultiplierGate& g) { return g.gateImage->color() == g.collorGreen; }
  static bool red(const MultiplierGate& g) { return g.gateImage->color() == g.collorRed; }
  // Counts the visible lock parts and leaves out the group's last child, which stays shown after
  // unlocking. Writing `i + 1 < count` also keeps an empty group from wrapping round below zero.
  static int lock_visuals_shown(const MultiplierGate& g) {
    int n = 0;
    for (std::size_t i = 0; i + 1 < g.multiShootGroup->child_count(); ++i)
      n += g.multiShootGroup->child(i).active_self();
    return n;
  }
};
}  // namespace

TEST_F(GateTest, ShootingANegativeGateUpTurnsItGreenPastMinusOne) {
  auto& g = gate(content::kFireRateGatePath, R"({"FireRate": -5})");
  frames(6);
  EXPECT_EQ(level(g), "-5");
  EXPECT_EQ(g.T_Power->text(), "FIRE RATE");
  EXPECT_TRUE(red(g));
  EXPECT_EQ(g.gateImage->gradient(), g.gradientGreen);  // the red colour goes with the "green" gradient

  seconds(0.2f);
  // The hits add up: -5 + 3 = -2 stays red, and the next one, -2 + 3 = 1, turns green.
  g.UpdateGate(3);
  frames(6);
  EXPECT_EQ(level(g), "-2");
  EXPECT_TRUE(red(g));

  seconds(0.2f);
  g.UpdateGate(3);
  frames(6);
  EXPECT_EQ(level(g), "1");
  EXPECT_TRUE(green(g));
  EXPECT_EQ(g.gateImage->gradient(), g.gradientRed);
  EXPECT_EQ(g.gateBanner->color(), g.collorGreen);
  EXPECT_FALSE(g.multiShootGroup->active_self());
}

// The switch lies just above -1: -1 and -1.01 are red, while -0.5 and zero are already green.
TEST_F(GateTest, MinusOneIsTheLastRedValue) {
  struct Case {
    float value;
    bool green;
  } cases[] = {{-1, false}, {-1.01f, false}, {-0.5f, true}, {0, true}, {4, true}};
  for (auto c : cases) {
    auto& g = gate(content::kRangeGatePath, "{\"Range\": " + std::to_string(c.value) + "}");
    frames(6);
    EXPECT_EQ(green(g), c.green) << c.value;
    EXPECT_EQ(g.T_Power->text(), "FIRE RANGE");
  }
}

// Accepted hits punch in turn, the first in width and the second in height, with punchDirCounter
// choosing the direction. A lost hit must not advance the counter, or the next punch would go the
// wrong way. The panel rests at a scale of (1, 1.2, 1), so growth in height is measured from 1.2.
TEST_F(GateTest, HitsWithinTheThrottleAreLostAndPunchesAlternate) {
  auto& g = gate(content::kFireRateGatePath, R"({"FireRate": 0})");
  auto& visual = *g.gateTransform;
  seconds(0.2f);
  g.UpdateGate(2);  // accepted: widens
  EXPECT_EQ(level(g), "2");
  frames(2);
  EXPECT_GT(visual.local_scale().x, 1.0f);
  EXPECT_FLOAT_EQ(visual.local_scale().y, 1.2f);

  frames(3);        // 0.1 s later
  g.UpdateGate(2);  // lost: no value, no text, no punch
  EXPECT_EQ(level(g), "2");
  EXPECT_FLOAT_EQ(g.Data.FireRate, 2);
  EXPECT_EQ(g.punchDirCounter, 1);

  // Thirteen frames, 0.26 s, have passed since the first hit, enough for both the punch and the
  // throttle to end.
  frames(8);  // well past 0.2 s after the first: the punch is over and the next one heightens
  EXPECT_EQ(visual.local_scale(), engine::Vec3(1, 1.2f, 1));
  g.UpdateGate(2);
  EXPECT_EQ(level(g), "4");
  frames(2);
  EXPECT_FLOAT_EQ(visual.local_scale().x, 1.0f);
  EXPECT_GT(visual.local_scale().y, 1.2f);

  seconds(0.2f);
  g.UpdateGate(2);
  frames(2);
  EXPECT_GT(visual.local_scale().x, 1.0f);  // widens again
  EXPECT_EQ(g.punchDirCounter, 3);
}

TEST_F(GateTest, ALockedGateUnlocksWhenItsHitsReachTheThreshold) {
  auto& g = gate(content::kMultiDamageGatePath, R"({"isLock": true, "unlockThreshold": 10})");
  frames(8);
  EXPECT_EQ(g.T_Power->text(), "MULTI DAMAGE");
  EXPECT_EQ(level(g), "");
  EXPECT_TRUE(g.multiShootGroup->active_self());
  EXPECT_EQ(g.gateImage->color(), g.collorGray);
  EXPECT_EQ(g.gateImage->gradient(), g.gradientGray);
  EXPECT_EQ(lock_visuals_shown(g), 2);

  // Hits of 4 against a threshold of 10 sum to 4, 8 and 12. The lock opens at the third, when the
  // sum first reaches the threshold.
  const float expected[] = {0.4f, 0.8f, 1.0f};  // the bar shows 1.2 as full
  for (int hit = 0; hit < 3; ++hit) {
    seconds(0.2f);
    g.UpdateGate(4);
    frames(8);
    EXPECT_NEAR(g.fillAmaount->fill_amount(), expected[hit], 1e-5f) << hit;
    EXPECT_EQ(g.Data.isLock, hit < 2) << hit;
  }
  EXPECT_EQ(g.T_Power->text(), "MULTI SHOOT");
  EXPECT_FLOAT_EQ(g.T_Power->font_size(), 120);
  EXPECT_TRUE(green(g));
  EXPECT_EQ(lock_visuals_shown(g), 0);
  EXPECT_TRUE(g.multiShootGroup->child(2).active_self());  // the last child is never hidden
}

// A sum equal to the threshold is enough, and no hit is needed: the first frame already opens the
// lock.
TEST_F(GateTest, AGateLoadedAtItsThresholdUnlocksDuringSetUp) {
  auto& g = gate(content::kMultiDamageGatePath,
                 R"({"isLock": true, "currentHitValue": 10, "unlockThreshold": 10})");
  EXPECT_FALSE(g.Data.isLock);
  EXPECT_EQ(lock_visuals_shown(g), 0);
}

TEST_F(GateTest, LoadingShowsTheRecordAndRefusesOutOfLimitMembers) {
  // A member of the wrong type: the good ones are applied and shown, then the error names the bad one.
  auto& a = *place(content::kFireRateGatePath, {0, 0, 10}).get_component<MultiplierGate>();
  try {
    a.LoadParameters(R"({"FireRate": 7, "Range": "far"})");
    ADD_FAILURE() << "no error";
  } catch (const engine::DataError& err) {
    EXPECT_EQ(err.field(), "Range");
  }
  // No frame has run, so the loader itself refreshed the text, and it did so before the exception
  // left it.
  EXPECT_EQ(level(a), "7");
  EXPECT_EQ(a.T_Power->text(), "FIRE RATE");

  struct Case {
    const char* json;
    const char* field;
  } cases[] = {
      {R"({"Type": 2, "isLock": true, "unlockThreshold": 0})", "unlockThreshold"},
      {R"({"Type": 2, "isLock": true, "unlockThreshold": -3})", "unlockThreshold"},
      {R"({"canMove": true, "MoveTime": 0})", "MoveTime"},
  };
  for (auto c : cases) {
    auto& g = *place(content::kMultiDamageGatePath, {0, 0, 20}).get_component<MultiplierGate>();
    // The copy of the template's record shows that a refused member keeps its old value and is not
    // set to zero or to a limit.
    const auto before = g.Data;
    try {
      g.LoadParameters(c.json);
      ADD_FAILURE() << c.json;
    } catch (const engine::DataError& err) {
      EXPECT_EQ(err.field(), c.field) << c.json;
    }
    EXPECT_FLOAT_EQ(g.Data.unlockThreshold, before.unlockThreshold);
    EXPECT_FLOAT_EQ(g.Data.MoveTime, before.MoveTime);
    EXPECT_EQ(g.T_Power->text(), "MULTI SHOOT");  // refreshed all the same
  }
}

TEST_F(GateTest, TheLevelLoaderReportsABadGateRecordAndTheGateShowsTheGoodPart) {
  namespace lvl = Ravelio::Tools::LevelEditor;
  auto data = std::make_shared<lvl::LevelData>();
  lvl::LevelObject r;
  r.Object = content::kMultiDamageGatePath;
  r.ParametersJSON = R"({"currentHitValue": 3, "unlockThreshold": 0})";
  r.RootTransfrom.LocalPosition = {0, 0, 10};  // ahead of the hand
  data->levelObjects.push_back(r);
  auto* editor = e->find_first<lvl::LevelEditor>();
  // The editor's own level is cleared first, so that the gate found under levelParent below is the
  // one from this record.
  editor->Clear();
  editor->levelData = data;
  editor->LoadData();
  frames(8);
  // The loader turns the gate's exception into a log entry and puts the record's own field in
  // front of the member's name.
  EXPECT_TRUE(log.has(engine::log::Level::Error, "ParametersJSON.unlockThreshold"));
  auto* g = editor->levelParent->get_component_in_children<MultiplierGate>();
  ASSERT_NE(g, nullptr);
  EXPECT_FLOAT_EQ(g->Data.unlockThreshold, 10);  // the template's value stays
  // The good member was applied despite the bad one: 3 of the template's 10 gives a fill of 0.3.
  EXPECT_NEAR(g->fillAmaount->fill_amount(), 0.3f, 1e-5f);
}

TEST_F(GateTest, TheSwingFollowsGameTimeAndABadPeriodNeverMovesTheGate) {
  auto& g =
      gate(content::kFireRateGatePath, R"({"canMove": true, "MoveAmount": 2, "MoveTime": 0.5})", {1, 0, 10});
  frames(20);
  const double t = e->time().time;
  // The swing is a sine of total game time, not of the time since placing. With an amount of 2
  // around x 1 the gate moves between -1 and 3, and a full swing takes 2 * pi * 0.5, about 3.1 s.
  EXPECT_NEAR(g.object().position().x, 1 + 2 * std::sin(t / 0.5), 1e-4);
  EXPECT_FLOAT_EQ(g.object().position().z, 10);

  // Authored with a zero period (no loader to refuse it): reported once, no swing, no NaN.
  auto& copy = place(content::kFireRateGatePath, {5, 0, 10});
  auto& bad = *copy.get_component<MultiplierGate>();
  // Direct writes to Data skip the loader's check, so the zero period reaches the swing code,
  // which divides time by it.
  bad.Data.canMove = true;
  bad.Data.MoveTime = 0;
  frames(10);
  EXPECT_EQ(copy.position(), engine::Vec3(5, 0, 10));
  EXPECT_EQ(log.count(engine::log::Level::Error, "\"MoveTime\""), 1u);
}

TEST_F(GateTest, ThePanelBobsForEverAndTheFeedbackPunchDoesNotRestartItself) {
  auto& g = gate(content::kFireRateGatePath);  // its set-up frame is the bob's first
  frames(49);
  EXPECT_NEAR(g.gateTransform->local_position().y, 0.1f, 1e-5f);  // 1 s up
  frames(50);
  EXPECT_NEAR(g.gateTransform->local_position().y, 0, 1e-5f);  // 1 s down
  frames(50);
  EXPECT_NEAR(g.gateTransform->local_position().y, 0.1f, 1e-5f);  // and again

  g.VisualFeedback();
  // The handle is kept to compare with later ones: the same handle means the call was ignored,
  // another one means a new punch began.
  const engine::Tween first = g.feedbackTween;
  frames(2);
  EXPECT_GT(g.object().local_scale().x, 1.0f);
  g.VisualFeedback();  // still playing: ignored
  EXPECT_TRUE(g.feedbackTween == first);
  // Together with the two frames above this makes 11 frames, or 0.22 s.
  frames(9);  // 0.22 s: over, back at rest
  EXPECT_EQ(g.object().local_scale(), engine::Vec3::one());
  g.VisualFeedback();
  EXPECT_FALSE(g.feedbackTween == first);
}

TEST_F(GateTest, OnlyThePlayerOpensTheGateWhichThenSinksAndGoesQuiet) {
  auto& g = gate(content::kRangeGatePath, R"({"Range": 30})");
  auto& neighbour = gate(content::kRangeGatePath, R"({"Range": 30})", {2.5f, 0, 10});
  auto& physics = engine::Physics::of(*e);

  // A body that is not the hand passes through: nothing happens.
  auto& other = e->create_object("Crate");
  // A kinematic body with a trigger makes contact with the gate as the hand would, so a gate that
  // opened for anyone would open here.
  other.add_component<engine::Rigidbody>().set_kinematic(true);
  other.add_component<engine::BoxCollider>(engine::Vec3{1, 1, 1}).set_trigger(true);
  other.set_position({0, 1, 10});
  frames(3);
  EXPECT_TRUE(g.object().active_self());
  EXPECT_TRUE(g.object().get_component<engine::Collider>()->is_trigger());
  // The crate's trigger would still lie inside the sphere searched below, where the hand's is
  // expected to be the one trigger left.
  other.set_active(false);

  auto& player = *Ravelio::PlayerController::PlayerControllerSM::instance;
  engine::Object& hand = player.object();
  const float range = player.fireRange;
  hand.set_position({0, 0, 10});
  frames(2);
  // The gate hands over a hundredth of its value, 30 / 100 = 0.3, and the player's range is capped
  // at 25.
  EXPECT_NEAR(player.fireRange, std::min(25.0f, range + 30.0f / 100), 1e-5f);
  // A radius of 3 takes in the neighbour 2.5 units to the side. Entering one gate turns off the
  // triggers of those around it, so the hand cannot collect two powers from one row.
  for (auto* c : physics.overlap_sphere(g.object().position() + engine::Vec3{0, 0.5f, 0}, 3))
    EXPECT_EQ(c->is_trigger(), &c->object() == &hand) << c->object().name();  // the hand's stays a trigger
  seconds(0.15f);
  EXPECT_FALSE(g.object().active_self());

  // The gate beside it went quiet too: running into it hands over nothing.
  EXPECT_FALSE(neighbour.object().get_component<engine::Collider>()->is_trigger());
  const float after = player.fireRange;
  hand.set_position({2.5f, 0, 10});
  frames(3);
  EXPECT_FLOAT_EQ(player.fireRange, after);
  EXPECT_TRUE(neighbour.object().active_self());
}

TEST_F(GateTest, EnteringPassesTheLockFlag) {
  auto& player = *Ravelio::PlayerController::PlayerControllerSM::instance;
  engine::Object& hand = player.object();
  for (bool locked : {true, false}) {
    // The hand goes back to the start before the next gate is placed, or the new gate would be
    // entered during its own set-up frame.
    hand.set_position({0, 0, 0});
    frames(1);
    auto& g = gate(content::kMultiDamageGatePath,
                   std::string("{\"isLock\": ") + (locked ? "true" : "false") + ", \"unlockThreshold\": 10}",
                   {0, 0, 10});
    // The flag starts as the opposite of the expected result, so a gate that changed nothing would
    // fail: a locked gate clears it, an open one sets it.
    player.isMultiShoot = locked;
    hand.set_position({0, 0, 10});
    frames(2);
    EXPECT_EQ(player.isMultiShoot, !locked) << locked;
    e->destroy(g.object());
    frames(1);
  }
}

TEST_F(GateTest, HitParticlesArePooledThrottledAndReturned) {
  auto& g = gate(content::kFireRateGatePath);
  auto& pool = e->service<engine::Pool>();
  const auto* particle = e->resources().load_template(content::kGateHitParticlePath);
  // The wait lets the throttle run out, so the first call below is accepted.
  seconds(0.2f);
  g.CreateParticle({0, 1, 10});
  g.CreateParticle({0, 1, 10});  // within 0.2 s: none
  EXPECT_EQ(g.particleTimer, 0);
  // The copy is still in use 2.9 s after the call and back in the pool at 3.1 s.
  seconds(2.9f);
  EXPECT_EQ(pool.available(*particle), 0u);
  seconds(0.2f);
  EXPECT_EQ(pool.available(*particle), 1u);

  g.CreateParticle({0, 1, 10});
  engine::Object* copy = nullptr;
  // The copy is searched among the scene's roots, as it is not a child of the gate.
  for (auto& r : e->roots())
    if (r->name() == "GateHitParticle(Clone)") copy = r.get();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->active_self());
  // The effect is shifted from the given point by 0.4 up and 0.7 towards the hand.
  EXPECT_EQ(copy->position(), engine::Vec3(0, 1.4f, 9.3f));
  EXPECT_FLOAT_EQ(copy->local_scale().x, 0.28f);
}

TEST_F(GateTest, TheEditStepShowsTheCurrentState) {
  auto& g = gate(content::kMultiDamageGatePath, R"({"isLock": true, "unlockThreshold": 10})");
  g.Data.isLock = false;
  // At 0 the throttle has only just restarted, so an ordinary update would come too early to be
  // shown.
  g.timer = 0;
  g.RefreshForEditor();  // passes the throttle
  frames(6);
  EXPECT_TRUE(green(g));
  EXPECT_EQ(lock_visuals_shown(g), 0);
}

TEST_F(GateTest, AnUnknownKindShowsNothingHandsNothingButStillSinks) {
  auto& g = gate(content::kFireRateGatePath, R"({"Type": 5, "FireRate": 3})");
  auto& player = *Ravelio::PlayerController::PlayerControllerSM::instance;
  seconds(0.2f);
  g.UpdateGate(4);
  EXPECT_FLOAT_EQ(g.Data.FireRate, 3);
  EXPECT_EQ(g.T_Power->text(), "");
  // All three values a gate can hand over are noted before entry, because an unknown kind must
  // leave them untouched.
  const float rate = player.fireRate, range = player.fireRange;
  const bool multi = player.isMultiShoot;
  player.object().set_position({0, 0, 10});
  seconds(0.2f);
  EXPECT_FALSE(g.object().active_self());
  EXPECT_EQ(player.fireRate, rate);
  EXPECT_EQ(player.fireRange, range);
  EXPECT_EQ(player.isMultiShoot, multi);
}

// The template never enters the scene and no frame runs, so text, colour and fill must come from
// LoadParameters itself.
TEST_F(GateTest, ATemplateTakesItsParametersAndShowsThemAtOnce) {
  auto tmpl = content::BuildMultiplierGate(PowerType::FIRERATE,
                                           *e->resources().load_template(content::kGateHitParticlePath));
  auto& g = *tmpl->get_component<MultiplierGate>();
  g.LoadParameters(R"({"FireRate": -3})");
  EXPECT_EQ(g.T_Level->text(), "-3");
  EXPECT_EQ(g.gateImage->color(), g.collorRed);
  // The same object is loaded again with another kind, so the display has to switch over
  // completely. The record gives no threshold; the 10 already held makes 5 a fill of 0.5.
  g.LoadParameters(R"({"Type": 2, "isLock": true, "currentHitValue": 5})");
  EXPECT_FLOAT_EQ(g.fillAmaount->fill_amount(), 0.5f);
  EXPECT_EQ(g.gateImage->color(), g.collorGray);
}
