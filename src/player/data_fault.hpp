#pragma once
// Faults in authored scene data or designer tables that the hand meets while it plays: each is
// logged as an error naming the object, the component and the table, and the caller then skips what
// it cannot do safely. The game goes on.
#include <memory>
#include <string_view>

#include "platform/engine.hpp"
#include "platform/render.hpp"

namespace Ravelio::PlayerController {

/// Logs "data error: <component> on '<object>', <table>: <what>".
void ReportDataFault(const engine::Component& reporter, std::string_view table, std::string_view what);

/// The game data's lightingMaterial[level], or null after reporting a missing table, entry or game data.
std::shared_ptr<engine::Material> LightingMaterial(const engine::Component& reporter, int level);

/// Gives the line renderer of `emitter` a new copy of lightingMaterial[level]; reports and skips a
/// missing entry or an emitter without a line renderer.
void ApplyLightingMaterial(const engine::Component& reporter, engine::Object& emitter, int level);

/// The number of entries per level that the designer tables hold (hand and stone levels 0..5).
inline constexpr int kLevelCount = 6;

}  // namespace Ravelio::PlayerController
