/*
 * Queues pointer, button, scroll and touch events as they are fed and applies them in order in
 * input_phase(). That phase clears the previous frame's edges, replays the queue through apply(),
 * then passes the fingers to the listeners in deliver(). One finger can also act as the mouse, for
 * which apply() calls itself with pointer and button events. Listeners are first marked removed
 * and erased later by compact_listeners(), which does nothing while a delivery is running.
 */
#include "platform/input.hpp"

#include <algorithm>

#include "platform/camera.hpp"
#include "platform/log.hpp"

namespace engine {

Input::Input(Engine& engine) : engine_(engine) {
  pending_.reserve(16);
  applying_.reserve(16);
  fingers_.reserve(10);
}

// --- feeding ------------------------------------------------------------------------------------

void Input::set_pointer(Vec2 position) { pending_.push_back({Pending::Kind::Pointer, 0, position}); }
void Input::press(MouseButton button) { pending_.push_back({Pending::Kind::Press, int(button), {}}); }
void Input::release(MouseButton button) { pending_.push_back({Pending::Kind::Release, int(button), {}}); }
void Input::scroll(float dy, float dx) { pending_.push_back({Pending::Kind::Scroll, 0, {dx, dy}}); }
void Input::touch_down(int id, Vec2 position) { pending_.push_back({Pending::Kind::Down, id, position}); }
void Input::touch_move(int id, Vec2 position) { pending_.push_back({Pending::Kind::Move, id, position}); }
void Input::touch_up(int id) { pending_.push_back({Pending::Kind::Up, id, {}}); }

// Reference units per screen pixel: a reference height of 1080 on a screen 540 high gives 2.
// Without a Screen service the default height is used.
float Input::touch_scale() const {
  const Screen* screen = engine_.find_service<Screen>();
  int h = screen ? screen->height() : Screen::kDefaultHeight;
  return reference_height / float(h);
}

// --- the input phase ----------------------------------------------------------------------------

void Input::input_phase() {
  // The down and up edges last one phase; held carries over until a release.
  for (auto& b : buttons_) b.down = b.up = false;
  scroll_ = {};
  last_pointer_ = pointer_;
  float scale = touch_scale();
  float dt = engine_.time().unscaled_delta_time;
  for (auto& f : fingers_) {
    // Saved before the queue is applied, so the delta covers the whole frame even when several
    // moves are queued.
    f.last_screen_position = f.screen_position;
    f.went_down = false;
    f.age += dt;
  }
  // Swap out first: a handler that feeds input while we apply queues it for the next frame.
  std::swap(applying_, pending_);
  for (const Pending& p : applying_) apply(p);
  applying_.clear();
  // Set after the queue is applied, so that fingers which landed in this phase get the scale too.
  for (auto& f : fingers_) f.scale = scale;
  deliver();
}

void Input::apply(const Pending& p) {
  auto find = [this](int id) {
    return std::find_if(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; });
  };
  switch (p.kind) {
    case Pending::Kind::Pointer:
      pointer_ = p.v;
      break;
    case Pending::Kind::Press: {
      auto& b = buttons_[std::size_t(p.value)];
      b.down = true;
      b.held = true;
      break;
    }
    case Pending::Kind::Release: {
      auto& b = buttons_[std::size_t(p.value)];
      // Releasing a button that is not held gives no up edge. A press and release in one frame
      // leave down and up both set and held false.
      if (b.held) b.up = true;
      b.held = false;
      break;
    }
    case Pending::Kind::Scroll:
      scroll_ = scroll_ + p.v;
      break;
    case Pending::Kind::Down: {
      auto it = find(p.value);
      if (it != fingers_.end()) {
        // A repeated Down for a known id counts as a move, so no id is in the list twice.
        apply({Pending::Kind::Move, p.value, p.v});
        break;
      }
      Finger f;
      f.id = p.value;
      f.screen_position = f.last_screen_position = f.start_screen_position = p.v;
      f.went_down = true;
      fingers_.push_back(f);
      // Only a finger landing when no other is down becomes the mouse. If it lifts while a second
      // finger stays, that one does not take over.
      if (simulate_mouse_with_touches && mouse_finger_ < 0 && fingers_.size() == 1) {
        mouse_finger_ = p.value;
        apply({Pending::Kind::Pointer, 0, p.v});
        apply({Pending::Kind::Press, int(MouseButton::Left), {}});
      }
      break;
    }
    case Pending::Kind::Move: {
      auto it = find(p.value);
      if (it == fingers_.end()) break;
      it->screen_position = p.v;
      if (it->went_down) it->last_screen_position = p.v;  // no delta in the frame it touched
      if (mouse_finger_ == p.value) pointer_ = p.v;
      break;
    }
    case Pending::Kind::Up: {
      auto it = find(p.value);
      if (it == fingers_.end()) break;
      // Erased before delivery, so listeners are called only for fingers still down after the
      // whole queue is applied.
      fingers_.erase(it);
      if (mouse_finger_ == p.value) {
        mouse_finger_ = -1;
        apply({Pending::Kind::Release, int(MouseButton::Left), {}});
      }
      break;
    }
  }
}

// --- the finger-update event --------------------------------------------------------------------

Input::ListenerId Input::on_finger_update(Component& owner, FingerHandler handler) {
  listeners_.push_back({++next_listener_, Ref<Component>(owner), std::move(handler), false});
  return next_listener_;
}

void Input::remove_finger_listener(ListenerId id) {
  for (auto& l : listeners_)
    if (l.id == id) l.removed = true;
  compact_listeners();
}

void Input::remove_finger_listeners(const Component& owner) {
  for (auto& l : listeners_)
    if (l.owner.get() == &owner) l.removed = true;
  compact_listeners();
}

// Skips listeners whose owner is gone, since they stay in the list until the next delivery.
std::size_t Input::finger_listener_count() const {
  std::size_t n = 0;
  for (auto& l : listeners_)
    if (!l.removed && l.owner) ++n;
  return n;
}

void Input::deliver() {
  for (auto& l : listeners_)
    if (!l.owner) l.removed = true;
  compact_listeners();
  if (fingers_.empty() || listeners_.empty()) return;
  delivering_ = true;
  // Counts taken first: listeners added by a handler start next frame. The fingers do not change
  // while we deliver (feeding is queued), and a deque keeps listeners in place as it grows.
  std::size_t n = listeners_.size();
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < fingers_.size(); ++k) {
      Listener& l = listeners_[i];
      // Checked again for each finger, because the handler's previous call may have removed this
      // listener or destroyed its owner.
      if (l.removed) break;
      Component* owner = l.owner.get();
      if (!owner) break;
      // A TouchInput on the owner's object works as a switch: while it is inactive or disabled,
      // the listener gets no fingers. Without one, nothing is held back.
      if (auto* gate = owner->object().get_component<TouchInput>(); gate && !gate->is_active_and_enabled())
        break;
      const Finger& f = fingers_[k];
      engine_.call_hook(*owner, "on_finger_update", [&] { l.handler(f); });
    }
  }
  delivering_ = false;
  compact_listeners();
}

void Input::compact_listeners() {
  // Erasing now would shift the entries that deliver() indexes and could destroy the handler that
  // is running. deliver() calls this again once its loop is done.
  if (delivering_) return;
  listeners_.erase(
      std::remove_if(listeners_.begin(), listeners_.end(), [](const Listener& l) { return l.removed; }),
      listeners_.end());
}

}  // namespace engine
