#pragma once
// The designer tables of the game data, kept in "<assets>/Data/GameData.json": the finish money, the
// beam colour of each hand and stone level, the experience a hand-evolve gate needs per hand level,
// the durability of each stone-stack level and the sprite of each hand level.
//
// Every table is indexed by level 0..5 and must have exactly kLevels entries; limits and
// durabilities must be above 0 (a level-up loop over a limit of 0 would never end). A file that
// breaks a rule is refused as a whole with a DataError naming the file and the field; the scene then
// keeps the built-in tables and logs the error, so a bad edit never stops the game.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/json_math.hpp"
#include "platform/json_record.hpp"
#include "platform/math.hpp"

namespace Ravelio::Main {
class GameData;
}

namespace Ravelio::Content {

inline constexpr std::size_t kLevels = 6;

struct DesignerTables {
  float defaultFinishGiveMoney = 100;           ///< finish money per level number
  float finishBlockGiveMoneyAmaount = 5;        ///< money each finish row adds to its capsules
  std::vector<engine::Color> lightingMaterial;  ///< beam colour by hand or stone level
  std::vector<float> handEvolveLimit;           ///< experience per hand level
  std::vector<float> stoneDurability;           ///< per stone-stack level
  std::vector<std::string> stackHandIcons;      ///< sprite of each hand level
  ENGINE_JSON_FIELDS(DesignerTables, defaultFinishGiveMoney, finishBlockGiveMoneyAmaount, lightingMaterial,
                     handEvolveLimit, stoneDurability, stackHandIcons)
};

/// The tables the game falls back to; they pass ValidateDesignerTables.
[[nodiscard]] DesignerTables DefaultDesignerTables();

/// Throws engine::DataError naming the first field that breaks a rule above.
void ValidateDesignerTables(const DesignerTables& tables);

/// Reads and validates `file`; members absent from it keep the default tables. Throws DataError
/// (with the file) when it cannot be read, is not JSON or breaks a rule.
[[nodiscard]] DesignerTables ReadDesignerTables(const std::filesystem::path& file);

/// The tables from `<assets_dir>/Data/GameData.json`, or the defaults when the file is absent; a bad
/// file is logged as an error and the defaults are used.
[[nodiscard]] DesignerTables LoadDesignerTables(const std::filesystem::path& assets_dir);

/// Writes the tables into the game data; each beam colour becomes a material of its own.
void ApplyDesignerTables(const DesignerTables& tables, Main::GameData& data);

}  // namespace Ravelio::Content
