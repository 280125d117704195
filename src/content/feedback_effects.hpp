#pragma once
// The authored feedback effects: what each named feedback does on a player's phone. A front end
// reads the steps: "sound <voice>" plays one of its synthesised voices, "haptic <strength>" vibrates
// (light, soft, medium, rigid, heavy), "shake" shakes the view. The first six are the feedbacks the
// game plays by name; the rest are cues for moments of play, which scenes may leave out.
#include <array>
#include <string_view>

#include "core/fx_manager.hpp"

namespace Ravelio::Content {

struct FeedbackEffect {
  std::string_view name;
  std::array<std::string_view, 3> steps;  ///< empty entries are unused
  float duration = 0;                     ///< seconds of scaled time one play lasts
};

inline constexpr FeedbackEffect kFeedbackEffects[] = {
    {"OnStart", {"sound start", "haptic light"}, 0.4f},
    {"OnWin", {"sound win", "haptic heavy"}, 1.2f},
    {"OnLose", {"sound lose", "haptic heavy", "shake"}, 1.0f},
    {"Stop", {"sound stop", "haptic medium"}, 0.5f},
    {"SoftVibration", {"haptic soft"}, 0.1f},
    {"Rigid", {"haptic rigid"}, 0.1f},
    {Main::Cues::BeamHit, {"sound zap"}, 0.1f},
    {Main::Cues::GateChange, {"sound gate"}, 0.15f},
    {Main::Cues::CapsuleBurst, {"sound burst", "haptic medium"}, 0.3f},
    {Main::Cues::Coin, {"sound coin"}, 0.15f},
    {Main::Cues::Purchase, {"sound buy", "haptic medium"}, 0.4f},
    {Main::Cues::WheelTick, {"sound tick", "haptic light"}, 0.05f},
};

}  // namespace Ravelio::Content
