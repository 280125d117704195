// Animation controllers: speed parameters, transitions, events and their receivers.
#include "platform/animation.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using engine::Animator;
using engine::AnimatorController;
using engine::Engine;
using engine::Object;

namespace {

// A receiver that notes every event with the frame and the animator's state time.
class Receiver : public engine::Component, public engine::AnimationEventReceiver {
  ENGINE_COMPONENT(Receiver)
 public:
  std::vector<std::string> events;
  std::function<void(std::string_view)> also;
  void on_animation_event(std::string_view name) override {
    events.emplace_back(name);
    if (also) also(name);
  }
};

// The hand's shooting set-up: Idle, Shoot (1 s clip, ShootEnable at 0.25, ShootDisable at 0.5, speed
// from "fireSpeed"), Rotate (0.5 s, once, back to Idle when done).
std::shared_ptr<AnimatorController> hand_controller() {
  auto c = std::make_shared<AnimatorController>();
  c->add_float("fireSpeed", 1);
  c->add_trigger("isShoot");
  c->add_trigger("isIdle");
  c->add_trigger("isRotate");
  c->add_bool("running");
  c->add_state("Idle", 1);
  auto& shoot = c->add_state("Shoot", 1);
  shoot.speed_parameter = "fireSpeed";
  shoot.clip.add_event(0.5f, "ShootDisable").add_event(0.25f, "ShootEnable");
  c->add_state("Rotate", 0.5f, false);
  c->add_state("Run", 1);
  c->add_transition(AnimatorController::kAnyState, "Shoot").when_trigger("isShoot");
  c->add_transition(AnimatorController::kAnyState, "Idle").when_trigger("isIdle");
  c->add_transition("Idle", "Rotate").when_trigger("isRotate");
  c->add_transition("Rotate", "Idle").after(1);
  c->add_transition("Idle", "Run").when_bool("running", true);
  c->add_transition("Run", "Idle").when_bool("running", false);
  return c;
}

struct Hand {
  Engine e;
  Object& o = e.create_object("hand");
  Animator& anim = o.add_component<Animator>(hand_controller());
  Receiver& rx = o.add_component<Receiver>();
  void frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) e.tick(dt);
  }
};

}  // namespace

TEST(Animator, TriggersSwitchStatesAndAreConsumed) {
  Hand h;
  EXPECT_EQ(h.anim.current_state(), "Idle");
  h.anim.set_trigger("isShoot");
  h.frames(1);
  EXPECT_EQ(h.anim.current_state(), "Shoot");
  EXPECT_FALSE(h.anim.is_trigger_set("isShoot"));
  EXPECT_NEAR(h.anim.state_time(), 0.02f, 1e-6f);  // the new state plays in the frame it starts
  // From any state, but not into itself: the trigger stays set until a transition takes it.
  h.frames(10);
  h.anim.set_trigger("isShoot");
  h.frames(1);
  EXPECT_NEAR(h.anim.state_time(), 0.24f, 1e-5f);
  EXPECT_TRUE(h.anim.is_trigger_set("isShoot"));
  h.anim.reset_trigger("isShoot");
  h.anim.set_trigger("isIdle");
  h.frames(1);
  EXPECT_EQ(h.anim.current_state(), "Idle");
}

TEST(Animator, BoolConditionsAndExitTimes) {
  Hand h;
  h.anim.set_bool("running", true);
  h.frames(1);
  EXPECT_EQ(h.anim.current_state(), "Run");
  h.anim.set_bool("running", false);
  h.frames(1);
  EXPECT_EQ(h.anim.current_state(), "Idle");

  h.anim.set_trigger("isRotate");
  h.frames(1);
  EXPECT_EQ(h.anim.current_state(), "Rotate");
  h.frames(24);  // 0.5 s played: normalised time 1, the transition waits for the next step
  EXPECT_EQ(h.anim.current_state(), "Rotate");
  EXPECT_NEAR(h.anim.normalized_time(), 1, 1e-4f);
  h.frames(1);
  EXPECT_EQ(h.anim.current_state(), "Idle");
}

TEST(Animator, SpeedParameterScalesPlayAndEventsComeOncePerCycle) {
  Hand h;
  h.anim.set_trigger("isShoot");
  h.anim.set_float("fireSpeed", 2);  // a cycle takes 0.5 s
  h.frames(50);                      // 1 s: two cycles
  EXPECT_EQ(h.rx.events,
            (std::vector<std::string>{"ShootEnable", "ShootDisable", "ShootEnable", "ShootDisable"}));
  EXPECT_NEAR(h.anim.normalized_time(), 2, 1e-4f);
  EXPECT_FLOAT_EQ(h.anim.current_speed(), 2);
  h.anim.set_float("fireSpeed", 0);
  h.rx.events.clear();
  h.frames(50);
  EXPECT_TRUE(h.rx.events.empty());
}

TEST(Animator, LargeFramesRaiseEveryPassedEventOnce) {
  // An event is raised exactly as often as play passed its time: one frame of 3.5 cycles passes
  // ShootEnable (at 0.25 of each cycle) four times.
  struct Case {
    float dt;
    int frames;
    std::size_t enables;
  };
  for (Case c :
       {Case{0.02f, 50, 1}, Case{1.0f, 1, 1}, Case{3.5f, 1, 4}, Case{3.5f, 2, 7}, Case{0.3f, 10, 3}}) {
    Hand h;
    h.anim.set_trigger("isShoot");
    h.frames(c.frames, c.dt);
    std::size_t enables = std::count(h.rx.events.begin(), h.rx.events.end(), "ShootEnable");
    EXPECT_EQ(enables, c.enables) << "dt " << c.dt << " x " << c.frames;
  }
}

TEST(Animator, EventAtTimeZeroFiresWhenTheStateStarts) {
  auto c = std::make_shared<AnimatorController>();
  c->add_trigger("go");
  c->add_state("Idle", 1);
  c->add_state("Fire", 0.1f).clip.add_event(0, "Fire");
  c->add_transition("", "Fire").when_trigger("go");
  Engine e;
  Object& o = e.create_object("gun");
  auto& a = o.add_component<Animator>(c);
  auto& rx = o.add_component<Receiver>();
  a.set_trigger("go");
  e.tick(0.02f);
  EXPECT_EQ(rx.events.size(), 1u);
  for (int i = 0; i < 4; ++i) e.tick(0.02f);  // 0.1 s: the next cycle starts at the next step
  EXPECT_EQ(rx.events.size(), 1u);
  e.tick(0.02f);
  EXPECT_EQ(rx.events.size(), 2u);
}

TEST(Animator, DisabledAnimatorsAndReceiversAreSkippedAndFailuresLogged) {
  Hand h;
  auto& second = h.o.add_component<Receiver>();
  h.rx.also = [](std::string_view) { throw std::runtime_error("receiver broke"); };
  h.anim.set_trigger("isShoot");
  engine::log::Capture logs;
  h.frames(15);  // 0.3 s: ShootEnable
  EXPECT_EQ(second.events, (std::vector<std::string>{"ShootEnable"}));
  EXPECT_TRUE(logs.has(engine::log::Level::Error, "receiver broke"));

  h.rx.set_enabled(false);
  h.anim.set_enabled(false);
  h.frames(50);
  EXPECT_EQ(second.events.size(), 1u);
  EXPECT_NEAR(h.anim.state_time(), 0.3f, 1e-5f);  // frozen while disabled, state kept
  h.anim.set_enabled(true);
  h.frames(11);  // past 0.5 s
  EXPECT_EQ(second.events, (std::vector<std::string>{"ShootEnable", "ShootDisable"}));
  EXPECT_EQ(h.rx.events.size(), 1u);
}

TEST(Animator, AStateChangeInsideAnEventEndsThatFramesEvents) {
  Hand h;
  h.anim.set_trigger("isShoot");
  h.rx.also = [&](std::string_view name) {
    if (name == "ShootEnable") h.anim.play("Idle");
  };
  h.frames(1, 1.0f);  // would pass ShootEnable then ShootDisable
  EXPECT_EQ(h.rx.events, (std::vector<std::string>{"ShootEnable"}));
  EXPECT_EQ(h.anim.current_state(), "Idle");
}

TEST(Animator, UnknownParametersAndKindsWarn) {
  Hand h;
  engine::log::Capture logs;
  h.anim.set_float("speed", 1);
  h.anim.set_trigger("fireSpeed");
  h.anim.play("Dance");
  EXPECT_TRUE(logs.has(engine::log::Level::Warning, "'speed' does not exist"));
  EXPECT_TRUE(logs.has(engine::log::Level::Warning, "'fireSpeed' is not a trigger"));
  EXPECT_TRUE(logs.has(engine::log::Level::Warning, "state 'Dance' does not exist"));
  EXPECT_FLOAT_EQ(h.anim.get_float("fireSpeed"), 1);
}

TEST(Animator, TemplateCopiesShareTheControllerAndPlayOnTheirOwn) {
  Engine e;
  auto tpl = Object::make_template("Model");
  tpl->add_component<Animator>(hand_controller());
  auto& a = *e.instantiate(*tpl).get_component<Animator>();
  auto& b = *e.instantiate(*tpl).get_component<Animator>();
  EXPECT_EQ(a.controller(), b.controller());
  a.set_trigger("isShoot");
  e.tick(0.02f);
  EXPECT_EQ(a.current_state(), "Shoot");
  EXPECT_EQ(b.current_state(), "Idle");
}
