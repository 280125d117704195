#pragma once
// What the subcommands of `ravelio` are given, already checked by the command line (cli.hpp), and
// the exit codes they return.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ravelio {

inline constexpr int kExitOk = 0;       ///< success
inline constexpr int kExitFailure = 1;  ///< the run failed (the game did not start, progress was lost)
inline constexpr int kExitUsage = 2;    ///< bad usage or bad data

/// Where the game's files are. An empty data folder means the per-user default.
struct Folders {
  std::filesystem::path data_dir;
  std::filesystem::path assets_dir = "assets";
};

struct PlayOptions {
  Folders folders;
  int levels = 1;                ///< levels played in a row, 1 or more
  std::uint64_t seed = 1;        ///< seed of the game's randomness and of the autopilot
  int fps = 60;                  ///< frames per simulated second, 1..1000
  double seconds = 600;          ///< simulated seconds a level may run before it is given up (a loss)
  bool win = true;               ///< false: every level is given up as soon as it runs (a forced loss)
  bool json = false;             ///< one JSON object per level instead of a text line
  std::filesystem::path record;  ///< write the run's input here (empty: no recording)
  std::filesystem::path replay;  ///< play the input recorded here instead of the autopilot
  std::filesystem::path level;   ///< play this level file instead of the level order (empty: the order)
  bool progress = false;         ///< a progress line on `err` while many levels are played
  bool verbose = false;          ///< the game's warnings and messages on `err` too, not only its errors
};

struct ValidateOptions {
  Folders folders;
  std::vector<std::filesystem::path> files;  ///< level files or folders; empty: <assets>/Levels
};

struct LevelSaveOptions {
  Folders folders;
  std::string level_template;  ///< resource path of the level template
  std::filesystem::path file;  ///< the level file to write
};

struct StoreOptions {
  Folders folders;
};

}  // namespace ravelio
