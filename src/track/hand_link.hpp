#pragma once
// What the track objects need of the hand, in one place: its scene object and the gate effect.
#include <string>

namespace engine {
class Object;
}

namespace Ravelio::Track {

/// The hand's scene object (the player controller's instance), or null when the scene has none.
[[nodiscard]] engine::Object* HandObject();
/// Hands a multiplier gate's effect to the hand (SetValues); throws when the scene has no hand.
void HandSetValues(const std::string& value, float amount, bool isMulti);

}  // namespace Ravelio::Track
