#include "platform/input.hpp"
#include "player/hand_animation.hpp"
#include "player/player_states.hpp"

namespace Ravelio::PlayerController {

void Move::OnStart() {
  PlayerControllerSM& hand = *playerControllerSM;
  fingerListener_ = hand.engine()->service<engine::Input>().on_finger_update(
      hand, [this](const engine::Finger& finger) { HandleFingerTap(finger); });
  subscribed_ = true;

  hand.DisableAllCamera();
  if (hand.mainPlayerFollowCamera) hand.mainPlayerFollowCamera->set_active(true);
  hand.minSwipeClamp = hand.initMinSwipeClamp;
  hand.maxSwipeClamp = hand.initMaxSwipeClamp;
  for (auto& model : hand.handObjects)
    if (auto* animator = model ? model->get_component<engine::Animator>() : nullptr) RequestShoot(*animator);
  hand.HandAnimationSpeed();
}

void Move::OnUpdate() {
  PlayerControllerSM& hand = *playerControllerSM;
  engine::Object& o = hand.object();
  o.set_position(o.position() + o.forward() * (hand.moveSpeed * hand.time().delta_time));
}

void Move::OnStop() { Unsubscribe(); }

void Move::OnMachineDestroyed() { Unsubscribe(); }

void Move::OnVolumeEnter(engine::Collider&) {}

void Move::OnVolumeExit(engine::Collider&) {}

void Move::HandleFingerTap(const engine::Finger& finger) {
  PlayerControllerSM* hand = playerControllerSM.get();
  if (!hand) return;
  engine::Object& o = hand->object();
  engine::Vec3 p = o.local_position();
  float x = p.x + finger.screen_delta().x * (hand->time().delta_time * hand->sensivity);
  if (x < hand->minSwipeClamp)
    x = hand->minSwipeClamp;
  else if (x > hand->maxSwipeClamp)
    x = hand->maxSwipeClamp;
  o.set_local_position({x, p.y, p.z});
}

void Move::Unsubscribe() {
  if (!subscribed_) return;
  subscribed_ = false;
  if (PlayerControllerSM* hand = playerControllerSM.get())
    if (engine::Engine* e = hand->engine())
      e->service<engine::Input>().remove_finger_listener(fingerListener_);
}

}  // namespace Ravelio::PlayerController
