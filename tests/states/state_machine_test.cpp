// The state machine: transitions, names, re-entrant changes and the hooks passed on to the state,
// on a real engine with a state that records its hook calls.
#include "states/state_machine.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"

using Ravelio::Tools::States::State;
using Ravelio::Tools::States::StateMachine;

namespace {

using Journal = std::shared_ptr<std::vector<std::string>>;
using V = std::vector<std::string>;

// Drives a state machine component on a real engine and checks, as text, which hooks its states
// receive and in what order. The states write their hook calls into one journal shared by the
// whole test, and take() returns the entries and empties it. Tests therefore also call take() just
// to drop the entries of their setup. Frame hooks are set off by ticks, pointer hooks by direct
// calls, and volume and contact hooks both ways. Because several machines can write to the same
// journal, it also shows the order of calls between them.
std::vector<std::string> take(const Journal& j) {
  auto out = *j;
  // The vector is emptied in place and not replaced, since the states hold shares of this same
  // vector and go on writing to it.
  j->clear();
  return out;
}

// Records "<label>:<Hook>" for every hook; optional actions run inside OnStart / OnUpdate / OnStop.
class Recording : public State {
 public:
  Recording(Journal journal, std::string label) : journal_(std::move(journal)), label_(std::move(label)) {}

  // A test sets these to run code from inside a hook, such as a nested ChangeState or a throw.
  // Left empty, they do nothing.
  std::function<void()> onStart, onUpdate, onStop;
  // Only the address is kept, to compare it with the object that was handed in; it is not read
  // through.
  const void* lastArgument = nullptr;

  void OnStart() override { note("OnStart", onStart); }
  void OnUpdate() override { note("OnUpdate", onUpdate); }
  void OnStop() override { note("OnStop", onStop); }
  // Overriding this hook and OnLateFrame is what declares them: ForwardedFrameHooks reports both
  // flags for this class and none for Quiet below.
  void OnPhysicsStep() override { note("OnPhysicsStep"); }
  void OnLateFrame() override { note("OnLateFrame"); }
  void OnVolumeEnter(engine::Collider& other) override { note_arg("OnVolumeEnter", other.object(), &other); }
  void OnVolumeStay(engine::Collider& other) override { note_arg("OnVolumeStay", other.object(), &other); }
  void OnVolumeExit(engine::Collider& other) override { note_arg("OnVolumeExit", other.object(), &other); }
  void OnContactEnter(const engine::Contact& c) override { note_arg("OnContactEnter", c.other_object(), &c); }
  void OnContactStay(const engine::Contact& c) override { note_arg("OnContactStay", c.other_object(), &c); }
  void OnContactExit(const engine::Contact& c) override { note_arg("OnContactExit", c.other_object(), &c); }
  void OnMachineDisabled() override { note("OnMachineDisabled"); }
  void OnMachineDestroyed() override { note("OnMachineDestroyed"); }
  void OnTouchDown() override { note("OnTouchDown"); }
  void OnTouchDrag() override { note("OnTouchDrag"); }
  void OnTouchEnter() override { note("OnTouchEnter"); }
  void OnTouchExit() override { note("OnTouchExit"); }
  void OnTouchOver() override { note("OnTouchOver"); }
  void OnTouchUp() override { note("OnTouchUp"); }
  void OnTouchClick() override { note("OnTouchClick"); }

 private:
  // The hook with the other object's name; `argument` is the address the hook received.
  void note_arg(const char* hook, const engine::Object& other, const void* argument) {
    journal_->push_back(label_ + ":" + hook + "(" + other.name() + ")");
    lastArgument = argument;
  }
  void note(const char* hook, const std::function<void()>& action = {}) {
    // The entry is written before the action runs, so a change made by the action appears after
    // it, and a hook that throws is still recorded.
    journal_->push_back(label_ + ":" + hook);
    if (action) action();
  }
  Journal journal_;
  std::string label_;
};

namespace hand {
// Idle and Move differ only in the class name they report; the recording comes from the base.
class Idle : public Recording {
  RAVELIO_STATE(Idle)
 public:
  using Recording::Recording;
};
class Move : public Recording {
  RAVELIO_STATE(Move)
 public:
  using Recording::Recording;
};
}  // namespace hand

namespace battery {
// Has the same class name as hand::Idle in another namespace, to show that the namespace is not
// part of a state's name.
class Idle : public Recording {
  RAVELIO_STATE(Idle)
 public:
  using Recording::Recording;
};
}  // namespace battery

// A concrete machine; like the game's machines it may build its first state before the first frame.
class TestMachine : public StateMachine {
  ENGINE_COMPONENT(TestMachine)
 public:
  std::function<void(TestMachine&)> firstState;
  // Runs in the machine's first frame, before the first physics step. Without `firstState` the
  // machine stays without a state until a test changes it.
  void on_start() override {
    if (firstState) firstState(*this);
  }
};

// The order of the members matters: `o` and `m` refer to objects the engine owns, so `e` must be
// built before them. `j` goes before the engine does, but the states hold their own shares of the
// journal and can still write to it while the engine is torn down.
struct Fixture : ::testing::Test {
  engine::Engine e;
  Journal j = std::make_shared<std::vector<std::string>>();
  engine::Object& o = e.create_object("m");
  TestMachine& m = o.add_component<TestMachine>();

  std::shared_ptr<Recording> idle(const std::string& label) { return std::make_shared<hand::Idle>(j, label); }
  std::shared_ptr<Recording> move(const std::string& label) { return std::make_shared<hand::Move>(j, label); }
};

using StateMachineTest = Fixture;

TEST_F(StateMachineTest, FreshMachineHasNoStateAndForwardsNothing) {
  EXPECT_FALSE(m.StateName().has_value());
  EXPECT_EQ(m.CurrentStateName(), "Empty");
  EXPECT_EQ(m.PrevStateName(), "Empty");
  e.tick(0.02f);
  // With no state set, a hook, a revert and a change to no state must all pass without effect.
  m.on_pointer_click();
  m.RevertState();
  m.ChangeState(nullptr);
  EXPECT_EQ(m.currentState, nullptr);
  EXPECT_EQ(m.previousState, nullptr);
  EXPECT_EQ(m.CurrentStateName(), "Empty");
}

// Each case runs a sequence of operations on states A, B (class Move) and A2 (a second object of
// A's class Idle): a label changes to that state, "none" changes to no state, "revert" reverts.
struct TransitionCase {
  const char* name;
  V ops;
  V journal;
  const char* current;   // label of currentState, "-" for none
  const char* previous;  // label of previousState, "-" for none
};

TEST_F(StateMachineTest, Transitions) {
  // A change stops the current state, starts the new one and keeps the old one as previous; a
  // change to the current object does nothing. Reverting uses up the previous state: after A, B,
  // revert both fields hold A and B is forgotten, so a second revert stops and starts A again.
  // With no previous state, a revert stops A and leaves both fields empty.
  const TransitionCase cases[] = {
      {"first change", {"A"}, {"A:OnStart"}, "A", "-"},
      {"same object again", {"A", "A"}, {"A:OnStart"}, "A", "-"},
      {"none while empty", {"none"}, {}, "-", "-"},
      {"A to B", {"A", "B"}, {"A:OnStart", "A:OnStop", "B:OnStart"}, "B", "A"},
      {"fresh object of the same class", {"A", "A2"}, {"A:OnStart", "A:OnStop", "A2:OnStart"}, "A2", "A"},
      {"to none", {"A", "none"}, {"A:OnStart", "A:OnStop"}, "-", "A"},
      {"to none and back", {"A", "none", "revert"}, {"A:OnStart", "A:OnStop", "A:OnStart"}, "A", "A"},
      {"revert",
       {"A", "B", "revert"},
       {"A:OnStart", "A:OnStop", "B:OnStart", "B:OnStop", "A:OnStart"},
       "A",
       "A"},
      {"revert twice",
       {"A", "B", "revert", "revert"},
       {"A:OnStart", "A:OnStop", "B:OnStart", "B:OnStop", "A:OnStart", "A:OnStop", "A:OnStart"},
       "A",
       "A"},
      {"revert without previous", {"A", "revert"}, {"A:OnStart", "A:OnStop"}, "-", "-"},
      {"revert on an empty machine", {"revert"}, {}, "-", "-"},
      {"previous replaced",
       {"A", "B", "A2"},
       {"A:OnStart", "A:OnStop", "B:OnStart", "B:OnStop", "A2:OnStart"},
       "A2",
       "B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh machine on the same object. The machines of earlier cases stay there
    // but write nothing, as no frame is run in this test.
    auto& machine = o.add_component<TestMachine>();
    // A and A2 are two objects of one class, so the cases show that states are told apart by
    // object and not by class.
    std::map<std::string, std::shared_ptr<State>> states{
        {"A", idle("A")}, {"B", move("B")}, {"A2", idle("A2")}};
    for (const auto& op : c.ops) {
      if (op == "revert")
        machine.RevertState();
      else if (op == "none")
        machine.ChangeState(nullptr);
      else
        machine.ChangeState(states.at(op));
    }
    EXPECT_EQ(take(j), c.journal);
    // Finds the label by comparing pointers. "?" would mean a state that is not in the map, and
    // "-" means none.
    auto label = [&](const std::shared_ptr<State>& s) -> std::string {
      for (auto& [k, v] : states)
        if (v == s) return k;
      return s ? "?" : "-";
    };
    EXPECT_EQ(label(machine.currentState), c.current);
    EXPECT_EQ(label(machine.previousState), c.previous);
  }
}

TEST_F(StateMachineTest, NamesReportTheClassWithoutNamespace) {
  m.ChangeState(idle("a"));
  EXPECT_EQ(m.StateName(), std::optional<std::string>("Idle"));
  EXPECT_EQ(m.CurrentStateName(), "Idle");
  EXPECT_EQ(m.PrevStateName(), "Empty");
  m.ChangeState(move("b"));
  EXPECT_EQ(m.StateName(), std::optional<std::string>("Move"));
  EXPECT_EQ(m.PrevStateName(), "Idle");

  // Another machine's state of the same class name reads the same.
  auto& other = e.create_object("battery").add_component<TestMachine>();
  other.ChangeState(std::make_shared<battery::Idle>(j, "c"));
  EXPECT_EQ(other.StateName(), std::optional<std::string>("Idle"));

  m.ChangeState(nullptr);
  EXPECT_FALSE(m.StateName().has_value());
  EXPECT_EQ(m.CurrentStateName(), "Empty");
  // Changing to no state still moves the old state to previous, so its name stays available.
  EXPECT_EQ(m.PrevStateName(), "Move");
}

TEST_F(StateMachineTest, DroppedStatesAreReleasedWithoutCalls) {
  auto sa = idle("A");
  std::weak_ptr<State> a = sa;
  // The test gives up its own share here, so from now on only the machine keeps A alive and the
  // weak pointer can tell when it lets go.
  m.ChangeState(std::move(sa));
  m.ChangeState(move("B"));
  m.ChangeState(move("C"));  // A, the old previous state, is let go
  EXPECT_TRUE(a.expired());
  // A has no entry after its OnStop: being released calls no hook.
  EXPECT_EQ(take(j), (V{"A:OnStart", "A:OnStop", "B:OnStart", "B:OnStop", "C:OnStart"}));
}

// --- re-entrant changes ------------------------------------------------------------------------

TEST_F(StateMachineTest, ChangeFromOnStartRunsCompletely) {
  auto a = idle("A"), b = move("B"), c = idle("C");
  m.ChangeState(a);
  // B is already the current state while its OnStart runs, so the nested change stops B and leaves
  // it as the previous state.
  b->onStart = [&] { m.ChangeState(c); };
  m.ChangeState(b);
  EXPECT_EQ(take(j), (V{"A:OnStart", "A:OnStop", "B:OnStart", "B:OnStop", "C:OnStart"}));
  EXPECT_EQ(m.currentState, c);
  EXPECT_EQ(m.previousState, b);
}

TEST_F(StateMachineTest, ChangeFromOnStopIsOverriddenByTheOuterChange) {
  auto a = idle("A"), b = move("B"), c = idle("C");
  m.ChangeState(a);
  take(j);
  bool once = false;
  a->onStop = [&] {
    // The nested change calls A's OnStop a second time, as A is still current. Without this flag
    // each call would start another change and the recursion would not end.
    if (once) return;
    once = true;
    m.ChangeState(c);  // stops A (nested), installs C; the outer call then installs B over it
  };
  m.ChangeState(b);
  EXPECT_EQ(take(j), (V{"A:OnStop", "A:OnStop", "C:OnStart", "B:OnStart"}));
  EXPECT_EQ(m.currentState, b);
  EXPECT_EQ(m.previousState, c);  // what the inner call left current; C was never stopped
}

TEST_F(StateMachineTest, ChangeFromOnUpdateFreesTheRunningStateSafely) {
  std::weak_ptr<State> first;
  m.firstState = [&](TestMachine& machine) {
    auto a = idle("A");
    a->onUpdate = [&machine, this] { machine.ChangeState(move("B")); };
    // Held weakly, so that the test itself does not keep A alive.
    first = a;
    machine.ChangeState(std::move(a));
  };
  e.tick(0.02f);  // A starts before the first frame, its first OnUpdate replaces it
  // B takes over in the middle of the frame: it gets the late-frame call of that same frame, but
  // no update until the next one.
  EXPECT_EQ(take(j),
            (V{"A:OnStart", "A:OnPhysicsStep", "A:OnUpdate", "A:OnStop", "B:OnStart", "B:OnLateFrame"}));
  // A was still kept as the previous state, so the action that replaced it could finish. This
  // second change pushes A out, and only then is it freed.
  m.ChangeState(move("C"));
  EXPECT_TRUE(first.expired());
  EXPECT_EQ(m.PrevStateName(), "Move");
}

// --- hooks passed on ---------------------------------------------------------------------------

TEST_F(StateMachineTest, FrameHooksReachTheCurrentStateInFrameOrder) {
  m.firstState = [this](TestMachine& machine) { machine.ChangeState(idle("A")); };
  e.tick(0.02f);
  EXPECT_EQ(take(j), (V{"A:OnStart", "A:OnPhysicsStep", "A:OnUpdate", "A:OnLateFrame"}));
  // A frame of 0.04 seconds holds two physics steps of 0.02, but still one update and one
  // late-frame call.
  e.tick(0.04f);  // two physics steps in one frame
  EXPECT_EQ(take(j), (V{"A:OnPhysicsStep", "A:OnPhysicsStep", "A:OnUpdate", "A:OnLateFrame"}));
  m.ChangeState(move("B"));
  take(j);
  e.tick(0.02f);
  EXPECT_EQ(take(j), (V{"B:OnPhysicsStep", "B:OnUpdate", "B:OnLateFrame"}));
}

// Declares only the required hooks: the machine leaves the physics-step and after-frame lists
// while it is current, and joins them again with the next state that declares them.
class Quiet : public State {
  RAVELIO_STATE(Quiet)
 public:
  explicit Quiet(Journal journal) : journal_(std::move(journal)) {}
  void OnStart() override {}
  // The only hook that writes to the journal, so a frame with this state leaves a single entry.
  void OnUpdate() override { journal_->push_back("Q:OnUpdate"); }
  void OnStop() override {}

 private:
  Journal journal_;
};

TEST_F(StateMachineTest, TheMachineVisitsThePhasesItsStateDeclares) {
  EXPECT_EQ(Quiet(j).ForwardedFrameHooks(), 0u);
  // The flags follow from the hooks a state's class declares, before the state is given to any
  // machine.
  EXPECT_EQ(idle("A")->ForwardedFrameHooks(), State::kForwardsPhysicsStep | State::kForwardsLateFrame);
  m.firstState = [this](TestMachine& machine) { machine.ChangeState(std::make_shared<Quiet>(j)); };
  e.tick(0.02f);
  EXPECT_EQ(take(j), (V{"Q:OnUpdate"}));
  m.ChangeState(idle("A"));
  take(j);
  e.tick(0.02f);
  // The calls must be back in the very next frame after the change, with none missed.
  EXPECT_EQ(take(j), (V{"A:OnPhysicsStep", "A:OnUpdate", "A:OnLateFrame"}));
  // A state set without ChangeState is noticed at the machine's next frame call.
  m.currentState = std::make_shared<Quiet>(j);
  e.tick(0.02f);
  // The second frame runs after the machine has noticed the directly set state. The change to B
  // below then shows that it can join the phases again from there.
  e.tick(0.02f);
  EXPECT_EQ(take(j), (V{"Q:OnUpdate", "Q:OnUpdate"}));
  m.ChangeState(move("B"));
  take(j);
  e.tick(0.02f);
  EXPECT_EQ(take(j), (V{"B:OnPhysicsStep", "B:OnUpdate", "B:OnLateFrame"}));
}

TEST_F(StateMachineTest, PointerHooksMapToTouchHooks) {
  m.ChangeState(idle("A"));
  take(j);
  // Each row pairs a pointer hook of the machine with the touch hook it must call. The hooks are
  // called directly, so no pointer input is simulated, and a new hook needs a row of its own here.
  const std::pair<void (StateMachine::*)(), const char*> cases[] = {
      {&StateMachine::on_pointer_down, "A:OnTouchDown"},   {&StateMachine::on_pointer_drag, "A:OnTouchDrag"},
      {&StateMachine::on_pointer_enter, "A:OnTouchEnter"}, {&StateMachine::on_pointer_exit, "A:OnTouchExit"},
      {&StateMachine::on_pointer_over, "A:OnTouchOver"},   {&StateMachine::on_pointer_up, "A:OnTouchUp"},
      {&StateMachine::on_pointer_click, "A:OnTouchClick"},
  };
  for (auto& [hook, expected] : cases) {
    (m.*hook)();
    EXPECT_EQ(take(j), (V{expected}));
  }
}

// The machine hands the physics facility's argument to the state unchanged (the same object).
TEST_F(StateMachineTest, VolumeAndContactHooksPassTheirArgumentOn) {
  auto a = idle("A");
  m.ChangeState(a);
  take(j);
  auto& other = e.create_object("other");
  auto& volume = other.add_component<engine::BoxCollider>();
  engine::Contact contact;
  // Only the collider is filled in; the other object's name in the journal is reached through it.
  contact.other_collider = &volume;

  const std::pair<void (StateMachine::*)(engine::Collider&), const char*> volumeCases[] = {
      {&StateMachine::on_volume_enter, "A:OnVolumeEnter(other)"},
      {&StateMachine::on_volume_stay, "A:OnVolumeStay(other)"},
      {&StateMachine::on_volume_exit, "A:OnVolumeExit(other)"},
  };
  for (auto& [hook, expected] : volumeCases) {
    (m.*hook)(volume);
    EXPECT_EQ(take(j), (V{expected}));
    // Comparing addresses shows that the state got the very object passed in and not a copy.
    EXPECT_EQ(a->lastArgument, &volume);
  }
  const std::pair<void (StateMachine::*)(const engine::Contact&), const char*> contactCases[] = {
      {&StateMachine::on_contact_enter, "A:OnContactEnter(other)"},
      {&StateMachine::on_contact_stay, "A:OnContactStay(other)"},
      {&StateMachine::on_contact_exit, "A:OnContactExit(other)"},
  };
  for (auto& [hook, expected] : contactCases) {
    (m.*hook)(contact);
    EXPECT_EQ(take(j), (V{expected}));
    EXPECT_EQ(a->lastArgument, &contact);
  }
  m.ChangeState(nullptr);
  take(j);
  // With no current state the events must be dropped; A, now the previous state, must not get them
  // either.
  m.on_volume_enter(volume);
  m.on_contact_enter(contact);
  EXPECT_TRUE(j->empty());
}

// The same through the physics facility: a trigger volume on the machine passes a coin, and a body
// on another machine runs into a wall.
TEST_F(StateMachineTest, PhysicsEventsReachTheCurrentState) {
  // Takes the whole journal and keeps the entries that contain `kind`. The rest is lost, so only
  // one kind can be read per frame.
  auto only = [this](const char* kind) {
    V out;
    for (auto& entry : take(j))
      if (entry.find(kind) != std::string::npos) out.push_back(entry);
    return out;
  };
  o.add_component<engine::Rigidbody>().set_kinematic(true);
  o.add_component<engine::BoxCollider>().set_trigger(true);
  e.create_object("coin").set_position({0, 0, 3.5f});
  e.find("coin")->add_component<engine::BoxCollider>();
  m.ChangeState(idle("A"));
  V volume;
  // The coin lies at 3.5, so the machine is nearest to it at 3 and at 4, half a unit away on
  // either side: it enters at 3, stays at 4 and has left at 5. Each event therefore comes once.
  for (int z = 0; z <= 6; ++z) {
    o.set_position({0, 0, float(z)});
    e.tick(0.02f);
    for (auto& entry : only("Volume")) volume.push_back(entry);
  }
  EXPECT_EQ(volume, (V{"A:OnVolumeEnter(coin)", "A:OnVolumeStay(coin)", "A:OnVolumeExit(coin)"}));

  auto& runner = e.create_object("runner");
  auto& body = runner.add_component<engine::Rigidbody>();
  // Without gravity the body keeps to a straight line towards the wall.
  body.set_use_gravity(false);
  runner.add_component<engine::BoxCollider>();
  auto& rm = runner.add_component<TestMachine>();
  rm.ChangeState(move("B"));
  auto& wall = e.create_object("wall");
  wall.set_position({20, 0, 2});
  wall.add_component<engine::BoxCollider>();
  // Everything in this half stands at x = 20, away from the coin and the first machine, so the two
  // halves do not touch.
  runner.set_position({20, 0, 0});
  // At speed 10 a frame of 0.02 seconds moves the body 0.2, so the ten frames below could cover
  // the 2 units between the centres. The boxes meet before that.
  body.set_velocity({0, 0, 10});
  take(j);
  V contact;
  for (int i = 0; i < 10; ++i) {
    e.tick(0.02f);
    for (auto& entry : only("Contact")) contact.push_back(entry);
  }
  // The number of stay events is left open; two entries are the least for which the first and the
  // last are different events.
  ASSERT_GE(contact.size(), 2u);
  EXPECT_EQ(contact.front(), "B:OnContactEnter(wall)");
  EXPECT_EQ(contact.back(), "B:OnContactStay(wall)");
  // Moving away must end the contact with one exit, and with no further stay in either of the two
  // frames.
  body.set_velocity({0, 0, -10});
  e.tick(0.02f);
  e.tick(0.02f);
  EXPECT_EQ(only("Contact"), (V{"B:OnContactExit(wall)"}));
}

TEST_F(StateMachineTest, DisablingTheMachineTellsTheState) {
  m.ChangeState(idle("A"));
  e.tick(0.02f);
  take(j);
  // The state is told within this call, without waiting for a frame.
  m.set_enabled(false);
  EXPECT_EQ(take(j), (V{"A:OnMachineDisabled"}));
  e.tick(0.02f);
  EXPECT_TRUE(j->empty());  // a disabled machine passes on no frame calls
  m.set_enabled(true);
  e.tick(0.02f);
  // The state was kept while the machine was disabled, so it goes on without a new OnStart.
  EXPECT_EQ(take(j), (V{"A:OnPhysicsStep", "A:OnUpdate", "A:OnLateFrame"}));
  // Switching off the whole object reaches the state in the same way as disabling the machine.
  o.set_active(false);
  EXPECT_EQ(take(j), (V{"A:OnMachineDisabled"}));
}

TEST_F(StateMachineTest, DestroyingTheMachineDoesNotStopItsState) {
  auto a = idle("A");
  m.ChangeState(a);
  e.tick(0.02f);
  take(j);
  e.destroy(m);
  e.tick(0.02f);  // the destruction takes effect at the end of the frame
  // The last frame still runs in full, then come the two machine hooks. There is no OnStop, so a
  // state that must clean up has to do it in OnMachineDisabled or OnMachineDestroyed.
  EXPECT_EQ(take(j), (V{"A:OnPhysicsStep", "A:OnUpdate", "A:OnLateFrame", "A:OnMachineDisabled",
                        "A:OnMachineDestroyed"}));
  EXPECT_EQ(a.use_count(), 1);  // the machine's memory is gone, and its hold on the state with it
}

TEST_F(StateMachineTest, DestroyedWithItsObjectAndWithTheScene) {
  auto& child = o.create_child("child");
  auto& inner = child.add_component<TestMachine>();
  inner.ChangeState(move("B"));
  m.ChangeState(idle("A"));
  take(j);
  // Takes effect at once, so `o`, `m`, `child` and `inner` refer to destroyed objects from here on
  // and must not be used below.
  e.destroy_immediate(o);
  // Every machine in the tree is disabled before the first is destroyed, and in both rounds the
  // parent comes before its child.
  EXPECT_EQ(take(j), (V{"A:OnMachineDisabled", "B:OnMachineDisabled", "A:OnMachineDestroyed",
                        "B:OnMachineDestroyed"}));

  e.register_scene(1, [this](engine::Engine& engine) {
    auto& machine = engine.create_object("scene machine").add_component<TestMachine>();
    machine.ChangeState(idle("S"));
  });
  e.load_scene_now(1);
  // Loading the same scene again destroys the old machine before the new one is built: the journal
  // shows the old state's end before the second OnStart.
  e.load_scene_now(1);
  EXPECT_EQ(take(j), (V{"S:OnStart", "S:OnMachineDisabled", "S:OnMachineDestroyed", "S:OnStart"}));
}

TEST_F(StateMachineTest, CopiesStartWithoutStates) {
  // The label is taken from the machine's object, so the entries of the original and of its copy
  // can be told apart.
  m.firstState = [this](TestMachine& machine) { machine.ChangeState(idle(machine.object().name())); };
  e.tick(0.02f);
  // The copy takes over the `firstState` function but neither the current nor the previous state.
  auto& copy = e.instantiate(o);
  auto* cm = copy.get_component<TestMachine>();
  ASSERT_NE(cm, nullptr);
  EXPECT_EQ(cm->CurrentStateName(), "Empty");
  EXPECT_EQ(cm->PrevStateName(), "Empty");
  take(j);
  e.tick(0.02f);  // the copy builds its own first state; the original keeps its own
  // The copy starts before the physics step, and then each phase visits the original first and the
  // copy second, rather than one machine finishing its whole frame before the other.
  EXPECT_EQ(take(j), (V{"m(Clone):OnStart", "m:OnPhysicsStep", "m(Clone):OnPhysicsStep", "m:OnUpdate",
                        "m(Clone):OnUpdate", "m:OnLateFrame", "m(Clone):OnLateFrame"}));
  EXPECT_NE(cm->currentState, m.currentState);
}

TEST_F(StateMachineTest, ThrowingStateHookIsLoggedAndTheFrameGoesOn) {
  auto a = idle("A");
  a->onUpdate = [] { throw std::runtime_error("bad value"); };
  m.ChangeState(a);
  take(j);
  engine::log::Capture capture;
  e.tick(0.02f);
  // The exception ends only that one call: the state stays current and still gets the late-frame
  // call of the same frame.
  EXPECT_EQ(take(j), (V{"A:OnPhysicsStep", "A:OnUpdate", "A:OnLateFrame"}));
  EXPECT_TRUE(capture.has(engine::log::Level::Error, "on_update of TestMachine on 'm' failed: bad value"));
}

// Inherits the name of hand::Idle without declaring its own, which is the mistake the test below
// provokes.
class Unnamed : public hand::Idle {
 public:
  using hand::Idle::Idle;
};

TEST(StateDeathTest, DerivedStateWithoutItsOwnNameIsCaught) {
  Unnamed s(std::make_shared<std::vector<std::string>>(), "u");
  // The death test runs the call in a child process, so the abort does not end the test program.
  // The cast discards the result, as only the message matters.
  EXPECT_DEATH((void)s.ClassName(), "lacks its own RAVELIO_STATE");
}

}  // namespace
