#include "finish/capsule_paint.hpp"

#include <cmath>

#include "finish/finish_slot_multiplier.hpp"

namespace Ravelio {

namespace {
constexpr float kFirstHue = 130;  // degrees: green
constexpr float kLastHue = -75;   // through yellow, orange and red to purple

// A colour of hue `h` degrees: light (saturation 0.75, value 0.95) or deep (0.95, 0.72).
engine::Color Hue(float h, bool light) {
  h = std::fmod(h + 360.0f, 360.0f) / 60.0f;
  const float v = light ? 0.95f : 0.72f, s = light ? 0.75f : 0.95f, c = v * s;
  const float x = c * (1 - std::fabs(std::fmod(h, 2.0f) - 1));
  const float m = v - c;
  float r = 0, g = 0, b = 0;
  switch (int(h)) {
    case 0: r = c; g = x; break;
    case 1: r = x; g = c; break;
    case 2: g = c; b = x; break;
    case 3: g = x; b = c; break;
    case 4: r = x; b = c; break;
    default: r = c; b = x; break;
  }
  return {r + m, g + m, b + m, 1};
}
}  // namespace

engine::Color CapsulePaint::ColorFor(float totalHp) {
  // By the row that has these hit points: the hues step evenly from row to row, where the hit
  // points grow steeply (the first rows, which every player sees, differ as much as the last).
  // A step of a twentieth of the way is small (the first five rows would all read as green), so
  // rows also take turns light and deep: two neighbours never look alike.
  constexpr int kRows = FinishSlotMultiplier::kRowCount;
  int row = 0;
  while (row + 1 < kRows && float(FinishSlotMultiplier::RowHitPoints(row + 1)) <= totalHp) ++row;
  const float t = float(row) / float(kRows - 1);
  return Hue(kFirstHue + (kLastHue - kFirstHue) * t, row % 2 == 0);
}

void CapsulePaint::on_late_update() {
  const FinishCapsule* c = capsule.get();
  if (!c) return;
  if (c->totalHp != paintedHp_) {  // set up (or set up again): a material's colour changes only then
    paintedHp_ = c->totalHp;
    const engine::Color color = ColorFor(c->totalHp);
    if (body) body->material()->set_color(color);
    if (c->particle) c->particle->material()->set_color(color);
    if (pieces) pieces->material()->set_color(color);
  }
  if (c->isExplode && !burst_) {
    burst_ = true;
    if (pieces) pieces->play();
  }
}

}  // namespace Ravelio
