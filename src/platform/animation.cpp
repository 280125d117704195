/*
 * Runs state machines over timed clips and raises the clips' events. The controller holds the
 * graph and is shared read-only, while each Animator keeps its own state, time and parameter
 * values, the values being matched to the controller's parameters by index. Add parameters before
 * an Animator takes the controller, because the values are sized at that moment. Each frame
 * animation_phase() calls advance() on the enabled animators, which tries one transition, moves
 * the time and raises the events passed. entries_ changes on every state entry, which lets
 * advance() notice that an event handler switched state.
 */
#include "platform/animation.hpp"

#include <algorithm>
#include <cmath>

#include "platform/assert.hpp"
#include "platform/log.hpp"

namespace engine {

// === controller data =============================================================================

AnimationClip& AnimationClip::add_event(float time, std::string function) {
  // Keeps events sorted by time, the order in which advance() raises them. upper_bound puts an
  // equal time last: adding 0.5 to 0.2, 0.5 places it after the existing 0.5.
  AnimationEvent e{time, std::move(function)};
  auto at =
      std::upper_bound(events.begin(), events.end(), e,
                       [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  events.insert(at, std::move(e));
  return *this;
}

// Each when_ call adds one more condition, and all of them must hold for the transition to be
// taken.
AnimatorTransition& AnimatorTransition::when_trigger(std::string trigger) {
  conditions.push_back({AnimatorCondition::Kind::Trigger, std::move(trigger), 0});
  return *this;
}
AnimatorTransition& AnimatorTransition::when_bool(std::string parameter, bool value) {
  conditions.push_back({value ? AnimatorCondition::Kind::BoolTrue : AnimatorCondition::Kind::BoolFalse,
                        std::move(parameter), 0});
  return *this;
}
AnimatorTransition& AnimatorTransition::when_greater(std::string parameter, float threshold) {
  conditions.push_back({AnimatorCondition::Kind::Greater, std::move(parameter), threshold});
  return *this;
}
AnimatorTransition& AnimatorTransition::when_less(std::string parameter, float threshold) {
  conditions.push_back({AnimatorCondition::Kind::Less, std::move(parameter), threshold});
  return *this;
}
// The time is in clip lengths: 0.5 on a 2 s clip means 1 s. Time is not wrapped, so 1.5 on a
// looping clip means halfway through the second round.
AnimatorTransition& AnimatorTransition::after(float normalized_exit_time) {
  exit_time = normalized_exit_time;
  return *this;
}

AnimatorState& AnimatorController::add_state(std::string name, float clip_length, bool loop) {
  // normalized_time() and the loop arithmetic in advance() divide by the length, so zero is
  // refused.
  ENGINE_ASSERT(clip_length > 0, "an animation clip lasts longer than 0 s");
  ENGINE_ASSERT(state_index(name) < 0, "animator states have distinct names");
  AnimatorState s;
  // Copied before name is moved from on the next line.
  s.clip.name = name;
  s.name = std::move(name);
  s.clip.length = clip_length;
  s.clip.loop = loop;
  states_.push_back(std::move(s));
  return states_.back();
}

// All three parameter kinds share one set of names, so a bool cannot reuse the name of a float.
void AnimatorController::add_float(std::string name, float default_value) {
  ENGINE_ASSERT(parameter_index(name) < 0, "animator parameters have distinct names");
  parameters_.push_back({std::move(name), ParameterKind::Float, default_value, false});
}
void AnimatorController::add_bool(std::string name, bool default_value) {
  ENGINE_ASSERT(parameter_index(name) < 0, "animator parameters have distinct names");
  parameters_.push_back({std::move(name), ParameterKind::Bool, 0, default_value});
}
void AnimatorController::add_trigger(std::string name) {
  ENGINE_ASSERT(parameter_index(name) < 0, "animator parameters have distinct names");
  parameters_.push_back({std::move(name), ParameterKind::Trigger, 0, false});
}

// State names are looked up when the transition is tried, so the states may be added later. An
// empty from means any state; a transition to an unknown state is passed over.
AnimatorTransition& AnimatorController::add_transition(std::string_view from, std::string_view to) {
  AnimatorTransition t;
  t.from = std::string(from);
  t.to = std::string(to);
  transitions_.push_back(std::move(t));
  return transitions_.back();
}

void AnimatorController::set_default_state(std::string_view name) {
  int i = state_index(name);
  ENGINE_ASSERT(i >= 0, "set_default_state: no such state");
  default_state_ = i;
}

int AnimatorController::state_index(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return int(i);
  return -1;
}

int AnimatorController::parameter_index(std::string_view name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return int(i);
  return -1;
}

// === Animator ====================================================================================

Animator::Animator(std::shared_ptr<const AnimatorController> controller) {
  set_controller(std::move(controller));
}

void Animator::set_controller(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  values_.clear();
  state_ = -1;
  time_ = 0;
  // Counts as an entry, so an advance() in progress stops when an event handler swaps the
  // controller.
  ++entries_;
  if (!controller_) return;
  // Values are floats for every kind: bools and triggers are held as 1 or 0, at the parameter's
  // index in the controller.
  for (auto& p : controller_->parameters())
    values_.push_back(p.kind == AnimatorController::ParameterKind::Float ? p.default_float
                                                                         : (p.default_bool ? 1.0f : 0.0f));
  if (!controller_->states().empty()) state_ = controller_->default_state();
}

// Gives the index into values_, or logs a warning and gives -1 when the name is unknown or of
// another kind. Setters then do nothing and getters return 0 or false.
int Animator::parameter(std::string_view name, AnimatorController::ParameterKind kind) const {
  // Indexed by the kind's numeric value, so the order must follow ParameterKind.
  const char* kinds[] = {"float", "bool", "trigger"};
  auto where = [this] { return "Animator on '" + (object_name()) + "': parameter '"; };
  int i = controller_ ? controller_->parameter_index(name) : -1;
  if (i < 0) {
    log::warning(where() + std::string(name) + "' does not exist");
    return -1;
  }
  if (controller_->parameters()[std::size_t(i)].kind != kind) {
    log::warning(where() + std::string(name) + "' is not a " + kinds[int(kind)]);
    return -1;
  }
  return i;
}

void Animator::set_float(std::string_view name, float value) {
  int i = parameter(name, AnimatorController::ParameterKind::Float);
  if (i >= 0) values_[std::size_t(i)] = value;
}
float Animator::get_float(std::string_view name) const {
  int i = parameter(name, AnimatorController::ParameterKind::Float);
  return i >= 0 ? values_[std::size_t(i)] : 0.0f;
}
void Animator::set_bool(std::string_view name, bool value) {
  int i = parameter(name, AnimatorController::ParameterKind::Bool);
  if (i >= 0) values_[std::size_t(i)] = value ? 1.0f : 0.0f;
}
bool Animator::get_bool(std::string_view name) const {
  int i = parameter(name, AnimatorController::ParameterKind::Bool);
  return i >= 0 && values_[std::size_t(i)] != 0;
}
// Stays set until a transition that tests it is taken, reset_trigger() clears it or the controller
// is replaced.
void Animator::set_trigger(std::string_view name) {
  int i = parameter(name, AnimatorController::ParameterKind::Trigger);
  if (i >= 0) values_[std::size_t(i)] = 1;
}
void Animator::reset_trigger(std::string_view name) {
  int i = parameter(name, AnimatorController::ParameterKind::Trigger);
  if (i >= 0) values_[std::size_t(i)] = 0;
}
bool Animator::is_trigger_set(std::string_view name) const {
  int i = parameter(name, AnimatorController::ParameterKind::Trigger);
  return i >= 0 && values_[std::size_t(i)] != 0;
}

std::string_view Animator::current_state() const {
  if (!controller_ || state_ < 0) return {};
  return controller_->states()[std::size_t(state_)].name;
}

// Not wrapped or clamped: 5 s into a looping 2 s clip gives 2.5, which exit times rely on.
float Animator::normalized_time() const {
  if (!controller_ || state_ < 0) return 0;
  return float(time_ / controller_->states()[std::size_t(state_)].clip.length);
}

// Multiplies the state's speed, the animator's speed and, if it names an existing float, the speed
// parameter. Negative products become 0, so clips do not run backwards: 1.5 * 2 * -1 gives 0.
float Animator::current_speed() const {
  if (!controller_ || state_ < 0) return 0;
  const AnimatorState& s = controller_->states()[std::size_t(state_)];
  float k = s.speed * speed;
  if (!s.speed_parameter.empty()) {
    int i = controller_->parameter_index(s.speed_parameter);
    if (i >= 0 && controller_->parameters()[std::size_t(i)].kind == AnimatorController::ParameterKind::Float)
      k *= values_[std::size_t(i)];
  }
  return std::max(k, 0.0f);
}

void Animator::play(std::string_view state, float normalized_time) {
  int i = controller_ ? controller_->state_index(state) : -1;
  if (i < 0) {
    log::warning("Animator on '" + object_name() + "': state '" + std::string(state) + "' does not exist");
    return;
  }
  // Converts clip lengths to seconds: 0.25 of a 2 s clip starts at 0.5 s. Playing the current
  // state restarts it.
  enter(i, normalized_time * controller_->states()[std::size_t(i)].clip.length);
}

void Animator::enter(int state, float time) {
  state_ = state;
  time_ = time;
  // Counted even when the same state is entered again, which a comparison of state_ would miss.
  ++entries_;
}

bool Animator::conditions_hold(const AnimatorTransition& t) const {
  // A transition with neither conditions nor an exit time is never taken, instead of firing at
  // once.
  if (t.conditions.empty() && !t.exit_time) return false;
  if (t.exit_time && normalized_time() < *t.exit_time) return false;
  for (const AnimatorCondition& c : t.conditions) {
    int i = controller_->parameter_index(c.parameter);
    // An unknown parameter blocks the transition, without a warning.
    if (i < 0) return false;
    float v = values_[std::size_t(i)];
    switch (c.kind) {
      case AnimatorCondition::Kind::Trigger:
      case AnimatorCondition::Kind::BoolTrue:
        if (v == 0) return false;
        break;
      case AnimatorCondition::Kind::BoolFalse:
        if (v != 0) return false;
        break;
      case AnimatorCondition::Kind::Greater:
        // Written as a negated comparison so that NaN fails here, as it does in Less.
        if (!(v > c.threshold)) return false;
        break;
      case AnimatorCondition::Kind::Less:
        if (!(v < c.threshold)) return false;
        break;
    }
  }
  return true;
}

// Takes at most one transition. Pass 0 looks at those from any state and pass 1 at those from the
// current state, each in controller order, so an any-state transition wins even when it was added
// last.
bool Animator::try_transition() {
  const auto& states = controller_->states();
  std::string_view current = states[std::size_t(state_)].name;
  for (int pass = 0; pass < 2; ++pass) {
    for (const AnimatorTransition& t : controller_->transitions()) {
      bool any = t.from.empty();
      if (pass == 0 ? !any : (any || t.from != current)) continue;
      // Without this, an any-state transition whose bool stays true would restart its own target
      // on each advance.
      if (any && !t.can_transition_to_self && t.to == current) continue;
      int to = controller_->state_index(t.to);
      if (to < 0 || !conditions_hold(t)) continue;
      // Triggers are used up only by the transition taken; one whose other conditions fail leaves
      // them set. The index is valid because conditions_hold() has found each parameter.
      for (const AnimatorCondition& c : t.conditions)
        if (c.kind == AnimatorCondition::Kind::Trigger)
          values_[std::size_t(controller_->parameter_index(c.parameter))] = 0;
      enter(to, 0);
      return true;
    }
  }
  return false;
}

void Animator::raise(std::string_view function) {
  // Refs first: a receiver may add or destroy components of this object.
  receivers_.clear();
  for (auto& c : object().components())
    if (dynamic_cast<AnimationEventReceiver*>(c.get())) receivers_.emplace_back(c.get());
  Engine* e = engine();
  for (auto& ref : receivers_) {
    Component* c = ref.get();
    // Checked just before each call, since an earlier receiver may have destroyed or disabled this
    // one.
    if (!c || !c->is_active_and_enabled()) continue;
    auto* r = dynamic_cast<AnimationEventReceiver*>(c);
    e->call_hook(*c, "on_animation_event", [&] { r->on_animation_event(function); });
  }
  receivers_.clear();
}

void Animator::advance(float dt) {
  if (!controller_ || state_ < 0) return;
  // Done before time moves, so a newly entered state starts at 0 and gets the whole dt. The state
  // is read afterwards for that reason.
  try_transition();
  const AnimatorState& s = controller_->states()[std::size_t(state_)];
  double t0 = time_;
  double t1 = t0 + double(dt) * double(current_speed());
  // Stored before any event is raised; otherwise it would overwrite the time set by a handler that
  // calls play().
  time_ = t1;
  // Events fire in the half-open span from t0 up to but not including t1, so one lying on a frame
  // boundary fires once, in the later frame. If time did not move, nothing fires.
  if (!(t1 > t0) || s.clip.events.empty()) return;
  const std::uint64_t entry = entries_;
  // Tested after each event: once a handler has entered a state or disabled the animator, the
  // remaining events of the old clip are dropped.
  auto still_here = [&] { return entries_ == entry && is_active_and_enabled(); };
  const double length = s.clip.length;
  const auto& events = s.clip.events;
  // Time runs on past the end of a clip that does not loop, so an event exactly at its length can
  // still fire.
  if (!s.clip.loop) {
    for (const AnimationEvent& ev : events) {
      if (ev.time >= t0 && ev.time < t1) {
        raise(ev.function);
        if (!still_here()) return;
      }
    }
    return;
  }
  // Places events on the unwrapped time line. With length 2, t0 3.5 and t1 4.5, the first cycle is
  // 1: an event at 1.8 falls on 3.8 and fires, then cycle 2 starts at 4 and an event at 0.2 fires
  // at 4.2. The cycle starting at 6 ends the loop.
  double first_cycle = std::floor(t0 / length);
  // The cap bounds the work of a very long frame. Events in cycles beyond it are skipped, because
  // time_ has already moved to t1.
  for (int k = 0; k < kMaxCyclesPerFrame; ++k) {
    double cycle_start = (first_cycle + k) * length;
    if (cycle_start >= t1) break;
    for (const AnimationEvent& ev : events) {
      double at = cycle_start + ev.time;
      if (at >= t0 && at < t1) {
        raise(ev.function);
        if (!still_here()) return;
      }
    }
  }
}

void Animator::on_enable() {
  // Kept in the list while disabled (the phase skips it), so that re-enabling keeps its place and
  // an animator disabled by an event does not shift the list the phase is walking.
  auto& list = engine()->service<Animators>().live_;
  // One entry per animator, so that enabling it again does not advance it twice a frame.
  if (std::find(list.begin(), list.end(), Ref<Animator>(this)) == list.end()) list.emplace_back(this);
}

void Animator::on_disable() {}

std::string Animator::object_name() const { return object().name(); }

void Animators::animation_phase(float dt) {
  // Count taken first: animators enabled by an event start next frame.
  std::size_t n = live_.size();
  bool holes = false;
  for (std::size_t i = 0; i < n && i < live_.size(); ++i) {
    Animator* a = live_[i].get();
    if (!a) {
      holes = true;
      continue;
    }
    if (a->is_active_and_enabled()) a->advance(dt);
  }
  // Destroyed animators are removed only after the walk, so indexes do not shift during it.
  if (holes) live_.erase(std::remove_if(live_.begin(), live_.end(), [](auto& r) { return !r; }), live_.end());
}

}  // namespace engine
