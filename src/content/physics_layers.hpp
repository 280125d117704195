#pragma once
// The game's physics layer settings, set once per game scene:
//   layer 11, burst finish capsules: meets no other layer (the hand's volume runs through them) and
//   is left out of rays cast without a mask (the beams pass them and reach the next row at once).
#include "platform/engine.hpp"

namespace Ravelio::Content {

inline constexpr int kBurstCapsuleLayer = 11;

/// Applies the layer collision matrix and the default ray layers to `engine`'s physics.
void ConfigurePhysicsLayers(engine::Engine& engine);

}  // namespace Ravelio::Content
