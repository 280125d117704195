#pragma once
// Reading and writing a designer's or a player's data file whole: level files, tables, level
// templates.
//
// Reading opens only a regular file: a FIFO, a device or a folder under a data file's name is refused
// (it is opened without waiting for a writer and checked before a byte is read, since reading a FIFO
// would block the game's start). The text is read in one piece of the file's size.
//
// Writing replaces a file as a whole or not at all: the text goes to a new temporary file beside it
// (created exclusively under a name of its own, never through a link), is flushed to the disk, and is
// then renamed over the file. Only a regular file is replaced: a symbolic link, a FIFO, a device or a
// folder under the name is refused and stays as it is.
//
// Not supported: streaming, files larger than memory.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

/// The whole text of `file`. Throws DataError, with the file named: "not a regular file",
/// "cannot open: <reason>" or "cannot read".
[[nodiscard]] std::string read_data_file(const std::filesystem::path& file);

/// What stands under `path` when it is something other than a regular file, without following a
/// link: "a symbolic link", "a folder", "a FIFO", "a socket", "a device"; empty for a regular file
/// or nothing at all.
[[nodiscard]] std::string not_a_regular_file(const std::filesystem::path& path);

/// Replaces (or creates) `file` with `text` as described at the top; its folder must exist. Throws
/// DataError naming the file: "not a regular file (a FIFO): not replaced", "cannot write: <reason>",
/// "cannot replace the file: <reason>"; the old file is then as it was and no temporary file is left.
void write_data_file(const std::filesystem::path& file, std::string_view text);

}  // namespace engine
