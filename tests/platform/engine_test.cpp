// Lifecycle and frame order of the engine.
#include "platform/engine.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/recorder.hpp"

using engine::Engine;
using engine::Object;
using testing_support::Journal;
using testing_support::make_journal;
using testing_support::Recorder;

namespace {
// Empties the journal as it copies it, so each expectation sees just the events since the last
// take. The copy comes first, since clear would leave nothing to return.
std::vector<std::string> take(Journal& j) {
  auto out = *j;
  j->clear();
  return out;
}
using V = std::vector<std::string>;
}  // namespace

TEST(Lifecycle, HooksRunInFrameOrderAndStartOnce) {
  Engine e;
  auto j = make_journal();
  auto& a = e.create_object("a").add_component<Recorder>(j, "a");
  EXPECT_EQ(take(j), (V{"a:create", "a:enable"}));
  e.tick(0.02f);
  EXPECT_EQ(take(j), (V{"a:start", "a:physics", "a:update", "a:late"}));
  e.tick(0.02f);
  EXPECT_EQ(take(j), (V{"a:physics", "a:update", "a:late"}));
  // Disabling tells its hook at once, outside a frame; the tick that follows adds no physics,
  // update or late event to that one entry.
  a.set_enabled(false);
  e.tick(0.02f);
  EXPECT_EQ(take(j), (V{"a:disable"}));
  // Enabling again brings back the frame hooks but no second a:start, because the start hook
  // already ran in the first tick.
  a.set_enabled(true);
  e.tick(0.02f);
  EXPECT_EQ(take(j), (V{"a:enable", "a:physics", "a:update", "a:late"}));
}

TEST(Lifecycle, InactiveObjectIsCreatedOnFirstActivation) {
  Engine e;
  auto j = make_journal();
  auto& parent = e.create_object("p");
  // The parent is off before the component is added, so c:create is held back. A tick does not
  // bring it on either: the journal stays empty until the parent is active.
  parent.set_active(false);
  auto& child = parent.create_child("c");
  child.add_component<Recorder>(j, "c");
  e.tick(0.02f);
  EXPECT_TRUE(j->empty());
  // The child's own flag stays true while its parent is off. Only the hierarchy answer turns
  // false, and that is the one that holds the hooks back.
  EXPECT_TRUE(child.active_self());
  EXPECT_FALSE(child.active_in_hierarchy());
  parent.set_active(true);
  EXPECT_EQ(take(j), (V{"c:create", "c:enable"}));
  // Creation happens once per component: a second round of off and on gives just disable and
  // enable.
  parent.set_active(false);
  parent.set_active(true);
  EXPECT_EQ(take(j), (V{"c:disable", "c:enable"}));
  // The start hook still waits for a frame, and runs in the first tick after the activation even
  // though an earlier tick passed while the object was inactive.
  e.tick(0.02f);
  EXPECT_EQ((*j)[0], "c:start");
}

// Makes one recorded object, either in its start hook or in its first update. The tests set j and
// in_start after add_component, which works because neither hook runs before the first tick;
// setting them later would be too late. The spawned_ flag stops the update branch from making
// another object in each frame.
class Spawner : public engine::Component {
  ENGINE_COMPONENT(Spawner)
 public:
  Journal j;
  bool in_start = true;
  void on_start() override {
    if (in_start) engine()->create_object("late").add_component<Recorder>(j, "late");
  }
  void on_update() override {
    if (!in_start && !spawned_) {
      spawned_ = true;
      engine()->create_object("mid").add_component<Recorder>(j, "mid");
    }
  }

 private:
  bool spawned_ = false;
};

TEST(Lifecycle, ComponentsMadeInStartPhaseStartInTheSamePhase) {
  Engine e;
  auto j = make_journal();
  auto& s = e.create_object("s").add_component<Spawner>();
  s.j = j;
  e.tick(0.02f);
  // The new component gets its start and the whole rest of the frame in the tick that made it,
  // physics included.
  EXPECT_EQ(take(j), (V{"late:create", "late:enable", "late:start", "late:physics", "late:update", "late:late"}));
}

TEST(Lifecycle, ComponentsMadeDuringUpdateStartNextFrame) {
  Engine e;
  auto j = make_journal();
  auto& s = e.create_object("s").add_component<Spawner>();
  s.j = j;
  s.in_start = false;
  e.tick(0.02f);
  // Made after the start phase has passed, the component gets only create and enable in this
  // frame. It is not given the late hook either, so no frame hook comes before its start.
  EXPECT_EQ(take(j), (V{"mid:create", "mid:enable"}));
  e.tick(0.02f);
  EXPECT_EQ(take(j), (V{"mid:start", "mid:physics", "mid:update", "mid:late"}));
}

class Thrower : public engine::Component {
  ENGINE_COMPONENT(Thrower)
 public:
  void on_update() override { throw std::runtime_error("bad value"); }
};

TEST(Lifecycle, ThrowingHookIsLoggedAndTheFrameGoesOn) {
  Engine e;
  auto j = make_journal();
  // The throwing object is made first, so its update comes before b's. The b:update and b:late
  // entries then show that the exception ended one hook call and not the pass.
  e.create_object("Hand").add_component<Thrower>();
  e.create_object("b").add_component<Recorder>(j, "b");
  engine::log::Capture cap;
  // Drops b:create and b:enable, leaving the frame's own events for the last check.
  take(j);
  e.tick(0.02f);
  EXPECT_TRUE(cap.has(engine::log::Level::Error, "on_update of Thrower on 'Hand' failed: bad value"));
  EXPECT_EQ(take(j), (V{"b:start", "b:physics", "b:update", "b:late"}));
}

TEST(Lifecycle, DeferredDestroyTakesEffectAtEndOfFrame) {
  Engine e;
  auto j = make_journal();
  auto& o = e.create_object("o");
  o.create_child("kid").add_component<Recorder>(j, "kid");
  engine::Ref<Object> ref(o);
  e.tick(0.02f);
  take(j);
  // A destroy asked for between frames leaves the object running for the whole next frame. Its
  // child goes with it at the end, disable before destroy.
  e.destroy(o);
  EXPECT_TRUE(ref.alive());  // still there until the frame ends
  e.tick(0.02f);
  EXPECT_EQ(take(j), (V{"kid:physics", "kid:update", "kid:late", "kid:disable", "kid:destroy"}));
  EXPECT_FALSE(ref.alive());
  EXPECT_TRUE(e.roots().empty());
}

TEST(Lifecycle, DelayedDestroyAndImmediateDestroy) {
  Engine e;
  auto j = make_journal();
  auto& a = e.create_object("a");
  auto& b = e.create_object("b");
  b.add_component<Recorder>(j, "b");
  engine::Ref<Object> ra(a), rb(b);
  e.destroy(a, 0.05f);
  // Two ticks bring game time to 0.04, short of the 0.05 delay, so the object is still alive.
  e.tick(0.02f);
  e.tick(0.02f);
  EXPECT_TRUE(ra.alive());
  e.tick(0.02f);  // game time 0.06 >= 0.05
  EXPECT_FALSE(ra.alive());
  take(j);
  // Here the hooks have run and the reference is dead by the time the call returns, with no tick
  // needed.
  e.destroy_immediate(b);
  EXPECT_EQ(take(j), (V{"b:disable", "b:destroy"}));
  EXPECT_FALSE(rb.alive());
  EXPECT_EQ(e.roots().size(), 0u);
  e.tick(0.02f);
}

// Destroys its own object from inside its own update hook, while the engine is still walking the
// list that the component is on.
class SelfDestroyer : public engine::Component {
  ENGINE_COMPONENT(SelfDestroyer)
 public:
  void on_update() override { engine()->destroy_immediate(object()); }
};

TEST(Lifecycle, ObjectDestroyingItselfInsideUpdateIsSafe) {
  Engine e;
  auto j = make_journal();
  e.create_object("x").add_component<SelfDestroyer>();
  e.create_object("y").add_component<Recorder>(j, "y");
  e.tick(0.02f);
  e.tick(0.02f);
  EXPECT_EQ(e.roots().size(), 1u);
}

TEST(Lifecycle, PhysicsStepsFollowScaledTime) {
  Engine e;
  auto j = make_journal();
  e.create_object("p").add_component<Recorder>(j, "p");
  // Counts the physics events since the last call and empties the journal, so each number belongs
  // to a single tick.
  auto count = [&] {
    int n = 0;
    for (auto& s : *j) n += s == "p:physics";
    j->clear();
    return n;
  };
  e.tick(0.02f);
  EXPECT_EQ(count(), 1);
  e.tick(0.05f);  // 0.05 -> 2 steps, 0.01 carried
  EXPECT_EQ(count(), 2);
  // The carried 0.01 and this 0.01 make one full step of 0.02.
  e.tick(0.01f);
  EXPECT_EQ(count(), 1);
  // With a scale of 0 no game time passes, so no step falls due however often the engine ticks.
  e.time().time_scale = 0;
  e.tick(0.02f);
  EXPECT_EQ(count(), 0);
  // A tick of 0.02 at scale 2 is 0.04 of game time, exactly one of the new, longer steps. The
  // unscaled delta stays at 0.02.
  e.time().time_scale = 2;
  e.time().fixed_delta_time = 0.04f;
  e.tick(0.02f);
  EXPECT_EQ(count(), 1);
  EXPECT_FLOAT_EQ(e.time().delta_time, 0.04f);
  EXPECT_FLOAT_EQ(e.time().unscaled_delta_time, 0.02f);
}

TEST(Lifecycle, SceneLoadReplacesAllObjectsAtEndOfFrame) {
  Engine e;
  auto j = make_journal();
  int builds = 0;
  // The build number goes into the recorded name, so events of the first load (s1) and of the
  // second (s2) can be told apart.
  e.register_scene(1, [&](Engine& en) {
    ++builds;
    en.create_object("root").add_component<Recorder>(j, "s" + std::to_string(builds));
  });
  e.load_scene_now(1);
  EXPECT_EQ(take(j), (V{"s1:create", "s1:enable"}));
  e.tick(0.02f);
  take(j);
  // This only asks for the load: the old root is still there. The next tick gives s1 its full
  // frame, tears it down and then builds s2, whose start waits for the frame after.
  e.load_scene(1);
  EXPECT_EQ(e.roots().size(), 1u);
  e.tick(0.02f);
  EXPECT_EQ(take(j), (V{"s1:physics", "s1:update", "s1:late", "s1:disable", "s1:destroy", "s2:create", "s2:enable"}));
  e.tick(0.02f);
  EXPECT_EQ((*j)[0], "s2:start");
  EXPECT_EQ(e.scene_index(), 1);
}

class Wiring : public engine::Component {
  ENGINE_COMPONENT(Wiring)
 public:
  engine::Ref<Object> other;
  std::string seen;
  // Reads the reference in the creation hook, so seen tells whether other was already set when
  // that hook ran.
  void on_create() override { seen = other ? other->name() : "none"; }
};

TEST(Lifecycle, SceneBuildRunsCreationAfterTheWholeSceneExists) {
  Engine e;
  Wiring* w = nullptr;
  e.register_scene(1, [&](Engine& en) {
    // If the creation hook ran inside add_component, as it does outside a scene build, seen would
    // be "none", since other is set on the next line.
    w = &en.create_object("first").add_component<Wiring>();
    w->other = &en.create_object("second");  // made after the component
  });
  e.load_scene_now(1);
  EXPECT_EQ(w->seen, "second");
}

TEST(Lifecycle, FindingComponents) {
  Engine e;
  auto j = make_journal();
  auto& root = e.create_object("root");
  auto& a = root.create_child("a");
  auto& b = root.create_child("b");
  auto& a1 = a.create_child("a1");
  auto& r_a1 = a1.add_component<Recorder>(j, "a1");
  auto& r_b = b.add_component<Recorder>(j, "b");
  // Added last but found first: results follow the tree and not the order in which components were
  // made.
  auto& r_root = root.add_component<Recorder>(j, "root");
  auto all = root.get_components_in_children<Recorder>();
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0], &r_root);  // object first, then depth first in child order
  EXPECT_EQ(all[1], &r_a1);
  EXPECT_EQ(all[2], &r_b);
  EXPECT_EQ(a1.get_component_in_parent<Recorder>(), &r_a1);
  EXPECT_EQ(a.get_component_in_parent<Recorder>(), &r_root);
  // Turning a off hides a1 below it, so 3 results become 2 unless inactive objects are asked for
  // with true.
  a.set_active(false);
  EXPECT_EQ(root.get_components_in_children<Recorder>().size(), 2u);
  EXPECT_EQ(root.get_components_in_children<Recorder>(true).size(), 3u);
  EXPECT_EQ(e.find_all<Recorder>().size(), 2u);
  EXPECT_EQ(e.find_first<engine::Component>(), &r_root);
  EXPECT_EQ(root.find("a/a1"), &a1);
  EXPECT_EQ(root.find("a/zz"), nullptr);
}

// Makes a new object from its destroy hook, that is, while its own scene is being torn down.
class MakesOnDestroy : public engine::Component {
  ENGINE_COMPONENT(MakesOnDestroy)
 public:
  Journal j;
  void on_destroy() override { engine()->create_object("late").add_component<Recorder>(j, "late"); }
};

TEST(Lifecycle, ObjectsMadeWhileASceneUnloadsDieWithIt) {
  Engine e;
  auto j = make_journal();
  e.register_scene(1, [&](Engine& en) { en.create_object("maker").add_component<MakesOnDestroy>().j = j; });
  e.load_scene_now(1);
  e.tick(0.02f);
  e.load_scene(1);
  e.tick(0.02f);
  // The late object lives and dies inside the unload, with no start or frame hook. The one root
  // left is the maker of the newly built scene.
  EXPECT_EQ(*j, (V{"late:create", "late:enable", "late:disable", "late:destroy"}));
  EXPECT_EQ(e.roots().size(), 1u);
  e.tick(0.02f);  // nothing of the old scene is touched any more
}
