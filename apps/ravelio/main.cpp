// ravelio: the command-line game. Runs the game scene headless at a fixed frame duration, with an
// autopilot standing in for the finger, and reports what happened.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "content/game_scene.hpp"
#include "core/game_data.hpp"
#include "core/level_manager.hpp"
#include "core/ui_manager.hpp"
#include "level/level_data.hpp"
#include "platform/analytics.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"

namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char* kUsage = R"(usage: ravelio [options]

Plays one level of the game headless and reports what happened.

options:
  --data-dir DIR     where progress and settings are kept (default: the per-user data folder)
  --assets-dir DIR   the designer data: level files, tables (default: ./assets)
  --seconds S        how long the autopilot plays before the level ends (default 10)
  --fps N            frames per second of the fixed frame duration (default 60)
  --result win|lose  how the autopilot ends the level (default win)
  --seed N           seed of the game's randomness (default 1)
  --check-levels     read every level file under <assets>/Levels, report faults, and exit
  --help             show this text

exit codes: 0 success, 1 failure, 2 bad usage or bad data
)";

struct Options {
  std::filesystem::path data_dir;
  std::filesystem::path assets_dir = "assets";
  double seconds = 10;
  int fps = 60;
  bool win = true;
  unsigned long long seed = 1;
  bool check_levels = false;
};

int usage_error(const std::string& message) {
  std::fprintf(stderr, "ravelio: %s (try --help)\n", message.c_str());
  return kExitUsage;
}

bool parse_number(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end != text && *end == '\0';
}

/// Reads the arguments; returns an exit code to stop with, or -1 to go on.
int parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) return nullptr;
      (void)name;
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return kExitOk;
    } else if (arg == "--check-levels") {
      o.check_levels = true;
    } else if (arg == "--data-dir" || arg == "--assets-dir" || arg == "--seconds" || arg == "--fps" ||
               arg == "--result" || arg == "--seed") {
      const char* v = value(arg.c_str());
      if (!v) return usage_error(arg + " needs a value");
      double number = 0;
      if (arg == "--data-dir") {
        o.data_dir = v;
      } else if (arg == "--assets-dir") {
        o.assets_dir = v;
      } else if (arg == "--result") {
        if (std::strcmp(v, "win") && std::strcmp(v, "lose")) return usage_error("--result takes win or lose");
        o.win = std::strcmp(v, "win") == 0;
      } else if (!parse_number(v, number) || number < 0) {
        return usage_error(arg + " takes a non-negative number, not '" + v + "'");
      } else if (arg == "--seconds") {
        o.seconds = number;
      } else if (arg == "--fps") {
        if (number < 1 || number > 1000) return usage_error("--fps takes 1 to 1000");
        o.fps = static_cast<int>(number);
      } else {
        o.seed = static_cast<unsigned long long>(number);
      }
    } else {
      return usage_error("unknown argument '" + arg + "'");
    }
  }
  return -1;
}

/// Reads every level file; prints each fault. Returns the number of faulty files.
int check_levels(engine::Engine& e) {
  auto& res = e.resources();
  int faulty = 0;
  auto paths = res.list<Ravelio::Tools::LevelEditor::LevelData>("Levels");
  for (auto& path : paths) {
    auto data = res.load<Ravelio::Tools::LevelEditor::LevelData>(path);
    if (data && data->error) {
      ++faulty;
      std::printf("%s\n", data->error->what());
    } else {
      std::printf("%s: %zu objects\n", path.c_str(), data ? data->levelObjects.size() : 0u);
    }
  }
  std::printf("%zu level files, %d with faults\n", paths.size(), faulty);
  return faulty;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (int code = parse(argc, argv, o); code >= 0) return code;
  std::error_code ec;
  if (!std::filesystem::is_directory(o.assets_dir, ec)) {
    std::fprintf(stderr, "ravelio: assets folder '%s' not found (use --assets-dir)\n", o.assets_dir.string().c_str());
    return kExitUsage;
  }
  engine::EngineConfig config{o.data_dir.empty() ? engine::default_data_dir() : o.data_dir, o.assets_dir, o.seed};
  engine::Engine e(config);
  Ravelio::Content::RegisterGame(e);
  if (o.check_levels) return check_levels(e) == 0 ? kExitOk : kExitUsage;

  const float frame = 1.0f / static_cast<float>(o.fps);
  e.load_scene_now(Ravelio::Content::kGameScene);
  using Ravelio::Main::CORE;
  for (int i = 0; i < o.fps / 2; ++i) e.tick(frame);  // the level waits half a second for its start
  if (!CORE::LEVELMANAGER || !CORE::DATA) {
    std::fprintf(stderr, "ravelio: the game scene did not start (see the log above)\n");
    return kExitFailure;
  }
  const int level = CORE::LEVELMANAGER->currentLevel + 1;
  CORE::LEVELMANAGER->StartGame();
  const int frames = static_cast<int>(o.seconds * o.fps + 0.5);
  for (int i = 0; i < frames; ++i) e.tick(frame);
  if (o.win) CORE::LEVELMANAGER->FinishGame();
  else CORE::LEVELMANAGER->GameOver();
  e.tick(frame);

  auto& data = *CORE::DATA;
  const char* state_names[] = {"PreGame", "Tutorial", "OnGame", "Win", "Fail"};
  std::printf("level %d: %s after %.2f s (%d frames at %d fps)\n", level,
              state_names[static_cast<int>(data.GameState())], o.seconds, frames, o.fps);
  std::printf("money %d, next level %d\n", data.Money(), data.LastLevel() + 1);
  for (auto& ev : e.service<engine::Analytics>().events())
    std::printf("analytics: %s level %d at %.2f s\n", engine::analytics_event_name(ev.kind), ev.level, ev.time);
  return kExitOk;
}
