#pragma once
// The game's physics layer settings, set once per game scene:
//   layer 8, the hand's own volume: left out of rays cast without a mask (the beams start next to it);
//   layer 9, track triggers that only the hand's volume needs (gate entries, the finish line, money
//     pick-ups, speed-modifier strips): left out of rays cast without a mask, so that they never hide
//     a target (gate hit volume, hand-evolve gate, station, stone, capsule) from the beams;
//   layer 11, burst finish capsules: meets no other layer (the hand's volume runs through them) and
//   is left out of rays cast without a mask (the beams pass them and reach the next row at once).
// Everything else stays on layer 0, which rays see and every layer meets.
#include "platform/engine.hpp"

namespace Ravelio::Content {

inline constexpr int kHandLayer = 8;
inline constexpr int kTrackTriggerLayer = 9;
inline constexpr int kBurstCapsuleLayer = 11;

/// Applies the layer collision matrix and the default ray layers to `engine`'s physics.
void ConfigurePhysicsLayers(engine::Engine& engine);

}  // namespace Ravelio::Content
