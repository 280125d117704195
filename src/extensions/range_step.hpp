#pragma once
// A number field's editing range and step, for tools that draw the field (the drawing itself is an
// editor tool and not part of the game).
//
// Supported: float ranges (the step's decimal count is kept as the precision) and int ranges.
// Precision(f) counts the decimals of f's default text form as the current number format writes it
// (engine::text::float_text, whose decimal separator stands for the locale): the characters after the
// first ".", at most 7; 0 when the form has no "." (whole numbers, or a locale with a decimal comma).
// Not supported: drawing, clamping or snapping values.
namespace Ravelio::Extentions {

class RangeStep {
 public:
  float m_Min = 0;
  float m_Max = 100;
  float m_Step = 1;
  int m_Precision = 0;
  bool m_AllowNonStepReach = true;
  bool m_IsInt = false;

  RangeStep() = default;
  /// A float range; m_Precision = Precision(step).
  RangeStep(float min, float max, float step = 1, bool allowNonStepReach = true);
  /// An int range, stored as floats; m_IsInt = true, m_Precision stays 0.
  RangeStep(int min, int max, int step = 1, bool allowNonStepReach = true);

  /// The number of decimals (0..7) in the text form of `f`.
  [[nodiscard]] static int Precision(float f);
};

}  // namespace Ravelio::Extentions
