#pragma once
// The spin wheel screen as authored: a wheel of named slices (each with a 2D trigger box at the rim),
// the pointer (Handle, with its own 2D trigger box) at the top, the claim button whose label is the
// claim text, the bonus text, and the refuse button. The claim button runs SpinWheel.ButtonHandler, the
// refuse button SpinWheel.RefuseOffer. Slices start between two of them under the pointer, so the
// screen reads "Claim 1x" until the first slice arrives.
//
// Wiring left to the game scene: where the screen goes (for example under the success panel, which
// shows when the hand stops at the finish) and the call of GameData.SetInitials at the level's start.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "progression/spin_wheel.hpp"

namespace Ravelio::Content {

inline constexpr const char* kSpinWheelTemplate = "UI/Spin Wheel";

inline constexpr const char* kWheelSlicesFile = "Data/SpinWheel.json";

/// The slices the wheel falls back to, clockwise from the top.
std::vector<std::string> DefaultWheelSlices();

/// The slices of `file`, {"slices": ["x2", "x1.5", ...]} clockwise from the top. Throws DataError
/// naming the file (and field) when it cannot be read, is not JSON or "slices" is not a list of names.
std::vector<std::string> ReadWheelSlices(const std::filesystem::path& file);

/// The wheel screen template with these slices. Throws a DataError naming the slice when a name gives no
/// multiplier above 0, and for fewer than 2 slices.
std::unique_ptr<engine::Object> MakeSpinWheelTemplate(const std::vector<std::string>& slices);
/// Registers the template under kSpinWheelTemplate with the slices of `<assets>/Data/SpinWheel.json`,
/// or the default slices when the file is absent; a bad file is logged as an error and the defaults
/// are used.
void RegisterSpinWheel(engine::Resources& resources);
/// Copies the registered template under `parent` (a scene object) and returns its SpinWheel.
Tools::SpinWheel::SpinWheel& BuildSpinWheel(engine::Object& parent);

}  // namespace Ravelio::Content
