#pragma once
// engine::Joystick: an on-screen joystick control, a component.
//
// Supported: horizontal and vertical deflection, each −1..1 (values outside are clamped, NaN reads as 0),
// fed by the input layer, a front end or a test through set_deflection(); the control is shown while its
// object is active (activate it to offer the stick). Deactivating or disabling it centres the stick, as
// lifting the finger does. Reads return the deflection as set, without normalising the pair: (1, 1) has
// length √2.
// Not supported: touch handling (the feeder decides what a drag means), dead zones, snapping to axes.
#include "platform/engine.hpp"

namespace engine {

class Joystick : public Component {
  ENGINE_COMPONENT(Joystick)
 public:
  /// Horizontal deflection, −1 (left) .. 1 (right).
  [[nodiscard]] float horizontal() const { return horizontal_; }
  /// Vertical deflection, −1 (down) .. 1 (up).
  [[nodiscard]] float vertical() const { return vertical_; }
  /// Both deflections as (horizontal, vertical).
  [[nodiscard]] Vec2 direction() const { return {horizontal_, vertical_}; }

  /// Sets both deflections, each clamped to −1..1.
  void set_deflection(float horizontal, float vertical);
  /// Centres the stick (0, 0).
  void release() { horizontal_ = vertical_ = 0; }

  void on_disable() override { release(); }

 private:
  float horizontal_ = 0;
  float vertical_ = 0;
};

}  // namespace engine
