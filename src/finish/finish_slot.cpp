/*
 * Sets up one row: it stores the index, lines the high-score marker up with the row if the stored
 * score matches, and passes the hit points to the capsules.
 */
#include "finish/finish_slot.hpp"

#include "core/store_keys.hpp"
#include "finish/finish_capsule.hpp"
#include "finish/finish_slot_multiplier.hpp"
#include "platform/prefs.hpp"

namespace Ravelio {

void FinishSlot::SetDefaultSystem(int _slotVal, int hp) {
  slotId = _slotVal;
  auto* area = FinishSlotMultiplier::instance.get();
  // With no stored score the read gives 0, which matches row 0.
  if (area && area->highScoreTable &&
      engine::prefs(*engine()).get_int(Main::StoreKeys::kHighScore, 0) == slotId) {
    engine::Object& marker = *area->highScoreTable;
    engine::Vec3 at = marker.local_position();
    // Only z is taken from the row, so the row must be in its place before this call.
    marker.set_local_position({at.x, at.y, object().local_position().z});
  }
  for (auto& capsule : slotList)
    if (capsule) capsule->SetDefaults(hp);
}

}  // namespace Ravelio
