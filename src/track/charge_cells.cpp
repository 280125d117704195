/*
 * Reduces each cell to a state, 2 lit, 1 charging or 0 dark, and repaints it only when that
 * differs from the state kept in shown_.
 */
#include "track/charge_cells.hpp"

namespace Ravelio {

engine::Color ChargeCells::CellColor(int i, int level, float charge) const {
  if (i < level) return lit;
  return i == level && charge > 0 ? charging : dark;
}

void ChargeCells::on_late_update() {
  const BatteryController* s = station.get();
  if (!s) return;
  shown_.resize(cells.size(), -1);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    engine::MeshRenderer* cell = cells[i].get();
    if (!cell) continue;
    const int k = int(i);
    // Level 2 with charge 5 gives cells 0 to 3 the states 2, 2, 1, 0.
    const int state = k < s->batteryLevel ? 2 : k == s->batteryLevel && s->batteryXP > 0 ? 1 : 0;
    if (state == shown_[i]) continue;  // a material's colour is set only when it changes
    shown_[i] = state;
    cell->material()->set_color(CellColor(k, s->batteryLevel, s->batteryXP));
  }
}

}  // namespace Ravelio
