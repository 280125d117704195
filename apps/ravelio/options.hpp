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
  int levels = 1;          ///< levels played in a row, 1 or more
  std::uint64_t seed = 1;  ///< seed of the game's randomness
  int fps = 60;            ///< frames per simulated second, 1..1000
  double seconds = 10;     ///< how long the timed autopilot plays a level, 0..86400
  bool win = true;         ///< how the timed autopilot ends a level
};

struct ValidateOptions {
  Folders folders;
  std::vector<std::filesystem::path> files;  ///< level files or folders; empty: <assets>/Levels
};

struct StoreOptions {
  Folders folders;
};

}  // namespace ravelio
