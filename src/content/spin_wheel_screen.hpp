#pragma once
// The spin wheel screen as authored: a wheel of named slices (each with a 2D trigger box at the rim),
// the pointer (Handle, with its own 2D trigger box) at the top, the claim button whose label is the
// claim text, the bonus text, and the refuse button. The claim button runs SpinWheel.ButtonHandler, the
// refuse button SpinWheel.RefuseOffer. Slices start between two of them under the pointer, so the
// screen reads "Claim 1x" until the first slice arrives.
//
// Wiring left to the game scene: where the screen goes (for example under the success panel, which
// shows when the hand stops at the finish) and the call of GameData.SetInitials at the level's start.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "progression/spin_wheel.hpp"

namespace Ravelio::Content {

inline constexpr const char* kSpinWheelTemplate = "UI/Spin Wheel";

/// The slices of the authored wheel, clockwise from the top.
std::vector<std::string> DefaultWheelSlices();

/// The wheel screen template with these slices. Throws a DataError naming the slice when a name gives no
/// multiplier above 0, and for fewer than 2 slices.
std::unique_ptr<engine::Object> MakeSpinWheelTemplate(const std::vector<std::string>& slices);
/// Registers the template with the default slices under kSpinWheelTemplate.
void RegisterSpinWheel(engine::Resources& resources);
/// Copies the registered template under `parent` (a scene object) and returns its SpinWheel.
Tools::SpinWheel::SpinWheel& BuildSpinWheel(engine::Object& parent);

}  // namespace Ravelio::Content
