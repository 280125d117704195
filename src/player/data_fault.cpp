/*
 * Turns gaps in authored data into error log lines and lets play go on: ApplyLightingMaterial
 * looks its entry up through LightingMaterial, which reports its own failures, so a null from
 * there is skipped without a second message.
 */
#include "player/data_fault.hpp"

#include <string>

#include "core/core.hpp"
#include "core/game_data.hpp"
#include "platform/log.hpp"

namespace Ravelio::PlayerController {

void ReportDataFault(const engine::Component& reporter, std::string_view table, std::string_view what) {
  std::string text = "data error: ";
  text += reporter.type_name();
  text += " on '";
  text += reporter.object().name();
  text += "', ";
  text += table;
  text += ": ";
  text += what;
  engine::log::error(text);
}

std::shared_ptr<engine::Material> LightingMaterial(const engine::Component& reporter, int level) {
  auto* data = Main::CORE::DATA.get();
  if (!data) {
    ReportDataFault(reporter, "lightingMaterial", "the game data is not registered");
    return nullptr;
  }
  const auto& table = data->lightingMaterial;
  // The range tests come before the index; with six entries, levels 0 to 5 pass, while -1, 6 and a
  // null entry are reported.
  if (level < 0 || level >= int(table.size()) || !table[std::size_t(level)]) {
    ReportDataFault(reporter, "lightingMaterial", "no material for level " + std::to_string(level));
    return nullptr;
  }
  return table[std::size_t(level)];
}

void ApplyLightingMaterial(const engine::Component& reporter, engine::Object& emitter, int level) {
  auto* line = emitter.get_component<engine::LineRenderer>();
  if (!line) {
    ReportDataFault(reporter, "laserHands", "beam emitter '" + emitter.name() + "' has no line renderer");
    return;
  }
  if (auto material = LightingMaterial(reporter, level))
    line->set_material(std::make_shared<engine::Material>(*material));
}

}  // namespace Ravelio::PlayerController
