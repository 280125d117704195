/*
 * Carries the hand along the track until a finish row or the end of the level hands over to Stop.
 * Each frame pushes the hand forward, while the finger listener shifts it sideways between the
 * swipe limits. Volume contacts go to the hand's tag tables, whose handlers receive this state.
 * StopAtRow ends the run and records a new high score.
 */
#include <algorithm>
#include <cmath>

#include "core/core.hpp"
#include "core/game_data.hpp"
#include "core/store_keys.hpp"
#include "platform/camera.hpp"
#include "platform/input.hpp"
#include "platform/physics.hpp"
#include "platform/prefs.hpp"
#include "platform/tween.hpp"
#include "player/data_fault.hpp"
#include "player/hand_animation.hpp"
#include "player/player_states.hpp"

namespace Ravelio::PlayerController {

void Move::OnStart() {
  PlayerControllerSM& hand = *playerControllerSM;
  // The callback captures this, so it must not outlive the state: both OnStop and
  // OnMachineDestroyed remove it.
  fingerListener_ = hand.engine()->service<engine::Input>().on_finger_update(
      hand, [this](const engine::Finger& finger) { HandleFingerTap(finger); });
  subscribed_ = true;

  hand.DisableAllCamera();
  if (hand.mainPlayerFollowCamera) hand.mainPlayerFollowCamera->set_active(true);
  hand.minSwipeClamp = hand.initMinSwipeClamp;
  hand.maxSwipeClamp = hand.initMaxSwipeClamp;
  for (auto& model : hand.handObjects)
    if (auto* animator = model ? model->get_component<engine::Animator>() : nullptr) RequestShoot(*animator);
  // Runs after the shoot requests: in continuous fire it replaces them with idle requests,
  // otherwise it sets the clip speed.
  hand.HandAnimationSpeed();
}

void Move::OnUpdate() {
  PlayerControllerSM& hand = *playerControllerSM;
  // A level ended from elsewhere (won or lost) freezes the hand where it is; Stop pays nothing then.
  if (Main::CORE::DATA && Main::LevelEnded(Main::CORE::DATA->GameState())) {
    hand.ChangeState(std::make_shared<Stop>(hand));
    return;
  }
  engine::Object& o = hand.object();
  o.set_position(o.position() + o.forward() * (hand.moveSpeed * hand.time().delta_time));
  if (PastTheLastRow()) StopAtRow(Main::IFinishArea::kRowCount - 1);
}

void Move::OnStop() { Unsubscribe(); }

void Move::OnMachineDestroyed() { Unsubscribe(); }

void Move::OnVolumeEnter(engine::Collider& other) {
  HandContact contact{*this, *playerControllerSM, other};
  playerControllerSM->contacts.enter.Dispatch(other.object(), contact);
}

void Move::OnVolumeStay(engine::Collider& other) {
  HandContact contact{*this, *playerControllerSM, other};
  playerControllerSM->contacts.stay.Dispatch(other.object(), contact);
}

void Move::OnVolumeExit(engine::Collider& other) {
  HandContact contact{*this, *playerControllerSM, other};
  playerControllerSM->contacts.exit.Dispatch(other.object(), contact);
}

void Move::StopAtRow(int row) {
  PlayerControllerSM& hand = *playerControllerSM;
  hand.finishRow = row;
  // The machine may let go of this state here, so what follows uses the local hand and row, not
  // the state's members.
  hand.ChangeState(std::make_shared<Stop>(hand));
  // Stop has stopped every tween; the marker's tweens below start afterwards.
  const bool ended = Main::CORE::DATA && Main::LevelEnded(Main::CORE::DATA->GameState());
  // With a high score of 4, row 4 changes nothing and row 5 is recorded.
  if (ended || row < 0 || !(hand.highScore < float(row))) return;
  engine::Engine& e = *hand.engine();
  auto& store = engine::prefs(e);
  // Stored before the marker is looked up, so the record is kept even when the scene has no
  // marker.
  store.set_int(Main::StoreKeys::kHighScore, row);
  Main::IFinishArea* area = Main::CORE::FINISH.get();
  engine::Object* marker = area ? area->HighScoreMarker() : nullptr;
  if (!marker) {
    ReportDataFault(hand, "FinishSlotMultiplier.highScoreTable", "no high-score marker in the scene");
    return;
  }
  marker->set_active(true);
  marker->set_position(hand.object().position() - hand.object().up() * 2);
  // Read before the tweens below begin to move the marker.
  store.set_float(Main::StoreKeys::kHighScorePositionZ, marker->position().z);
  auto& tweens = e.service<engine::Tweens>();
  tweens.move_axis(*marker, engine::Axis::Y, -0.46f, 1.0f, engine::Space::Local)
      .set_ease(engine::Ease::InOutCirc);
  tweens.move_axis(*marker, engine::Axis::X, hand.object().position().x - 0.2f, 0.01f, engine::Space::Local)
      .set_ease(engine::Ease::InOutCirc);
}

// Rows count from 0, and the hand must be more than 1 unit beyond the last: with that row at z 200
// it is past at 201.5 but not at 201. Without a finish area the run has no such end.
bool Move::PastTheLastRow() const {
  const Main::IFinishArea* area = Main::CORE::FINISH.get();
  if (!area) return false;
  const float lastRowZ = area->RowWorldZ(Main::IFinishArea::kRowCount - 1);
  return playerControllerSM->object().position().z > lastRowZ + 1;
}

void Move::HandleFingerTap(const engine::Finger& finger) {
  PlayerControllerSM* hand = playerControllerSM.get();
  if (!hand) return;
  engine::Object& o = hand->object();
  engine::Vec3 p = o.local_position();
  // The finger's share of the screen's width, not its pixels per frame: the same drag moves the hand
  // as far on any screen, pixel ratio and frame rate.
  const float width = std::max(float(hand->engine()->service<engine::Screen>().width()), 1.0f);
  // A drag of 108 pixels on a screen 1080 wide with sensivity 5 shifts x by 0.5, before the swipe
  // limits apply.
  float x = p.x + finger.screen_delta().x / width * hand->sensivity;
  if (x < hand->minSwipeClamp)
    x = hand->minSwipeClamp;
  else if (x > hand->maxSwipeClamp)
    x = hand->maxSwipeClamp;
  o.set_local_position({x, p.y, p.z});
}

// The flag makes a second call do nothing; the hand or its engine may already be gone when the
// machine is destroyed.
void Move::Unsubscribe() {
  if (!subscribed_) return;
  subscribed_ = false;
  if (PlayerControllerSM* hand = playerControllerSM.get())
    if (engine::Engine* e = hand->engine())
      e->service<engine::Input>().remove_finger_listener(fingerListener_);
}

}  // namespace Ravelio::PlayerController
