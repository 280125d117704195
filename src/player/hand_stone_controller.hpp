#pragma once
// HandStoneController: a stone sitting in a slot of the hand. Its level adds to the hand's power and
// gives its slot's beam the colour of that level.
#include "platform/engine.hpp"

class Electric;

namespace Ravelio::PlayerController {

class HandStoneController : public engine::Component {
  ENGINE_COMPONENT(HandStoneController)
 public:
  int stoneLevel = 0;                  ///< 0..5
  int slotID = 0;                      ///< index of the stone's slot in the hand's stoneSlots
  engine::Ref<::Electric> myElectric;  ///< the beam of the stone's slot (not owned)

  HandStoneController() = default;
  HandStoneController(const HandStoneController&) = default;

  /// Recomputes the hand's power, binds the stone to the beam of its slot (emitter 0 when its parent
  /// is not a slot) and gives that beam a copy of lightingMaterial[stoneLevel].
  void FixColor();

  void on_start() override;  ///< FixColor() when myElectric is set
  void visit_refs(engine::RefVisitor& v) override { v.all(myElectric); }
};

}  // namespace Ravelio::PlayerController
