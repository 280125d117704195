#pragma once
// FinishSlot: one row of finish capsules. The finish area gives each row its index and hit points;
// the index is the finish score stored when the hand stops at this row.
#include <vector>

#include "platform/engine.hpp"

namespace Ravelio {

class FinishCapsule;

class FinishSlot : public engine::Component {
  ENGINE_COMPONENT(FinishSlot)
 public:
  std::vector<engine::Ref<FinishCapsule>> slotList;  ///< the capsules of the row (authored)
  int slotId = 0;                                    ///< row index 0..19

  FinishSlot() = default;
  FinishSlot(const FinishSlot&) = default;

  /// Row `_slotVal` with `hp` hit points per capsule: moves the high-score marker here when the stored
  /// "HIGH_SCORE" is this row, then sets up every capsule in list order.
  void SetDefaultSystem(int _slotVal, int hp);

  void visit_refs(engine::RefVisitor& v) override { v.all(slotList); }
};

}  // namespace Ravelio
