#pragma once
// BatterySM: a battery piece. A battery station spawns it into a slot; once sent, the piece travels in
// two straight legs at 5 units per second, first along x to the conveyor line, then along z to its
// hand-evolve gate, and hands that gate its experience, max(myBatteryLevel, 1). It is a state machine
// with the states Move (the legs), Idle and Stop (no behaviour; never entered by the game).
//
// Target. 0.25 s after its set-up the piece picks the nearest active hand-evolve gate ahead of it
// (world z greater than its own; the first listed wins a tie). A second leg that begins without a live
// target (the leg began within those 0.25 s, or the gate is gone) looks for one at once. When no gate
// lies ahead at all, the piece has nowhere to go: it delivers nothing, and is deactivated and
// destroyed where it stands, like an arrived piece.
//
// Lifetime: an arrived piece is deactivated and then destroyed (end of frame), so that a long level
// does not keep every piece it ever spawned. Its parameter record (`Data.machineID`) is saved and
// loaded like a level object's, but pieces are not level objects.
#include <memory>
#include <string>
#include <string_view>

#include "core/hand.hpp"
#include "platform/engine.hpp"
#include "platform/json_record.hpp"
#include "platform/render.hpp"
#include "states/state.hpp"
#include "states/state_machine.hpp"

namespace Ravelio::BatterySM {

class BatterySM : public Tools::States::StateMachine {
  ENGINE_COMPONENT(BatterySM)
 public:
  struct ParameterData {
    int machineID = 0;  ///< the spawning station's slotID
    ENGINE_JSON_FIELDS(ParameterData, machineID)
  };

  engine::Ref<Main::HandGate> myTargetHand;                ///< the gate that receives the piece
  engine::Ref<engine::SkinnedMeshRenderer> myBlendShapes;  ///< the visual's mesh (child 0)
  float myBatteryLevel = 0;                                ///< experience value; set by the station
  ParameterData Data;

  BatterySM() = default;
  BatterySM(const BatterySM&) = default;

  [[nodiscard]] std::string SaveParameters() const { return engine::json::write(Data); }
  /// Overwrites the members present; throws engine::DataError naming a bad one.
  void LoadParameters(std::string_view json) { engine::json::read(Data, json); }

  /// Picks the nearest active hand-evolve gate ahead (see the top); leaves the target empty when none.
  void GateHandEvolveGate();
  /// Deactivates the piece and destroys it at the end of the frame.
  void Retire();

  /// Takes the visual's mesh and schedules the choice of the target in 0.25 s.
  void on_start() override;
  void visit_refs(engine::RefVisitor& v) override { v.all(myTargetHand, myBlendShapes); }
};

/// The journey: the first leg (isConveyorMovement false) along x to the conveyor line, the second
/// along z to the target gate's screwTargetMoveTR (its own position when it has none).
class Move : public Tools::States::State {
  RAVELIO_STATE(Move)
 public:
  Move(BatterySM& machine, bool isConveyor) : batterySM(machine), isConveyorMovement(isConveyor) {}
  engine::Ref<BatterySM> batterySM;
  bool isConveyorMovement = false;

  void OnStart() override;
  void OnUpdate() override {}
  void OnStop() override {}
};

class Idle : public Tools::States::State {
  RAVELIO_STATE(Idle)
 public:
  explicit Idle(BatterySM& machine) : batterySM(machine) {}
  engine::Ref<BatterySM> batterySM;
  void OnStart() override {}
  void OnUpdate() override {}
  void OnStop() override {}
};

class Stop : public Tools::States::State {
  RAVELIO_STATE(Stop)
 public:
  explicit Stop(BatterySM& machine) : batterySM(machine) {}
  engine::Ref<BatterySM> batterySM;
  void OnStart() override {}
  void OnUpdate() override {}
  void OnStop() override {}
};

}  // namespace Ravelio::BatterySM
