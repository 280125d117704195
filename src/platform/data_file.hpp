#pragma once
// Reading a designer's or a player's data file whole: level files, tables, level templates.
//
// Only a regular file is opened: a FIFO, a device or a folder under a data file's name is refused
// without being opened, since reading a FIFO would block the game's start. Not supported: streaming,
// files larger than memory.
#include <filesystem>
#include <string>

namespace engine {

/// The whole text of `file`. Throws DataError, with the file named: "not a regular file",
/// "cannot open: <reason>" or "cannot read".
[[nodiscard]] std::string read_data_file(const std::filesystem::path& file);

}  // namespace engine
