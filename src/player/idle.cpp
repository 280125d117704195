#include "player/player_states.hpp"

namespace Ravelio::PlayerController {

void Idle::OnStart() {}
void Idle::OnUpdate() {}

}  // namespace Ravelio::PlayerController
