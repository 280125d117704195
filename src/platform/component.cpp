/*
 * Connects a component to its object's engine, which runs its routines, delayed calls and frame
 * hooks. Without an engine, time(), start_routine() and invoke() assert, while the other calls
 * skip the engine.
 */
#include "platform/component.hpp"

#include "platform/assert.hpp"
#include "platform/engine.hpp"

namespace engine {

// A component takes its handle when it is attached to an object, in that object's world.
Component::Component() = default;

Component::Component(const Component& other) : enabled_(other.enabled_) {}

Component::~Component() { detail::release(id_); }

Engine* Component::engine() const { return object_ ? object_->engine() : nullptr; }

const Time& Component::time() const {
  ENGINE_ASSERT(engine(), "time() of a component outside a scene");
  return engine()->time();
}

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  // The flag is stored even without an engine; refresh comes after it so that the engine sees the
  // new value.
  enabled_ = enabled;
  if (Engine* e = engine()) e->refresh(*this);
}

RoutineHandle Component::start_routine(Routine routine) {
  ENGINE_ASSERT(engine(), "start_routine on a component outside a scene");
  return {engine(), engine()->start_routine(*this, std::move(routine))};
}

void Component::stop_all_routines() {
  if (Engine* e = engine()) e->stop_routines(*this);
}

void Component::invoke(std::function<void()> fn, float delay_seconds) {
  ENGINE_ASSERT(engine(), "invoke on a component outside a scene");
  Engine& e = *engine();
  // The due time is fixed now: at time 12 with a delay of 3, the call is due at 15.
  e.invocations_.push_back({Ref<Component>(*this), e.time().time + delay_seconds, std::move(fn)});
}

void Component::want_frame_hook(FrameHook hook, bool wanted) {
  // A torn-down component must not rejoin the lists of an engine that has forgotten it.
  if (Engine* e = engine(); e && !torn_down_) e->set_frame_hook(*this, hook, wanted);
}

void Component::cancel_invokes() {
  if (Engine* e = engine()) e->cancel_invokes(*this);
}

}  // namespace engine
