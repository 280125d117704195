/*
 * Builds the finish area's rows from one template and starts its spinning object. on_create
 * publishes the area first, because each row set up later from on_start looks it up through
 * instance to find the high-score marker. Hit points come from RowHitPoints, a pure function of
 * the row index.
 */
#include "finish/finish_slot_multiplier.hpp"

#include "core/core.hpp"
#include "core/game_data.hpp"
#include "finish/finish_slot.hpp"
#include "platform/error.hpp"
#include "platform/log.hpp"
#include "platform/tween.hpp"

namespace Ravelio {

namespace {
constexpr float kSpinSeconds = 5;

void report(const engine::Object& area, const char* field, const char* problem) {
  engine::log::error(engine::DataError(problem, field).in_record_named(area.name()).what());
}
}  // namespace

int FinishSlotMultiplier::RowHitPoints(int row) {
  // Start at 2; after row i add 3 (i < 4), 9 (i < 8), 21 (i < 12), 41 (i = 12), 191 (i < 17), else 541.
  int hp = 2;
  // Row 0 adds nothing and stays at 2; row 5 gets four steps of 3 and one of 9, so 2 + 12 + 9 =
  // 23.
  for (int i = 0; i < row; ++i) {
    if (i < 4)
      hp += 3;
    else if (i < 8)
      hp += 9;
    else if (i < 12)
      hp += 21;
    else if (i == 12)
      hp += 41;
    else if (i < 17)
      hp += 191;
    else
      hp += 541;
  }
  return hp;
}

void FinishSlotMultiplier::on_start() {
  if (rotateObj)
    engine::tweens(*engine())
        .rotate(*rotateObj, {4.2f, 360, 0}, kSpinSeconds, engine::RotateMode::Beyond360, engine::Space::Local)
        .set_loops(engine::kEndless, engine::LoopType::Incremental);
  BuildRows();
  // Hiding the marker comes after the rows are built, so it overrides any placement a row has just
  // made.
  if (highScoreTable && Main::require(Main::CORE::DATA, "DATA").LastLevel() <= 0)
    highScoreTable->set_active(false);
}

void FinishSlotMultiplier::BuildRows() {
  if (!finishSlotParentTemplate)
    return report(object(), "finishSlotParentTemplate", "no row template is set");
  // Checked once on the template, because the loop below uses the component of each copy without a
  // null test.
  if (!finishSlotParentTemplate->get_component<FinishSlot>())
    return report(object(), "finishSlotParentTemplate", "the row template carries no FinishSlot");
  for (int i = 0; i < kRowCount; ++i) {
    engine::Object& row = engine()->instantiate(*finishSlotParentTemplate, &object());
    // The position must be set before SetDefaultSystem, which copies the row's z to the marker.
    row.set_local_position({0, 0, RowZ(i)});
    row.get_component<FinishSlot>()->SetDefaultSystem(i, RowHitPoints(i));
  }
}

void FinishSlotMultiplier::TurnOffRotateObj() {
  if (!rotateObj) return;
  if (auto* animation = rotateObj->get_component<engine::TweenAnimation>()) animation->set_enabled(false);
}

void FinishSlotMultiplier::on_create() {
  instance = this;
  Main::CORE::FINISH.set(*this, *this);
}

}  // namespace Ravelio
