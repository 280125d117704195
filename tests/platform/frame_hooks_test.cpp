// The frame hook lists: only components whose class declares a hook are visited for it, they can
// leave and join while running, and they keep creation order. Services run in the order of the
// engine's table, whatever their first use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/physics2d.hpp"

using engine::Engine;
using engine::FrameHook;
using engine::Object;

namespace {
constexpr float kFrame = 0.02f;  // one physics step per frame
using Log = std::vector<std::string>;

// Leaves and joins its update list on request.
class Switchable : public engine::Component {
  ENGINE_COMPONENT(Switchable)
 public:
  Switchable(Log& log, std::string name) : log_(&log), name_(std::move(name)) {}
  void on_update() override {
    log_->push_back(name_);
    if (partner) partner->set_updates(partner_wants);
  }
  void set_updates(bool on) { want_frame_hook(FrameHook::Update, on); }
  Switchable* partner = nullptr;
  bool partner_wants = true;

 private:
  Log* log_;
  std::string name_;
};

TEST(FrameHooks, ComponentsLeaveAndRejoinInCreationOrder) {
  Engine e;
  Log log;
  Object& o = e.create_object("o");
  auto& a = o.add_component<Switchable>(log, "a");
  auto& b = o.add_component<Switchable>(log, "b");
  auto& c = e.create_object("later").add_component<Switchable>(log, "c");
  e.tick(kFrame);
  EXPECT_EQ(log, (Log{"a", "b", "c"}));

  log.clear();
  b.set_updates(false);
  e.tick(kFrame);
  EXPECT_EQ(log, (Log{"a", "c"}));

  log.clear();
  b.set_updates(true);  // back between a and c, not at the end
  e.tick(kFrame);
  EXPECT_EQ(log, (Log{"a", "b", "c"}));

  // A join asked for while the pass runs takes effect after it; a leave takes effect at once.
  log.clear();
  b.set_updates(false);
  a.partner = &b;  // a asks b back during this frame's pass
  e.tick(kFrame);
  EXPECT_EQ(log, (Log{"a", "c"}));
  log.clear();
  a.partner = &c;
  a.partner_wants = false;
  e.tick(kFrame);
  EXPECT_EQ(log, (Log{"a", "b"}));

  // A destroyed component leaves every list; the others keep their order after the compaction.
  log.clear();
  a.partner = nullptr;
  c.set_updates(true);
  e.destroy_immediate(b);
  e.tick(kFrame);
  e.tick(kFrame);
  EXPECT_EQ(log, (Log{"a", "c", "a", "c"}));
}

// Declares only the after-frame hook.
class LateOnly : public engine::Component {
  ENGINE_COMPONENT(LateOnly)
 public:
  explicit LateOnly(Log& log) : log_(&log) {}
  void on_late_update() override { log_->push_back("late"); }

 private:
  Log* log_;
};

class NoHooks : public engine::Component {
  ENGINE_COMPONENT(NoHooks)
};

TEST(FrameHooks, AClassIsListedForTheHooksItDeclares) {
  Engine e;
  Log log;
  Object& o = e.create_object("o");
  auto& late = o.add_component<LateOnly>(log);
  auto& none = o.add_component<NoHooks>();
  EXPECT_EQ(late.declared_frame_hooks(), engine::frame_hook_bit(FrameHook::LateUpdate));
  EXPECT_EQ(none.declared_frame_hooks(), 0);
  e.tick(kFrame);
  EXPECT_EQ(log, (Log{"late"}));
}

// Tells the 3D or 2D trigger events of its object.
class Listener : public engine::Component, public engine::Trigger2DListener {
  ENGINE_COMPONENT(Listener)
 public:
  explicit Listener(Log& log) : log_(&log) {}
  void on_volume_enter(engine::Collider&) override { log_->push_back("3d"); }
  void on_trigger_enter_2d(engine::Collider2D&) override { log_->push_back("2d"); }

 private:
  Log* log_;
};

TEST(FrameHooks, ServicesRunInTheTablesOrderNotInTheOrderOfFirstUse) {
  Engine e;
  Log log;
  // The 2D world is used first; the 3D world still tells its events first in the step.
  Object& a2 = e.create_object("a2");
  a2.add_component<engine::BoxCollider2D>(engine::Vec2{1, 1});
  a2.add_component<Listener>(log);
  e.create_object("b2").add_component<engine::BoxCollider2D>(engine::Vec2{1, 1});
  ASSERT_NE(e.find_service<engine::Physics2D>(), nullptr);
  ASSERT_EQ(e.find_service<engine::Physics>(), nullptr);

  Object& a3 = e.create_object("a3");
  a3.add_component<engine::Rigidbody>().set_kinematic(true);
  a3.add_component<engine::SphereCollider>(1.0f).set_trigger(true);
  a3.add_component<Listener>(log);
  e.create_object("b3").add_component<engine::SphereCollider>(1.0f);
  e.tick(kFrame);
  EXPECT_EQ(log, (Log{"3d", "2d"}));
}
}  // namespace
