#pragma once
// The authored finish area, its row of capsules, its effects, and the loose money pick-up.
//
// "Templates/FinishRow": root "FinishRow" (FinishSlot) with three capsules "Capsule0".."Capsule2"
//   side by side at x = -2, 0, 2, each 2 wide so that a row closes the track. A capsule's object is
//   tagged "FinishCapsule" and carries the FinishCapsule and its trigger volume (hit by the beams,
//   touched by the hand); children "Platform" (punched), "Money" (Money worth 10), "HpText" (the hit
//   points) and "Particle" (played on every accepted hit).
// "Templates/FinishArea": root "FinishArea" (FinishSlotMultiplier laying out 20 copies of the row),
//   children "RotateObj" (spins; pulses with an authored tween) and "HighScoreTable" (the best-score
//   marker). The finish line in front of it is a template of its own ("Templates/FinishLine").
// "Templates/Money": a loose pick-up tagged "Money" worth 10, with a trigger volume.
// "Effects/CapsuleHit": the pooled hit effect of a capsule.
#include <memory>

#include "platform/object.hpp"
#include "platform/resources.hpp"

namespace Ravelio::Content {

inline constexpr const char* kFinishAreaPath = "Templates/FinishArea";
inline constexpr const char* kFinishRowPath = "Templates/FinishRow";
inline constexpr const char* kMoneyPath = "Templates/Money";
inline constexpr const char* kCapsuleHitPath = "Effects/CapsuleHit";

/// The row template; "Effects/CapsuleHit" must be registered in `resources` already.
std::unique_ptr<engine::Object> BuildFinishRow(const engine::Resources& resources);
/// The area template; "Templates/FinishRow" must be registered in `resources` already.
std::unique_ptr<engine::Object> BuildFinishArea(const engine::Resources& resources);
std::unique_ptr<engine::Object> BuildMoneyPickup();
/// Registers the effect, the row, the area and the pick-up under the paths above.
void RegisterFinishArea(engine::Resources& resources);

}  // namespace Ravelio::Content
