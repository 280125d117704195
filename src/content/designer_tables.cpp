/*
 * Turns a JSON file into checked tables and copies them into the game data. Reading starts from
 * the built-in values, overlays the file and validates the result, so tables returned by the
 * reader have passed the checks. The loader wraps the reader and falls back to the built-in tables
 * on a DataError. Applying does no checks of its own and expects tables that already hold.
 */
#include "content/designer_tables.hpp"

#include "core/game_data.hpp"
#include "platform/data_file.hpp"
#include "platform/error.hpp"
#include "platform/log.hpp"
#include "platform/render.hpp"

namespace Ravelio::Content {

namespace {
constexpr const char* kTablesFile = "Data/GameData.json";

template <class T>
void require_levels(const std::vector<T>& table, const char* field) {
  if (table.size() != kLevels)
    throw engine::DataError("expected " + std::to_string(kLevels) + " entries (levels 0 to 5), got " +
                                std::to_string(table.size()),
                            field);
}

void require_positive(const std::vector<float>& table, const char* field) {
  require_levels(table, field);
  // The test is written as a negated comparison so that NaN fails too, since NaN > 0 is false. The
  // index goes into the field name: a 0 as the third durability is reported as
  // "stoneDurability[2]".
  for (std::size_t i = 0; i < table.size(); ++i)
    if (!(table[i] > 0))
      throw engine::DataError("expected a number above 0, got " + std::to_string(table[i]),
                              std::string(field) + "[" + std::to_string(i) + "]");
}
}  // namespace

DesignerTables DefaultDesignerTables() {
  DesignerTables t;
  // Beams brighten from blue through cyan, green, yellow and orange to red as the level rises.
  t.lightingMaterial = {{0.25f, 0.45f, 1, 1}, {0.2f, 0.9f, 1, 1},  {0.3f, 1, 0.35f, 1},
                        {1, 0.95f, 0.25f, 1}, {1, 0.55f, 0.1f, 1}, {1, 0.2f, 0.25f, 1}};
  // Each level doubles the one before, from 10 at level 0 to 10 * 32 = 320 at level 5.
  t.handEvolveLimit = {10, 20, 40, 80, 160, 320};
  t.stoneDurability = {10, 20, 40, 80, 160, 320};
  t.stackHandIcons = {"hand_0", "hand_1", "hand_2", "hand_3", "hand_4", "hand_5"};
  return t;
}

void ValidateDesignerTables(const DesignerTables& t) {
  if (!(t.defaultFinishGiveMoney >= 0))
    throw engine::DataError("expected a number of 0 or more", "defaultFinishGiveMoney");
  if (!(t.finishBlockGiveMoneyAmaount >= 0))
    throw engine::DataError("expected a number of 0 or more", "finishBlockGiveMoneyAmaount");
  require_levels(t.lightingMaterial, "lightingMaterial");
  require_positive(t.handEvolveLimit, "handEvolveLimit");
  require_positive(t.stoneDurability, "stoneDurability");
  require_levels(t.stackHandIcons, "stackHandIcons");
}

DesignerTables ReadDesignerTables(const std::filesystem::path& file) {
  try {
    // The check further down sees the merged result, so a file that gives only one table is judged
    // together with the defaults that fill the rest.
    DesignerTables tables = DefaultDesignerTables();
    engine::json::read(tables, engine::read_data_file(file));
    ValidateDesignerTables(tables);
    return tables;
  } catch (const engine::DataError& e) {
    throw e.in_file(file.string());
  }
}

DesignerTables LoadDesignerTables(const std::filesystem::path& assets_dir) {
  const std::filesystem::path file = assets_dir / kTablesFile;
  // With an error code, exists reports a failed lookup as false instead of throwing, so such a
  // failure takes the same silent path as an absent file.
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return DefaultDesignerTables();
  try {
    return ReadDesignerTables(file);
  } catch (const engine::DataError& e) {
    engine::log::error(std::string(e.what()) + " (the built-in tables are used)");
    return DefaultDesignerTables();
  }
}

void ApplyDesignerTables(const DesignerTables& t, Main::GameData& data) {
  data.defaultFinishGiveMoney = t.defaultFinishGiveMoney;
  data.finishBlockGiveMoneyAmaount = t.finishBlockGiveMoneyAmaount;
  // Materials are appended below, so the old ones must go first; otherwise a second call would
  // leave twelve entries, with the new colours at indices 6 to 11.
  data.lightingMaterial.clear();
  for (std::size_t i = 0; i < t.lightingMaterial.size(); ++i) {
    auto material = std::make_shared<engine::Material>("Lighting_" + std::to_string(i), "Unlit/Lightning");
    material->set_color(t.lightingMaterial[i]);
    material->set_texture(engine::Material::kMainTex, "lightning_strip");
    data.lightingMaterial.push_back(std::move(material));
  }
  data.handEvolveLimit = t.handEvolveLimit;
  data.stoneDurability = t.stoneDurability;
  data.stackHandIcons = t.stackHandIcons;
}

}  // namespace Ravelio::Content
