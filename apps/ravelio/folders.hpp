#pragma once
// The checks of the game's folders that every subcommand makes before it starts the engine.
#include <filesystem>
#include <string>

#include "ravelio/options.hpp"

namespace ravelio {

/// What keeps `dir` from serving as the assets folder ("not found", "not a folder", "cannot read
/// it: Permission denied"); empty when it is a folder that can be listed.
[[nodiscard]] std::string AssetsFolderProblem(const std::filesystem::path& dir);

/// The data folder to use: the configured one, or the per-user default.
[[nodiscard]] std::filesystem::path DataFolder(const Folders& folders);

}  // namespace ravelio
