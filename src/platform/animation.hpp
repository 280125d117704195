#pragma once
// Animation controllers: states with clips, parameters, transitions, and animation events that call
// the game's receivers.
//
// Supported:
// - AnimatorController: shared, read-only data (a std::shared_ptr shared by every animator and by
//   copies of templates): states, each with a clip (length in seconds, looping or not, events at clip
//   times) and a speed (times an optional float parameter); float, bool and trigger parameters with
//   defaults; transitions from a state (or from any state) to a state, taken when all their conditions
//   hold (a trigger is set, a bool is true or false, a float is greater or less than a threshold) and,
//   if they have one, once the normalised time of the state has reached their exit time. A transition
//   with neither conditions nor exit time is never taken. The first state added is the default state.
// - Animator: a component playing a controller. In every animation phase (Service::animation_phase
//   of Animators) each enabled animator on an active object first takes at most one transition
//   (transitions from any state first, then those of the current state, each list in the order added;
//   the triggers of the taken transition are reset; a transition from any state does not re-enter the
//   current state unless can_transition_to_self), then advances the state's time by
//   dt × state speed × speed parameter × animator speed and raises the events it passed.
// - Events: an event at clip time t is raised once per cycle in which the state's time passes t
//   (t included at the start of a state, so an event at 0 fires when the state starts), also when one
//   frame spans several cycles (at most kMaxCyclesPerFrame cycles are raised in one frame). It calls
//   on_animation_event(name) of every enabled AnimationEventReceiver component on the animator's
//   object, in component order; what a receiver throws is logged and the others still run.
// - Parameters and triggers may be set while disabled or inactive; state and parameters survive
//   disabling. Setting a parameter that the controller lacks, or of another kind, logs a warning.
// - A non-looping clip holds at its end; its normalised time grows past 1.
//
// Not supported: curves (clips move nothing), blending and transition durations, layers, blend trees,
// integer parameters, negative speeds (treated as 0), root motion.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"

namespace engine {

/// A component that receives animation events from the animator on its object.
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  virtual void on_animation_event(std::string_view name) = 0;
};

struct AnimationEvent {
  float time = 0;        ///< seconds into the clip
  std::string function;  ///< the name passed to the receivers
};

struct AnimationClip {
  std::string name;
  float length = 1;  ///< seconds, > 0
  bool loop = true;
  std::vector<AnimationEvent> events;  ///< kept sorted by time
  AnimationClip& add_event(float time, std::string function);
};

struct AnimatorState {
  std::string name;
  AnimationClip clip;
  float speed = 1;
  std::string speed_parameter;  ///< a float parameter multiplied into the speed; empty for none
};

struct AnimatorCondition {
  enum class Kind { Trigger, BoolTrue, BoolFalse, Greater, Less };
  Kind kind = Kind::Trigger;
  std::string parameter;
  float threshold = 0;
};

struct AnimatorTransition {
  std::string from;  ///< empty: from any state
  std::string to;
  std::vector<AnimatorCondition> conditions;
  std::optional<float> exit_time;  ///< normalised time of the source state
  bool can_transition_to_self = false;

  AnimatorTransition& when_trigger(std::string trigger);
  AnimatorTransition& when_bool(std::string parameter, bool value);
  AnimatorTransition& when_greater(std::string parameter, float threshold);
  AnimatorTransition& when_less(std::string parameter, float threshold);
  AnimatorTransition& after(float normalized_exit_time);
};

class AnimatorController {
 public:
  enum class ParameterKind { Float, Bool, Trigger };
  struct Parameter {
    std::string name;
    ParameterKind kind;
    float default_float = 0;
    bool default_bool = false;
  };

  /// Adds a state with a clip of `clip_length` seconds (> 0); the first state is the default.
  AnimatorState& add_state(std::string name, float clip_length, bool loop = true);
  void add_float(std::string name, float default_value = 0);
  void add_bool(std::string name, bool default_value = false);
  void add_trigger(std::string name);
  /// A transition from `from` (kAnyState for any) to `to`; add conditions on the result.
  AnimatorTransition& add_transition(std::string_view from, std::string_view to);
  void set_default_state(std::string_view name);

  static constexpr std::string_view kAnyState = "";

  [[nodiscard]] const std::deque<AnimatorState>& states() const { return states_; }
  [[nodiscard]] const std::vector<Parameter>& parameters() const { return parameters_; }
  [[nodiscard]] const std::deque<AnimatorTransition>& transitions() const { return transitions_; }
  [[nodiscard]] int default_state() const { return default_state_; }
  /// Index of the state or parameter, or -1.
  [[nodiscard]] int state_index(std::string_view name) const;
  [[nodiscard]] int parameter_index(std::string_view name) const;

 private:
  std::deque<AnimatorState> states_;  // deques: the references that add_* return stay valid
  std::vector<Parameter> parameters_;
  std::deque<AnimatorTransition> transitions_;
  int default_state_ = 0;
};

class Animator : public Component {
  ENGINE_COMPONENT(Animator)
 public:
  static constexpr int kMaxCyclesPerFrame = 1000;

  Animator() = default;
  explicit Animator(std::shared_ptr<const AnimatorController> controller);
  Animator(const Animator&) = default;

  [[nodiscard]] const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }
  /// Plays `controller` from its default state with default parameters.
  void set_controller(std::shared_ptr<const AnimatorController> controller);

  /// Multiplies every state's speed.
  float speed = 1;

  // --- parameters -------------------------------------------------------------------------------
  void set_float(std::string_view name, float value);
  [[nodiscard]] float get_float(std::string_view name) const;
  void set_bool(std::string_view name, bool value);
  [[nodiscard]] bool get_bool(std::string_view name) const;
  void set_trigger(std::string_view name);
  void reset_trigger(std::string_view name);
  [[nodiscard]] bool is_trigger_set(std::string_view name) const;

  // --- state ------------------------------------------------------------------------------------
  /// The current state's name; empty without a controller.
  [[nodiscard]] std::string_view current_state() const;
  /// Seconds of clip time played in the current state (grows past the length while looping).
  [[nodiscard]] float state_time() const { return float(time_); }
  /// state_time / clip length.
  [[nodiscard]] float normalized_time() const;
  /// The current state's effective speed (state speed × parameter × animator speed, at least 0).
  [[nodiscard]] float current_speed() const;
  /// Jumps to the named state at `normalized_time` (no events for the skipped part); an unknown
  /// name logs a warning.
  void play(std::string_view state, float normalized_time = 0);

  /// One animation step: a transition, then `dt` seconds of play (the animation phase calls it).
  void advance(float dt);

  void on_enable() override;
  void on_disable() override;

 private:
  int parameter(std::string_view name, AnimatorController::ParameterKind kind) const;
  bool conditions_hold(const AnimatorTransition& t) const;
  bool try_transition();
  void enter(int state, float time);
  void raise(std::string_view function);
  [[nodiscard]] std::string object_name() const;

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<float> values_;  // one per parameter: float value, or 0/1 for bools and triggers
  int state_ = -1;
  double time_ = 0;
  std::uint64_t entries_ = 0;  // grows at every state change, so that events stop when one happens
  std::vector<Ref<Component>> receivers_;  // scratch of raise()
};

/// Advances every enabled animator in the animation phase, in the order they were first enabled.
class Animators : public Service {
 public:
  static constexpr ServiceOrder kServiceOrder = ServiceOrder::Animators;
 public:
  explicit Animators(Engine&) {}
  void animation_phase(float dt) override;

 private:
  friend class Animator;
  std::vector<Ref<Animator>> live_;
};

}  // namespace engine
