#include "player/player_controller_sm.hpp"

#include "player/hand_controller.hpp"
#include "player/hand_stone_controller.hpp"
#include "player/player_states.hpp"

namespace Ravelio::PlayerController {

void PlayerControllerSM::SetValues(const std::string&, float, bool) {}
void PlayerControllerSM::GetUpgradeDatas() {}
void PlayerControllerSM::SetUpgradeDatas(int) {}
void PlayerControllerSM::CalculatePower() {}
void PlayerControllerSM::HandAnimationSpeed() {}
void PlayerControllerSM::HandUp(int) {}
engine::Routine PlayerControllerSM::ResizeGroundSide() { co_return; }
void PlayerControllerSM::CameraShake(float) {}
void PlayerControllerSM::DisableAllCamera() {}
void PlayerControllerSM::EnablePickUpCamera(engine::Object&, engine::Object&) {}
void PlayerControllerSM::on_create() { instance = this; }
void PlayerControllerSM::on_start() { ChangeState(std::make_shared<Idle>(*this)); }
void PlayerControllerSM::visit_refs(engine::RefVisitor& v) {
  v.all(myRightHandAC, allCameras, handObjects, stoneSlots, laserHands, stones, currentHand,
        weaponGroupProgressCanvas, mainPlayerFollowCamera, finishCamera, dollarBlastParticle, handParentAC,
        text_Money, circleSparkPS, allHandController, handGates, levelParent, currentStackHand,
        imageCurrentWeapon, imageTargetWeapon, imageWeaponProgressBar, weaponPowerGroup, weaponPower);
}

}  // namespace Ravelio::PlayerController
