/*
 * Stores a range for either number kind as floats; only the float form derives a precision, from
 * the text of its step.
 */
#include "extensions/range_step.hpp"

#include <algorithm>
#include <string>

#include "platform/text_format.hpp"

namespace Ravelio::Extentions {

RangeStep::RangeStep(float min, float max, float step, bool allowNonStepReach)
    : m_Min(min),
      m_Max(max),
      m_Step(step),
      m_Precision(Precision(step)),
      m_AllowNonStepReach(allowNonStepReach) {}

// A float holds 24 significant bits, so integers beyond 16777216 in size may be rounded.
RangeStep::RangeStep(int min, int max, int step, bool allowNonStepReach)
    : m_Min(static_cast<float>(min)),
      m_Max(static_cast<float>(max)),
      m_Step(static_cast<float>(step)),
      m_AllowNonStepReach(allowNonStepReach),
      m_IsInt(true) {}

int RangeStep::Precision(float f) {
  const std::string text = engine::text::float_text(f);
  const auto point = text.find('.');
  if (point == std::string::npos) return 0;
  // For the text "0.25" the size is 4 and the point is at 1, so 4 - 1 - 1 = 2 decimals.
  return static_cast<int>(std::min<std::size_t>(text.size() - point - 1, 7));
}

}  // namespace Ravelio::Extentions
