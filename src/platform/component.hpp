#pragma once
// Components: game logic attached to scene objects.
//
// A component is owned by its Object and is called by the engine only, at these moments:
//   on_create       once, when its object is first active in the hierarchy
//   on_enable/disable on every activation / deactivation of the object or the component
//   on_start        once, before its first frame call, in the frame in which it is first enabled
//   on_update, on_physics_step, on_late_update   every frame / physics step / after the updates,
//                   for classes that declare them (the engine lists a component per hook it declares)
//   volume, contact and pointer events           from the physics and input facilities
//   on_destroy      when its destruction takes effect (only if on_create ran)
// A hook that throws is caught by the engine and logged with the object, component and hook.
//
// Every concrete component puts ENGINE_COMPONENT(ClassName) in its body (copying and naming) and
// lists its reference fields in visit_refs, so that copies of templates can remap them.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/handle.hpp"
#include "platform/routine.hpp"

namespace engine {

class Engine;
class Object;
class Collider;
struct Contact;
struct Time;

/// The per-frame hooks; the engine keeps one list of components for each.
enum class FrameHook : std::uint8_t { Update, PhysicsStep, LateUpdate };
inline constexpr std::size_t kFrameHookCount = 3;
constexpr std::uint8_t frame_hook_bit(FrameHook h) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(h)); }
inline constexpr std::uint32_t kNotListed = 0xffffffffu;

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
  // The engine visits a component in a frame phase only if its class declares that hook (see
  // FrameHook): most components have none, and a frame then costs them nothing.
  virtual void on_update() {}
  virtual void on_physics_step() {}
  virtual void on_late_update() {}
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
  /// The frame hooks the class declares (FrameHook bits; ENGINE_COMPONENT provides it).
  [[nodiscard]] virtual std::uint8_t declared_frame_hooks() const = 0;
  /// The volume and contact hooks the class declares (bits 0-2: volume enter, stay, exit; 3-5:
  /// contact enter, stay, exit; ENGINE_COMPONENT provides it). Physics tells only those.
  [[nodiscard]] virtual std::uint8_t declared_volume_hooks() const = 0;
  [[nodiscard]] std::uint8_t volume_hooks() const { return volume_hooks_; }
  /// Whether a front end draws components of this class (renderers, graphics and the canvases that
  /// hold them; feedback players, whose effects it plays). The engine keeps those that are enabled
  /// on active objects in its drawn list, so that a front end visits only them.
  [[nodiscard]] virtual bool draws() const { return false; }

 protected:
  /// Joins or leaves the engine's list for a frame hook that the class declares (a state machine
  /// whose state has nothing to do in a phase leaves it). Components start in the lists of every
  /// hook their class declares. Joining keeps creation order; a join made while that phase runs
  /// takes effect after it.
  void want_frame_hook(FrameHook hook, bool wanted);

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
  std::uint8_t frame_hooks_ = 0;  // FrameHook bits of the lists this component wants to be in
  std::uint8_t volume_hooks_ = 0;  // declared_volume_hooks(), read once when attached
  std::uint64_t serial_ = 0;      // creation order in its engine
  bool draws_ = false;            // draws(), read once when attached
  bool in_drawn_list_ = false;
  std::array<std::uint32_t, kFrameHookCount> hook_slot_{kNotListed, kNotListed, kNotListed};
};

namespace detail {
/// A hook that the class (or a base between it and Component) declares has another member type
/// than Component's own.
template <class Member>
constexpr bool declared_here() {
  return !std::is_same_v<Member, void (Component::*)()>;
}
template <class Member, class Plain>
constexpr std::uint8_t bit_if_declared(int bit) {
  return std::is_same_v<Member, Plain> ? 0 : static_cast<std::uint8_t>(1u << bit);
}
constexpr std::uint8_t frame_hook_bits(bool update, bool physics_step, bool late_update) {
  return static_cast<std::uint8_t>((update ? frame_hook_bit(FrameHook::Update) : 0) |
                                   (physics_step ? frame_hook_bit(FrameHook::PhysicsStep) : 0) |
                                   (late_update ? frame_hook_bit(FrameHook::LateUpdate) : 0));
}
}  // namespace detail

}  // namespace engine

/// Put in the body of every concrete component class.
#define ENGINE_COMPONENT(ClassName)                                                \
 public:                                                                           \
  [[nodiscard]] std::string_view type_name() const override { return #ClassName; } \
  [[nodiscard]] std::unique_ptr<::engine::Component> clone() const override {      \
    return std::make_unique<ClassName>(*this);                                     \
  }                                                                                \
  [[nodiscard]] std::uint8_t declared_frame_hooks() const override {               \
    using ::engine::detail::declared_here;                                         \
    return ::engine::detail::frame_hook_bits(                                      \
        declared_here<decltype(&ClassName::on_update)>(),                          \
        declared_here<decltype(&ClassName::on_physics_step)>(),                    \
        declared_here<decltype(&ClassName::on_late_update)>());                    \
  }                                                                                \
  [[nodiscard]] std::uint8_t declared_volume_hooks() const override {              \
    using ::engine::detail::bit_if_declared;                                       \
    using OnVolume = void (::engine::Component::*)(::engine::Collider&);           \
    using OnContact = void (::engine::Component::*)(const ::engine::Contact&);     \
    return bit_if_declared<decltype(&ClassName::on_volume_enter), OnVolume>(0) |   \
           bit_if_declared<decltype(&ClassName::on_volume_stay), OnVolume>(1) |    \
           bit_if_declared<decltype(&ClassName::on_volume_exit), OnVolume>(2) |    \
           bit_if_declared<decltype(&ClassName::on_contact_enter), OnContact>(3) | \
           bit_if_declared<decltype(&ClassName::on_contact_stay), OnContact>(4) |  \
           bit_if_declared<decltype(&ClassName::on_contact_exit), OnContact>(5);   \
  }                                                                                \
                                                                                   \
 private:
