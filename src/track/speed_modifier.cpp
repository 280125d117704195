/*
 * Loads a strip's multiplier, turns it into a hand speed and shows its sign on the strip's
 * material. Loading and start-up each check for zero, since a strip can start with a value that
 * never passed through LoadParameters. The speed calculation handles zero by itself and needs
 * neither check to have run.
 */
#include "track/speed_modifier.hpp"

#include <stdexcept>

#include "platform/error.hpp"
#include "platform/log.hpp"
#include "platform/object.hpp"
#include "platform/text_format.hpp"

namespace Ravelio {

namespace {
constexpr const char* kSpeedMultiplier = "_SpeedMultiplier";
constexpr const char* kTiling = "_Tiling";
constexpr const char* kPositiveColor = "_Positive_Color";
constexpr const char* kNegativeColor = "_Negative_Color";
constexpr engine::Vec4 kForwardTiling{1, 1, 0, 0};
constexpr engine::Vec4 kBackwardTiling{1, -1, 0, 0};
constexpr const char* kZeroFault = "a multiplier of 0 gives no finite speed; the hand keeps its base speed";
}  // namespace

void SpeedModifier::LoadParameters(std::string_view json) {
  engine::json::read(Data, json);
  // The zero is already stored in Data when this throws, so later code still meets it.
  if (Data.Multiplier == 0) throw engine::DataError(kZeroFault, "Multiplier");
}

std::vector<Tools::LevelEditor::ParameterLimit> SpeedModifier::ParameterLimits() const {
  Tools::LevelEditor::ParameterLimit multiplier{"Multiplier"};
  multiplier.notZero = true;
  return {multiplier};
}

void SpeedModifier::SnapToFloor() {
  engine::Vec3 p = object().position();
  p.y = kFloorHeight;
  object().set_position(p);
}

float SpeedModifier::ModifiedSpeed(float baseSpeed) const {
  const float m = Data.Multiplier;
  if (m > 0) return baseSpeed * m;
  // Both operands are negative, so the speed stays positive: base 10 with m = -2 gives -10 / -2 =
  // 5.
  if (m < 0) return -baseSpeed / m;
  return baseSpeed;
}

std::string SpeedModifier::who() const {
  return "SpeedModifier '" + object().name() + "' at z " + engine::text::float_text(object().position().z);
}

void SpeedModifier::on_start() {
  // Paint comes last because it can throw; by then the strip is placed and a zero multiplier has
  // been logged.
  SnapToFloor();
  if (Data.Multiplier == 0) engine::log::warning(who() + ": field \"Multiplier\": " + kZeroFault);
  Paint();
}

void SpeedModifier::Paint() {
  engine::MeshRenderer* renderer = ModifierRenderer.get();
  if (!renderer) throw std::runtime_error(who() + ": ModifierRenderer is not set");
  engine::Material& material = *renderer->material();
  const bool positive = IsPositive();
  material.set_float(kSpeedMultiplier, Data.Multiplier);
  material.set_vector(kTiling, positive ? kForwardTiling : kBackwardTiling);
  // Both candidate colours live in the material itself, so a differently coloured strip needs no
  // code change.
  material.set_color(material.get_color(positive ? kPositiveColor : kNegativeColor));
}

}  // namespace Ravelio
