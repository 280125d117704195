#include "ravelio/play.hpp"

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "content/autopilot.hpp"
#include "content/game_flow.hpp"
#include "content/game_scene.hpp"
#include "content/run_recording.hpp"
#include "core/core.hpp"
#include "core/game_data.hpp"
#include "core/level_manager.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/error.hpp"
#include "platform/json_parse.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"
#include "ravelio/folders.hpp"

namespace ravelio {

using Ravelio::Content::PilotAction;
using Ravelio::Main::CORE;
using Ravelio::Main::GameStates;

namespace {

// A level that has ended gets this long to reach its next scene (the wheel, the retry) before the run
// is called stuck; the same holds for the wait before the start.
constexpr double kSecondsAroundALevel = 120;

bool Running(GameStates s) { return s == GameStates::Tutorial || s == GameStates::OnGame; }

// ---- recordings ----------------------------------------------------------------------------------

struct Recording {
  std::uint64_t seed = 1;
  int fps = 60;
  int levels = 1;
  bool win = true;
  int width = engine::Screen::kDefaultWidth, height = engine::Screen::kDefaultHeight;  // pixels
  std::map<std::pair<int, int>, std::vector<PilotAction>> input;  // (level, frame) -> input
};

Ravelio::Content::RecordingHeader Header(const PlayOptions& o, engine::Vec2 screen) {
  return {o.seed, o.fps, o.levels, o.win, int(screen.x), int(screen.y)};
}

template <class T>
T Member(const nlohmann::json& j, const char* name, T min, T max) {
  const auto it = j.find(name);
  if (it == j.end()) throw engine::DataError("is missing").in_field(name);
  if (!it->is_number_integer() || it->get<long long>() < static_cast<long long>(min) ||
      (max > min && it->get<long long>() > static_cast<long long>(max)))
    throw engine::DataError("expected a whole number from " + std::to_string(min) + ", got " + it->dump())
        .in_field(name);
  return static_cast<T>(it->get<long long>());
}

float Coordinate(const nlohmann::json& j, const char* name) {
  const auto it = j.find(name);
  if (it == j.end()) throw engine::DataError("is missing").in_field(name);
  if (!it->is_number()) throw engine::DataError("expected a number, got " + it->dump()).in_field(name);
  return it->get<float>();
}

/// Reads a recording; throws DataError naming the file, the line ("record" = line number) and field.
Recording ReadRecording(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw engine::DataError("cannot be read").in_file(file.string());
  Recording r;
  std::string text;
  int line = 0;
  bool header = false;
  while (std::getline(in, text)) {
    ++line;
    if (text.empty()) continue;
    try {
      const nlohmann::json j = engine::json::parse(text);
      if (!j.is_object()) throw engine::DataError("expected a JSON object");
      if (!header) {
        if (j.value("ravelio", "") != "record")
          throw engine::DataError("not a ravelio recording").in_field("ravelio");
        if (Member<int>(j, "version", 1, 1) != 1)
          throw engine::DataError("unknown version").in_field("version");
        const auto seed = j.find("seed");
        if (seed == j.end() || !seed->is_number_unsigned())
          throw engine::DataError("expected a whole number").in_field("seed");
        r.seed = seed->get<std::uint64_t>();
        r.fps = Member<int>(j, "fps", 1, 1000);
        r.levels = Member<int>(j, "levels", 1, 100000);
        const std::string result = j.value("result", "");
        if (result != "win" && result != "lose")
          throw engine::DataError("expected \"win\" or \"lose\"").in_field("result");
        r.win = result == "win";
        if (const auto screen = j.find("screen"); screen != j.end()) {
          if (!screen->is_array() || screen->size() != 2 || !(*screen)[0].is_number_integer() ||
              !(*screen)[1].is_number_integer() || (*screen)[0].get<long long>() < 1 ||
              (*screen)[1].get<long long>() < 1 || (*screen)[0].get<long long>() > 100000 ||
              (*screen)[1].get<long long>() > 100000)
            throw engine::DataError("expected [width, height] in whole pixels, got " + screen->dump())
                .in_field("screen");
          r.width = (*screen)[0].get<int>();
          r.height = (*screen)[1].get<int>();
        }
        header = true;
        continue;
      }
      PilotAction a;
      const auto kind = j.find("action");
      if (kind == j.end() || !kind->is_string() ||
          !Ravelio::Content::PilotActionKind(kind->get<std::string>(), a.kind))
        throw engine::DataError("expected \"down\", \"move\", \"up\" or \"click\"").in_field("action");
      const int level = Member<int>(j, "level", 1, r.levels);
      const int frame = Member<int>(j, "frame", 0, 0);
      if (a.kind == PilotAction::Kind::Click) {
        const auto target = j.find("target");
        if (target == j.end() || !target->is_string())
          throw engine::DataError("expected a string").in_field("target");
        a.target = target->get<std::string>();
      } else if (a.kind != PilotAction::Kind::TouchUp) {
        a.position = {Coordinate(j, "x"), Coordinate(j, "y")};
      }
      r.input[{level, frame}].push_back(std::move(a));
    } catch (const engine::DataError& e) {
      throw engine::DataError(e.what()).in_file(file.string() + ": line " + std::to_string(line));
    }
  }
  if (!header) throw engine::DataError("empty: no recording header").in_file(file.string());
  return r;
}

// ---- one level's account -------------------------------------------------------------------------

/// Passes what the game logged since the last call on to `err`: errors always, warnings and messages
/// with `verbose` (the tutorial's prompts, for instance, say the same at every level).
void PassOnTheLog(engine::log::Capture& log, std::ostream& err, bool verbose) {
  if (log.entries().empty()) return;
  for (const auto& entry : log.entries()) {
    if (entry.level == engine::log::Level::Error)
      err << "error: " << entry.text << "\n";
    else if (verbose)
      err << (entry.level == engine::log::Level::Warning ? "warning: " : "") << entry.text << "\n";
  }
  log.clear();
}

struct Track {
  LevelReport report;
  int loadMoney = 0;   // the purse when the scene came
  int startFrame = 0;  // frames since the scene load when the level started
  int endFrame = 0;
  bool started = false, ended = false;
};

}  // namespace

std::string TextLine(const LevelReport& r) {
  char line[256];
  std::snprintf(line, sizeof line,
                "level %d: %s at row %d, earned %d, money %d, best row %d, %.2f s (%d frames)", r.level,
                r.won ? "win" : "loss", r.finishRow, r.moneyEarned, r.money, r.highScore, r.seconds(),
                r.frames);
  return line;
}

std::string JsonLine(const LevelReport& r) {
  char line[320];
  std::snprintf(line, sizeof line,
                "{\"level\":%d,\"result\":\"%s\",\"finishRow\":%d,\"moneyEarned\":%d,\"money\":%d,"
                "\"highScore\":%d,\"frames\":%d,\"seconds\":%.3f,\"spent\":%d}",
                r.level, r.won ? "win" : "loss", r.finishRow, r.moneyEarned, r.money, r.highScore, r.frames,
                r.seconds(), r.spent);
  return line;
}

int RunPlay(const PlayOptions& given, std::ostream& out, std::ostream& err) {
  if (auto problem = AssetsFolderProblem(given.folders.assets_dir); !problem.empty()) {
    err << "ravelio: assets folder '" << given.folders.assets_dir.string() << "': " << problem
        << " (use --assets-dir)\n";
    return kExitUsage;
  }
  PlayOptions options = given;
  std::unique_ptr<Recording> replay;
  if (!options.replay.empty()) {
    try {
      replay = std::make_unique<Recording>(ReadRecording(options.replay));
    } catch (const engine::DataError& e) {
      err << "ravelio: " << e.what() << "\n";
      return kExitUsage;
    }
    options.seed = replay->seed;
    options.fps = replay->fps;
    options.levels = replay->levels;
    options.win = replay->win;
  }
  std::ofstream record;
  if (!options.record.empty()) {
    record.open(options.record, std::ios::binary | std::ios::trunc);
    if (!record) {
      err << "ravelio: cannot write the recording '" << options.record.string() << "'\n";
      return kExitFailure;
    }
  }

  engine::log::Capture log;
  engine::Engine e({DataFolder(options.folders), options.folders.assets_dir, options.seed});
  Ravelio::Content::RegisterGame(e);
  PassOnTheLog(log, err, options.verbose);
  auto& store = engine::prefs(e);
  std::string why;
  const bool saving = store.writable(why);
  if (!saving) err << "ravelio: progress will not be saved: " << why << "\n";

  Ravelio::Content::Autopilot pilot(options.seed);
  const float dt = 1.0f / static_cast<float>(options.fps);
  const auto playCap = static_cast<long long>(options.seconds * options.fps);
  const auto aroundCap = static_cast<long long>(kSecondsAroundALevel * options.fps);
  const bool showProgress = options.progress && options.levels > 1;
  std::vector<PilotAction> actions;

  e.load_scene_now(Ravelio::Content::kGameScene);
  // A replay plays on the recorded screen: steering reads the finger's share of its width. The page
  // sizes its screen after the scene's load, before its first frame; so does this.
  auto& screen = e.service<engine::Screen>();
  if (replay) screen.set_size(replay->width, replay->height);
  if (record.is_open())
    record << Ravelio::Content::RecordingHeaderLine(Header(options, screen.size())) << "\n";
  int status = kExitOk;
  for (int n = 1; n <= options.levels && status == kExitOk; ++n) {
    // The first frame builds the level.
    e.tick(dt);
    PassOnTheLog(log, err, options.verbose);
    if (!CORE::LEVELMANAGER || !CORE::DATA) {
      err << "ravelio: the game scene did not start (see the log above)\n";
      return kExitFailure;
    }
    const engine::Component* scene = CORE::LEVELMANAGER.get();
    Track t;
    t.report.level = CORE::LEVELMANAGER->currentLevel + 1;
    t.report.fps = options.fps;
    t.loadMoney = CORE::DATA->Money();
    if (showProgress)
      err << "\rravelio: level " << n << "/" << options.levels << " (level " << t.report.level << ")  "
          << std::flush;
    for (int frame = 1;; ++frame) {
      actions.clear();
      if (replay) {
        if (auto it = replay->input.find({n, frame}); it != replay->input.end()) actions = it->second;
      } else {
        pilot.Decide(e, actions);
      }
      for (const auto& a : actions) {
        if (record.is_open()) record << Ravelio::Content::RecordingActionLine(n, frame, a) << "\n";
        if (!Ravelio::Content::Apply(e, a) && replay) {
          err << "ravelio: " << options.replay.string() << ": level " << n << ", frame " << frame
              << ": the recorded press of '" << a.target << "' finds no button to press (a recording of "
              << "another game or another start)\n";
          status = kExitFailure;
        }
      }
      if (status != kExitOk) break;
      const GameStates state = CORE::DATA->GameState();
      if (t.started && !t.ended && Running(state) && (!options.win || frame - t.startFrame >= playCap))
        CORE::LEVELMANAGER->GameOver();  // given up
      e.tick(dt);
      PassOnTheLog(log, err, options.verbose);

      if (CORE::LEVELMANAGER.get() != scene) {  // the next scene came: the level is over
        t.report.money = CORE::DATA ? CORE::DATA->Money() : store.get_int("Money", 0);
        t.report.highScore = store.get_int("HIGH_SCORE", 0);
        t.report.moneyEarned = t.report.money - (t.loadMoney - t.report.spent);
        if (!t.started) t.report.moneyEarned = 0;
        out << (options.json ? JsonLine(t.report) : TextLine(t.report)) << "\n" << std::flush;
        break;
      }
      auto& data = *CORE::DATA;
      if (!t.started && Running(data.GameState())) {
        t.started = true;
        t.startFrame = frame;
        t.report.spent = t.loadMoney - (data.Money() - data.totalMoneyFromLevel());
      }
      if (t.started && !t.ended && !Running(data.GameState())) {
        t.ended = true;
        t.endFrame = frame;
        t.report.frames = frame - t.startFrame;
        t.report.won = data.GameState() == GameStates::Win;
        auto* flow = e.find_first<Ravelio::Content::GameFlow>();
        t.report.finishRow = flow ? flow->finishRow : -1;
      }
      const long long waited = t.ended ? frame - t.endFrame : t.started ? 0 : frame;
      if (waited > aroundCap) {
        err << "ravelio: level " << t.report.level << " did not go on to its next scene within "
            << kSecondsAroundALevel << " s " << (t.ended ? "after its end" : "before its start") << "\n";
        status = kExitFailure;
        break;
      }
    }
  }
  if (showProgress) err << "\r" << std::string(48, ' ') << "\r" << std::flush;

  store.flush();
  PassOnTheLog(log, err, options.verbose);
  if (store.dirty()) {
    err << "ravelio: the progress of this run was lost: "
        << (store.last_failure().empty() ? why : store.last_failure()) << "\n";
    return kExitFailure;
  }
  return status;
}

}  // namespace ravelio
