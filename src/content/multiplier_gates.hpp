#pragma once
// The multiplier-gate templates, one per gate kind, and their hit particle:
//   "Templates/FireRateGate", "Templates/RangeGate", "Templates/MultiDamageGate",
//   "Templates/Effects/GateHitParticle".
// Layout of a gate (root named as its template path's last part):
//   root: MultiplierGate, trigger box the hand runs into (at z 0, 0.2 deep)
//     "Gate" (gateTransform, scale 1, 1.2, 1)
//       "HitVolume": trigger box tagged "Multiplier", 0.3 in front of the root's volume (beams meet it first)
//       "Canvas" (world canvas): "Panel" (gateImage), "Level" (T_Level), "Power" (T_Power),
//         "Progress" (fillAmaount), "MultiShootGroup" with "Lock", "Chain" and "Icon" (the last, never
//         hidden)
//       "Frame": drawn posts, lintel and sill round the panel (no colliders)
//       "Banner" (gateBanner) on the fire-rate and fire-range gates
// The root also sinks into the road once the hand has passed it (SinkOncePassed), so that a neighbour
// that was not taken leaves the screen too.
#include <memory>

#include "platform/engine.hpp"
#include "track/multiplier_gate.hpp"

namespace Ravelio::Content {

inline constexpr const char* kFireRateGatePath = "Templates/FireRateGate";
inline constexpr const char* kRangeGatePath = "Templates/RangeGate";
inline constexpr const char* kMultiDamageGatePath = "Templates/MultiDamageGate";
inline constexpr const char* kGateHitParticlePath = "Templates/Effects/GateHitParticle";

/// A gate template of `type` whose hit particle is `particle` (a template that outlives it).
std::unique_ptr<engine::Object> BuildMultiplierGate(Gameplay::Gate::PowerType type,
                                                    const engine::Object& particle);
/// Registers the hit particle and the three gate templates.
void RegisterMultiplierGates(engine::Resources& resources);

}  // namespace Ravelio::Content
