#pragma once
// Pointer, mouse buttons, scroll wheel and fingers, fed by the front end (or headless code and tests)
// and read by the game; and the touch-input library's per-frame finger event.
//
// Supported:
// - Feeding: set_pointer, press / release, scroll, touch_down / touch_move / touch_up may be called at
//   any time; they are queued and take effect, in the order given, in the next input phase of
//   Engine::tick. So "down this frame" (mouse_button_down) holds in exactly the frame whose input
//   phase saw the press; a press and a release fed before the same frame give both down and up in
//   that frame and no hold afterwards.
// - Reading (valid from the input phase until the next one): pointer position and its movement since
//   the last frame, buttons held / pressed this frame / released this frame, the scroll delta of this
//   frame (the sum of the scrolls fed since the last frame; y positive = up).
// - Touches drive the mouse when simulate_mouse_with_touches is set (default): the first finger of a
//   touch that starts with no other finger down moves the pointer and holds the left button.
// - Fingers: every finger down at the end of the input phase, in the order they touched. A finger's
//   screen delta is its movement in pixels since the last frame (0 in the frame it touched); its
//   scaled delta is the screen delta × reference_height / screen height, the movement as it would be
//   on a screen of reference_height pixels (default 1920), the same on every screen size.
// - The finger-update event: every frame, after the state update, each listener is called once for
//   every touching finger (not in the frame a finger lifts; fingers that touch and lift before the same
//   frame are never seen). A listener belongs to a component and ends with it. A listener is skipped
//   while its component's object carries a TouchInput component that is not enabled and active
//   (disabling it stops the finger input of that object). What a listener throws is caught and logged.
//
// Pointer events on physics volumes and clicks on buttons come from the event system (ui.hpp).
// Not supported: keyboard, pressure, radius, taps and swipes as gestures, several mice.
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/engine.hpp"
#include "platform/math.hpp"

namespace engine {

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

struct Finger {
  int id = 0;
  Vec2 screen_position;       ///< pixels
  Vec2 last_screen_position;  ///< at the previous frame (the touch point in its first frame)
  Vec2 start_screen_position;
  float age = 0;           ///< unscaled seconds since it touched
  bool went_down = false;  ///< touched in this frame
  float scale = 1;         ///< reference height / screen height, when the delta was taken
  [[nodiscard]] Vec2 screen_delta() const { return screen_position - last_screen_position; }
  [[nodiscard]] Vec2 scaled_delta() const { return screen_delta() * scale; }
};

/// The component whose disabling stops finger events to the listeners of its object.
class TouchInput : public Component {
  ENGINE_COMPONENT(TouchInput)
 public:
  TouchInput() = default;
  TouchInput(const TouchInput&) = default;
};

/// Pointer and finger state: one per engine (engine.service<Input>()).
class Input : public Service {
 public:
  static constexpr ServiceOrder kServiceOrder = ServiceOrder::Input;
 public:
  static constexpr int kButtonCount = 3;
  using ListenerId = std::uint32_t;
  using FingerHandler = std::function<void(const Finger&)>;

  explicit Input(Engine& engine);

  // --- feeding (queued until the next input phase) ------------------------------------------
  void set_pointer(Vec2 position);  ///< pixels, origin bottom-left
  void press(MouseButton button = MouseButton::Left);
  void release(MouseButton button = MouseButton::Left);
  void scroll(float dy, float dx = 0);
  void touch_down(int id, Vec2 position);  ///< a finger already down is moved instead
  void touch_move(int id, Vec2 position);  ///< unknown fingers are ignored
  void touch_up(int id);                   ///< unknown fingers are ignored
  bool simulate_mouse_with_touches = true;
  float reference_height = 1920;  ///< pixels; see scaled deltas above

  // --- reading (this frame) ----------------------------------------------------------------
  [[nodiscard]] Vec2 pointer_position() const { return pointer_; }
  [[nodiscard]] Vec2 pointer_delta() const { return pointer_ - last_pointer_; }
  [[nodiscard]] bool mouse_button(MouseButton b) const { return buttons_[index(b)].held; }
  [[nodiscard]] bool mouse_button_down(MouseButton b) const { return buttons_[index(b)].down; }
  [[nodiscard]] bool mouse_button_up(MouseButton b) const { return buttons_[index(b)].up; }
  /// Scroll of this frame (x, y); y positive is up.
  [[nodiscard]] Vec2 scroll_delta() const { return scroll_; }
  /// Touching fingers in the order they touched.
  [[nodiscard]] const std::vector<Finger>& fingers() const { return fingers_; }
  /// reference_height / screen height.
  [[nodiscard]] float touch_scale() const;

  // --- the finger-update event -------------------------------------------------------------
  /// Calls `handler` for every touching finger, every frame, while `owner` lives (see the top).
  ListenerId on_finger_update(Component& owner, FingerHandler handler);
  void remove_finger_listener(ListenerId id);
  /// Removes every listener of `owner`.
  void remove_finger_listeners(const Component& owner);
  [[nodiscard]] std::size_t finger_listener_count() const;

  void input_phase() override;

 private:
  struct Pending {
    enum class Kind { Pointer, Press, Release, Scroll, Down, Move, Up } kind;
    int value = 0;  // button or finger id
    Vec2 v;
  };
  struct ButtonState {
    bool held = false, down = false, up = false;
  };
  struct Listener {
    ListenerId id;
    Ref<Component> owner;
    FingerHandler handler;
    bool removed = false;
  };
  static std::size_t index(MouseButton b) { return static_cast<std::size_t>(b); }
  void apply(const Pending& p);
  void deliver();
  void compact_listeners();

  Engine& engine_;
  std::vector<Pending> pending_;
  std::vector<Pending> applying_;
  Vec2 pointer_, last_pointer_;
  ButtonState buttons_[kButtonCount];
  Vec2 scroll_;
  std::vector<Finger> fingers_;
  int mouse_finger_ = -1;  // id of the finger that drives the mouse; -1 for none
  std::deque<Listener> listeners_;
  ListenerId next_listener_ = 0;
  bool delivering_ = false;
};

}  // namespace engine
