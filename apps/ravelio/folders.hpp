#pragma once
// The checks of the game's folders that every subcommand makes before it starts the engine.
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/scratch_folder.hpp"

#include "ravelio/options.hpp"

namespace ravelio {

/// What keeps `dir` from serving as the assets folder ("not found", "not a folder", "cannot read
/// it: Permission denied"); empty when it is a folder that can be listed.
[[nodiscard]] std::string AssetsFolderProblem(const std::filesystem::path& dir);

/// The data folder to use: the configured one, or the per-user default.
[[nodiscard]] std::filesystem::path DataFolder(const Folders& folders);

/// The message for a data folder that another game holds (see engine::DataFolderLock), naming the
/// folder and, when known, the holder.
[[nodiscard]] std::string InUseMessage(const std::filesystem::path& data_dir, const std::string& holder);

/// A private scratch folder for a tool's own data folder (see engine::ScratchFolder); null, with the
/// reason printed on `err`, when none can be made.
[[nodiscard]] std::unique_ptr<engine::ScratchFolder> MakeScratchFolder(const std::string& prefix, std::ostream& err);

}  // namespace ravelio
