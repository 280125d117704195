#pragma once
// FinishSlotMultiplier: the finish area at the end of the track. Before the first frame it starts
// `rotateObj` spinning for the whole level and lays out 20 rows of capsules, copies of
// `finishSlotParentTemplate`, at local z = 4 i + 3 with hit points growing steeply from row to row
// (RowHitPoints); the high-score marker sits on the stored best row and is hidden in the first level.
//
// Data faults, logged as errors naming the area and the field, with no rows built: no row template,
// or a row template that carries no FinishSlot on its root.
#include "core/hand.hpp"
#include "platform/engine.hpp"
#include "platform/engine_local.hpp"

namespace Ravelio {

class FinishSlotMultiplier : public engine::Component, public Main::IFinishArea {
  ENGINE_COMPONENT(FinishSlotMultiplier)
 public:
  static constexpr int kRowCount = Main::IFinishArea::kRowCount;

  /// The finish area created last in the thread's current engine (see engine_local.hpp); set on
  /// creation.
  static inline engine::EngineRef<FinishSlotMultiplier> instance;

  engine::Ref<engine::Object> finishSlotParentTemplate;  ///< one row; carries a FinishSlot
  engine::Ref<engine::Object> highScoreTable;            ///< the high-score marker
  engine::Ref<engine::Object> rotateObj;                 ///< spins for the whole level

  FinishSlotMultiplier() = default;
  FinishSlotMultiplier(const FinishSlotMultiplier&) = default;

  /// Hit points of every capsule of row `row` (0..19): 2, 5, 8, ... 1480, 2021.
  [[nodiscard]] static int RowHitPoints(int row);
  /// Local z of row `row` under the area's root: 4 × row + 3.
  [[nodiscard]] static float RowZ(int row) { return 4.0f * float(row) + 3; }

  /// Disables the authored tween animation on `rotateObj` (for editor-bound events).
  void TurnOffRotateObj();

  void on_create() override;
  [[nodiscard]] float RowWorldZ(int row) const override {
    return object().transform_point({0, 0, RowZ(row)}).z;
  }
  [[nodiscard]] engine::Object* HighScoreMarker() const override { return highScoreTable.get(); }
  void on_start() override;
  void visit_refs(engine::RefVisitor& v) override {
    v.all(finishSlotParentTemplate, highScoreTable, rotateObj);
  }

 private:
  void BuildRows();
};

}  // namespace Ravelio
