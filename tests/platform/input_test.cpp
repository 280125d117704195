// Pointer, buttons, scroll and fingers, and the finger-update event.
#include "platform/input.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/camera.hpp"

using engine::Engine;
using engine::Finger;
using engine::Input;
using engine::MouseButton;
using engine::Object;
using engine::TouchInput;
using engine::Vec2;

namespace {

// Keeps a copy of every finger event it is told. It subscribes in its creation hook and passes
// itself as the owner, which ties the listener to this component and its object.
class Steer : public engine::Component {
  ENGINE_COMPONENT(Steer)
 public:
  std::vector<Finger> seen;
  void on_create() override {
    engine()->service<Input>().on_finger_update(*this, [this](const Finger& f) { seen.push_back(f); });
  }
};

// The three answers for one button in one frame, so a whole state can be compared in one call.
struct Frame {
  bool down, held, up;
};

}  // namespace

TEST(Input, ButtonDownAndUpHoldOnlyInTheFrameThatSawThem) {
  Engine e;
  auto& in = e.service<Input>();
  auto state = [&] {
    return Frame{in.mouse_button_down(MouseButton::Middle), in.mouse_button(MouseButton::Middle),
                 in.mouse_button_up(MouseButton::Middle)};
  };
  auto expect = [&](Frame f, const char* when) {
    Frame s = state();
    EXPECT_EQ(s.down, f.down) << when;
    EXPECT_EQ(s.held, f.held) << when;
    EXPECT_EQ(s.up, f.up) << when;
  };
  // Input calls are queued and applied by the next tick, so nothing shows before it.
  in.press(MouseButton::Middle);
  expect({false, false, false}, "queued until the next frame");
  e.tick(0.02f);
  expect({true, true, false}, "press frame");
  e.tick(0.02f);
  expect({false, true, false}, "held");
  in.release(MouseButton::Middle);
  e.tick(0.02f);
  expect({false, false, true}, "release frame");
  e.tick(0.02f);
  expect({false, false, false}, "after");
  // Both calls land in the same frame. Down and up are both true because each happened, while held
  // is false because the button ends the frame released; a click this short is not lost.
  in.press(MouseButton::Middle);
  in.release(MouseButton::Middle);
  e.tick(0.02f);
  expect({true, false, true}, "a click between two frames");
  EXPECT_FALSE(in.mouse_button_down(MouseButton::Left));
}

TEST(Input, ScrollAndPointerDeltasAreThisFramesOnly) {
  Engine e;
  auto& in = e.service<Input>();
  // Scrolls queued for the same frame add up: 1 + 2 = 3.
  in.scroll(1);
  in.scroll(2);
  in.set_pointer({100, 200});
  e.tick(0.02f);
  EXPECT_FLOAT_EQ(in.scroll_delta().y, 3);
  EXPECT_EQ(in.pointer_position(), (Vec2{100, 200}));
  // The pointer starts at the origin, so its first move gives a delta equal to the position.
  EXPECT_EQ(in.pointer_delta(), (Vec2{100, 200}));
  e.tick(0.02f);
  EXPECT_FLOAT_EQ(in.scroll_delta().y, 0);
  EXPECT_EQ(in.pointer_delta(), (Vec2{0, 0}));
}

TEST(Input, FingerEventsOnlyWhileTouchingWithPixelAndScaledDeltas) {
  Engine e;
  e.service<engine::Screen>().set_size(480, 960);  // half the reference height: scaled = 2 x pixels
  auto& in = e.service<Input>();
  auto& steer = e.create_object("hand").add_component<Steer>();
  e.tick(0.02f);
  EXPECT_TRUE(steer.seen.empty());

  in.touch_down(7, {100, 100});
  e.tick(0.02f);
  ASSERT_EQ(steer.seen.size(), 1u);
  EXPECT_TRUE(steer.seen[0].went_down);
  // A finger that has just gone down has no earlier position to measure from, so its delta is zero
  // and not (100, 100).
  EXPECT_EQ(steer.seen[0].screen_delta(), (Vec2{0, 0}));

  in.touch_move(7, {130, 90});
  e.tick(0.02f);
  ASSERT_EQ(steer.seen.size(), 2u);
  EXPECT_EQ(steer.seen[1].screen_delta(), (Vec2{30, -10}));
  // The scale of 2 applies to both axes: (30, -10) pixels become (60, -20).
  EXPECT_EQ(steer.seen[1].scaled_delta(), (Vec2{60, -20}));
  e.tick(0.02f);  // at rest: still an event, delta 0
  ASSERT_EQ(steer.seen.size(), 3u);
  EXPECT_EQ(steer.seen[2].screen_delta(), (Vec2{0, 0}));

  // A second finger: one event per finger per frame, in touch order.
  in.touch_down(2, {400, 400});
  // From x 130 to x 120, hence the delta of -10 expected below for finger 7.
  in.touch_move(7, {120, 90});
  e.tick(0.02f);
  ASSERT_EQ(steer.seen.size(), 5u);
  EXPECT_EQ(steer.seen[3].id, 7);
  EXPECT_FLOAT_EQ(steer.seen[3].screen_delta().x, -10);
  EXPECT_EQ(steer.seen[4].id, 2);

  // Lifting gives no last event: the count stays at 5 and both fingers are gone after the tick.
  in.touch_up(7);
  in.touch_up(2);
  e.tick(0.02f);
  EXPECT_EQ(steer.seen.size(), 5u);
  EXPECT_TRUE(in.fingers().empty());
}

TEST(Input, DisablingTheTouchComponentStopsThatObjectsListenersOnly) {
  Engine e;
  auto& in = e.service<Input>();
  Object& hand = e.create_object("hand");
  auto& gate = hand.add_component<TouchInput>();
  auto& steer = hand.add_component<Steer>();
  auto& crowd = e.create_object("crowd").add_component<Steer>();
  in.touch_down(0, {10, 10});
  e.tick(0.02f);
  EXPECT_EQ(steer.seen.size(), 1u);
  // The gate silences listeners on its own object. The crowd object has no such component and goes
  // on receiving, which gives it 3 events against 1.
  gate.set_enabled(false);
  e.tick(0.02f);
  e.tick(0.02f);
  EXPECT_EQ(steer.seen.size(), 1u);
  EXPECT_EQ(crowd.seen.size(), 3u);
  // The listener was kept while the gate was off, so events resume without a new subscription.
  gate.set_enabled(true);
  e.tick(0.02f);
  EXPECT_EQ(steer.seen.size(), 2u);

  // A listener ends with its component.
  EXPECT_EQ(in.finger_listener_count(), 2u);
  // The destroy is deferred, so the listener count drops only once the tick has ended.
  e.destroy(crowd.object());
  e.tick(0.02f);
  EXPECT_EQ(in.finger_listener_count(), 1u);
}

TEST(Input, ListenersRemovedOrFailingDuringDeliveryAreHandled) {
  Engine e;
  auto& in = e.service<Input>();
  auto& owner = e.create_object("o").add_component<Steer>();
  int late = 0;
  // Captured by reference and filled in after the first listener is registered. That listener runs
  // first, in order of registration, so it can remove the second before its turn in the same
  // delivery.
  Input::ListenerId second = 0;
  in.on_finger_update(owner, [&](const Finger&) {
    in.remove_finger_listener(second);                           // skipped at once
    in.on_finger_update(owner, [&](const Finger&) { ++late; });  // starts next frame
    throw std::runtime_error("finger handler broke");
  });
  second = in.on_finger_update(owner, [&](const Finger&) { ADD_FAILURE() << "removed listener ran"; });
  in.touch_down(1, {0, 0});
  engine::log::Capture logs;
  e.tick(0.02f);
  EXPECT_EQ(late, 0);
  EXPECT_TRUE(logs.has(engine::log::Level::Error, "finger handler broke"));
  // The first listener runs, adds another and throws again. The one added in the previous frame
  // still runs after it, so late is 1; the newest waits for the next frame.
  e.tick(0.02f);
  EXPECT_EQ(late, 1);
}

TEST(Input, TheFirstFingerDrivesTheMouse) {
  Engine e;
  auto& in = e.service<Input>();
  // A touch also acts as the left button, and its position becomes the pointer's.
  in.touch_down(3, {50, 60});
  e.tick(0.02f);
  EXPECT_TRUE(in.mouse_button_down(MouseButton::Left));
  EXPECT_EQ(in.pointer_position(), (Vec2{50, 60}));
  in.touch_down(4, {500, 600});  // a second finger does not move the pointer
  in.touch_move(3, {55, 60});
  e.tick(0.02f);
  EXPECT_EQ(in.pointer_position(), (Vec2{55, 60}));
  EXPECT_TRUE(in.mouse_button(MouseButton::Left));
  in.touch_up(3);
  e.tick(0.02f);
  EXPECT_TRUE(in.mouse_button_up(MouseButton::Left));
  in.simulate_mouse_with_touches = false;
  // Finger 4 is lifted so that finger 5 is the only one down. It would press the left button if
  // the simulation were still on.
  in.touch_up(4);
  in.touch_down(5, {1, 1});
  e.tick(0.02f);
  EXPECT_FALSE(in.mouse_button_down(MouseButton::Left));
}
