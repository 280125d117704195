#include "ravelio/play.hpp"

#include <cmath>
#include <cstdio>
#include <ostream>

#include "content/game_scene.hpp"
#include "core/core.hpp"
#include "core/game_data.hpp"
#include "core/level_manager.hpp"
#include "platform/engine.hpp"
#include "platform/prefs.hpp"
#include "ravelio/folders.hpp"

namespace ravelio {

using Ravelio::Main::CORE;

namespace {

const char* StateName(Ravelio::Main::GameStates state) {
  static const char* const names[] = {"PreGame", "Tutorial", "OnGame", "Win", "Fail"};
  const auto i = static_cast<int>(state);
  return i >= 0 && i < 5 ? names[i] : "?";
}

}  // namespace

bool TimedPilot::BeforeFrame(engine::Engine& /*engine*/, int frame) { return frame < frames_; }

void TimedPilot::EndLevel(engine::Engine& /*engine*/) {
  if (win_)
    CORE::LEVELMANAGER->FinishGame();
  else
    CORE::LEVELMANAGER->GameOver();
}

void TextReporter::Level(const LevelReport& r) {
  char line[256];
  std::snprintf(line, sizeof line,
                "level %d: %s after %.2f s (%d frames at %d fps); money %d, next level %d\n", r.level,
                r.state.c_str(), r.seconds, r.frames, r.fps, r.money, r.nextLevel);
  out_ << line << std::flush;
}

int Play(const PlayOptions& options, Pilot& pilot, Reporter& reporter, std::ostream& err) {
  if (auto problem = AssetsFolderProblem(options.folders.assets_dir); !problem.empty()) {
    err << "ravelio: assets folder '" << options.folders.assets_dir.string() << "': " << problem
        << " (use --assets-dir)\n";
    return kExitUsage;
  }
  engine::Engine e({DataFolder(options.folders), options.folders.assets_dir, options.seed});
  Ravelio::Content::RegisterGame(e);

  auto& store = engine::prefs(e);
  std::string why;
  const bool saving = store.writable(why);
  if (!saving) err << "ravelio: progress will not be saved: " << why << "\n";

  const float frame = 1.0f / static_cast<float>(options.fps);
  for (int n = 0; n < options.levels; ++n) {
    e.load_scene_now(Ravelio::Content::kGameScene);
    for (int i = 0; i < options.fps / 2; ++i) e.tick(frame);  // the level waits half a second for its start
    if (!CORE::LEVELMANAGER || !CORE::DATA) {
      err << "ravelio: the game scene did not start (see the log above)\n";
      return kExitFailure;
    }
    LevelReport report;
    report.level = CORE::LEVELMANAGER->currentLevel + 1;
    report.fps = options.fps;
    CORE::LEVELMANAGER->StartGame();
    pilot.BeginLevel(e);
    while (pilot.BeforeFrame(e, report.frames)) {
      e.tick(frame);
      ++report.frames;
    }
    pilot.EndLevel(e);
    e.tick(frame);
    auto& data = *CORE::DATA;
    report.state = StateName(data.GameState());
    report.seconds = static_cast<double>(report.frames) / options.fps;
    report.money = data.Money();
    report.nextLevel = data.LastLevel() + 1;
    reporter.Level(report);
  }

  store.flush();
  if (store.dirty()) {
    err << "ravelio: the progress of this run was lost: "
        << (store.last_failure().empty() ? why : store.last_failure()) << "\n";
    return kExitFailure;
  }
  return kExitOk;
}

int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err) {
  const int frames = static_cast<int>(std::llround(options.seconds * options.fps));
  TimedPilot pilot(frames, options.win);
  TextReporter reporter(out);
  return Play(options, pilot, reporter, err);
}

}  // namespace ravelio
