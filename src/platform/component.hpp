#pragma once
// Components: game logic attached to scene objects.
//
// A component is owned by its Object and is called by the engine only, at these moments:
//   on_create       once, when its object is first active in the hierarchy
//   on_enable/disable on every activation / deactivation of the object or the component
//   on_start        once, before its first frame call, in the frame in which it is first enabled
//   on_update, on_physics_step, on_late_update   every frame / physics step / after the updates
//   volume, contact and pointer events           from the physics and input facilities
//   on_destroy      when its destruction takes effect (only if on_create ran)
// A hook that throws is caught by the engine and logged with the object, component and hook.
//
// Every concrete component puts ENGINE_COMPONENT(ClassName) in its body (copying and naming) and
// lists its reference fields in visit_refs, so that copies of templates can remap them.
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/handle.hpp"
#include "platform/routine.hpp"

namespace engine {

class Engine;
class Object;
class Collider;
struct Contact;
struct Time;

/// Visits the reference fields of a component; used to remap references in copies.
class RefVisitor {
 public:
  virtual ~RefVisitor() = default;
  virtual void visit(HandleId& id) = 0;

  template <class T>
  void operator()(Ref<T>& r) {
    visit(r.id());
  }
  template <class T>
  void operator()(std::vector<Ref<T>>& refs) {
    for (auto& r : refs) visit(r.id());
  }
  template <class... Fields>
  void all(Fields&... fields) {
    ((*this)(fields), ...);
  }
};

class Component {
 public:
  virtual ~Component();

  // --- identity ---------------------------------------------------------------------------
  [[nodiscard]] Object& object() const { return *object_; }
  [[nodiscard]] HandleId handle_id() const { return id_; }
  /// The class name, as given to ENGINE_COMPONENT.
  [[nodiscard]] virtual std::string_view type_name() const = 0;
  /// The engine of the object's scene; null for components of a template.
  [[nodiscard]] Engine* engine() const;
  /// The engine's clock (the component must be in a scene).
  [[nodiscard]] const Time& time() const;

  // --- enabling ---------------------------------------------------------------------------
  [[nodiscard]] bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  /// Enabled and on an object that is active in the hierarchy.
  [[nodiscard]] bool is_active_and_enabled() const { return live_enabled_; }

  // --- routines and delayed calls (scaled time; they end when the component is destroyed) --
  /// Runs `routine` at once up to its first wait; the engine resumes it in the routine phase.
  /// The handle is set (not empty) and tells whether the routine still runs.
  RoutineHandle start_routine(Routine routine);
  void stop_all_routines();
  /// Calls `fn` after `delay_seconds` of scaled time, unless this component is gone by then (an inactive
  /// object or a disabled component still gets the call). Due calls run in the routine phase, in the
  /// order they were made; a call made by a delayed call runs at the earliest in the next frame.
  void invoke(std::function<void()> fn, float delay_seconds);
  void cancel_invokes();

  // --- lifecycle hooks (called by the engine only) -----------------------------------------
  virtual void on_create() {}
  virtual void on_enable() {}
  virtual void on_disable() {}
  virtual void on_start() {}
  // The frame hooks that a class leaves as they are here mark themselves when first called, and the
  // engine calls them no more (most components have none, and a frame visits every component).
  virtual void on_update() { unused_hooks_ |= kNoUpdate; }
  virtual void on_physics_step() { unused_hooks_ |= kNoPhysicsStep; }
  virtual void on_late_update() { unused_hooks_ |= kNoLateUpdate; }
  virtual void on_destroy() {}

  // Physics volumes (the other volume) and solid contacts.
  virtual void on_volume_enter(Collider& /*other*/) {}
  virtual void on_volume_stay(Collider& /*other*/) {}
  virtual void on_volume_exit(Collider& /*other*/) {}
  virtual void on_contact_enter(const Contact& /*contact*/) {}
  virtual void on_contact_stay(const Contact& /*contact*/) {}
  virtual void on_contact_exit(const Contact& /*contact*/) {}

  // Pointer over the object's physics volume.
  virtual void on_pointer_down() {}
  virtual void on_pointer_drag() {}
  virtual void on_pointer_enter() {}
  virtual void on_pointer_exit() {}
  virtual void on_pointer_over() {}
  virtual void on_pointer_up() {}
  virtual void on_pointer_click() {}

  /// Lists the component's Ref fields: `v.all(target, items);`.
  virtual void visit_refs(RefVisitor& /*v*/) {}
  /// A copy of this component for a template copy (ENGINE_COMPONENT provides it).
  [[nodiscard]] virtual std::unique_ptr<Component> clone() const = 0;

 protected:
  Component();
  /// Copies the settings of `other` (its enabled flag and the derived fields), not its identity.
  Component(const Component& other);
  Component& operator=(const Component&) = delete;

 private:
  friend class Engine;
  friend class Object;

  Object* object_ = nullptr;
  HandleId id_;
  bool enabled_ = true;
  bool created_ = false;       // on_create ran
  bool live_enabled_ = false;  // on_enable ran last (not on_disable)
  bool started_ = false;
  bool start_queued_ = false;
  bool destroy_called_ = false;  // on_destroy ran or is running
  bool torn_down_ = false;       // forgotten by the engine; its handle is dead
  std::uint32_t order_ = 0;      // position in the engine's creation-order list
  static constexpr std::uint8_t kNoUpdate = 1, kNoPhysicsStep = 2, kNoLateUpdate = 4;
  std::uint8_t unused_hooks_ = 0;  // frame hooks found not overridden (see on_update)
};

}  // namespace engine

/// Put in the body of every concrete component class.
#define ENGINE_COMPONENT(ClassName)                                                \
 public:                                                                           \
  [[nodiscard]] std::string_view type_name() const override { return #ClassName; } \
  [[nodiscard]] std::unique_ptr<::engine::Component> clone() const override {      \
    return std::make_unique<ClassName>(*this);                                     \
  }                                                                                \
                                                                                   \
 private:
