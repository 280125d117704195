#include "ravelio/play.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "content/autopilot.hpp"
#include "content/game_flow.hpp"
#include "content/game_session.hpp"
#include "content/level_order.hpp"
#include "content/game_scene.hpp"
#include "content/play_test_level.hpp"
#include "editing/workbench.hpp"
#include "level/level_data.hpp"
#include "platform/data_file.hpp"
#include "platform/scratch_folder.hpp"
#include "content/run_recording.hpp"
#include "core/core.hpp"
#include "core/game_data.hpp"
#include "core/level_manager.hpp"
#include "core/store_keys.hpp"
#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/error.hpp"
#include "platform/json_parse.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"
#include "platform/store_lock.hpp"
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
  Ravelio::Content::RecordedInput input;  // (level, frame) -> input
};

Ravelio::Content::RecordingHeader Header(const PlayOptions& o, engine::Vec2 screen) {
  return {o.seed, o.fps, o.levels, o.win, int(screen.x), int(screen.y)};
}

template <class T>
T Member(const nlohmann::json& j, const char* name, T min, T max) {
  const auto it = j.find(name);
  if (it == j.end()) throw engine::DataError("is missing").in_field(name);
  if (!it->is_number_integer() || it->get<long long>() < static_cast<long long>(min) ||
      it->get<long long>() > static_cast<long long>(max))
    throw engine::DataError("expected a whole number from " + std::to_string(min) + " to " +
                            std::to_string(max) + ", got " + it->dump())
        .in_field(name);
  return static_cast<T>(it->get<long long>());
}

/// The recording being written: buffered, every write checked, so that a full disk or a size limit
/// ends the run with the reason instead of a recording cut short in silence.
class RecordingFile {
 public:
  ~RecordingFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  /// Creates or truncates `file`; false with failure() set when it cannot.
  bool open(const std::filesystem::path& file) {
    fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) failure_ = std::strerror(errno);
    return fd_ >= 0;
  }
  [[nodiscard]] bool is_open() const { return fd_ >= 0; }
  void line(const std::string& text) {
    buffer_ += text;
    buffer_ += '\n';
    if (buffer_.size() >= kBufferBytes) drain();
  }
  /// Writes what is buffered; false with failure() set once a write failed.
  bool drain() {
    std::size_t done = 0;
    while (failure_.empty() && done < buffer_.size()) {
      const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failure_ = n < 0 ? std::strerror(errno) : "nothing written";
        break;
      }
      done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
    return failure_.empty();
  }
  /// Drains and closes; false with failure() set when anything was not written.
  bool close() {
    drain();
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && failure_.empty()) failure_ = std::strerror(errno);
    return failure_.empty();
  }
  [[nodiscard]] bool failed() const { return !failure_.empty(); }
  [[nodiscard]] const std::string& failure() const { return failure_; }

 private:
  static constexpr std::size_t kBufferBytes = 64 * 1024;
  int fd_ = -1;
  std::string buffer_;
  std::string failure_;
};

float Coordinate(const nlohmann::json& j, const char* name) {
  const auto it = j.find(name);
  if (it == j.end()) throw engine::DataError("is missing").in_field(name);
  if (!it->is_number()) throw engine::DataError("expected a number, got " + it->dump()).in_field(name);
  return it->get<float>();
}

/// Reads a recording; throws DataError naming the file, the line ("record" = line number) and field.
Recording ReadRecording(const std::filesystem::path& file) {
  // Only a regular file is opened: opening a FIFO would wait for a writer that may never come.
  struct stat st {};
  if (::stat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    throw engine::DataError("not a regular file").in_file(file.string());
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
      const int frame = Member<int>(j, "frame", 0, INT_MAX);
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

/// Reads a level file in one piece; false with `fault` set when it is not a regular file or cannot be read.
bool ReadLevelFile(const std::filesystem::path& file, std::string& text, std::string& fault) {
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (ec || !std::filesystem::exists(status)) {
    fault = "cannot read: " + (ec ? ec.message() : std::string(std::strerror(ENOENT)));
    return false;
  }
  if (!std::filesystem::is_regular_file(status)) {
    fault = "not a level file: not a regular file";
    return false;
  }
  try {
    text = engine::read_data_file(file);
  } catch (const engine::DataError& e) {
    fault = e.message();
    return false;
  }
  return true;
}

/// Prints the check's faults of a level file as `ravelio validate` does; true when there is any.
bool refusedLevel(const std::vector<engine::DataError>& faults, std::ostream& err) {
  for (const auto& fault : faults) err << "ravelio: " << fault.what() << "\n";
  return !faults.empty();
}

struct Track {
  LevelReport report;
  int loadMoney = 0;   // the purse when the scene came
  int startFrame = 0;  // frames since the scene load when the level started
  int endFrame = 0;
  std::uint64_t endState = 0;  // the store's state handed over at the level's end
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
  // A level file of its own: checked as `ravelio validate` checks it, then played in place of the
  // level order, by default from a fresh player's data (a scratch folder) so no progress is touched.
  std::shared_ptr<Ravelio::Tools::LevelEditor::LevelData> level;
  std::unique_ptr<engine::ScratchFolder> scratch;
  if (!options.level.empty()) {
    std::string text, fault;
    const std::string name = options.level.generic_string();
    if (!ReadLevelFile(options.level, text, fault)) {
      err << "ravelio: " << engine::DataError(fault).in_file(name).what() << "\n";
      return kExitUsage;
    }
    Ravelio::Editing::Workbench bench(options.folders.assets_dir);
    if (refusedLevel(bench.Check(text, name), err)) return kExitUsage;
    level = Ravelio::Tools::LevelEditor::read_level_data(text, name);
    if (options.folders.data_dir.empty()) {
      scratch = MakeScratchFolder("ravelio-play-level-", err);
      if (!scratch) return kExitFailure;
      options.folders.data_dir = scratch->path();
    }
  }
  // One game at a time on a data folder: a second one would overwrite the first one's progress.
  const std::filesystem::path dataDir = DataFolder(options.folders);
  const engine::DataFolderLock lock(dataDir);
  if (lock.in_use()) {
    err << InUseMessage(dataDir, lock.holder());
    return kExitFailure;
  }
  RecordingFile record;
  const auto recordingFailed = [&] {
    err << "ravelio: cannot write the recording '" << options.record.string() << "': " << record.failure()
        << "\n";
    return kExitFailure;
  };
  if (!options.record.empty() && !record.open(options.record)) return recordingFailed();

  engine::log::Capture log;
  Ravelio::Content::GameSession session({dataDir, options.folders.assets_dir, options.seed},
                                        [&level](engine::Engine& en) {
                                          if (level)
                                            Ravelio::Content::RegisterPlayTest(en, level);
                                          else
                                            Ravelio::Content::RegisterGame(en);
                                        });
  engine::Engine& e = session.engine();
  // The scene plays a level it cannot build as an empty track until the time runs out: the level
  // order (here, before the log says how the scene fell back), then every level the run can reach
  // (below) are checked before anything is played.
  const auto refused = [&err](const std::vector<engine::DataError>& faults) {
    for (const auto& fault : faults) err << "ravelio: " << fault.what() << "\n";
    return !faults.empty();
  };
  if (!level && refused(Ravelio::Content::CheckLevelSource(e.resources()))) return kExitUsage;
  PassOnTheLog(log, err, options.verbose);
  auto& store = engine::prefs(e);
  std::string why;
  const bool saving = store.writable(why);
  if (!saving) err << "ravelio: progress will not be saved: " << why << "\n";
  if (!level &&
      refused(Ravelio::Content::CheckLevelsToPlay(
          e.resources(), store.get_int(Ravelio::Main::StoreKeys::kLastLevel, 0), options.levels)))
    return kExitUsage;

  if (replay)
    session.UseRecording(std::move(replay->input));
  else
    session.UseAutopilot(options.seed);
  const float dt = 1.0f / static_cast<float>(options.fps);
  const auto playCap = static_cast<long long>(options.seconds * options.fps);
  const auto aroundCap = static_cast<long long>(kSecondsAroundALevel * options.fps);
  const bool showProgress = options.progress && options.levels > 1;

  session.Restart();  // the game scene, loaded now
  // A replay plays on the recorded screen: steering reads the finger's share of its width. The page
  // sizes its screen after the scene's load, before its first frame; so does this.
  auto& screen = e.service<engine::Screen>();
  if (replay) screen.set_size(replay->width, replay->height);
  if (record.is_open()) record.line(Ravelio::Content::RecordingHeaderLine(Header(options, screen.size())));
  int status = kExitOk;
  for (int n = 1; n <= options.levels && status == kExitOk; ++n) {
    // The first frame builds the level.
    session.Step(dt);
    PassOnTheLog(log, err, options.verbose);
    if (!CORE::LEVELMANAGER || !CORE::DATA) {
      err << "ravelio: the game scene did not start (see the log above)\n";
      return kExitFailure;
    }
    Track t;
    t.report.level = CORE::LEVELMANAGER->currentLevel + 1;
    t.report.fps = options.fps;
    t.loadMoney = CORE::DATA->Money();
    if (showProgress)
      err << "\rravelio: level " << n << "/" << options.levels << " (level " << t.report.level << ")  "
          << std::flush;
    for (;;) {
      const Ravelio::Content::SessionFrame f = session.Step(dt, [&](const Ravelio::Content::SessionFrame& f) {
        if (record.is_open())
          for (const auto& a : *f.input) record.line(Ravelio::Content::RecordingActionLine(n, f.frame, a));
        if (replay && !f.unapplied.empty()) {
          for (const PilotAction* a : f.unapplied)
            err << "ravelio: " << options.replay.string() << ": level " << n << ", frame " << f.frame
                << ": the recorded press of '" << a->target << "' finds no button to press (a recording of "
                << "another game or another start)\n";
          status = kExitFailure;
          return false;
        }
        const GameStates state = CORE::DATA->GameState();
        if (t.started && !t.ended && Running(state) && (!options.win || f.frame - t.startFrame >= playCap))
          CORE::LEVELMANAGER->GameOver();  // given up
        return true;
      });
      if (record.failed()) status = recordingFailed();
      if (status != kExitOk) break;
      PassOnTheLog(log, err, options.verbose);
      const int frame = f.frame;

      if (f.sceneEnded) {  // the next scene came: the level is over
        // A level reported is on disk: a run killed after this line keeps it.
        store.wait_until_written(t.endState);
        t.report.money =
            CORE::DATA ? CORE::DATA->Money() : store.get_int(Ravelio::Main::StoreKeys::kMoney, 0);
        t.report.highScore = store.get_int(Ravelio::Main::StoreKeys::kHighScore, 0);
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
        t.endState = store.states_handed_over();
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
  if (record.is_open() && !record.close() && status == kExitOk) status = recordingFailed();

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
