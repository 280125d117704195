/*
 * Cleans each stick axis separately before storing it: (3, NaN) becomes (1, 0).
 */
#include "platform/joystick.hpp"

#include <cmath>

namespace engine {

namespace {
// NaN fails every ordered comparison, hence the separate test.
float clamp_axis(float v) { return std::isnan(v) ? 0.0f : clampf(v, -1, 1); }
}  // namespace

void Joystick::set_deflection(float horizontal, float vertical) {
  horizontal_ = clamp_axis(horizontal);
  vertical_ = clamp_axis(vertical);
}

}  // namespace engine
