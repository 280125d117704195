#include "progression/handle.hpp"

#include <cmath>
#include <string>

#include "core/fx_manager.hpp"
#include "platform/text_format.hpp"

namespace Ravelio::Tools::SpinWheel {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The end of a match of [0-9]*\.?[0-9]+ starting at `at`, or npos. As the pattern's backtracking
// gives: the digits, then a point with the digits after it when at least one follows, else the
// digits alone (a trailing point is left out).
std::size_t number_end(std::string_view text, std::size_t at) {
  std::size_t i = at;
  while (i < text.size() && is_digit(text[i])) ++i;
  if (i + 1 < text.size() && text[i] == '.' && is_digit(text[i + 1])) {
    i += 2;
    while (i < text.size() && is_digit(text[i])) ++i;
    return i;
  }
  return i > at ? i : std::string_view::npos;
}

}  // namespace

// The leftmost match of ([-+]?[0-9]*\.?[0-9]+), scanned by hand: a std::regex costs milliseconds to
// build in the browser build, on the game's start.
std::optional<float> Handle::NameNumber(std::string_view name) {
  for (std::size_t at = 0; at < name.size(); ++at) {
    const bool sign = name[at] == '-' || name[at] == '+';
    const std::size_t end = number_end(name, sign ? at + 1 : at);
    if (end != std::string_view::npos) return engine::text::parse_float(name.substr(at, end - at), '.');
  }
  return std::nullopt;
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
