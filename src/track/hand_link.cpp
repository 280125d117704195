/*
 * Looks the hand up in CORE::HAND at each call and keeps no pointer; without a hand the query
 * returns null while the hand-over throws.
 */
#include "track/hand_link.hpp"

#include <stdexcept>

#include "core/core.hpp"

namespace Ravelio::Track {

engine::Object* HandObject() {
  Main::IHand* hand = Main::CORE::HAND.get();
  return hand ? &hand->HandObject() : nullptr;
}

void HandSetValues(const std::string& value, float amount, bool isMulti) {
  Main::IHand* hand = Main::CORE::HAND.get();
  if (!hand) throw std::runtime_error("the scene has no hand (PlayerControllerSM.instance is empty)");
  hand->SetValues(value, amount, isMulti);
}

}  // namespace Ravelio::Track
