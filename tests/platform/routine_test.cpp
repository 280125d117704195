// Resumable routines and delayed calls.
#include <gtest/gtest.h>

#include "platform/engine.hpp"

using namespace engine;

namespace {
class Host : public Component {
  ENGINE_COMPONENT(Host)
};

Routine counter(std::vector<std::string>* log, const Time* t) {
  log->push_back("begin");
  co_await wait_frame();
  log->push_back("frame " + std::to_string(t->frame_count));
  co_await wait_seconds(0.1f);
  log->push_back("after 0.1 at frame " + std::to_string(t->frame_count));
}

struct Tracker {
  bool* destroyed;
  ~Tracker() { *destroyed = true; }
};

Routine forever(int* steps, bool* destroyed) {
  Tracker t{destroyed};
  for (;;) {
    ++*steps;
    co_await wait_frame();
  }
}

Routine failing() {
  co_await wait_frame();
  throw std::runtime_error("broken routine");
}
}  // namespace

TEST(Routines, RunAtOnceToFirstWaitThenResumeOnScaledTime) {
  Engine e;
  auto& h = e.create_object("h").add_component<Host>();
  std::vector<std::string> log;
  h.start_routine(counter(&log, &e.time()));
  EXPECT_EQ(log, std::vector<std::string>{"begin"});
  e.tick(0.02f);  // frame 1
  EXPECT_EQ(log.back(), "frame 1");
  for (int i = 0; i < 4; ++i) e.tick(0.02f);  // 0.08 s since the wait
  EXPECT_EQ(log.size(), 2u);
  e.tick(0.02f);  // frame 6: 0.1 s
  EXPECT_EQ(log.back(), "after 0.1 at frame 6");
}

TEST(Routines, EndWhenTheirComponentIsDestroyed) {
  Engine e;
  auto& o = e.create_object("o");
  auto& h = o.add_component<Host>();
  int steps = 0;
  bool destroyed = false;
  h.start_routine(forever(&steps, &destroyed));
  e.tick(0.02f);
  e.tick(0.02f);
  EXPECT_EQ(steps, 3);
  e.destroy(o);
  e.tick(0.02f);
  EXPECT_TRUE(destroyed);  // frame released, locals destroyed
  e.tick(0.02f);
  EXPECT_EQ(steps, 4);
}

TEST(Routines, StopAllAndErrors) {
  Engine e;
  auto& h = e.create_object("Lamp").add_component<Host>();
  int steps = 0;
  bool destroyed = false;
  h.start_routine(forever(&steps, &destroyed));
  h.stop_all_routines();
  EXPECT_TRUE(destroyed);
  log::Capture cap;
  h.start_routine(failing());
  e.tick(0.02f);
  EXPECT_TRUE(cap.has(log::Level::Error, "routine of Host on 'Lamp' failed: broken routine"));
}

TEST(DelayedCalls, RunOnceDueAndNeverAfterTheComponentIsGone) {
  Engine e;
  auto& o = e.create_object("o");
  auto& h = o.add_component<Host>();
  int calls = 0;
  h.invoke([&] { ++calls; }, 0.05f);
  e.tick(0.02f);
  e.tick(0.02f);
  EXPECT_EQ(calls, 0);
  e.tick(0.02f);
  EXPECT_EQ(calls, 1);
  e.tick(0.02f);
  EXPECT_EQ(calls, 1);
  h.invoke([&] { ++calls; }, 0.02f);
  e.destroy(o);
  e.tick(0.02f);  // destroyed at the end of this frame, but the call was due first
  EXPECT_EQ(calls, 2);
  auto& h2 = e.create_object("p").add_component<Host>();
  h2.invoke([&] { ++calls; }, 0.04f);
  h2.cancel_invokes();
  e.tick(0.05f);
  EXPECT_EQ(calls, 2);
}

namespace {
// Stops (or destroys) its own component before its first wait, then would go on.
Routine stops_itself(Component* self, Engine* e, bool destroy_object, int* after) {
  if (destroy_object) {
    e->destroy_immediate(self->object());
  } else {
    self->stop_all_routines();
  }
  co_await wait_frame();
  ++*after;
}

// Starts a routine on another component that stops this one while it runs.
Routine stopper(Component* victim, int* after) {
  victim->stop_all_routines();
  co_await wait_frame();
  ++*after;
}
Routine starts_stopper(Component* self, Component* other, int* after_outer, int* after_inner) {
  co_await wait_frame();
  other->start_routine(stopper(self, after_inner));
  co_await wait_frame();
  ++*after_outer;
}
}  // namespace

TEST(Routines, StoppedOrDestroyedWhileTheyRunEndAtTheirNextWait) {
  // The code before the wait runs to its end; nothing after it runs, and the frame is freed once.
  for (bool destroy_object : {false, true}) {
    Engine e;
    auto& h = e.create_object("h").add_component<Host>();
    int after = 0;
    h.start_routine(stops_itself(&h, &e, destroy_object, &after));
    e.tick(0.02f);
    e.tick(0.02f);
    EXPECT_EQ(after, 0) << "destroy_object " << destroy_object;
  }
  // A routine that is resumed and starts one which stops the first.
  Engine e;
  auto& a = e.create_object("a").add_component<Host>();
  auto& b = e.create_object("b").add_component<Host>();
  int after_outer = 0, after_inner = 0;
  a.start_routine(starts_stopper(&a, &b, &after_outer, &after_inner));
  for (int i = 0; i < 4; ++i) e.tick(0.02f);
  EXPECT_EQ(after_outer, 0);
  EXPECT_EQ(after_inner, 1);
}

TEST(DelayedCallsAndRoutines, GoOnWhileTheObjectIsInactiveAndEndWhenItIsDestroyed) {
  // A delayed call or routine of a component whose object is deactivated meanwhile still runs (a piece
  // or a stack that is hidden keeps its scheduled step); destruction ends both.
  Engine e;
  auto& o = e.create_object("o");
  auto& h = o.add_component<Host>();
  int calls = 0, steps = 0;
  bool destroyed = false;
  h.invoke([&] { ++calls; }, 0.05f);
  h.start_routine(forever(&steps, &destroyed));
  o.set_active(false);
  for (int i = 0; i < 3; ++i) e.tick(0.02f);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(steps, 4);
  h.invoke([&] { ++calls; }, 0.05f);
  e.destroy(o, 0.03f);  // gone at the end of the second frame from now
  for (int i = 0; i < 4; ++i) e.tick(0.02f);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(steps, 6);
}

namespace {
Routine frames(int n) {
  for (int i = 0; i < n; ++i) co_await wait_frame();
}
Routine no_wait() { co_return; }
}  // namespace

TEST(Routines, HandleSaysWhetherTheRoutineStillRuns) {
  Engine e;
  auto& h = e.create_object("h").add_component<Host>();
  RoutineHandle none;
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(none.running());
  RoutineHandle at_once = h.start_routine(no_wait());  // ended within the call: set, not running
  EXPECT_FALSE(at_once.empty());
  EXPECT_FALSE(at_once.running());

  RoutineHandle two = h.start_routine(frames(2));
  EXPECT_TRUE(two.running());
  e.tick(0.02f);
  EXPECT_TRUE(two.running());
  e.tick(0.02f);
  EXPECT_FALSE(two.running());
  EXPECT_FALSE(two.empty());

  RoutineHandle stopped = h.start_routine(frames(100));
  RoutineHandle copied(stopped);  // copies belong to no routine
  EXPECT_TRUE(copied.empty());
  h.stop_all_routines();
  EXPECT_FALSE(stopped.running());

  RoutineHandle orphan = h.start_routine(frames(100));
  e.destroy(h.object());
  e.tick(0.02f);
  EXPECT_FALSE(orphan.running());
}
