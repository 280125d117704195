/*
 * Moves a piece by two chained tweens instead of per-frame updates. When the first leg ends it
 * enters a second Move state, whose own end adds the experience and retires the piece. Each
 * callback looks its handles up again, because the piece or the gate may be gone before a tween
 * finishes.
 */
#include "track/battery_sm.hpp"

#include <algorithm>
#include <stdexcept>

#include "core/core.hpp"
#include "core/game_data.hpp"
#include "platform/tween.hpp"

namespace Ravelio::BatterySM {

namespace {
constexpr float kSpeed = 5;            // world units per second, both legs
constexpr float kTargetDelay = 0.25f;  // seconds from set-up to the choice of the target
}  // namespace

void BatterySM::on_start() {
  if (object().child_count() > 0) {
    if (auto* mesh = object().child(0).get_component<engine::SkinnedMeshRenderer>()) myBlendShapes = mesh;
  }
  invoke([this] { GateHandEvolveGate(); }, kTargetDelay);
}

void BatterySM::GateHandEvolveGate() {
  const float z = object().position().z;
  Main::HandGate* nearest = nullptr;
  float nearest_z = 0;
  for (Main::HandGate* gate : engine()->find_all<Main::HandGate>()) {
    const float gz = gate->object().position().z;
    // Both tests are strict: from z 10, gates at 10, 14 and 14 yield the first 14.
    if (gz > z && (!nearest || gz < nearest_z)) {
      nearest = gate;
      nearest_z = gz;
    }
  }
  myTargetHand = nearest;
}

void BatterySM::Retire() {
  object().set_active(false);
  engine()->destroy(object());
}

void Move::OnStart() {
  BatterySM* sm = batterySM.get();
  if (!sm) return;
  engine::Object& piece = sm->object();
  auto& tweens = engine::tweens(*sm->engine());
  engine::Ref<BatterySM> self = batterySM;

  if (!isConveyorMovement) {
    const float x = Main::require(Main::CORE::DATA, "DATA").conveyorPositionX;
    // The new state carries true, so its OnStart skips this branch and runs the z leg.
    tweens.move_axis(piece, engine::Axis::X, x, kSpeed).set_speed_based().on_complete([self] {
      if (BatterySM* m = self.get()) m->ChangeState(std::make_shared<Move>(*m, true));
    });
    return;
  }

  if (!sm->myTargetHand) sm->GateHandEvolveGate();
  engine::Ref<Main::HandGate> target = sm->myTargetHand;
  if (!target) {
    sm->Retire();  // no gate ahead: nothing to deliver to
    return;
  }
  engine::Object* end = target->PieceTarget();
  // Read once, so the leg does not follow a gate that moves along z later.
  const float z = (end ? *end : target->object()).position().z;
  tweens.move_axis(piece, engine::Axis::Z, z, kSpeed).set_speed_based().on_complete([self, target] {
    BatterySM* m = self.get();
    if (!m) return;
    // A gate lost on the way gets nothing, but the piece still retires.
    if (Main::HandGate* gate = target.get()) gate->AddXp(std::max(m->myBatteryLevel, 1.0f));
    m->Retire();
  });
}

}  // namespace Ravelio::BatterySM
