/*
 * Clamps the master volume on writing, so readers can multiply directly.
 */
#include "platform/audio.hpp"

#include <cmath>

namespace engine {

void Audio::set_master_volume(float volume) {
  master_volume_ = std::isnan(volume) ? 0.0f : clampf(volume, 0, 1);
}

}  // namespace engine
