#pragma once
// The hand-evolve gate template: a HandController on a "HandEvolve" trigger volume, with its hand
// model (blend shape 0 shows the charge), a world-space canvas with the icon group, the charge bar
// and the level texts, the point where battery pieces end, and its two pooled effects.
#include <memory>

#include "platform/engine.hpp"

namespace Ravelio::Content {

inline constexpr const char* kHandEvolveGatePath = "Templates/HandEvolveGate";
inline constexpr const char* kHandEvolveSmokePath = "Effects/HandEvolveSmoke";
inline constexpr const char* kHandEvolveHitPath = "Effects/HandEvolveHit";

/// Builds the gate template; `smoke` and `hit` are the effect templates it spawns.
std::unique_ptr<engine::Object> MakeHandEvolveGate(engine::Object& smoke, engine::Object& hit);
/// Registers the two effects and the gate under the paths above.
void RegisterHandEvolveGate(engine::Resources& resources);

}  // namespace Ravelio::Content
