#include "player/player_states.hpp"

namespace Ravelio::PlayerController {

void Stop::OnStart() {}

}  // namespace Ravelio::PlayerController
