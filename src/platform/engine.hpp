#pragma once
// The engine: the scene, the frame loop, copies and destruction, scenes by index, services.
//
// Frame order of tick(dt) (see tick() in engine.cpp for why each phase sits where it does):
//   1 before-first-frame hooks   2 physics steps   3 input   4 frame hooks   5 routines, delayed calls
//   6 animation   7 tweens   8 after-frame hooks   9 end of frame: destructions, scene load, services
//
// Facilities such as physics, tweens, input or the store are Services: one instance per engine,
// made on first use by service<T>(), called in the phases they override, in the order of the
// ServiceOrder table below.
//
// Each frame phase visits only what asked for it: the engine keeps one list of components per frame
// hook (those whose class declares the hook; see component.hpp) and one list of services per
// phase. Lists keep creation order; removals leave holes that are closed at the end of the frame.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/component.hpp"
#include "platform/drawn_list.hpp"
#include "platform/handle.hpp"
#include "platform/log.hpp"
#include "platform/object.hpp"
#include "platform/random.hpp"
#include "platform/resources.hpp"
#include "platform/time.hpp"

namespace engine {

/// A facility with per-engine state, called in the frame phases it overrides.
class Service {
 public:
  virtual ~Service() = default;
  virtual void physics_step(float /*fixed_dt*/) {}  ///< after the physics-step hooks of one step
  virtual void input_phase() {}
  virtual void animation_phase(float /*dt*/) {}
  virtual void tween_phase(float /*dt*/) {}
  virtual void end_of_frame() {}       ///< after destructions and any scene load
  virtual void before_scene_unload() {}
};

/// The order in which services run within every phase they take part in, one row per kind (a
/// service names its row in `static constexpr ServiceOrder kServiceOrder`). Services without a row
/// run after those listed, in the order of their first use.
enum class ServiceOrder : std::uint8_t {
  Input,        // this frame's pointer state, which everything after it in the frame reads
  EventSystem,  // pointer events from that state
  RewardedAds,  // advertisements that finished
  Physics,      // the 3D world tells its events before the 2D world
  Physics2D,
  Animators,  // animation events before particles advance
  ParticleSystems,
  Tweens,
  Pool,  // end of frame: copies whose time is up go back first
  TweenTargetContexts,
  CameraBrain,  // cameras follow the frame's final placements
  Prefs,        // the store is written last, with everything the frame changed
  Unlisted,
};

/// The phases a service may take part in.
enum class ServicePhase : std::uint8_t { PhysicsStep, Input, Animation, Tween, EndOfFrame, BeforeSceneUnload };
inline constexpr std::size_t kServicePhaseCount = 6;

namespace detail {
template <class T>
constexpr ServiceOrder service_order() {
  if constexpr (requires { T::kServiceOrder; })
    return T::kServiceOrder;
  else
    return ServiceOrder::Unlisted;
}
template <class Member, class Base>
constexpr bool overrides() {
  return !std::is_same_v<Member, Base>;
}
/// ServicePhase bits of the phases that T overrides.
template <class T>
constexpr std::uint8_t service_phases() {
  auto bit = [](ServicePhase p) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(p)); };
  std::uint8_t bits = 0;
  if (overrides<decltype(&T::physics_step), void (Service::*)(float)>()) bits |= bit(ServicePhase::PhysicsStep);
  if (overrides<decltype(&T::input_phase), void (Service::*)()>()) bits |= bit(ServicePhase::Input);
  if (overrides<decltype(&T::animation_phase), void (Service::*)(float)>()) bits |= bit(ServicePhase::Animation);
  if (overrides<decltype(&T::tween_phase), void (Service::*)(float)>()) bits |= bit(ServicePhase::Tween);
  if (overrides<decltype(&T::end_of_frame), void (Service::*)()>()) bits |= bit(ServicePhase::EndOfFrame);
  if (overrides<decltype(&T::before_scene_unload), void (Service::*)()>())
    bits |= bit(ServicePhase::BeforeSceneUnload);
  return bits;
}

// Values an engine keeps for code that names them statically (see Engine::local): each key type
// gets a small index, the same in every engine, on first use.
struct LocalValueBase {
  virtual ~LocalValueBase() = default;
};
template <class T>
struct LocalValue final : LocalValueBase {
  T value{};
};
[[nodiscard]] std::size_t next_local_index();
template <class Key, class T>
std::size_t local_index() {
  static const std::size_t index = next_local_index();
  return index;
}
}  // namespace detail

struct EngineConfig {
  std::filesystem::path data_dir;    ///< where the store, analytics and overrides live
  std::filesystem::path assets_dir;  ///< designer data (level files, tables)
  std::uint64_t seed = 1;            ///< seeds the engine's random source (see engine::random)
};

class Engine {
 public:
  explicit Engine(EngineConfig config = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  [[nodiscard]] const EngineConfig& config() const { return config_; }

  // --- owned state ------------------------------------------------------------------------
  // Each engine owns its handle slots (its world), its random source and its services, so engines
  // on different threads share nothing. The engine made, ticked or loading a scene last on a thread
  // is that thread's current engine: engine::random draws from its source, and templates made on
  // the thread take their handles from its world.
  /// The thread's current engine, or null.
  [[nodiscard]] static Engine* current();
  /// Makes this engine the thread's current one (tick and scene loads do it themselves).
  void make_current();
  /// The world id in the handles of this engine's objects and components.
  [[nodiscard]] std::uint32_t world() const { return slots_.world(); }
  [[nodiscard]] random::Source& random_source() { return random_; }
  /// The value of type T that this engine keeps under the key type `Key`: value-initialised on first
  /// use, destroyed with the engine after its scene. It is how state that code names statically
  /// (a registry slot, a single instance of a kind) stays per engine; see engine_local.hpp.
  template <class T, class Key = T>
  [[nodiscard]] T& local() {
    const std::size_t index = detail::local_index<Key, T>();
    if (index >= locals_.size()) locals_.resize(index + 1);
    auto& slot = locals_[index];
    if (!slot) slot = std::make_unique<detail::LocalValue<T>>();
    return static_cast<detail::LocalValue<T>&>(*slot).value;
  }

  // --- frame loop -------------------------------------------------------------------------
  /// Runs one frame of `dt` real seconds (scaled by the time scale for game time).
  void tick(float dt);
  [[nodiscard]] Time& time() { return time_; }
  [[nodiscard]] const Time& time() const { return time_; }
  /// True while tick() runs.
  [[nodiscard]] bool ticking() const { return ticking_; }

  // --- objects ----------------------------------------------------------------------------
  /// A new active object at the scene root, or under `parent`.
  Object& create_object(std::string name, Object* parent = nullptr);
  /// The scene's root objects in order.
  [[nodiscard]] const std::vector<std::unique_ptr<Object>>& roots() const { return roots_; }
  /// First object with this name, depth first over the roots (active objects only).
  [[nodiscard]] Object* find(std::string_view name) const;

  /// A deep copy of `original` (a template or a scene object) with its components; references
  /// inside the copied tree are remapped to the copies, references outside it are kept.
  /// At the scene root, placed as the original's local placement; under `parent`, keeping that
  /// placement relative to the parent. The copy's root is named "<name>(Clone)".
  Object& instantiate(const Object& original, Object* parent = nullptr);
  /// The same, placed at a world position and rotation.
  Object& instantiate(const Object& original, Vec3 position, Quat rotation, Object* parent = nullptr);

  /// Destroys the object (and its subtree) at the end of this frame, or after `delay` seconds.
  void destroy(Object& object, float delay = 0);
  void destroy(Component& component, float delay = 0);
  /// Destroys now: hooks run and handles die at once; the memory is freed at the end of the frame.
  void destroy_immediate(Object& object);
  void destroy_immediate(Component& component);

  /// Every component of type T (class or interface) in the scene on active objects: roots in
  /// order, each depth first, object first, components in order.
  template <class T>
  [[nodiscard]] std::vector<T*> find_all() const {
    std::vector<T*> out;
    for (auto& r : roots_) {
      auto part = r->get_components_in_children<T>(false);
      out.insert(out.end(), part.begin(), part.end());
    }
    return out;
  }
  template <class T>
  [[nodiscard]] T* find_first() const {
    for (auto& r : roots_)
      if (auto* t = r->get_component_in_children<T>(false)) return t;
    return nullptr;
  }

  // --- what a front end draws -------------------------------------------------------------
  /// The components that draw (see Component::draws) enabled on active objects, in creation order.
  [[nodiscard]] const std::vector<DrawnList::Entry>& drawn() { return drawn_.members(); }
  /// Changes whenever a component joins or leaves drawn().
  [[nodiscard]] std::uint64_t drawn_version() const { return drawn_.version(); }
  /// Changes whenever a component is added or removed or an object moves to another parent: what
  /// a front end derives from the hierarchy (the canvas above a graphic) holds while it stays.
  [[nodiscard]] std::uint64_t structure_version() const { return structure_version_; }

  // --- scenes -----------------------------------------------------------------------------
  using SceneBuilder = std::function<void(Engine&)>;
  void register_scene(int index, SceneBuilder build);
  /// Loads the scene at the end of this frame (every object of the current scene is destroyed).
  void load_scene(int index);
  /// Loads now; for start-up, outside tick().
  void load_scene_now(int index);
  [[nodiscard]] int scene_index() const { return scene_index_; }

  // --- resources and services -------------------------------------------------------------
  [[nodiscard]] Resources& resources() { return resources_; }
  template <class T>
  T& service() {
    auto it = service_index_.find(typeid(T));
    if (it != service_index_.end()) return static_cast<T&>(*it->second);
    auto s = std::make_unique<T>(*this);
    T& ref = *s;
    add_service(typeid(T), std::move(s), detail::service_order<T>(), detail::service_phases<T>());
    return ref;
  }
  template <class T>
  [[nodiscard]] T* find_service() const {
    auto it = service_index_.find(typeid(T));
    return it == service_index_.end() ? nullptr : static_cast<T*>(it->second);
  }

  /// Calls a component hook, catching and logging anything it throws:
  /// "<hook> of <Component> on '<object>' failed: <message>".
  template <class F>
  void call_hook(Component& c, const char* hook, F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      log_hook_error(c, hook, e.what());
    } catch (...) {
      log_hook_error(c, hook, "unknown exception");
    }
  }

 private:
  friend class Object;
  friend class Component;

  struct RoutineEntry {
    Ref<Component> owner;
    Routine::Handle handle;
    double resume_at = 0;
    std::uint64_t after_frame = 0;
    std::uint64_t id = 0;  // what a RoutineHandle asks for
  };
  struct Invocation {
    Ref<Component> owner;
    double due = 0;
    std::function<void()> fn;
  };
  struct PendingDestroy {
    Ref<Object> object;
    Ref<Component> component;
    double due = 0;
  };

  // A list of the components that want one frame hook, in creation order; null entries are holes
  // left by removals (closed at the end of the frame). Joins made while the list is visited wait in
  // `joining` until the visit ends.
  struct HookEntry {
    Component* component;
    std::uint64_t serial;
  };
  struct HookList {
    std::vector<HookEntry> entries;
    std::vector<Ref<Component>> joining;
    bool has_holes = false;
    int visiting = 0;
  };
  struct PhaseList {
    std::vector<std::pair<ServiceOrder, Service*>> services;  // by order, then first use
    std::vector<std::pair<ServiceOrder, Service*>> joining;   // made while the phase runs
    int running = 0;
  };
  struct ServiceEntry {
    std::type_index type;
    std::unique_ptr<Service> service;
  };

  void add_service(std::type_index type, std::unique_ptr<Service> s, ServiceOrder order, std::uint8_t phases);
  template <class F>
  void run_phase(ServicePhase phase, F&& call);
  template <class F>
  void visit(FrameHook hook, const char* name, F&& call);
  void list_component(Component& c, FrameHook hook);
  void unlist_component(Component& c, FrameHook hook);
  void set_frame_hook(Component& c, FrameHook hook, bool wanted);
  void compact_hook_lists();
  void set_drawn(Component& c, bool drawn);

  void log_hook_error(Component& c, const char* hook, const char* what);
  // lifecycle plumbing (called by Object and Component)
  void register_component(Component& c);
  void refresh(Component& c);
  void refresh_subtree(Object& o);
  void teardown(Object& o);
  void teardown(Component& c);
  void forget(Component& c);
  struct CopyContext;
  void copy_into(Object& dst, const Object& src, CopyContext& ctx);
  void bury(Object& o);
  void suspend_lifecycle() { ++suspended_; }
  void resume_lifecycle();
  /// Returns the routine's id (see RoutineHandle); 0 only for an empty Routine.
  std::uint64_t start_routine(Component& owner, Routine r);
  friend class RoutineHandle;
  [[nodiscard]] bool routine_running(std::uint64_t id) const;
  void stop_routines(const Component& owner);
  void cancel_invokes(const Component& owner);
  bool step_routine(RoutineEntry& e);
  [[nodiscard]] bool is_running(const RoutineEntry& e) const;

  void run_starts();
  void run_routines();
  void end_frame();
  void unload_scene();
  Object& copy_tree(const Object& original, Object* parent);

  // First, so that it outlives every object and component of the engine.
  detail::SlotPool slots_{this};
  EngineConfig config_;
  random::Source random_;
  // After slots_: the values may hold handles; destroyed once the scene's teardown has run.
  std::vector<std::unique_ptr<detail::LocalValueBase>> locals_;
  Time time_;
  bool ticking_ = false;
  double physics_accumulator_ = 0;

  std::vector<std::unique_ptr<Object>> roots_;
  // Snapshots of an activation's components and children (nested activations push above the
  // caller's range), shared so that a steady game's activations allocate nothing.
  std::vector<Ref<Component>> activation_components_;
  std::vector<Ref<Object>> activation_children_;
  std::array<HookList, kFrameHookCount> hook_lists_;
  std::uint64_t next_component_serial_ = 1;
  DrawnList drawn_;
  std::uint64_t structure_version_ = 0;
  std::vector<Ref<Component>> start_queue_;
  int suspended_ = 0;
  std::vector<Component*> awaiting_lifecycle_;
  std::vector<RoutineEntry> routines_;
  std::uint64_t next_routine_id_ = 1;
  // Routines whose code runs right now (a routine may start others, which run at once, nested).
  // A stop or destruction of their component only marks them; they end at their next wait.
  std::vector<void*> running_routines_;
  std::vector<Invocation> invocations_;
  std::vector<PendingDestroy> pending_destroys_;
  std::vector<std::unique_ptr<Object>> graveyard_;
  std::vector<std::unique_ptr<Component>> component_graveyard_;

  std::map<int, SceneBuilder> scenes_;
  std::optional<int> requested_scene_;
  int scene_index_ = -1;

  Resources resources_;
  std::vector<ServiceEntry> services_;  // first use order; destroyed newest first
  std::unordered_map<std::type_index, Service*> service_index_;
  std::array<PhaseList, kServicePhaseCount> phases_;
};

}  // namespace engine
