#include "track/hand_link.hpp"

#include <stdexcept>

namespace Ravelio::Track {

// Bound to the player controller once its branch lands.
engine::Object* HandObject() { return nullptr; }

void HandSetValues(const std::string&, float, bool) { throw std::runtime_error("the scene has no hand"); }

}  // namespace Ravelio::Track
