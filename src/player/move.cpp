#include "player/player_states.hpp"

namespace Ravelio::PlayerController {

void Move::OnStart() {}
void Move::OnUpdate() {}
void Move::OnStop() { Unsubscribe(); }
void Move::OnMachineDestroyed() { Unsubscribe(); }
void Move::OnVolumeEnter(engine::Collider&) {}
void Move::OnVolumeExit(engine::Collider&) {}
void Move::HandleFingerTap(const engine::Finger&) {}
void Move::Unsubscribe() {}

}  // namespace Ravelio::PlayerController
