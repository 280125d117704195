/*
 * Limits the multiplier and each requested amplitude to 0..1, so their product stays there too.
 */
#include "platform/haptics.hpp"

#include <cmath>

namespace engine {

namespace {
// NaN is caught first, since comparisons with it are false.
float clamp_unit(float v) { return std::isnan(v) ? 0.0f : clampf(v, 0, 1); }
}  // namespace

void Haptics::set_amplitude_multiplier(float multiplier) { amplitude_multiplier_ = clamp_unit(multiplier); }

float Haptics::effective_amplitude(float amplitude) const {
  return enabled_ ? clamp_unit(amplitude) * amplitude_multiplier_ : 0.0f;
}

}  // namespace engine
