#pragma once
// A state of a StateMachine: a plain object (not a component) that receives calls only through its
// machine while it is the machine's current state.
//
// Supported:
//   - OnStart / OnUpdate / OnStop, which every concrete state implements;
//   - the forwarded engine hooks (physics step, after-frame, trigger volumes, solid contacts,
//     machine disabled / destroyed, pointer events), which do nothing unless overridden;
//   - ClassName(): the state's class name without namespace ("Idle", "Move"), given by putting
//     RAVELIO_STATE(ClassName) in the body of every concrete state class (states of different
//     machines may share a class name in different namespaces).
// Not supported: states attached to objects, states shared between machines in a meaningful way
// (nothing stops it, but each hook call then comes from whichever machine holds the state).
//
// Lifetime: states are held by std::shared_ptr (StateMachine::currentState / previousState and
// any other holder). A concrete state keeps its owning machine as a non-owning reference typed
// to the concrete machine (an engine::Ref<Machine> when the state may outlive the machine).
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include "platform/assert.hpp"

namespace engine {
class Collider;
struct Contact;
}  // namespace engine

namespace Ravelio::Tools::States {

class State {
 public:
  virtual ~State() = default;

  /// The class name without namespace; RAVELIO_STATE provides it.
  [[nodiscard]] virtual std::string_view ClassName() const = 0;
  /// Which of OnPhysicsStep and OnLateFrame the class declares (kForwardsPhysicsStep,
  /// kForwardsLateFrame); RAVELIO_STATE provides it. The machine visits those phases only then.
  [[nodiscard]] virtual unsigned ForwardedFrameHooks() const { return kForwardsPhysicsStep | kForwardsLateFrame; }
  static constexpr unsigned kForwardsPhysicsStep = 1, kForwardsLateFrame = 2;

  /// The state has just become the machine's current state.
  virtual void OnStart() = 0;
  /// Every frame while the state is current.
  virtual void OnUpdate() = 0;
  /// The state is about to stop being current (not called when the machine is destroyed).
  virtual void OnStop() = 0;

  /// Every physics step (the engine's fixed step).
  virtual void OnPhysicsStep() {}
  /// After every frame's updates.
  virtual void OnLateFrame() {}

  /// A physics volume enters / stays in (every physics step) / leaves the machine object's trigger.
  virtual void OnVolumeEnter(engine::Collider& /*other*/) {}
  virtual void OnVolumeStay(engine::Collider& /*other*/) {}
  virtual void OnVolumeExit(engine::Collider& /*other*/) {}

  /// The machine's object begins / keeps (every physics step) / ends a contact with a solid body.
  /// The contact data is transient: do not keep the reference.
  virtual void OnContactEnter(const engine::Contact& /*contact*/) {}
  virtual void OnContactStay(const engine::Contact& /*contact*/) {}
  virtual void OnContactExit(const engine::Contact& /*contact*/) {}

  /// The machine's component is disabled (also just before it is destroyed).
  virtual void OnMachineDisabled() {}
  /// The machine's component is destroyed; the state is not stopped.
  virtual void OnMachineDestroyed() {}

  /// Pointer (finger or mouse) events over the machine object's physics volume.
  virtual void OnTouchDown() {}   ///< pressed over it
  virtual void OnTouchDrag() {}   ///< every frame while a pointer pressed on it is held
  virtual void OnTouchEnter() {}  ///< came over it
  virtual void OnTouchExit() {}   ///< left it
  virtual void OnTouchOver() {}   ///< every frame while over it
  virtual void OnTouchUp() {}     ///< a pointer pressed on it is released
  virtual void OnTouchClick() {}  ///< released over the object on which it was pressed

 protected:
  State() = default;
  State(const State&) = default;
  State& operator=(const State&) = default;
};

}  // namespace Ravelio::Tools::States

/// Put in the body of every concrete state class: RAVELIO_STATE(Idle). The name must be the class's
/// own (checked at compile time), and a class derived from a concrete state needs its own
/// RAVELIO_STATE (checked when the name is read: a missing one aborts with a message).
#define RAVELIO_STATE(Type)                                                                         \
 public:                                                                                            \
  [[nodiscard]] std::string_view ClassName() const override {                                       \
    static_assert(std::is_same_v<std::remove_cv_t<std::remove_reference_t<decltype(*this)>>, Type>, \
                  "RAVELIO_STATE must name its own class");                                         \
    ENGINE_ASSERT(typeid(*this) == typeid(Type),                                                    \
                  "a class derived from state " #Type " lacks its own RAVELIO_STATE");              \
    return #Type;                                                                                   \
  }                                                                                                 \
  [[nodiscard]] unsigned ForwardedFrameHooks() const override {                                     \
    using Plain = void (::Ravelio::Tools::States::State::*)();                                      \
    return (std::is_same_v<decltype(&Type::OnPhysicsStep), Plain> ? 0u : kForwardsPhysicsStep) |    \
           (std::is_same_v<decltype(&Type::OnLateFrame), Plain> ? 0u : kForwardsLateFrame);         \
  }                                                                                                 \
                                                                                                    \
 private:
