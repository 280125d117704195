// Each engine owns its handles, its random source and its services: engines on two threads play
// the same seed exactly as one alone, handles name their world, and a world that ends takes its
// handles with it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/engine.hpp"
#include "platform/engine_local.hpp"
#include "platform/physics.hpp"
#include "platform/random.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"

using engine::Engine;
using engine::Object;
using engine::Vec3;

namespace {
constexpr float kFrame = 1.0f / 60;

// Wanders at random and counts the volumes it meets.
class Wanderer : public engine::Component {
  ENGINE_COMPONENT(Wanderer)
 public:
  std::vector<float>* trace = nullptr;
  engine::Ref<Object> spawn_template;
  int met = 0;
  void on_update() override {
    Vec3 p = object().position();
    p.x += engine::random::range(-0.2f, 0.2f);
    p.z += engine::random::range(0.0f, 0.3f);
    object().set_position(p);
    if (engine::random::range(0, 20) == 0 && spawn_template) {
      Object& copy = engine()->instantiate(*spawn_template, p + Vec3{0, 0, 2}, {});
      engine::tweens(*engine()).shake_position(copy, 0.3f, Vec3{0.2f, 0.2f, 0.2f}, 10, 90);
      engine()->destroy(copy, 0.5f);
    }
  }
  void on_volume_enter(engine::Collider& other) override {
    ++met;
    trace->push_back(other.object().position().z);
  }
};

// A real scene with randomness in game code, tweens (shakes draw their own randomness), copies of a
// template, deferred destructions and trigger events; returns what it saw, frame by frame.
std::vector<float> play(std::uint64_t seed, int frames) {
  Engine e(engine::EngineConfig{{}, {}, seed});
  std::vector<float> trace;
  auto tpl = Object::make_template("Crate");
  tpl->add_component<engine::BoxCollider>(Vec3{0.5f, 0.5f, 0.5f}).set_trigger(true);
  for (int i = 0; i < 30; ++i) {
    Object& crate = e.instantiate(*tpl, Vec3{engine::random::range(-2.0f, 2.0f), 0, 3.0f * i}, {});
    engine::tweens(e)
        .move(crate, crate.position() + Vec3{0, 1, 0}, engine::random::range(0.5f, 2.0f))
        .set_loops(engine::kEndless, engine::LoopType::Yoyo);
  }
  Object& runner = e.create_object("runner");
  runner.add_component<engine::Rigidbody>().set_kinematic(true);
  runner.add_component<engine::SphereCollider>(0.6f).set_trigger(true);
  auto& w = runner.add_component<Wanderer>();
  w.trace = &trace;
  w.spawn_template = tpl.get();
  for (int f = 0; f < frames; ++f) {
    e.tick(kFrame);
    trace.push_back(runner.position().x);
    trace.push_back(static_cast<float>(w.met));
  }
  return trace;
}

TEST(OwnedState, TwoEnginesOnTwoThreadsPlayTheSameSeedAsOneAlone) {
  const int frames = 600;
  const std::vector<float> alone7 = play(7, frames);
  const std::vector<float> alone9 = play(9, frames);
  ASSERT_NE(alone7, alone9);
  std::vector<float> a, b, c;
  std::thread t1([&] { a = play(7, frames); });
  std::thread t2([&] { b = play(7, frames); });
  std::thread t3([&] { c = play(9, frames); });
  t1.join();
  t2.join();
  t3.join();
  EXPECT_EQ(a, alone7);
  EXPECT_EQ(b, alone7);
  EXPECT_EQ(c, alone9);
}

TEST(OwnedState, EachEngineDrawsFromItsOwnSource) {
  Engine a(engine::EngineConfig{{}, {}, 5});
  Engine b(engine::EngineConfig{{}, {}, 5});  // current now; a's source is untouched by b's draws
  const std::uint32_t first_b = engine::random::next_u32();
  a.make_current();
  EXPECT_EQ(engine::random::next_u32(), first_b);
  EXPECT_EQ(&engine::random::current(), &a.random_source());
}

TEST(OwnedState, HandlesNameTheirWorldAndDieWithIt) {
  engine::Ref<Object> kept;
  std::unique_ptr<Object> tpl;
  {
    Engine a;
    Engine b;
    Object& in_a = a.create_object("in a");
    Object& in_b = b.create_object("in b");
    EXPECT_EQ(in_a.handle_id().world, a.world());
    EXPECT_EQ(in_b.handle_id().world, b.world());
    EXPECT_NE(a.world(), b.world());
    // Same slot, different worlds: each handle finds only its own target.
    EXPECT_EQ(in_a.handle_id().index, in_b.handle_id().index);
    EXPECT_EQ(engine::Ref<Object>(in_a).get(), &in_a);
    EXPECT_EQ(engine::Ref<Object>(in_b).get(), &in_b);
    // A template takes its handles from the current engine's world; copies from their scene's.
    tpl = Object::make_template("tpl");
    EXPECT_EQ(tpl->handle_id().world, b.world());
    Object& copy = a.instantiate(*tpl);
    EXPECT_EQ(copy.handle_id().world, a.world());
    kept = &in_a;
  }
  EXPECT_FALSE(kept.alive());
  // The template outlived its world: its handle reads gone, and destroying it is safe.
  EXPECT_FALSE(engine::Ref<Object>(tpl.get()).alive());
  tpl.reset();
}

class Manager : public engine::Component {
  ENGINE_COMPONENT(Manager)
};
struct Registry {
  static inline engine::EngineRef<Manager, Registry> MANAGER;
};
using ManagerSlot = engine::EngineRef<Manager, Registry>;

TEST(OwnedState, AStaticSlotIsKeptPerEngine) {
  EXPECT_FALSE(Registry::MANAGER) << "no current engine: empty";
  Engine a;
  auto& in_a = a.create_object("a").add_component<Manager>();
  Engine b;  // current now
  auto& in_b = b.create_object("b").add_component<Manager>();
  Registry::MANAGER = &in_a;  // lands in a's slot, whichever engine is current
  EXPECT_FALSE(Registry::MANAGER);
  Registry::MANAGER = &in_b;
  EXPECT_EQ(Registry::MANAGER.get(), &in_b);
  a.tick(kFrame);
  EXPECT_EQ(Registry::MANAGER.get(), &in_a);
  EXPECT_EQ(ManagerSlot::of(b).get(), &in_b);
  a.destroy(in_a.object());
  a.tick(kFrame);
  EXPECT_FALSE(Registry::MANAGER) << "reads empty once its component is gone";
  EXPECT_EQ(ManagerSlot::of(b).get(), &in_b);
}

TEST(OwnedState, TheEventSystemIsTheCurrentEnginesOwn) {
  Engine a;
  auto& es_a = a.service<engine::EventSystem>();
  Engine b;
  EXPECT_EQ(engine::EventSystem::current(), nullptr);
  auto& es_b = b.service<engine::EventSystem>();
  EXPECT_EQ(engine::EventSystem::current(), &es_b);
  a.tick(kFrame);
  EXPECT_EQ(engine::EventSystem::current(), &es_a);
}
}  // namespace
