/*
 * Holds the state that the run states, the stones and the shooting clip's events work on: fire
 * values, current model, beam emitters, slots and stones. Slot i, emitter i and stone i belong
 * together; HandUp rebuilds the first two lists when the model changes, then moves the stones
 * over. Above kContinuousFireRate the shooting clip's events trigger FireBeams; at or below it the
 * models idle and KeepContinuousFire starts the beams directly.
 */
#include "player/player_controller_sm.hpp"

#include <algorithm>
#include <string>

#include "core/core.hpp"
#include "core/feedback_names.hpp"
#include "core/fx_manager.hpp"
#include "core/game_data.hpp"
#include "core/store_keys.hpp"
#include "platform/camera_rig.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"
#include "platform/text_format.hpp"
#include "platform/tween.hpp"
#include "player/data_fault.hpp"
#include "player/electric.hpp"
#include "player/hand_animation.hpp"
#include "player/hand_controller.hpp"
#include "player/hand_stone_controller.hpp"
#include "player/player_states.hpp"

namespace Ravelio::PlayerController {

namespace {
// Where a stone sits in its slot, and how large.
constexpr engine::Vec3 kStoneLocalPosition{-0.001f, 0.039f, -0.138f};
constexpr engine::Vec3 kStoneLocalEuler{13.4f, -190.66f, 0};
constexpr float kStoneLocalScale = 0.77019f;
// The hand models are mirrored on x.
constexpr engine::Vec3 kModelScale{-1, 1, 1};

engine::Object* ChildOrNull(const engine::Object* o, std::size_t index) {
  return (o && index < o->child_count()) ? &o->child(index) : nullptr;
}
}  // namespace

// The amount is scaled by kind: a fire rate gain of 9 lowers fireRate by 0.1, as a smaller
// fireRate shoots faster, and a range gain of 50 adds 0.5. The animation is refreshed at the end
// because crossing kContinuousFireRate changes the way of firing.
void PlayerControllerSM::SetValues(const std::string& Value, float amount, bool isMulti) {
  if (Value == Main::GateValues::kFireRate) {
    fireRate += amount / -90.0f;
  } else if (Value == Main::GateValues::kFireRange) {
    fireRange += amount / 100.0f;
  } else if (Value == Main::GateValues::kMultiDamage) {
    isMultiShoot = !isMulti;
  }
  fireRange = std::clamp(fireRange, kMinFireRange, kMaxFireRange);
  fireRate = std::clamp(fireRate, kMinFireRate, kMaxFireRate);
  HandAnimationSpeed();
}

void PlayerControllerSM::GetUpgradeDatas() {
  SetUpgradeDatas(0);
  SetUpgradeDatas(1);
}

void PlayerControllerSM::SetUpgradeDatas(int numberButton) {
  auto& store = engine::prefs(*engine());
  // A bought (or remote) value is used within the limits that the gates keep. One outside them is
  // put right in the store as well, so that it is reported once and not at every level.
  auto read = [&](const char* key, float& value, float lo, float hi) {
    // Without a stored value the hand's own value stays as it is and is not checked against the
    // limits.
    if (!store.has_key(key)) return;
    const float stored = store.get_float(key, value);
    value = stored >= lo ? std::min(stored, hi) : lo;  // NaN too goes to the lower limit
    if (value == stored) return;
    engine::log::warning("store: upgrade \"" + std::string(key) + "\" is " +
                         engine::text::float_text(stored) + ", outside " + engine::text::float_text(lo) +
                         " to " + engine::text::float_text(hi) + "; " + engine::text::float_text(value) +
                         " is used and stored");
    store.set_float(key, value);
  };
  if (numberButton == 0)
    read(Main::StoreKeys::kFireRate, fireRate, kMinFireRate, kMaxFireRate);
  else if (numberButton == 1)
    read(Main::StoreKeys::kFireRange, fireRange, kMinFireRange, kMaxFireRange);
}

// A stone of level 0 still counts 1: stones of levels 0 and 2 give 1 + 3 = 4. AddStone and
// RemoveStone leave power as it was, so it needs a new call after them; FixColor makes one.
void PlayerControllerSM::CalculatePower() {
  int sum = 0;
  for (auto& stone : stones)
    if (stone) sum += stone->stoneLevel + 1;
  power = float(sum);
}

void PlayerControllerSM::HandAnimationSpeed() {
  if (fireRate > kContinuousFireRate) {
    // The clip speed is the inverse of fireRate: 0.5 gives 2, and anything under 0.1 is held at
    // 10.
    fireRateAnimSpeed = std::clamp(1.0f / fireRate, 0.1f, 10.0f);
    if (myRightHandAC) myRightHandAC->set_float(kFireSpeed, fireRateAnimSpeed);
    // Leaving continuous fire: the models were told to idle, so they must be told to shoot again.
    if (wasIdleFire_)
      for (auto& model : handObjects)
        if (auto* animator = model ? model->get_component<engine::Animator>() : nullptr)
          RequestShoot(*animator);
    wasIdleFire_ = false;
  } else {
    for (auto& model : handObjects)
      if (auto* animator = model ? model->get_component<engine::Animator>() : nullptr) RequestIdle(*animator);
    wasIdleFire_ = true;
    // The idling models no longer play the clip whose events fire the beams, so the beams are
    // started here, though only during a run.
    KeepContinuousFire();
  }
}

// Tied to the name that the state reports: a different name for Move would stop the firing through
// HandAC and KeepContinuousFire.
bool PlayerControllerSM::IsRunning() const { return currentState && currentState->ClassName() == "Move"; }

void PlayerControllerSM::FireBeams(bool playFeedback) {
  // A faulty model would fire every shot: report its fault once per model change.
  auto fault = [this](const std::string& what) {
    if (beamFaultReported_) return;
    beamFaultReported_ = true;
    ReportDataFault(*this, "laserHands", what);
  };
  auto fire = [&](std::size_t i) {
    engine::Object* emitter = i < laserHands.size() ? laserHands[i].get() : nullptr;
    if (!emitter) return fault("no beam emitter for slot " + std::to_string(i));
    emitter->set_active(true);
    if (auto* beam = emitter->get_component<Electric>())
      beam->SetLighting();
    else
      fault("beam emitter '" + emitter->name() + "' has no Electric");
  };
  // Index i pairs a slot with its emitter. A slot holding a stone fires unless its emitter is
  // named KingSlot. An empty slot 0 fires as well, so a hand without stones still has a beam;
  // other empty slots stay quiet.
  for (std::size_t i = 0; i < stoneSlots.size(); ++i) {
    if (playFeedback && Main::CORE::FX) Main::CORE::FX->Play(Main::Feedback::kRigid);
    const engine::Object* slot = stoneSlots[i].get();
    if (slot && slot->child_count() > 0) {
      const engine::Object* emitter = i < laserHands.size() ? laserHands[i].get() : nullptr;
      if (emitter && emitter->name() == "KingSlot") continue;
      fire(i);
    }
    if (i == 0) fire(0);
  }
}

// Does nothing outside a run or at normal rates, so it can be called after any change to the
// beams. Unlike shots from HandAC, it plays no feedback.
void PlayerControllerSM::KeepContinuousFire() {
  if (fireRate <= kContinuousFireRate && IsRunning()) FireBeams(false);
}

void PlayerControllerSM::HandUp(int level) {
  // The hand only rises: a request for the current level or a lower one is ignored. The index
  // changes after the model is found, so a missing model leaves the hand as it was.
  if (currentHandIndex >= level) return;
  engine::Object* model =
      (level >= 0 && level < int(handObjects.size())) ? handObjects[std::size_t(level)].get() : nullptr;
  if (!model) {
    ReportDataFault(*this, "handObjects", "no hand model for level " + std::to_string(level));
    return;
  }
  auto& tweens = engine()->service<engine::Tweens>();

  // The old model shrinks away; its completion step hides that very model, whatever is current then.
  if (engine::Object* old = currentHand.get()) {
    engine::Ref<engine::Object> shrinking = old;
    tweens.scale(*old, engine::Vec3::zero(), 0.35f).set_ease(engine::Ease::InExpo).on_complete([shrinking] {
      if (shrinking) shrinking->set_active(false);
    });
  }

  currentHandIndex = level;
  currentHand = model;
  beamFaultReported_ = false;
  model->set_active(true);
  if (handParentAC) handParentAC->set_trigger(kIsRotate);
  tweens.scale(*model, kModelScale, 0.2f).set_ease(engine::Ease::OutExpo);
  myRightHandAC = model->get_component<engine::Animator>();

  // The emitters and slots of the new model, in child order.
  laserHands.clear();
  stoneSlots.clear();
  // All three children are looked up before the slot group moves under the attach point, as that
  // move takes it out of the model's child list and would shift the indexes.
  engine::Object* emitters = ChildOrNull(model, 0);
  engine::Object* slotGroup = ChildOrNull(model, 1);
  engine::Object* attach = ChildOrNull(ChildOrNull(model, 2), 0);
  const std::string table = "handObjects[" + std::to_string(level) + "] '" + model->name() + "'";
  if (!emitters || !slotGroup || !attach)
    ReportDataFault(*this, table,
                    "a hand model needs emitters, slot holders and an attach point as children 0..2");
  if (emitters)
    for (std::size_t i = 0; i < emitters->child_count(); ++i) laserHands.emplace_back(&emitters->child(i));
  if (slotGroup) {
    for (std::size_t i = 0; i < slotGroup->child_count(); ++i) {
      if (engine::Object* slot = ChildOrNull(&slotGroup->child(i), 0))
        stoneSlots.emplace_back(slot);
      else
        ReportDataFault(*this, table, "slot holder '" + slotGroup->child(i).name() + "' has no slot");
    }
    if (attach) slotGroup->set_parent(attach, true);
  }

  // The stones move over to the new slots.
  for (std::size_t i = 0; i < stones.size(); ++i) {
    HandStoneController* stone = stones[i].get();
    if (!stone) continue;
    // A stone beyond the last slot keeps its old parent but stays in the list, so it still counts
    // in the power: with 3 slots and 4 stones, stone 3 is left over.
    if (i >= stoneSlots.size()) {
      ReportDataFault(
          *this, table,
          "no slot for stone " + std::to_string(i) + " (" + std::to_string(stoneSlots.size()) + " slots)");
      continue;
    }
    engine::Object& s = stone->object();
    s.set_parent(stoneSlots[i].get(), true);
    s.set_local_position(kStoneLocalPosition);
    s.set_local_rotation(engine::Quat::euler(kStoneLocalEuler));
    s.set_local_scale(engine::Vec3::one() * kStoneLocalScale);
  }
  if (laserHands.size() < stones.size())
    ReportDataFault(*this, table,
                    "fewer beam emitters (" + std::to_string(laserHands.size()) + ") than stones (" +
                        std::to_string(stones.size()) + ")");

  // Beam colours: by the stone in each slot, or all by the hand level.
  auto* data = Main::CORE::DATA.get();
  // FixColor finds a stone's slot through its parent, so this has to follow the move to the new
  // slots. It also binds the stone to the new emitter.
  if (data && data->IsLightingHandCensor()) {
    for (auto& slot : stoneSlots)
      if (slot && slot->child_count() > 0)
        if (auto* stone = slot->child(0).get_component<HandStoneController>()) stone->FixColor();
  } else {
    for (auto& emitter : laserHands)
      if (emitter) ApplyLightingMaterial(*this, *emitter, currentHandIndex);
  }

  tweens.scale(*model, kModelScale, 1.0f).set_ease(engine::Ease::OutExpo);
  // Comes after the new animator and emitters are in place, because it sets that animator's speed
  // or, in continuous fire, starts those beams.
  HandAnimationSpeed();
  // HandAnimationSpeed asks for shooting only when leaving continuous fire, so at normal rates the
  // newly shown model gets its request here.
  if (fireRate > kContinuousFireRate)
    for (auto& m : handObjects)
      if (auto* animator = m ? m->get_component<engine::Animator>() : nullptr) RequestShoot(*animator);
}

engine::Routine PlayerControllerSM::ResizeGroundSide() {
  engine::Engine* e = engine();
  // Until the level's first gate exists, only look for one (no list built); then collect them once.
  while (!e->find_first<HandController>()) co_await engine::wait_frame();
  for (HandController* gate : e->find_all<HandController>()) handGates.emplace_back(gate);

  engine::Object* ground = ChildOrNull(levelParent.get(), 0);
  if (ground) {
    ground->set_parent(nullptr, true);
  } else {
    ReportDataFault(
        *this, "levelParent",
        levelParent ? "'" + levelParent->name() + "' has no ground strip child" : std::string("not set"));
  }

  HandController* last = nullptr;
  for (auto& gate : handGates)
    if (gate && (!last || gate->object().position().z > last->object().position().z)) last = gate.get();
  // The wait for a first gate above is what lets this read the front of the list.
  currentStackHand = handGates.front();
  if (!ground || !last) co_return;

  // The strip is sized by the distance to the farthest gate: for d = 100 its centre goes to z 50
  // and its z scale becomes 108. It was detached above, so no parent's scale affects the result.
  const float d = engine::distance(object().position(), last->object().position());
  ground->set_position({-3, 0, d * 0.5f});
  const engine::Vec3 s = ground->local_scale();
  ground->set_local_scale({s.x, s.y, d + 8});
}

void PlayerControllerSM::CameraShake(float shakeAmaount) {
  if (!mainPlayerFollowCamera) return;
  engine()->service<engine::Tweens>().shake_rotation(*mainPlayerFollowCamera, 0.2f, {shakeAmaount, 0, 0}, 3,
                                                     90, true);
}

void PlayerControllerSM::DisableAllCamera() {
  for (auto& camera : allCameras)
    if (camera) camera->set_active(false);
}

void PlayerControllerSM::EnablePickUpCamera(engine::Object& Camera, engine::Object& cameraTargetTR) {
  // The other cameras are left as they are, and a camera without a rig stays switched on after the
  // report.
  Camera.set_active(true);
  auto* rig = Camera.get_component<engine::VirtualCamera>();
  if (!rig) {
    ReportDataFault(*this, "allCameras", "camera '" + Camera.name() + "' has no virtual camera");
    return;
  }
  rig->follow = &cameraTargetTR;
  rig->look_at = &cameraTargetTR;
}

void PlayerControllerSM::on_create() {
  // HandAC and HandStoneController find the hand through this pointer; a second hand created later
  // would replace the first.
  instance = this;
  Main::CORE::HAND.set(*this, *this);
}

engine::Object* PlayerControllerSM::StoneObject(std::size_t i) const {
  HandStoneController* stone = i < stones.size() ? stones[i].get() : nullptr;
  return stone ? &stone->object() : nullptr;
}

// The result 0 means either no stone or a real level 0 stone; StoneObject tells them apart.
int PlayerControllerSM::StoneLevel(std::size_t i) const {
  HandStoneController* stone = i < stones.size() ? stones[i].get() : nullptr;
  return stone ? stone->stoneLevel : 0;
}

// Only registers the stone. Its myElectric is still unset, so its on_start skips FixColor; the
// caller has to place it in a slot and call FixStoneColor to bind the beam and update the power.
void PlayerControllerSM::AddStone(engine::Object& stone, int level) {
  auto& controller = stone.add_component<HandStoneController>();
  controller.stoneLevel = level;
  stones.push_back(&controller);
}

void PlayerControllerSM::RemoveStone(std::size_t i) {
  // Later stones move down one index: once stone 1 is removed, stone 2 becomes stone 1. The
  // stone's object is not destroyed here.
  if (i < stones.size()) stones.erase(stones.begin() + std::ptrdiff_t(i));
}

void PlayerControllerSM::FixStoneColor(engine::Object& stone) {
  if (auto* controller = stone.get_component<HandStoneController>()) controller->FixColor();
}

void PlayerControllerSM::on_start() { ChangeState(std::make_shared<Idle>(*this)); }

void PlayerControllerSM::visit_refs(engine::RefVisitor& v) {
  v.all(myRightHandAC, allCameras, handObjects, stoneSlots, laserHands, stones, currentHand,
        weaponGroupProgressCanvas, mainPlayerFollowCamera, finishCamera, dollarBlastParticle, handParentAC,
        text_Money, circleSparkPS, allHandController, handGates, levelParent, currentStackHand,
        imageCurrentWeapon, imageTargetWeapon, imageWeaponProgressBar, weaponPowerGroup, weaponPower);
}

}  // namespace Ravelio::PlayerController
