#pragma once
// engine::EngineRef: a reference that code names statically (a registry slot, "the one instance of
// this kind") but that each engine keeps for itself, so that two engines on two threads never see
// each other's components.
//
//   struct Registry { static inline engine::EngineRef<Manager, Registry> MANAGER; };
//   Registry::MANAGER = this;   // in Manager::on_create: the slot of this component's engine
//   Registry::MANAGER->run();   // the slot of the thread's current engine (see Engine::current)
//
// The object itself holds nothing: every operation goes to Engine::local<Ref<T>, Key>() of an engine.
// Reads use the thread's current engine and read empty when there is none; a store goes to the
// engine of the component stored (the current engine for a component outside a scene, nothing
// when there is none either). Key tells apart two slots of one type.
// Not supported: reading another engine's slot through the static name (use of()).
#include <cstddef>

#include "platform/engine.hpp"
#include "platform/handle.hpp"

namespace engine {

template <class T, class Key = T>
class EngineRef {
 public:
  /// The slot of `e`.
  [[nodiscard]] static Ref<T>& of(Engine& e) { return e.local<Ref<T>, Key>(); }

  /// The current engine's reference; empty with no current engine.
  [[nodiscard]] Ref<T> ref() const {
    Engine* e = Engine::current();
    return e ? of(*e) : Ref<T>{};
  }
  operator Ref<T>() const { return ref(); }  // NOLINT: reads as the Ref it stands for

  /// The current engine's target, or null (gone, never set, or no current engine).
  [[nodiscard]] T* get() const { return ref().get(); }
  [[nodiscard]] bool alive() const { return get() != nullptr; }
  explicit operator bool() const { return alive(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  [[nodiscard]] HandleId id() const { return ref().id(); }
  bool operator==(const T* p) const { return get() == p; }

  /// Stores `target` in its engine's slot; null empties the current engine's slot.
  EngineRef& operator=(T* target) {
    Engine* e = target ? target->engine() : nullptr;
    if (!e) e = Engine::current();
    if (e) of(*e) = target;
    return *this;
  }
  /// Empties the current engine's slot.
  void reset() { *this = nullptr; }
};

}  // namespace engine
