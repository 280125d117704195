#pragma once
// `ravelio play`: levels played in a row in the real game scene, headless, at a fixed frame duration.
//
// For each level the game scene is loaded anew (the game's own way to the next level), the level
// waits half a second for its start, then StartGame runs and a Pilot stands in for the finger until
// it ends the level; a Reporter gets one report per level. Progress is kept in the data folder, so
// the next run goes on where this one ended.
//
// Data folder: when the store cannot write there, Play says so on `err` before the first level, and
// returns kExitFailure at the end because the progress of the run was lost.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "ravelio/options.hpp"

namespace engine {
class Engine;
}

namespace ravelio {

/// What one level gave.
struct LevelReport {
  int level = 0;      ///< 1-based number of the level played
  std::string state;  ///< the game state at the end: "Win", "Fail", ...
  int frames = 0;     ///< frames of play, from StartGame to the end
  int fps = 60;
  double seconds = 0;  ///< simulated seconds of play
  int money = 0;       ///< the purse at the end
  int nextLevel = 0;   ///< 1-based number of the level the next scene load plays
};

/// Stands in for the finger during one level.
class Pilot {
 public:
  virtual ~Pilot() = default;
  /// After StartGame, before the first frame of play.
  virtual void BeginLevel(engine::Engine& /*engine*/) {}
  /// Before each frame of play (frame counts from 0); false ends the level before that frame.
  virtual bool BeforeFrame(engine::Engine& engine, int frame) = 0;
  /// After the last frame of play: ends the level as the scene's controls would.
  virtual void EndLevel(engine::Engine& /*engine*/) {}
};

/// The simple autopilot: plays for a fixed time, then records a win or a loss.
class TimedPilot : public Pilot {
 public:
  TimedPilot(int frames, bool win) : frames_(frames), win_(win) {}
  bool BeforeFrame(engine::Engine& engine, int frame) override;
  void EndLevel(engine::Engine& engine) override;

 private:
  int frames_;
  bool win_;
};

/// Receives the report of each level as it ends.
class Reporter {
 public:
  virtual ~Reporter() = default;
  virtual void Level(const LevelReport& report) = 0;
};

/// One line per level: "level 1: Win after 1.00 s (60 frames at 60 fps); money 100, next level 2".
class TextReporter : public Reporter {
 public:
  explicit TextReporter(std::ostream& out) : out_(out) {}
  void Level(const LevelReport& report) override;

 private:
  std::ostream& out_;
};

/// Plays `options.levels` levels; returns an exit code (see options.hpp). Warnings go to `err`.
int Play(const PlayOptions& options, Pilot& pilot, Reporter& reporter, std::ostream& err);

/// `ravelio play` as the command line gives it: the timed autopilot and text lines on `out`.
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ravelio
