#pragma once
// The authored stone stack and its effects.
//
// "Templates/StoneStack": root "StoneStack" (StoneStack; default parameters: VeryLow, 3 lock pieces,
// a fall threshold of 2), child "Holder" with the cracked stone "Cracked" and the six models
// "Stone0".."Stone5" (each at scale 4 with a trigger volume tagged "Stone"; "Stone1" is the model the
// stack refers to before its set-up), "LockPieces" with seven kinematic pieces (hidden until the
// set-up shows those in use), the bar group "UI" with its fill image "UI/Fill", and a drawn plinth.
// Stones wear a colour by level (StoneColor), drawn as a box the size of their volume.
// Effects: "Effects/StoneHit0".."5" (hit, by level), "Effects/StoneLevelUp0".."5" (level-up, by
// level), "Effects/StoneToHand" (on the hand's slot when a stone is handed over).
#include <memory>

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/resources.hpp"

namespace Ravelio::Content {

inline constexpr const char* kStoneStackPath = "Templates/StoneStack";

/// The colour of a stone of `level` (0..5; others are clamped).
engine::Color StoneColor(int level);

/// Builds the stack template; its effect templates must be registered in `resources` already.
std::unique_ptr<engine::Object> BuildStoneStack(const engine::Resources& resources);
/// Registers the effects, then the stack template, under the paths above.
void RegisterStoneStack(engine::Resources& resources);

}  // namespace Ravelio::Content
