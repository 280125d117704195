#pragma once
// Tweens: values that move from where they are to a target over time.
//
// Supported:
//   - placement tweens of an object: world or local position (whole or one axis), rotation to
//     Euler angles (shortest way, or Euler angles interpolated so that turns beyond 360 degrees
//     happen; world or local), local scale; punch (scale, rotation, position), shake (rotation,
//     position) and jump (world or local);
//   - any float, Vec2, Vec3 or Color through a getter and a setter on a target handle (an Object or
//     a Component), so that other facilities add thin helpers (colours, fill amounts, weights);
//   - eases (see Ease; the default is kDefaultEase = OutQuad), a delay, loops (a count or kEndless;
//     restart, yoyo, incremental), speed-based durations, relative targets, scaled or unscaled time,
//     a completion step and an update step;
//   - handles (Tween) that are small values with a generation: every call on a dead handle is a
//     no-op; stopping one tween, every tween of a target, or all of them, completing or not.
//   - TweenAnimation: a component that plays one placement tween authored in the scene data, and
//     kills it when it is disabled.
// Not supported: sequences, paths, pausing, per-loop callbacks, easing curves other than Ease,
// harmonic shakes. Tweens do not care whether their object is active: they run on inactive ones.
//
// Semantics:
//   - Tweens advance in the tween phase of each frame (Service::tween_phase) on scaled time, in the
//     order they were created, so when several tweens drive one property the newest writes last.
//   - A tween's first update is in the first tween phase after its creation, with that frame's full
//     duration. Tweens created during the tween phase (in completion or update steps) first update
//     in the next frame.
//   - The start value is read when the tween first updates after its delay (not at creation); the
//     relative offset and the speed-based duration (distance / speed) are resolved then too.
//   - Time is counted in double and compared with a 1e-5 s tolerance: with 0.02 s frames a 0.1 s
//     tween writes exactly its end value on its 5th update and completes then. A frame that ends
//     exactly on a pass boundary shows that pass's end value; the next pass starts with the next
//     frame. A zero duration (also a speed-based one over no distance) completes on the first update.
//   - Speed-based distances: the length of the value change (floats, vectors, colours, positions,
//     jumps); for rotations the arc in degrees (shortest way) or the length of the Euler-angle
//     change (beyond 360).
//   - A tween whose target (object or component) is destroyed stops silently at its next update or
//     stop: no completion step, and no access to the target's memory.
//   - Punches and shakes add their offset to the value as others leave it: changes that other code,
//     or other punches and shakes of the same property, make while one runs are kept, so two punches
//     started together (one along x, one along y) both show, and overlapping shakes leave the value
//     where it was. Alone, a punch or shake ends exactly on its start value. Stopped without
//     completion, it leaves its current offset in place.
//   - Rotations beyond 360 read the start angles in [0, 360); an angle within 0.001 degrees below
//     360 is taken as just below 0, so a turn to -360 from there is one turn.
//   - Completion steps run right after the end value is written; the tween is dead by then. They may
//     start, stop, complete or kill any tween, themselves included. A step that throws is logged.
//   - Loops: a restart loop jumps back to the start value; a yoyo loop plays backwards on every
//     second pass (the ease reversed in time); an incremental loop starts each pass where the last
//     one ended. The delay is waited once, before the first pass. Completing an endless tween ends
//     it at the end of its current pass.
//   - Before a scene unload every tween is killed without completion.
//   - Storage: slots in fixed chunks with a free list and generations; a steady frame allocates
//     nothing, and neither does reusing a finished tween's slot (callbacks that fit std::function's
//     small buffer, such as a lambda capturing one or two pointers, do not allocate either).
//
// Sections: eases | options | Tween handle | Tweens service | authored tween component.
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

#include "platform/engine.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace engine {

// --- eases ---------------------------------------------------------------------------------------

/// Easing curves over t in [0, 1]; every ease gives 0 at 0 and exactly 1 at 1. Back eases overshoot.
enum class Ease : std::uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
};
/// The ease of every tween unless set otherwise ("the library's default"): OutQuad, a gentle
/// slow-down that most tween libraries use as their default.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
/// The eased value of t (t is clamped to [0, 1]).
[[nodiscard]] float ease_value(Ease ease, float t);

// --- options -------------------------------------------------------------------------------------

enum class LoopType : std::uint8_t { Restart, Yoyo, Incremental };
/// Shortest: the rotation takes the shortest arc to the target (0 -> 270 about y turns by -90).
/// Beyond360: the Euler angles are interpolated (0 -> 720 about y turns twice).
enum class RotateMode : std::uint8_t { Shortest, Beyond360 };
enum class Space : std::uint8_t { World, Local };
enum class Axis : std::uint8_t { X, Y, Z };
inline constexpr int kEndless = -1;  ///< loop count of a tween that repeats until it is stopped

class Tweens;

// --- Tween handle --------------------------------------------------------------------------------

/// A handle to one tween. Copy it freely; it reads dead once the tween completes or is stopped, and
/// every call on a dead handle does nothing. Setters return the handle for chaining and may be
/// called at any time; timing settings are best set before the first update.
class Tween {
 public:
  Tween() = default;

  /// True while the tween waits for its delay or runs.
  [[nodiscard]] bool is_playing() const;
  explicit operator bool() const { return is_playing(); }

  Tween& set_ease(Ease ease);
  /// Seconds to wait before the start value is read and the tween begins.
  Tween& set_delay(float seconds);
  /// Number of passes (1 = play once) or kEndless, and how each pass follows the previous one.
  Tween& set_loops(int count, LoopType type = LoopType::Restart);
  /// The duration given at creation becomes a speed (units, or degrees for rotations, per second);
  /// the duration is distance / speed, computed when the tween starts. Ignored by punch and shake.
  Tween& set_speed_based(bool on = true);
  /// The target value given at creation is an offset from the start value.
  Tween& set_relative(bool on = true);
  /// Advance on unscaled (real) frame time instead of scaled time.
  Tween& set_unscaled(bool on = true);
  /// Runs once after the end value is written (not when killed, nor when the target is gone).
  Tween& on_complete(std::function<void()> step);
  /// Runs after every update that wrote a value.
  Tween& on_update(std::function<void()> step);

  /// Stops where it is; no completion step.
  void kill();
  /// Jumps to the end value and runs the completion step.
  void complete();
  /// kill() or complete().
  void stop(bool complete_it = false) { complete_it ? complete() : kill(); }

  /// The target handle given at creation (null for untargeted tweens); null once dead.
  [[nodiscard]] HandleId target() const;
  /// Seconds of one pass (after a speed-based start: the computed one); 0 once dead.
  [[nodiscard]] float duration() const;
  /// Seconds into the current pass (0 while waiting for the delay); 0 once dead.
  [[nodiscard]] float elapsed() const;

  bool operator==(const Tween&) const = default;

 private:
  friend class Tweens;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
  std::uint32_t world_ = 0;  // the engine's world: a handle of an engine that is gone reads dead
};

namespace detail {
/// How a generic tween reads and writes its value, as up to 4 floats. `target` is the live target
/// (Object* or Component* as void*), null for untargeted tweens.
struct TweenAccessor {
  void (*read)(void* target, const TweenAccessor& a, float* out) = nullptr;
  void (*write)(void* target, const TweenAccessor& a, const float* in) = nullptr;
  void (*write_float)(void* target, float value) = nullptr;  // float values of a target, if set
  void* context = nullptr;
  void (*get)() = nullptr;  // user functions, cast back by read / write
  void (*set)() = nullptr;
};

template <class T>
struct TweenValue;
template <>
struct TweenValue<float> {
  static constexpr int kDims = 1;
  static void store(float v, float* o) { o[0] = v; }
  static float load(const float* i) { return i[0]; }
};
template <>
struct TweenValue<Vec2> {
  static constexpr int kDims = 2;
  static void store(Vec2 v, float* o) { o[0] = v.x, o[1] = v.y; }
  static Vec2 load(const float* i) { return {i[0], i[1]}; }
};
template <>
struct TweenValue<Vec3> {
  static constexpr int kDims = 3;
  static void store(Vec3 v, float* o) { o[0] = v.x, o[1] = v.y, o[2] = v.z; }
  static Vec3 load(const float* i) { return {i[0], i[1], i[2]}; }
};
template <>
struct TweenValue<Color> {
  static constexpr int kDims = 4;
  static void store(Color v, float* o) { o[0] = v.r, o[1] = v.g, o[2] = v.b, o[3] = v.a; }
  static Color load(const float* i) { return {i[0], i[1], i[2], i[3]}; }
};

struct TweenSlot;
struct TweenCold;
struct TweenExtra;
struct TweenSteps;
struct TweenChunk;

template <class C>
C& tween_target_cast(void* p) {
  if constexpr (std::is_same_v<C, Object>) {
    return *static_cast<Object*>(p);
  } else {
    static_assert(std::is_base_of_v<Component, C>, "tween targets are Objects or Components");
    return *static_cast<C*>(static_cast<Component*>(p));
  }
}
}  // namespace detail

// --- Tweens service ------------------------------------------------------------------------------

/// The engine's tweens: engine.service<Tweens>() or tweens(engine). Placement tweens have their
/// object as target. Durations in seconds, distances in world units, angles in degrees.
class Tweens final : public Service {
 public:
  static constexpr ServiceOrder kServiceOrder = ServiceOrder::Tweens;
 public:
  explicit Tweens(Engine& engine);
  ~Tweens() override;
  Tweens(const Tweens&) = delete;
  Tweens& operator=(const Tweens&) = delete;

  // --- placement (the object must be in this engine's scene) ------------------------------------
  /// Position to `to` (world, or local to the parent).
  Tween move(Object& object, Vec3 to, float duration, Space space = Space::World);
  /// One axis of the position; the other axes keep whatever value they have at each update.
  Tween move_axis(Object& object, Axis axis, float to, float duration, Space space = Space::World);
  /// Rotation to Euler angles (degrees), by the shortest way or interpolating the angles.
  Tween rotate(Object& object, Vec3 euler_degrees, float duration, RotateMode mode = RotateMode::Shortest,
               Space space = Space::World);
  /// Local scale.
  Tween scale(Object& object, Vec3 to, float duration);
  Tween scale(Object& object, float to, float duration) { return scale(object, Vec3{to, to, to}, duration); }

  /// Punches: the value swings out by `amount` and back, `vibrato` swings per second (at least one),
  /// each back-swing `elasticity` (0..1) as far as the forward swing, the swings fading to 0;
  /// ends exactly on the start value. Rotation and position are local.
  Tween punch_scale(Object& object, Vec3 amount, float duration, int vibrato = 10, float elasticity = 1);
  Tween punch_rotation(Object& object, Vec3 degrees, float duration, int vibrato = 10, float elasticity = 1);
  Tween punch_position(Object& object, Vec3 amount, float duration, int vibrato = 10, float elasticity = 1);
  /// Shakes: `vibrato` random offsets per second (at least one), each within `strength` per axis,
  /// each new direction turned at most `randomness` degrees (0..180) away from the reverse of the
  /// last one; with fade_out the offsets shrink towards the end. Ends on the start value.
  /// Randomness comes from engine::random (one draw at creation). Rotation and position are local.
  Tween shake_rotation(Object& object, float duration, Vec3 strength_degrees, int vibrato = 10,
                       float randomness = 90, bool fade_out = true);
  Tween shake_position(Object& object, float duration, Vec3 strength, int vibrato = 10, float randomness = 90,
                       bool fade_out = true);
  /// Jumps to `to` (world, or local to the parent) in `jumps` arcs of `power` height above the
  /// straight line (along world up, or the parent's up for Local). The ease shapes the travel along
  /// the line; the arcs follow linear time.
  Tween jump(Object& object, Vec3 to, float power, int jumps, float duration, Space space = Space::World);

  // --- any value: T is float, Vec2, Vec3 or Color ----------------------------------------------
  /// Tweens a value of `target` (an Object or a Component) through captureless callables
  /// `get(C&) -> T` and `set(C&, T)`, called only while the target is alive.
  ///   tweens.to(image, [](Image& i) { return i.fill(); }, [](Image& i, float v) { i.set_fill(v); }, 1.f,
  ///   .15f);
  template <class C, class Get, class Set, class T = std::decay_t<std::invoke_result_t<Get&, C&>>>
  Tween to(C& target, Get, Set, std::type_identity_t<T> end, float duration) {
    static_assert(std::is_empty_v<Get> && std::is_empty_v<Set>, "getter and setter must capture nothing");
    detail::TweenAccessor a;
    a.read = [](void* t, const detail::TweenAccessor&, float* out) {
      detail::TweenValue<T>::store(Get{}(detail::tween_target_cast<C>(t)), out);
    };
    a.write = [](void* t, const detail::TweenAccessor&, const float* in) {
      Set{}(detail::tween_target_cast<C>(t), detail::TweenValue<T>::load(in));
    };
    if constexpr (std::is_same_v<T, float>)
      a.write_float = [](void* t, float v) { Set{}(detail::tween_target_cast<C>(t), v); };
    float e[4] = {0, 0, 0, 0};
    detail::TweenValue<T>::store(end, e);
    return make_custom(target.handle_id(), a, detail::TweenValue<T>::kDims, e, duration);
  }

  /// The same with plain functions and a context pointer. The tween stops silently when `target`
  /// dies; a null target never dies, and then `context` must outlive the tween (or stop it).
  template <class T>
  Tween to(HandleId target, void* context, T (*get)(void* context), void (*set)(void* context, T value),
           T end, float duration) {
    detail::TweenAccessor a;
    a.context = context;
    a.get = reinterpret_cast<void (*)()>(get);
    a.set = reinterpret_cast<void (*)()>(set);
    a.read = [](void*, const detail::TweenAccessor& acc, float* out) {
      detail::TweenValue<T>::store(reinterpret_cast<T (*)(void*)>(acc.get)(acc.context), out);
    };
    a.write = [](void*, const detail::TweenAccessor& acc, const float* in) {
      reinterpret_cast<void (*)(void*, T)>(acc.set)(acc.context, detail::TweenValue<T>::load(in));
    };
    float e[4] = {0, 0, 0, 0};
    detail::TweenValue<T>::store(end, e);
    return make_custom(target, a, detail::TweenValue<T>::kDims, e, duration);
  }

  // --- stopping --------------------------------------------------------------------------------
  /// Stops every tween whose target is `target`, in creation order; with complete_them each jumps
  /// to its end value and runs its completion step. Tweens that those steps start keep running.
  /// Returns how many were stopped. A null target stops nothing (untargeted tweens stop by handle
  /// or with stop_all).
  int stop(HandleId target, bool complete_them = false);
  int stop(const Object& target, bool complete_them = false) {
    return stop(target.handle_id(), complete_them);
  }
  int stop(const Component& target, bool complete_them = false) {
    return stop(target.handle_id(), complete_them);
  }
  /// Stops every tween (those started by completion steps meanwhile keep running).
  int stop_all(bool complete_them = false);

  /// Number of tweens of `target` that are playing.
  [[nodiscard]] int count(HandleId target) const;
  /// Number of tweens that are playing.
  [[nodiscard]] int count() const { return alive_; }

  void tween_phase(float dt) override;
  void before_scene_unload() override;

 private:
  friend class Tween;

  Tween make_custom(HandleId target, const detail::TweenAccessor& a, int dims, const float* end,
                    float duration);
  static Tweens* resolve(const Tween& t, detail::TweenSlot** slot);

  std::uint32_t allocate(HandleId target, float duration);
  Tween handle_of(std::uint32_t index) const;
  detail::TweenSlot& slot(std::uint32_t index) const;
  detail::TweenCold& cold(std::uint32_t index) const;
  detail::TweenExtra& extra(std::uint32_t index) const;
  detail::TweenSteps& steps(std::uint32_t index) const;
  Object& placement_target(Object& object) const;

  void update(std::uint32_t index, double dt_scaled, double dt_unscaled);
  void advance(std::uint32_t index, float dt);
  bool begin(std::uint32_t index, void* target);
  void apply(std::uint32_t index, void* target);
  static void next_passes(detail::TweenSlot& s);
  void finish(std::uint32_t index);
  void kill_slot(std::uint32_t index);
  void complete_slot(std::uint32_t index);
  void run_update_step(std::uint32_t index);
  void compact();

  Engine& engine_;
  detail::SlotPool* world_ = nullptr;  // the engine's, where the targets are found (see handle.hpp)
  std::vector<std::unique_ptr<detail::TweenChunk>> chunks_;
  struct Active {
    detail::TweenSlot* slot;  // chunks never move
    std::uint32_t index;
  };
  std::vector<Active> active_;       // in creation order (dead ones until compact())
  std::vector<std::uint32_t> free_;  // recycled slots
  std::uint32_t capacity_ = 0;
  int alive_ = 0;
  int iterating_ = 0;  // loops over active_ in progress (no compaction meanwhile)
  bool has_dead_ = false;
};

/// The engine's tween service.
inline Tweens& tweens(Engine& engine) { return engine.service<Tweens>(); }

// --- authored tween component --------------------------------------------------------------------

/// A tween authored in the scene data on an object, of that object's own placement: world or local
/// position, rotation (Euler angles, either mode, world or local) or local scale, with the usual
/// settings, set after adding the component. With auto_play it starts before the component's first
/// frame (so settings given in the frame it was added count) and again whenever the component is
/// enabled after that; play() starts it at any time. It is killed without completion when the
/// component is disabled or destroyed; started again, it runs anew from the values of that moment. Its target
/// is the object, so Tweens::stop(object) and stop_all stop it too. Template copies copy the settings, never
/// the running tween.
class TweenAnimation : public Component {
  ENGINE_COMPONENT(TweenAnimation)
 public:
  enum class Kind : std::uint8_t { Move, LocalMove, Rotate, LocalRotate, Scale };

  Kind kind = Kind::LocalRotate;
  Vec3 to;             ///< world units, degrees, or scale factors
  float duration = 1;  ///< seconds (units or degrees per second if speed_based)
  Ease ease = kDefaultEase;
  float delay = 0;  ///< seconds
  int loops = 1;    ///< passes, or kEndless
  LoopType loop_type = LoopType::Restart;
  RotateMode rotate_mode = RotateMode::Shortest;  ///< rotations only
  bool relative = false;
  bool speed_based = false;
  bool auto_play = true;  ///< start before the first frame and whenever enabled again

  TweenAnimation() = default;

  /// Starts the tween anew (a running one is killed first) and returns it.
  Tween play();
  /// Kills the running tween, without completion.
  void kill() { tween_.handle.kill(); }
  /// The running tween (dead when none runs).
  [[nodiscard]] Tween tween() const { return tween_.handle; }
  [[nodiscard]] bool is_playing() const { return tween_.handle.is_playing(); }

  void on_enable() override;
  void on_start() override;
  void on_disable() override { kill(); }

 private:
  // State that copies of the component do not share.
  struct Own {
    Tween handle;
    bool started = false;  // on_start ran
    Own() = default;
    Own(const Own&) {}
    Own& operator=(const Own&) = delete;
  };
  Own tween_;
};

}  // namespace engine
