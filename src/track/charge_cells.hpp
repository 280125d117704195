#pragma once
// ChargeCells: the cells on a battery station's front that show its level. Cell i is lit once the
// station's level is above i; the next cell glows dimly while the station holds any charge. It only
// paints its cells' own materials; the station's play is untouched.
#include <vector>

#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "track/battery_controller.hpp"

namespace Ravelio {

class ChargeCells : public engine::Component {
  ENGINE_COMPONENT(ChargeCells)
 public:
  engine::Color lit{1.0f, 0.85f, 0.15f};
  engine::Color charging{0.55f, 0.45f, 0.12f};
  engine::Color dark{0.16f, 0.17f, 0.2f};
  engine::Ref<BatteryController> station;
  std::vector<engine::Ref<engine::MeshRenderer>> cells;  ///< lowest level first

  ChargeCells() = default;
  ChargeCells(const ChargeCells&) = default;

  /// The colour of cell `i` for a station at `level` holding `charge`.
  [[nodiscard]] engine::Color CellColor(int i, int level, float charge) const;

  void on_late_update() override;
  void visit_refs(engine::RefVisitor& v) override { v.all(station, cells); }

 private:
  std::vector<int> shown_;  // the state each cell was last painted in (-1: never)
};

}  // namespace Ravelio
