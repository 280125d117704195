// 3D physics through the real engine: the pair rule, bodies, contacts, ray and sphere queries.
#include "platform/physics.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/log.hpp"

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Collider;
using engine::Contact;
using engine::Engine;
using engine::ForceMode;
using engine::Object;
using engine::Physics;
using engine::Quat;
using engine::Rigidbody;
using engine::SphereCollider;
using engine::Vec3;

namespace {

// Each tick of this length advances physics by one step in these tests, so 50 steps make one
// second.
constexpr float kDt = 0.02f;
using Lines = std::vector<std::string>;
using Journal = std::shared_ptr<Lines>;

/// Writes "<label>:<event>:<other object>" for every volume and contact event it hears; optional
/// actions run inside the enter hooks.
class Listener : public engine::Component {
  ENGINE_COMPONENT(Listener)
 public:
  // Listeners of one world share a journal, so its lines show the order of events across objects
  // as well as within one.
  Listener(Journal j, std::string label) : journal(std::move(j)), label(std::move(label)) {}
  void on_volume_enter(Collider& o) override {
    note("enter", o);
    // The line is written before the action runs, so it stays in the journal even when the action
    // throws or destroys this object.
    if (on_enter) on_enter(o);
  }
  void on_volume_stay(Collider& o) override { note("stay", o); }
  void on_volume_exit(Collider& o) override { note("exit", o); }
  void on_contact_enter(const Contact& c) override {
    note("contact-enter", *c.other_collider);
    // A copy is kept so that a test can look at the contact after the step; the colliders it
    // points to must still exist by then.
    last_contact = c;
    if (on_contact) on_contact(c);
  }
  void on_contact_stay(const Contact& c) override {
    note("contact-stay", *c.other_collider);
    last_contact = c;
  }
  void on_contact_exit(const Contact& c) override {
    note("contact-exit", *c.other_collider);
    last_contact = c;
  }

  Journal journal;
  std::string label;
  // False keeps stay events out of the journal but not out of last_contact, which goes on being
  // updated by contact stays.
  bool record_stays = true;
  std::function<void(Collider&)> on_enter;
  std::function<void(const Contact&)> on_contact;
  Contact last_contact;

 private:
  void note(const char* what, Collider& other) {
    // The text is turned into std::string because == on two const char* would compare addresses,
    // not characters.
    if (!record_stays && (std::string(what) == "stay" || std::string(what) == "contact-stay")) return;
    journal->push_back(label + ":" + what + ":" + other.object().name());
  }
};

// Reading empties the journal, so each check covers just what happened since the previous take or
// clear.
Lines take(const Journal& j) {
  Lines out = *j;
  j->clear();
  return out;
}

// Each World brings its own engine, so nothing leaks from one test or table row into the next.
// Members are built in the order written: physics is bound to e and has to come after it.
struct World {
  Engine e;
  Journal j = std::make_shared<Lines>();
  Physics& physics = Physics::of(e);

  Object& make(const std::string& name, Vec3 at) {
    Object& o = e.create_object(name);
    o.set_position(at);
    return o;
  }
  /// A static box volume with a listener.
  Object& box(const std::string& name, Vec3 at, Vec3 size, bool trigger) {
    // No Rigidbody is added, which makes this a static volume: it can raise events against volumes
    // that belong to a body, not against other boxes made here.
    Object& o = make(name, at);
    o.add_component<BoxCollider>(size).set_trigger(trigger);
    o.add_component<Listener>(j, name);
    return o;
  }
  /// A kinematic body with a sphere volume and a listener.
  Object& mover(const std::string& name, Vec3 at, float radius = 0.5f, bool trigger = true) {
    Object& o = make(name, at);
    // A kinematic body goes where set_position puts it, free of gravity and forces, so a test
    // decides exactly which step an overlap starts or ends in.
    o.add_component<Rigidbody>().set_kinematic(true);
    o.add_component<SphereCollider>(radius).set_trigger(trigger);
    o.add_component<Listener>(j, name);
    return o;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) e.tick(kDt);
  }
};

}  // namespace

// --- the pair rule -------------------------------------------------------------------------------

TEST(PhysicsPairs, KinematicBodyThroughStaticTriggerTellsBothSidesEnterStayExit) {
  // The gate covers z 4.5 to 5.5 and the hand, with radius 0.5, reaches 0.5 at the start, so the
  // first step must stay silent.
  World w;
  w.box("gate", {0, 0, 5}, {2, 2, 1}, true);
  Object& hand = w.mover("hand", {0, 0, 0});
  hand.get_component<Listener>()->record_stays = false;
  w.e.find("gate")->get_component<Listener>()->record_stays = false;
  w.steps(1);
  EXPECT_TRUE(w.j->empty());

  hand.set_position({0, 0, 4.2f});  // moved by code: overlaps the gate (4.5..5.5) from here
  w.steps(1);
  Lines got = take(w.j);
  // The lines are sorted because this test does not care which side is told first.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (Lines{"gate:enter:hand", "hand:enter:gate"}));
  EXPECT_EQ(w.physics.pair_count(), 1u);

  // Just the gate records stays from here on, so two steps give exactly two lines, although the
  // hand is still inside.
  w.e.find("gate")->get_component<Listener>()->record_stays = true;
  w.steps(2);
  EXPECT_EQ(take(w.j), (Lines{"gate:stay:hand", "gate:stay:hand"}));

  // At 7 the near side of the hand is at 6.5, clear of the gate's end at 5.5.
  hand.set_position({0, 0, 7});
  w.steps(1);
  got = take(w.j);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (Lines{"gate:exit:hand", "hand:exit:gate"}));
  w.steps(2);
  EXPECT_TRUE(w.j->empty());
  EXPECT_EQ(w.physics.pair_count(), 0u);
}

TEST(PhysicsPairs, WhoMeetsWhom) {
  // Volumes without a body never meet each other; solid volumes of kinematic bodies raise nothing
  // against static solids; two kinematic triggers meet; volumes of one body never meet.
  World w;
  // Every group is 10 units from the next along x, so an unexpected line can be traced to its own
  // group by the names in it.
  w.box("static-a", {0, 0, 0}, {1, 1, 1}, true);
  w.box("static-b", {0.3f, 0, 0}, {1, 1, 1}, true);
  w.box("wall", {10, 0, 0}, {1, 1, 1}, false);
  // The wall reaches x 10.5 and this sphere starts at 9.9, so they do overlap; what keeps them
  // silent is that both are solid and neither is moved by physics.
  w.mover("kin-solid", {10.4f, 0, 0}, 0.5f, false);
  w.mover("kin-t1", {20, 0, 0});
  w.mover("kin-t2", {20.5f, 0, 0});
  Object& body = w.mover("multi", {30, 0, 0});
  // The child has no Rigidbody of its own, so its box belongs to the body on "multi", as the
  // sphere there does, and the two are not a pair.
  body.create_child("part").add_component<BoxCollider>().set_trigger(true);
  for (auto* l : w.e.find_all<Listener>()) l->record_stays = false;
  w.steps(2);
  Lines got = take(w.j);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (Lines{"kin-t1:enter:kin-t2", "kin-t2:enter:kin-t1"}));
}

TEST(PhysicsPairs, VolumeOnChildOfBodyTellsTheChildAndTheBodyObject) {
  World w;
  w.box("coin", {0, 0, 3}, {1, 1, 1}, true);
  Object& hand = w.make("hand", {0, 0, 0});
  hand.add_component<Rigidbody>().set_kinematic(true);
  // The hand has a body and a listener but no collider. What it hears comes from the volume on its
  // child.
  hand.add_component<Listener>(w.j, "hand").record_stays = false;
  Object& palm = hand.create_child("palm");
  palm.add_component<SphereCollider>(0.5f).set_trigger(true);
  palm.add_component<Listener>(w.j, "palm").record_stays = false;
  w.e.find("coin")->get_component<Listener>()->record_stays = false;
  hand.set_position({0, 0, 3});
  w.steps(1);
  Lines got = take(w.j);
  std::sort(got.begin(), got.end());
  // One pair gives three lines: the coin is told once and gets the palm, the object that carries
  // the collider, while on the other side both the palm and the body's object are told.
  EXPECT_EQ(got, (Lines{"coin:enter:palm", "hand:enter:coin", "palm:enter:coin"}));
}

TEST(PhysicsPairs, BodyMembershipFollowsReparentingAndTheBodyBeingDisabled) {
  // A static stone inside a static zone raises nothing; handed to the body (re-parented, keeping
  // its place) it belongs to the body and meets the zone; with the body disabled it is static again.
  World w;
  w.box("zone", {0, 0, 0}, {4, 4, 4}, true);
  Object& stone = w.box("stone", {0, 0, 0}, {1, 1, 1}, true);
  Object& hand = w.make("hand", {0, 0, 20});
  auto& body = hand.add_component<Rigidbody>();
  body.set_kinematic(true);
  hand.add_component<Listener>(w.j, "hand");
  for (auto* l : w.e.find_all<Listener>()) l->record_stays = false;
  w.steps(1);
  EXPECT_TRUE(w.j->empty());

  // Keeping the world place leaves the stone at the origin, inside the zone and 20 units from the
  // hand. Nothing moved, so the enter can come from the change of body alone.
  stone.set_parent(&hand, true);
  w.steps(1);
  Lines got = take(w.j);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (Lines{"hand:enter:zone", "stone:enter:zone", "zone:enter:stone"}));

  // Without an enabled body both volumes are static, which ends the pair. The hand still hears
  // that exit although its Rigidbody is the part that was switched off.
  body.set_enabled(false);
  w.steps(1);
  got = take(w.j);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (Lines{"hand:exit:zone", "stone:exit:zone", "zone:exit:stone"}));
}

// A running overlap and what ends it: the other side hears one exit (none for a destroyed volume)
// and nothing more; the volume meets again when it comes back.
TEST(PhysicsPairs, RunningOverlapEndsWhenTheVolumeIsDisabledDeactivatedTurnedSolidOrDestroyed) {
  struct Case {
    const char* name;
    std::function<void(World&, Object& gate)> end;
    std::function<void(World&, Object& gate)> restore;  // null: gone for good
    Lines hand_hears;  // sorted; the gate's own listener hears its exit too while it is active
  };
  // Each row says how to end the overlap, how to bring it back and which lines the ending gives.
  // The deactivated gate hears nothing because its listener is inactive too, and destroying the
  // gate gives no exit to either side.
  std::vector<Case> cases = {
      {"disabled",
       [](World&, Object& g) { g.get_component<BoxCollider>()->set_enabled(false); },
       [](World&, Object& g) { g.get_component<BoxCollider>()->set_enabled(true); },
       {"gate:exit:hand", "hand:exit:gate"}},
      {"deactivated",
       [](World&, Object& g) { g.set_active(false); },
       [](World&, Object& g) { g.set_active(true); },
       {"hand:exit:gate"}},
      {"both solid",
       [](World& w, Object& g) {
         // Both volumes have to turn solid, since one trigger is enough to keep a pair going. For
         // the same reason the restore step turns just the gate back into a trigger and leaves the
         // hand solid.
         g.get_component<BoxCollider>()->set_trigger(false);
         w.e.find("hand")->get_component<SphereCollider>()->set_trigger(false);
       },
       [](World&, Object& g) { g.get_component<BoxCollider>()->set_trigger(true); },
       {"gate:exit:hand", "hand:exit:gate"}},
      {"destroyed", [](World& w, Object& g) { w.e.destroy(g); }, nullptr, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    Object& gate = w.box("gate", {0, 0, 0}, {2, 2, 2}, true);
    gate.get_component<Listener>()->record_stays = false;
    Object& hand = w.mover("hand", {0, 0, 0});
    hand.get_component<Listener>()->record_stays = false;
    w.steps(1);
    // One enter per side proves that the overlap is running; without it the checks on its ending
    // would mean nothing.
    ASSERT_EQ(w.j->size(), 2u);
    w.j->clear();
    c.end(w, gate);
    w.steps(1);
    Lines heard = take(w.j);
    std::sort(heard.begin(), heard.end());
    EXPECT_EQ(heard, c.hand_hears);
    // Two more steps show that the ending is told once and that no pair stays behind in the count.
    w.steps(2);
    EXPECT_TRUE(w.j->empty());
    EXPECT_EQ(w.physics.pair_count(), 0u);
    // A std::function made from nullptr tests false, so the destroyed row stops here; its gate
    // reference no longer names a living object.
    if (c.restore) {
      c.restore(w, gate);
      w.steps(1);
      Lines got = take(w.j);
      std::sort(got.begin(), got.end());
      EXPECT_EQ(got, (Lines{"gate:enter:hand", "hand:enter:gate"}));
    }
  }
}

TEST(PhysicsPairs, VolumesTurnedSolidByAnEnterCallbackRaiseNoFurtherEntriesEvenInTheSameStep) {
  // Two gates side by side; the hand enters both in one step. The first gate told turns every
  // volume within 3 units solid (the hand's own among them): the second gate hears nothing, and the
  // hand, now solid, still hears the trigger volumes it meets later.
  World w;
  int gate_entries = 0;
  auto slide_down = [&](Object& gate) {
    gate.get_component<Listener>()->on_enter = [&w, &gate, &gate_entries](Collider& other) {
      // Counting is tied to the tag, so gate_entries goes up for the hand alone.
      if (!other.object().compare_tag("Player")) return;
      ++gate_entries;
      // Seen from (-1, 0.5, 5) or (1, 0.5, 5), radius 3 takes in both gates and the hand at (0, 0,
      // 5). The coin starts at z 11.5, out of reach, and so remains a trigger for the last part of
      // the test.
      for (Collider* c : w.physics.overlap_sphere(gate.position() + Vec3{0, 0.5f, 0}, 3))
        c->set_trigger(false);
    };
  };
  Object& left = w.box("left", {-1, 0, 5}, {2, 2, 0.5f}, true);
  Object& right = w.box("right", {1, 0, 5}, {2, 2, 0.5f}, true);
  slide_down(left);
  slide_down(right);
  w.box("coin", {0, 0, 12}, {1, 1, 1}, true);
  Object& hand = w.mover("hand", {0, 0, 0});
  hand.set_tag("Player");
  for (auto* l : w.e.find_all<Listener>()) l->record_stays = false;

  // The gates cover x -2 to 0 and 0 to 2. The hand, with radius 0.5 at x 0, reaches into both, so
  // two pairs begin in the same step.
  hand.set_position({0, 0, 5});
  w.steps(1);
  // One entry for two new pairs: the second pair is checked again before it is told, and by then
  // all three volumes are solid.
  EXPECT_EQ(gate_entries, 1);
  EXPECT_FALSE(hand.get_component<SphereCollider>()->is_trigger());
  EXPECT_FALSE(left.get_component<BoxCollider>()->is_trigger());
  EXPECT_FALSE(right.get_component<BoxCollider>()->is_trigger());
  w.j->clear();
  w.steps(3);
  EXPECT_EQ(gate_entries, 1);
  // The pair with the gates is now solid against a kinematic body: it ended.
  Lines got = take(w.j);
  for (auto& line : got) EXPECT_NE(line.find("exit"), std::string::npos) << line;

  hand.set_position({0, 0, 12});
  w.steps(1);
  got = take(w.j);
  std::sort(got.begin(), got.end());
  // The hand is still solid here; the coin being a trigger is enough for the pair.
  EXPECT_EQ(got, (Lines{"coin:enter:hand", "hand:enter:coin"}));
}

TEST(PhysicsPairs, DeactivatingTheOtherObjectInsideEnterStopsItsEventsAndEndsWithAnExit) {
  // The hand was made first, so it is told first: the coin, deactivated by it, is not told at all.
  World w;
  Object& hand = w.mover("hand", {0, 0, 0});
  // The callback runs while the pair's enter is still being handed out, before the coin's own
  // turn.
  hand.get_component<Listener>()->on_enter = [](Collider& other) { other.object().set_active(false); };
  Object& coin = w.box("coin", {0, 0, 2}, {1, 1, 1}, true);
  hand.set_position({0, 0, 2});
  w.steps(1);
  EXPECT_EQ(take(w.j), (Lines{"hand:enter:coin"}));
  w.steps(1);
  // The exit comes one step after the enter, once the step finds the coin gone. It reaches the
  // hand alone, as the coin's listener is inactive.
  EXPECT_EQ(take(w.j), (Lines{"hand:exit:coin"}));
  EXPECT_FALSE(coin.active_self());
}

TEST(PhysicsPairs, ObjectDestroyedInsideItsOwnEnterCallback) {
  // The immediate form removes the object while its own callback is still on the stack, and the
  // other form leaves the removal to the engine. Both must end in the same state.
  for (bool immediate : {true, false}) {
    SCOPED_TRACE(immediate ? "destroy_immediate" : "destroy");
    World w;
    Object& mine = w.box("mine", {0, 0, 2}, {1, 1, 1}, true);
    auto* l = mine.get_component<Listener>();
    l->record_stays = false;
    Engine* e = &w.e;
    l->on_enter = [e, &mine, immediate](Collider&) {
      if (immediate)
        e->destroy_immediate(mine);
      else
        e->destroy(mine);
    };
    Object& hand = w.mover("hand", {0, 0, 0});
    hand.get_component<Listener>()->record_stays = false;
    // After the step `mine` refers to a destroyed object and must not be used. The handle can
    // still be asked whether its target is alive.
    engine::Ref<Object> mine_ref(mine);
    hand.set_position({0, 0, 2});
    w.steps(1);
    EXPECT_FALSE(mine_ref.alive());
    Lines got = take(w.j);
    // Just the destroyed side's own line is pinned down: told once, whichever way it was
    // destroyed. Whether the hand was told as well is left open.
    EXPECT_EQ(std::count(got.begin(), got.end(), "mine:enter:hand"), 1);
    w.steps(3);
    EXPECT_TRUE(w.j->empty());  // the overlap with a destroyed volume ends silently
    EXPECT_EQ(w.physics.pair_count(), 0u);
    // What remains is the hand's sphere; the destroyed box has left the physics world along with
    // its object.
    EXPECT_EQ(w.physics.volume_count(), 1u);
  }
}

TEST(PhysicsPairs, LeavingOneVolumeAndEnteringTheNextInOneStepEndsInTheNewOne) {
  World w;
  std::string speed = "base";
  w.box("slow", {0, 0, 0}, {1, 1, 1}, true);
  w.box("fast", {0, 0, 2}, {1, 1, 1}, true);
  Object& hand = w.mover("hand", {0, 0, 0}, 0.2f);
  auto* l = hand.get_component<Listener>();
  l->on_enter = [&speed](Collider& o) { speed = o.object().name(); };
  // This second component on the hand undoes the speed on exit, while the listener sets it on
  // enter. The last one to run decides the final value.
  struct Exit : engine::Component {
    ENGINE_COMPONENT(Exit)
   public:
    explicit Exit(std::string* s) : speed(s) {}
    void on_volume_exit(Collider&) override { *speed = "base"; }
    std::string* speed;
  };
  hand.add_component<Exit>(&speed);
  w.steps(1);
  EXPECT_EQ(speed, "slow");
  // The slow box ends at z 0.5 and the fast one starts at 1.5, so with radius 0.2 the hand leaves
  // one and enters the other in a single step.
  hand.set_position({0, 0, 2});
  w.steps(1);
  // This holds because exits are told before enters. In the reverse order "fast" would be written
  // first and then overwritten with "base".
  EXPECT_EQ(speed, "fast");
}

TEST(PhysicsPairs, ThrowingHookIsLoggedAndTheOtherSideIsStillTold) {
  World w;
  Object& gate = w.box("gate", {0, 0, 0}, {1, 1, 1}, true);
  gate.get_component<Listener>()->on_enter = [](Collider&) { throw std::runtime_error("bad value"); };
  w.mover("hand", {0, 0, 0});
  // The capture has to exist before the step, since that is when the hook throws and the error is
  // logged.
  engine::log::Capture capture;
  w.steps(1);
  EXPECT_TRUE(
      capture.has(engine::log::Level::Error, "on_volume_enter of Listener on 'gate' failed: bad value"));
  Lines got = take(w.j);
  // The exception stops at the hook that threw it: the step goes on and the hand gets its enter.
  EXPECT_EQ(std::count(got.begin(), got.end(), "hand:enter:gate"), 1);
}

TEST(PhysicsPairs, LayersThatDoNotMeetFormNoPairAndALayerChangeEndsARunningOverlap) {
  World w;
  w.physics.set_layer_collision(8, 11, false);
  EXPECT_FALSE(w.physics.layers_collide(11, 8)) << "both ways";
  EXPECT_TRUE(w.physics.layers_collide(8, 8));
  EXPECT_TRUE(w.physics.layers_collide(0, 11));

  // Which pairs a hand on layer 8 forms with a capsule on each layer.
  struct Case {
    int capsule_layer;
    bool meets;
  };
  // Every row has its own world with the same 8/11 rule. A meeting gives two lines, one per side,
  // and layers kept apart give none although the volumes overlap.
  for (Case c : {Case{0, true}, Case{8, true}, Case{11, false}}) {
    World v;
    v.physics.set_layer_collision(8, 11, false);
    Object& capsule = v.box("capsule", {0, 0, 2}, {1, 1, 1}, true);
    capsule.set_layer(c.capsule_layer);
    Object& hand = v.mover("hand", {0, 0, 2});
    hand.set_layer(8);
    v.steps(1);
    EXPECT_EQ(v.j->size(), c.meets ? 2u : 0u) << "capsule layer " << c.capsule_layer;
  }

  // A capsule that bursts while the hand is inside it: one exit to each side, then silence; back
  // on a layer that meets the hand, the overlap starts again.
  Object& capsule = w.box("capsule", {0, 0, 2}, {1, 1, 1}, true);
  Object& hand = w.mover("hand", {0, 0, 2});
  hand.set_layer(8);
  hand.get_component<Listener>()->record_stays = false;
  capsule.get_component<Listener>()->record_stays = false;
  w.steps(1);
  EXPECT_EQ(take(w.j).size(), 2u);
  // Neither volume moves; the layer alone ends the pair, and the change is noticed at the next
  // step.
  capsule.set_layer(11);
  w.steps(1);
  Lines got = take(w.j);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (Lines{"capsule:exit:hand", "hand:exit:capsule"}));
  w.steps(2);
  EXPECT_TRUE(w.j->empty());
  capsule.set_layer(0);
  w.steps(1);
  EXPECT_EQ(take(w.j).size(), 2u);

  // An enter already listed for a step is dropped once a callback moves the other side away: the
  // hand enters two capsules in one step and, told of the first, moves the other out of its layers.
  Object& second = w.box("second", {0, 0, 30}, {1, 1, 1}, true);
  Object& third = w.box("third", {0, 0, 30}, {1, 1, 1}, true);
  // Whichever capsule is told about first, the other one goes to layer 11, which the hand's layer
  // 8 does not meet. Its pending enter must then be dropped for both sides.
  hand.get_component<Listener>()->on_enter = [&](Collider& other) {
    (&other.object() == &second ? third : second).set_layer(11);
  };
  second.get_component<Listener>()->record_stays = false;
  third.get_component<Listener>()->record_stays = false;
  hand.set_position({0, 0, 30});
  w.steps(1);
  got = take(w.j);
  // The test does not fix which capsule comes first; it reads that from the journal and builds the
  // expected lines around it.
  std::string first = std::count(got.begin(), got.end(), "hand:enter:second") ? "second" : "third";
  std::sort(got.begin(), got.end());
  // The jump from z 2 to 30 also ends the overlap with the first capsule, so its two exits belong
  // to the same step.
  Lines want{"capsule:exit:hand", "hand:exit:capsule", "hand:enter:" + first, first + ":enter:hand"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);

  // Layers outside 0..31 are refused.
  engine::log::Capture capture;
  w.physics.set_layer_collision(3, 32, false);
  EXPECT_TRUE(capture.has(engine::log::Level::Error, "0..31"));
  // A pair with a layer out of range reads as not meeting. The refused call is recognised by its
  // logged error, not by this value.
  EXPECT_FALSE(w.physics.layers_collide(3, 32));
}

TEST(PhysicsBodies, ABodyFallsThroughASolidOnALayerItDoesNotMeet) {
  World w;
  w.physics.set_layer_collision(4, 9, false);
  Object& ground = w.box("ground", {0, -0.5f, 0}, {10, 1, 10}, false);
  ground.set_layer(9);
  // The ground's top is at y 0, so a piece held by it would rest at 0.5.
  Object& piece = w.make("piece", {0, 1, 0});
  piece.set_layer(4);
  piece.add_component<Rigidbody>();
  piece.add_component<SphereCollider>(0.5f);
  piece.add_component<Listener>(w.j, "piece");
  w.steps(50);
  // One second of free fall covers about 4.9 units, from 1 down to roughly -3.9, well past the
  // limit of -3.
  EXPECT_LT(piece.position().y, -3.0f);
  EXPECT_TRUE(w.j->empty());
}

// --- bodies and contacts -------------------------------------------------------------------------

TEST(PhysicsBodies, GravityConstantForceAndForceModes) {
  World w;
  float x = 0;
  auto body = [&w, &x](const std::string& name) -> Rigidbody& {
    Object& o = w.make(name, {x, 0, 0});
    // Bodies are set 5 units apart along x with radius 0.5, so they cannot touch and each one
    // shows the effect of its own settings alone.
    x += 5;
    o.add_component<SphereCollider>(0.5f);
    return o.add_component<Rigidbody>();
  };
  Rigidbody& falling = body("falling");
  Rigidbody& floating = body("floating");
  floating.set_mass(2);
  // Gravity pulls a mass of 2 with 2 * 9.81 N, so the force that cancels it has to grow with the
  // mass.
  floating.set_constant_force({0, 9.81f * 2, 0});  // holds it against gravity
  Rigidbody& pushed = body("pushed");
  pushed.set_use_gravity(false);
  pushed.set_constant_force({0, 0, 1});  // 1 N on 1 kg: 1 unit/s² along z
  Rigidbody& kinematic = body("kinematic");
  kinematic.set_kinematic(true);
  kinematic.set_velocity({1, 0, 0});
  // Neither this impulse nor the velocity set above may move a kinematic body: it is expected at
  // its starting place, x 15, after a full second.
  kinematic.add_force({0, 100, 0}, ForceMode::Impulse);

  w.steps(50);  // one second
  EXPECT_NEAR(falling.velocity().y, -9.81f, 1e-3f);
  // The tolerance leaves room for stepping: with 0.02 s steps the distance differs from the exact
  // 4.905 by about 9.81 * 0.02 / 2 = 0.1 after one second.
  EXPECT_NEAR(falling.position().y, -0.5f * 9.81f, 0.15f);
  EXPECT_NEAR(floating.velocity().y, 0, 1e-4f);
  EXPECT_NEAR(floating.position().y, 0, 1e-4f);
  EXPECT_NEAR(pushed.velocity().z, 1, 1e-4f);
  EXPECT_NEAR(pushed.position().z, 0.5f, 0.02f);
  EXPECT_EQ(kinematic.position(), (Vec3{15, 0, 0}));

  struct Mode {
    ForceMode mode;
    Vec3 v;
    float expect_vz;  // after one step, mass 2, no gravity
  };
  // With mass 2 and a step of 0.02 s, a vector of 10 gives 10 / 2 * 0.02 = 0.1 as a force, 10 *
  // 0.02 = 0.2 as an acceleration, 10 / 2 = 5 as an impulse and 10 as a velocity change.
  for (Mode m : {Mode{ForceMode::Force, {0, 0, 10}, 10.0f / 2 * kDt},
                 Mode{ForceMode::Acceleration, {0, 0, 10}, 10 * kDt}, Mode{ForceMode::Impulse, {0, 0, 10}, 5},
                 Mode{ForceMode::VelocityChange, {0, 0, 10}, 10}}) {
    Rigidbody& b = body("mode");
    b.set_use_gravity(false);
    b.set_mass(2);
    b.add_force(m.v, m.mode);
    w.steps(1);
    EXPECT_NEAR(b.velocity().z, m.expect_vz, 1e-5f);
    // The second step shows that add_force is used up by one step, unlike set_constant_force.
    w.steps(1);
    EXPECT_NEAR(b.velocity().z, m.expect_vz, 1e-5f) << "applied once, not every step";
  }
  engine::log::Capture capture;
  falling.set_mass(0);
  EXPECT_TRUE(capture.has(engine::log::Level::Error, "mass must be a positive number"));
  // The refused value leaves the earlier mass in place, which is the default of 1.
  EXPECT_EQ(falling.mass(), 1);
}

TEST(PhysicsBodies, BodyMovingIntoWallIsHeldOutAndHearsContactEnterStayExit) {
  World w;
  w.box("wall", {0, 0, 5}, {4, 4, 1}, false);
  Object& ball = w.make("ball", {0, 0, 0});
  ball.add_component<SphereCollider>(0.5f);
  auto& rb = ball.add_component<Rigidbody>();
  rb.set_use_gravity(false);
  rb.set_constant_force({0, 0, 20});
  auto& l = ball.add_component<Listener>(w.j, "ball");
  l.record_stays = false;
  w.e.find("wall")->get_component<Listener>()->record_stays = false;

  // At 20 units/s² the 4 units to the wall take about 0.63 s, some 32 steps, so the rest of the 60
  // are spent pressing against it.
  w.steps(60);
  Lines got = take(w.j);
  std::sort(got.begin(), got.end());
  // Both volumes are solid, so the pair reports contacts and no volume events, with one enter each
  // however long the ball keeps pushing.
  EXPECT_EQ(got, (Lines{"ball:contact-enter:wall", "wall:contact-enter:ball"}));
  // Held at the wall's face (4.5) less the radius, within the contact tolerance.
  EXPECT_NEAR(ball.position().z, 4.0f, 0.02f);
  // The two limits differ on purpose: the ball may rest up to 0.02 short of the face, but may sink
  // into it by no more than 0.0001.
  EXPECT_LE(ball.position().z, 4.0f + 1e-4f);
  // The constant force adds 20 * 0.02 = 0.4 to the speed in each step, so a small remainder is
  // allowed here.
  EXPECT_NEAR(rb.velocity().z, 0, 0.5f);
  ASSERT_EQ(l.last_contact.point_count, 1);
  EXPECT_NEAR(l.last_contact.points[0].normal.z, -1, 1e-4f);  // from the wall towards the ball
  EXPECT_NEAR(l.last_contact.points[0].point.z, 4.5f, 0.02f);
  // The wall has no Rigidbody, hence a null body; a contact handler must check for that before
  // using it.
  EXPECT_EQ(l.last_contact.other_body, nullptr);

  l.record_stays = true;
  // The wall's listener still leaves stays out, so both lines are the ball's, one for each step.
  w.steps(2);
  EXPECT_EQ(take(w.j), (Lines{"ball:contact-stay:wall", "ball:contact-stay:wall"}));

  // The push is removed first, as it would act against the retreat. At -5 the ball then gets about
  // 0.2 units away in two steps, enough to end the contact.
  rb.set_constant_force({});
  rb.set_velocity({0, 0, -5});
  w.steps(2);
  got = take(w.j);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (Lines{"ball:contact-exit:wall", "wall:contact-exit:ball"}));
}

TEST(PhysicsBodies, FallingBodiesComeToRestOnTheGround) {
  World w;
  Object& ground = w.make("ground", {0, -0.5f, 0});
  ground.add_component<BoxCollider>(Vec3{100, 1, 100});
  Object& box = w.make("crate", {0, 3, 0});
  box.add_component<BoxCollider>(Vec3{1, 1, 1});
  box.add_component<Rigidbody>();
  Object& capsule = w.make("capsule", {5, 3, 0});
  // The arguments are radius, full height with the caps included, and axis (0 for x, 1 for y, 2
  // for z). This one stands 2 units tall.
  capsule.add_component<CapsuleCollider>(0.25f, 2.0f, 1);
  capsule.add_component<Rigidbody>();
  w.steps(150);
  // The ground's top is at y 0, so each centre rests at half its own height: 0.5 for the crate and
  // 1.0 for the capsule. Falling 2.5 units or less takes about 0.7 s of the 3 s given.
  EXPECT_NEAR(box.position().y, 0.5f, 0.02f);
  EXPECT_NEAR(capsule.position().y, 1.0f, 0.02f);
  EXPECT_NEAR(box.get_component<Rigidbody>()->velocity().y, 0, 0.3f);
}

// --- queries -------------------------------------------------------------------------------------

TEST(PhysicsQueries, RayReportsTheNearestHitAmongShapesWithPointNormalAndDistance) {
  World w;
  Object& far_box = w.make("far-box", {0, 0, 20});
  far_box.add_component<BoxCollider>(Vec3{2, 2, 2});
  Object& sphere = w.make("sphere", {0, 0, 10});
  sphere.add_component<SphereCollider>(1.0f);
  Object& capsule = w.make("capsule", {0, 0, 15});
  capsule.add_component<CapsuleCollider>(0.5f, 4.0f, 0);  // along x
  Object& trigger = w.make("trigger", {0, 0, 6});
  trigger.add_component<BoxCollider>(Vec3{1, 1, 1}).set_trigger(true);
  // The queries below run without any step before them; this brings the volumes to the places just
  // set.
  w.physics.sync_transforms();

  // Distances are in world units along the normalised direction. The row with direction (0, 0, 2)
  // checks this: it still expects 9, not 4.5.
  struct Case {
    const char* what;
    Vec3 origin, dir;
    float length;
    engine::Triggers triggers;
    const char* hit;  // null: none
    float distance;
    Vec3 normal;
  };
  // The cap row: half the height less the radius puts the cap's centre at x 2 - 0.5 = 1.5. The ray
  // at x 1.9 passes it 0.4 to the side and enters √(0.25 - 0.16) = 0.3 before z 15, so the
  // distance is 2.7 and the normal (0.4, 0, -0.3) / 0.5.
  std::vector<Case> cases = {
      {"trigger nearest", {0, 0, 0}, {0, 0, 1}, 40, engine::Triggers::Include, "trigger", 5.5f, {0, 0, -1}},
      {"triggers ignored", {0, 0, 0}, {0, 0, 2}, 40, engine::Triggers::Ignore, "sphere", 9, {0, 0, -1}},
      {"length limit", {0, 0, 0}, {0, 0, 1}, 5.4f, engine::Triggers::Include, nullptr, 0, {}},
      {"capsule side", {0, 0, 12}, {0, 0, 1}, 40, engine::Triggers::Include, "capsule", 2.5f, {0, 0, -1}},
      {"capsule cap",
       {1.9f, 0, 12},
       {0, 0, 1},
       40,
       engine::Triggers::Include,
       "capsule",
       3 - 0.3f,
       {0.8f, 0, -0.6f}},
      {"box from the side",
       {-10, 0, 20.5f},
       {1, 0, 0},
       40,
       engine::Triggers::Include,
       "far-box",
       9,
       {-1, 0, 0}},
      {"backwards", {0, 0, 30}, {0, 0, -1}, 40, engine::Triggers::Include, "far-box", 9, {0, 0, 1}},
      {"miss beside", {3, 0, 0}, {0, 0, 1}, 40, engine::Triggers::Include, nullptr, 0, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto hit = w.physics.raycast(c.origin, c.dir, c.length, engine::kAllLayers, c.triggers);
    // A null name stands for a row that must hit nothing; there is no collider to look at, so the
    // remaining checks are skipped.
    if (!c.hit) {
      EXPECT_FALSE(hit.has_value());
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider->object().name(), c.hit);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    EXPECT_TRUE(engine::near(hit->normal, c.normal, 1e-3f))
        << hit->normal.x << " " << hit->normal.y << " " << hit->normal.z;
    EXPECT_TRUE(engine::near(hit->point, c.origin + c.dir.normalized() * c.distance, 1e-3f));
  }
}

TEST(PhysicsQueries, RayStartingInsideAVolumeSkipsItAndReportsTheNextOne) {
  World w;
  Object& hand = w.make("hand", {0, 0, 0});
  // Triggers are part of a ray query by default, so this box is passed over because the ray starts
  // inside it, not because it is a trigger.
  hand.add_component<BoxCollider>(Vec3{2, 2, 2}).set_trigger(true);
  Object& inner = w.make("inner", {0, 0, 0.5f});
  inner.add_component<SphereCollider>(0.3f);
  Object& target = w.make("target", {0, 0, 8});
  target.add_component<CapsuleCollider>(0.5f, 2.0f, 1);
  w.physics.sync_transforms();
  // From inside the hand box: the sphere ahead inside the box is still entered from outside.
  auto hit = w.physics.raycast({0, 0, 0}, {0, 0, 1}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "inner");
  // The sphere's near side lies at 0.5 - 0.3 = 0.2.
  EXPECT_NEAR(hit->distance, 0.2f, 1e-4f);
  // From inside the sphere and the box: both skipped.
  hit = w.physics.raycast({0, 0, 0.5f}, {0, 0, 1}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "target");
  // The capsule's side is at z 8 - 0.5 = 7.5, and the ray starts at 0.5.
  EXPECT_NEAR(hit->distance, 7.0f, 1e-4f);
  // From inside the capsule: nothing.
  EXPECT_FALSE(w.physics.raycast({0, 0.5f, 8}, {0, 0, 1}, 20));
}

TEST(PhysicsQueries, RayAgainstRotatedAndScaledBox) {
  World w;
  Object& parent = w.make("parent", {0, 0, 10});
  parent.set_local_scale({2, 1, 1});
  Object& box = parent.create_child("box");
  box.add_component<BoxCollider>(Vec3{1, 1, 1});
  w.physics.sync_transforms();
  // Scaled by the parent: 2 wide, 1 deep.
  auto hit = w.physics.raycast({-5, 0, 10}, {1, 0, 0}, 20);
  ASSERT_TRUE(hit);
  // The x scale of 2 puts the box's side at x -1, and the ray starts at -5.
  EXPECT_NEAR(hit->distance, 4.0f, 1e-4f);
  // This ray and the next bracket the scaled edge at x 1: 0.9 hits and 1.1 misses. An unscaled box
  // would end at 0.5 and be missed by both.
  EXPECT_TRUE(w.physics.raycast({0.9f, 0, 0}, {0, 0, 1}, 20));
  EXPECT_FALSE(w.physics.raycast({1.1f, 0, 0}, {0, 0, 1}, 20));

  // A unit cube turned 45° about y shows its edge to a ray along z: hit at 10 - √2/2.
  Object& turned = w.make("turned", {5, 0, 10});
  turned.add_component<BoxCollider>(Vec3{1, 1, 1});
  turned.set_rotation(Quat::euler(0, 45, 0));
  w.physics.sync_transforms();
  hit = w.physics.raycast({5, 0, 0}, {0, 0, 1}, 20);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->object().name(), "turned");
  EXPECT_NEAR(hit->distance, 10 - 0.70710678f, 1e-4f);
  // The ray meets the edge that two faces share, and either face may be the one reported, so the
  // sign of x is left open.
  EXPECT_NEAR(std::fabs(hit->normal.x), 0.70710678f, 1e-4f);
  // Beside the edge the turned faces lie further back than the unturned cube's (9.5).
  EXPECT_FALSE(w.physics.raycast({5.4f, 0, 0}, {0, 0, 1}, 9.6f));
  // At 0.4 beside the edge, the face is 0.7071 - 0.4 = 0.3071 in front of the centre. That is a
  // distance of 9.693, just past the 9.6 limit used above.
  hit = w.physics.raycast({5.4f, 0, 0}, {0, 0, 1}, 20);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 10 - 0.30710678f, 1e-4f);
  // Scaled object, rotated: a sphere takes the largest scale factor.
  Object& ball = w.make("ball", {-5, 0, 10});
  // The largest factor, 3, scales the radius in every direction: 0.5 becomes 1.5 along z too,
  // although z itself is not scaled, and the hit comes at 10 - 1.5 = 8.5.
  ball.set_local_scale({1, 3, 1});
  ball.add_component<SphereCollider>(0.5f);
  w.physics.sync_transforms();
  hit = w.physics.raycast({-5, 0, 0}, {0, 0, 1}, 20);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 8.5f, 1e-4f);
}

TEST(PhysicsQueries, LayerMaskFiltersRaysAndOverlaps) {
  World w;
  Object& near = w.make("near", {0, 0, 3});
  near.set_layer(2);
  near.add_component<SphereCollider>(0.5f);
  Object& far = w.make("far", {0, 0, 6});
  far.set_layer(5);
  far.add_component<SphereCollider>(0.5f);
  w.physics.sync_transforms();
  auto name = [](const std::optional<engine::RayHit>& h) {
    return h ? h->collider->object().name() : "none";
  };
  EXPECT_EQ(name(w.physics.raycast({0, 0, 0}, {0, 0, 1}, 20)), "near");
  // Inverting the bit leaves every layer but 2, so the ray goes through the nearer sphere and
  // reaches the one behind it.
  EXPECT_EQ(name(w.physics.raycast({0, 0, 0}, {0, 0, 1}, 20, ~engine::layer_bit(2))), "far");
  EXPECT_EQ(name(w.physics.raycast({0, 0, 0}, {0, 0, 1}, 20, engine::layer_bit(3))), "none");
  // Both centres are 1.5 from the query's centre, well within its radius of 2, so the mask in the
  // next call is the one thing that can remove a sphere.
  EXPECT_EQ(w.physics.overlap_sphere({0, 0, 4.5f}, 2).size(), 2u);
  auto only5 = w.physics.overlap_sphere({0, 0, 4.5f}, 2, engine::layer_bit(5));
  ASSERT_EQ(only5.size(), 1u);
  EXPECT_EQ(only5[0]->object().name(), "far");
}

TEST(PhysicsQueries, RaysWithoutAMaskUseTheDefaultQueryLayersAndTriggerSetting) {
  // A burst capsule (moved to a layer the project keeps out of rays) no longer stops a beam cast
  // with the defaults; a sinking gate's trigger does unless triggers are left out by default.
  World w;
  // The three volumes stand one behind the other on the ray, so the name the beam returns shows
  // which of them the current defaults leave out.
  Object& burst = w.make("burst", {0, 0, 3});
  burst.add_component<SphereCollider>(0.5f);
  Object& gate = w.make("gate", {0, 0, 6});
  gate.add_component<BoxCollider>(Vec3{2, 2, 0.5f}).set_trigger(true);
  Object& capsule = w.make("capsule", {0, 0, 9});
  capsule.add_component<SphereCollider>(0.5f);
  auto name = [&](std::optional<engine::RayHit> h) { return h ? h->collider->object().name() : "none"; };
  // No mask or trigger setting is passed, so every call goes by the defaults in force at that
  // moment.
  auto beam = [&] { return name(w.physics.raycast({0, 0, 0}, {0, 0, 1}, 15)); };

  EXPECT_EQ(w.physics.default_ray_mask(), engine::kAllLayers);
  EXPECT_EQ(w.physics.default_ray_triggers(), engine::Triggers::Include);
  EXPECT_EQ(beam(), "burst");
  burst.set_layer(11);
  EXPECT_EQ(beam(), "burst") << "every layer until the project sets the defaults";
  w.physics.set_default_ray_mask(~engine::layer_bit(11));
  EXPECT_EQ(beam(), "gate");
  EXPECT_EQ(name(w.physics.raycast({0, 0, 0}, {0, 0, 1}, 15, engine::kAllLayers)), "burst")
      << "an explicit mask still reaches the layer";
  w.physics.set_default_ray_triggers(engine::Triggers::Ignore);
  // The mask removes the burst capsule and the trigger setting removes the gate, which leaves the
  // last one, with its near side at 8.5.
  EXPECT_EQ(beam(), "capsule");
  EXPECT_EQ(name(w.physics.raycast({0, 0, 0}, {0, 0, 1}, 8)), "none") << "the length limit holds";
}

TEST(PhysicsQueries, OverlapSphereAgainstEveryShape) {
  World w;
  Object& box = w.make("box", {0, 0, 0});
  box.add_component<BoxCollider>(Vec3{2, 2, 2});
  box.set_rotation(Quat::euler(0, 45, 0));
  Object& cap = w.make("capsule", {10, 0, 0});
  cap.add_component<CapsuleCollider>(0.5f, 3.0f, 2);  // along z: core from z -1 to 1
  Object& ball = w.make("ball", {20, 0, 0});
  ball.add_component<SphereCollider>(1.0f).set_trigger(true);
  Object& off = w.make("disabled", {0, 0, 0});
  // Were it not disabled, this sphere of radius 5 would turn up in both box rows below.
  off.add_component<SphereCollider>(5.0f).set_enabled(false);
  w.physics.sync_transforms();
  struct Case {
    Vec3 c;
    float r;
    engine::Triggers t;
    const char* expect;  // "" for none
  };
  // The turned box reaches √2 along x; the capsule 1.5 along z and 0.5 across.
  std::vector<Case> cases = {
      {{1.5f, 0, 0}, 0.1f, engine::Triggers::Include, "box"},
      {{1.6f, 0, 0}, 0.1f, engine::Triggers::Include, ""},
      {{10, 0, 1.9f}, 0.45f, engine::Triggers::Include, "capsule"},
      {{10, 0, 2.1f}, 0.45f, engine::Triggers::Include, ""},
      {{10.9f, 0, 0}, 0.45f, engine::Triggers::Include, "capsule"},
      {{21.5f, 0, 0}, 0.6f, engine::Triggers::Include, "ball"},
      {{21.5f, 0, 0}, 0.6f, engine::Triggers::Ignore, ""},
  };
  // Names are joined without a separator, so a second or repeated hit changes the text and fails
  // the row. Rows lie close to the surface: the box reaches 1.414, so a sphere from 1.4 touches it
  // and one from 1.5 does not.
  for (auto& c : cases) {
    auto got = w.physics.overlap_sphere(c.c, c.r, engine::kAllLayers, c.t);
    std::string names;
    for (Collider* col : got) names += col->object().name();
    EXPECT_EQ(names, c.expect) << c.c.x << "," << c.c.z << " r " << c.r;
  }
}

TEST(PhysicsQueries, ShapesMeetEachOtherExactlyAtTheirSurfaces) {
  // Trigger events between a kinematic mover and a static volume, at distances just inside and
  // just outside each pair of shapes.
  struct Case {
    const char* what;
    std::function<void(Object&)> add_static;
    std::function<void(Object&)> add_mover;
    Vec3 touching;   // mover position at which the surfaces are 0.01 apart (inside: -0.02 further)
    Vec3 direction;  // from the static towards the mover
  };
  // The start position is the sum of both reaches plus 0.01: 1 + 0.5 for the spheres, 1.5 + 0.5
  // for the upright capsule, 0.5 + 0.5 for the crossed ones, 1 + 1 for the capsule end on, and 1 +
  // 0.7071 for the cube turned 45°.
  std::vector<Case> cases = {
      {"sphere-sphere",
       [](Object& o) { o.add_component<SphereCollider>(1.0f); },
       [](Object& o) { o.add_component<SphereCollider>(0.5f); },
       {1.51f, 0, 0},
       {1, 0, 0}},
      {"capsule-sphere",
       [](Object& o) { o.add_component<CapsuleCollider>(0.5f, 3.0f, 1); },
       [](Object& o) { o.add_component<SphereCollider>(0.5f); },
       {0, 2.01f, 0},
       {0, 1, 0}},
      {"capsule-capsule crossed",
       [](Object& o) { o.add_component<CapsuleCollider>(0.5f, 4.0f, 0); },
       [](Object& o) { o.add_component<CapsuleCollider>(0.5f, 4.0f, 2); },
       {0, 1.01f, 0},
       {0, 1, 0}},
      {"box-capsule end on",
       [](Object& o) {
         o.add_component<BoxCollider>(Vec3{2, 2, 2});
       },
       [](Object& o) { o.add_component<CapsuleCollider>(0.5f, 2.0f, 0); },
       {2.01f, 0.3f, 0},
       {1, 0, 0}},
      {"box-box turned",
       [](Object& o) {
         o.add_component<BoxCollider>(Vec3{2, 2, 2});
       },
       [](Object& o) {
         o.add_component<BoxCollider>(Vec3{1, 1, 1});
         o.set_rotation(Quat::euler(0, 0, 45));
       },
       {1 + 0.70710678f + 0.01f, 0, 0},
       {1, 0, 0}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    Object& s = w.make("static", {0, 0, 0});
    c.add_static(s);
    // The table adds solid shapes. Making the static one a trigger is needed, since two solids
    // would raise nothing against a kinematic body.
    s.get_components<Collider>()[0]->set_trigger(true);
    Object& m = w.make("mover", c.touching);
    m.add_component<Rigidbody>().set_kinematic(true);
    c.add_mover(m);
    m.add_component<Listener>(w.j, "m").record_stays = false;
    w.steps(1);
    EXPECT_TRUE(w.j->empty());
    // Going 0.02 inwards turns the gap of 0.01 into an overlap of 0.01, so an error of more than a
    // hundredth in a shape test shows up in one of the two checks.
    m.set_position(c.touching - c.direction * 0.02f);
    w.steps(1);
    EXPECT_EQ(take(w.j), (Lines{"m:enter:static"}));
  }
}

TEST(PhysicsQueries, QueriesSeeObjectsMovedBeforeTheFirstQueryOfAFrame) {
  World w;
  Object& target = w.make("target", {0, 0, 5});
  target.add_component<SphereCollider>(0.5f);
  EXPECT_TRUE(w.physics.raycast({0, 0, 0}, {0, 0, 1}, 10));
  // The tick starts a new frame, so the next query refreshes the volumes once more.
  w.e.tick(kDt);
  target.set_position({0, 0, 50});
  EXPECT_FALSE(w.physics.raycast({0, 0, 0}, {0, 0, 1}, 10)) << "refreshed at the first query of the frame";
  target.set_position({0, 0, 5});
  EXPECT_FALSE(w.physics.raycast({0, 0, 0}, {0, 0, 1}, 10)) << "not again in the same frame";
  // An explicit sync is how code that moves something after the frame's first query gets later
  // queries to see it.
  w.physics.sync_transforms();
  EXPECT_TRUE(w.physics.raycast({0, 0, 0}, {0, 0, 1}, 10));
}

TEST(PhysicsQueries, ManyVolumesAlongATrackAndOneLongGround) {
  // The broadphase keeps static volumes sorted along z; long ones apart. Every query and pair must
  // still see what a brute-force look would.
  World w;
  // Boxes stand at x -1 with depths from 0.3 to 4.3, spheres at x 0 and 1, one volume every 0.7
  // units. The differing depths make neighbours overlap along z, which a sorted sweep has to cope
  // with.
  for (int i = 0; i < 200; ++i) {
    Object& o = w.make("v" + std::to_string(i), {static_cast<float>(i % 3) - 1, 0, i * 0.7f});
    if (i % 3 == 0)
      o.add_component<BoxCollider>(Vec3{0.5f, 0.5f, 0.3f + (i % 5)});
    else
      o.add_component<SphereCollider>(0.3f);
    o.get_components<Collider>()[0]->set_trigger(true);
  }
  Object& ground = w.make("ground", {0, -1, 70});
  // The ground runs from z -30 to 170 with its top at y -0.5. The hand's lowest point is at -0.7,
  // so it touches the ground at every step.
  ground.add_component<BoxCollider>(Vec3{10, 1, 200});
  Object& hand = w.mover("hand", {0, -0.2f, 0}, 0.5f);
  hand.get_component<Listener>()->record_stays = false;
  std::size_t entered = 0;
  for (int step = 0; step < 150; ++step) {
    // The last positions lie beyond the final volume at z 139.3, so the end of the sorted range is
    // covered as well.
    hand.set_position({0, -0.2f, step * 1.0f});
    w.steps(1);
    entered += std::count_if(w.j->begin(), w.j->end(),
                             [](const std::string& s) { return s.rfind("hand:enter:", 0) == 0; });
    w.j->clear();
    // Brute force: what overlaps the hand's sphere now.
    std::size_t expected = 0;
    // The hand is left out because the query also finds its own sphere. Every other object is a
    // root with a single collider, so each overlap is counted once.
    for (auto& r : w.e.roots())
      if (r.get() != &hand)
        if (auto* c = r->get_component<Collider>())
          for (Collider* hit : w.physics.overlap_sphere(hand.position(), 0.5f))
            if (hit == c) ++expected;
    // The hand has the one body in this world, so all pairs are its own and the two counts can be
    // compared directly.
    EXPECT_EQ(w.physics.pair_count(), expected) << "step " << step;
  }
  // Spheres at x 0 are those with i % 3 == 1, 67 of the 200. Hand and sphere touch over about 1.5
  // units of travel and the hand moves 1 per step, so none is jumped over.
  EXPECT_GT(entered, 60u);  // the spheres on the hand's line, one every 2.1 units, and the ground
  // A ray along the track from inside the ground's span meets the nearest volume ahead.
  auto hit = w.physics.raycast({0, 0, 10.05f}, {0, 0, 1}, 40);
  ASSERT_TRUE(hit);
  // The nearest one is number 16, at z 11.2 with radius 0.3: the ray from 10.05 enters it after
  // 0.85.
  EXPECT_LT(hit->distance, 2.0f);
}

TEST(PhysicsQueries, CopiesOfATemplateGetTheirOwnVolumes) {
  World w;
  auto tmpl = Object::make_template("coin");
  tmpl->add_component<SphereCollider>(0.5f).set_trigger(true);
  Object& a = w.e.instantiate(*tmpl, {0, 0, 3}, Quat{});
  Object& b = w.e.instantiate(*tmpl, {0, 0, 6}, Quat{});
  // Two copies and the template exist, but just the copies count: a template's collider takes no
  // part in the physics world.
  EXPECT_EQ(w.physics.volume_count(), 2u);
  w.physics.sync_transforms();
  auto hit = w.physics.raycast({0, 0, 0}, {0, 0, 1}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->object(), &a);
  // The copy takes over settings made on the template's collider after it was added, not just its
  // size.
  EXPECT_TRUE(hit->collider->is_trigger());
  // No step or sync follows, yet the next ray passes through: immediate destruction takes the
  // volume out of queries at once.
  w.e.destroy_immediate(a);
  hit = w.physics.raycast({0, 0, 0}, {0, 0, 1}, 10);
  ASSERT_TRUE(hit);
  EXPECT_EQ(&hit->collider->object(), &b);
}
