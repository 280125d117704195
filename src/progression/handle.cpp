#include "progression/handle.hpp"

#include <cmath>
#include <regex>
#include <string>

#include "core/fx_manager.hpp"
#include "platform/text_format.hpp"

namespace Ravelio::Tools::SpinWheel {

std::optional<float> Handle::NameNumber(std::string_view name) {
  static const std::regex pattern("([-+]?[0-9]*\\.?[0-9]+)");
  std::string text(name);
  std::smatch match;
  if (!std::regex_search(text, match, pattern)) return std::nullopt;
  return engine::text::parse_float(match[1].str(), '.');
}

std::optional<float> Handle::SliceMultiplier(std::string_view name) {
  std::optional<float> number = NameNumber(name);
  if (!number || !(*number > 0) || !std::isfinite(*number)) return std::nullopt;
  return number;
}

void Handle::on_trigger_enter_2d(engine::Collider2D& other) {
  if (std::optional<float> m = SliceMultiplier(other.object().name())) {
    multiplier = *m;
    Main::Cue(Main::Cues::WheelTick);
  }
}

}  // namespace Ravelio::Tools::SpinWheel
