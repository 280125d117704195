#pragma once
// The engine's clock. Game logic reads time only from here, never from a wall clock.
// Durations in seconds. `delta_time` is the scaled frame duration, and the fixed step while the
// physics phase runs; `unscaled_delta_time` ignores the time scale.
#include <cstdint>

namespace engine {

struct Time {
  float delta_time = 0;           ///< scaled duration of this frame (fixed step inside physics)
  float unscaled_delta_time = 0;  ///< real duration of this frame
  double time = 0;                ///< scaled game time since the engine started
  double unscaled_time = 0;
  float time_scale = 1;           ///< 0 pauses scaled time; physics runs no steps then
  float fixed_delta_time = 0.02f; ///< physics step; 0 runs no physics steps
  int target_frame_rate = -1;     ///< what the front end should aim for; -1 is the platform default
  std::uint64_t frame_count = 0;  ///< frames ticked so far (the current frame's number while ticking)
  bool in_physics_step = false;
};

}  // namespace engine
