#pragma once
// A component base that keeps one instance of a component type: class Registry : public
// Singleton<Registry> { ENGINE_COMPONENT(Registry) ... }.
//
// Supported: Instance reads the live instance, and reads empty once that instance is destroyed (it is
// an engine::Ref). On creation, a component finds Instance holding another live component: it asks
// the engine to destroy itself (at the end of the frame) and throws "An instance of this singleton
// already exists.", which the engine logs with the object, component and hook; else it becomes the
// Instance. A derived class that overrides on_create must call Singleton<T>::on_create() first.
// Each engine keeps its own Instance (an engine::EngineRef): it is that of the thread's current
// engine, so games on several threads each have their own.
// Not supported: instances kept across engines, lazy creation on first access.
#include <stdexcept>
#include <type_traits>

#include "platform/component.hpp"
#include "platform/engine.hpp"
#include "platform/engine_local.hpp"

namespace Ravelio::Tools {

template <class T>
class Singleton : public engine::Component {
 public:
  /// The current engine's live instance; empty at start and once the instance is destroyed.
  static inline engine::EngineRef<T, Singleton> Instance;

  void on_create() override {
    static_assert(std::is_base_of_v<Singleton<T>, T>, "use as: class T : public Singleton<T>");
    T* self = static_cast<T*>(this);
    T* current = engine::EngineRef<T, Singleton>::of(*engine()).get();
    if (current && current != self) {
      engine()->destroy(*this);
      throw std::runtime_error("An instance of this singleton already exists.");
    }
    Instance = self;
  }

 protected:
  Singleton() = default;
  Singleton(const Singleton& other) : engine::Component(other) {}
};

}  // namespace Ravelio::Tools
