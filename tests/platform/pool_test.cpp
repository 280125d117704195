// Object pool: spawning, reuse, returns after a delay, and copies that die with their scene.
#include "platform/pool.hpp"

#include <gtest/gtest.h>

#include "support/recorder.hpp"

using engine::Engine;
using engine::Object;
using engine::Pool;
using engine::Quat;
using engine::Ref;
using engine::Vec3;
using testing_support::Journal;
using testing_support::make_journal;
using testing_support::Recorder;

namespace {
using V = std::vector<std::string>;

// Empties the journal as it reads it, so each expectation sees just the hooks that ran since the
// previous call.
std::vector<std::string> take(Journal& j) {
  auto out = *j;
  j->clear();
  return out;
}

/// An effect template outside the scene: a root with a recorder and one child.
struct EffectTemplate {
  // Position and scale both differ from the defaults, so a test can tell whether a copy took its
  // placement from the template or from the arguments of the spawn.
  std::unique_ptr<Object> root = Object::make_template("Spark");
  Journal journal = make_journal();
  EffectTemplate() {
    root->set_local_position({0, 2, 0});
    root->set_local_scale({0.5f, 0.5f, 0.5f});
    root->add_component<Recorder>(journal, "spark");
    root->create_child("Glow");
  }
};

// Steps by 0.25, which binary floating point holds exactly, so targets that are multiples of it
// are hit without drift. The 1e-9 margin prevents an extra tick when the clock already stands at
// the target. Any other target is overshot to the next step.
void tick_until(Engine& e, double time) {
  while (e.time().time + 1e-9 < time) e.tick(0.25f);
}
}  // namespace

TEST(Pool, ReturnsAfterTheDelayAndReusesTheCopyReplaced) {
  Engine e;
  e.time().fixed_delta_time = 0;  // no physics steps in the journal
  EffectTemplate tpl;
  auto& pool = e.service<Pool>();

  Object& first = pool.spawn(*tpl.root, Vec3{1, 2, 3}, Quat::identity());
  Ref<Object> copy(first);
  EXPECT_EQ(first.name(), "Spark(Clone)");
  // The world position passed to the spawn wins over the template's own local position of (0, 2,
  // 0).
  EXPECT_EQ(first.position(), (Vec3{1, 2, 3}));
  EXPECT_TRUE(pool.owns(first));
  e.tick(0.25f);
  EXPECT_EQ(take(tpl.journal),
            (V{"spark:create", "spark:enable", "spark:start", "spark:update", "spark:late"}));

  pool.despawn(*copy, 3.0f);
  // Stops two ticks short of the due time: 0.25 on the clock plus a delay of 3 gives 3.25.
  tick_until(e, 2.75);
  EXPECT_TRUE(copy->active_self()) << "returned before its delay";
  tick_until(e, 3.25);  // the return is due at t = 3.25 (asked at 0.25)
  ASSERT_TRUE(copy.alive());
  EXPECT_FALSE(copy->active_self());
  EXPECT_TRUE(pool.is_waiting(*copy));
  EXPECT_EQ(pool.available(*tpl.root), 1u);
  // Throws away the updates and whatever the return logged, so the check after the reuse holds
  // events of the second life alone.
  take(tpl.journal);

  // Reused: the same object, re-placed, with no second on_create or on_start.
  Quat turn = Quat::euler(0, 90, 0);
  Object& again = pool.spawn(*tpl.root, Vec3{-4, 0, 9}, turn);
  EXPECT_EQ(&again, copy.get());
  EXPECT_TRUE(again.active_self());
  EXPECT_EQ(again.position(), (Vec3{-4, 0, 9}));
  EXPECT_TRUE(engine::near(again.rotation(), turn));
  EXPECT_EQ(pool.available(*tpl.root), 0u);
  e.tick(0.25f);
  EXPECT_EQ(take(tpl.journal), (V{"spark:enable", "spark:update", "spark:late"}));
}

TEST(Pool, SpawnUnderAParentUsesTheTemplatesLocalPlacement) {
  Engine e;
  EffectTemplate tpl;
  auto& pool = e.service<Pool>();
  Object& stack = e.create_object("Stack");
  stack.set_position({10, 0, 0});

  Object& copy = pool.spawn(*tpl.root, &stack);
  EXPECT_EQ(copy.parent(), &stack);
  // The parent at (10, 0, 0) plus the template's local (0, 2, 0) gives (10, 2, 0).
  EXPECT_EQ(copy.position(), (Vec3{10, 2, 0}));
  // Dirties the local position and scale so that the checks after the reuse can pass only if the
  // spawn restores them from the template.
  copy.set_local_position({5, 5, 5});
  copy.set_local_scale({3, 3, 3});
  pool.despawn(copy);  // delay 0: at the end of this frame
  EXPECT_TRUE(copy.active_self());
  e.tick(0.25f);
  EXPECT_FALSE(copy.active_self());
  EXPECT_EQ(copy.parent(), nullptr) << "a waiting copy lives at the root, outliving its last parent";

  Object& other = e.create_object("Other");
  // A different parent from the first one, so the copy has to be attached again and cannot merely
  // keep its old link.
  Object& reused = pool.spawn(*tpl.root, &other);
  EXPECT_EQ(&reused, &copy);
  EXPECT_EQ(reused.parent(), &other);
  EXPECT_EQ(reused.local_position(), (Vec3{0, 2, 0}));
  EXPECT_EQ(reused.local_scale(), (Vec3{0.5f, 0.5f, 0.5f}));
}

// The same object serves two uses, so a pending return must be tied to the use it was asked for;
// matching on the object alone would switch off the second user's copy.
TEST(Pool, AReturnAskedForAnEarlierUseIsDropped) {
  Engine e;
  EffectTemplate tpl;
  auto& pool = e.service<Pool>();
  Ref<Object> copy(pool.spawn(*tpl.root, Vec3{}, Quat::identity()));
  pool.despawn(*copy, 1.0f);
  // Due at t = 2.0, while the first return frees the copy at 1.0. It is therefore still queued
  // when the copy is spawned again.
  pool.despawn(*copy, 2.0f);  // a second return for the same use
  tick_until(e, 1.0);
  EXPECT_FALSE(copy->active_self());
  EXPECT_EQ(&pool.spawn(*tpl.root, Vec3{}, Quat::identity()), copy.get());
  // Runs past 2.0, the moment the leftover return would have fired.
  tick_until(e, 2.5);
  EXPECT_TRUE(copy->active_self()) << "the stale return took the copy from its new user";
}

TEST(Pool, CopiesDieWithTheirSceneAndAreNotReused) {
  Engine e;
  // The template is itself a scene object here, so the reload destroys it along with its copies.
  e.register_scene(1, [](Engine& en) { en.create_object("Level").create_child("Spark"); });
  e.load_scene_now(1);
  Object* scene_template = e.find("Level")->find("Spark");
  auto& pool = e.service<Pool>();

  // Two copies cover both states at the moment of the reload: one waiting in the pool, one in use
  // with a return pending. They are held by Ref because a plain reference could not be asked
  // whether its object is still alive.
  Ref<Object> waiting(pool.spawn(*scene_template, Vec3{}, Quat::identity()));
  Ref<Object> in_use(pool.spawn(*scene_template, Vec3{}, Quat::identity()));
  pool.despawn(*waiting);
  e.tick(0.25f);
  ASSERT_TRUE(pool.is_waiting(*waiting));
  // Asked at t = 0.25 and due at 1.25, which the later run to 2.0 passes.
  pool.despawn(*in_use, 1.0f);  // still pending when the scene goes

  e.load_scene(1);
  e.tick(0.25f);
  EXPECT_FALSE(waiting.alive());
  EXPECT_FALSE(in_use.alive());
  tick_until(e, 2.0);  // the pending return finds nothing to return

  // The template has to be looked up again, since the old pointer refers to an object of the
  // unloaded scene.
  Object* new_template = e.find("Level")->find("Spark");
  EXPECT_EQ(pool.available(*new_template), 0u);
  Object& fresh = pool.spawn(*new_template, Vec3{0, 1, 0}, Quat::identity());
  EXPECT_TRUE(fresh.active_in_hierarchy());
  EXPECT_EQ(fresh.position(), (Vec3{0, 1, 0}));
}

TEST(Pool, ACopyDestroyedWithItsParentIsSkipped) {
  Engine e;
  EffectTemplate tpl;
  auto& pool = e.service<Pool>();
  Object& holder = e.create_object("Holder");
  Ref<Object> copy(pool.spawn(*tpl.root, &holder));
  pool.despawn(*copy, 1.0f);
  // Takes the copy down with its parent before the return at t = 1.0 is due, so the pool meets a
  // dead object when that time comes.
  e.destroy(holder);
  tick_until(e, 1.5);
  EXPECT_FALSE(copy.alive());
  EXPECT_EQ(pool.available(*tpl.root), 0u);
  EXPECT_NE(&pool.spawn(*tpl.root, nullptr), nullptr);
}

TEST(Pool, PrewarmedCopiesServeLaterSpawns) {
  Engine e;
  EffectTemplate tpl;
  auto& pool = e.service<Pool>();
  pool.prewarm(*tpl.root, 3);
  EXPECT_EQ(pool.available(*tpl.root), 3u);
  // Counted after the prewarm, so the three waiting copies are already included. A spawn without a
  // parent that built a new copy would raise the number.
  const std::size_t roots = e.roots().size();
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(pool.spawn(*tpl.root, Vec3{}, Quat::identity()).active_self());
  EXPECT_EQ(e.roots().size(), roots) << "spawns made new copies instead of taking the prewarmed ones";
  EXPECT_EQ(pool.available(*tpl.root), 0u);
}

TEST(Pool, DespawningAnObjectThePoolDidNotMakeDestroysIt) {
  Engine e;
  // Has to exist before the despawn, as the warning is logged during that call.
  engine::log::Capture log;
  auto& pool = e.service<Pool>();
  Ref<Object> stray(e.create_object("Stray"));
  pool.despawn(*stray, 0.5f);
  EXPECT_TRUE(log.has(engine::log::Level::Warning, "'Stray' was not spawned by the pool"));
  // The delay of 0.5 holds for foreign objects too: at 0.25 the object still lives, and the second
  // tick destroys it.
  e.tick(0.25f);
  EXPECT_TRUE(stray.alive());
  e.tick(0.25f);
  EXPECT_FALSE(stray.alive());
}

namespace {
/// Notes where its object stands when it is switched on (an effect that starts playing there).
class PlaceProbe : public engine::Component {
  ENGINE_COMPONENT(PlaceProbe)
 public:
  // Points to the test's own vector. The copies carry the same pointer as the template, so all
  // their entries land in one list, in the order they were enabled.
  std::vector<Vec3>* seen = nullptr;
  void on_enable() override { seen->push_back(object().position()); }
};
}  // namespace

TEST(Pool, NewAndReusedCopiesAreInPlaceWhenTheirHooksRun) {
  Engine e;
  std::vector<Vec3> seen;
  auto tpl = Object::make_template("Hit");
  // A place that neither spawn uses. A copy enabled before it was moved would record this one
  // instead of its target.
  tpl->set_local_position({0, 5, 0});
  // The pointer is set after the component is added, which works because adding to a template does
  // not run on_enable; the hook would otherwise follow a null pointer.
  tpl->add_component<PlaceProbe>().seen = &seen;
  auto& pool = e.service<Pool>();
  Object& a = pool.spawn(*tpl, Vec3{1, 0, 2}, Quat::identity());
  // Ticks of 0.02 do not add up exactly in floating point, so the loop runs to 1.55, a little over
  // two ticks beyond the delay.
  pool.despawn(a, 1.5f);
  while (e.time().time < 1.55) e.tick(0.02f);
  ASSERT_TRUE(pool.is_waiting(a));
  Object& b = pool.spawn(*tpl, Vec3{-3, 1, 7}, Quat::identity());
  EXPECT_EQ(&a, &b);
  // Exactly one entry per spawn: neither the template nor the time spent waiting adds one.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(engine::near(seen[0], {1, 0, 2}));
  EXPECT_TRUE(engine::near(seen[1], {-3, 1, 7}));
}
