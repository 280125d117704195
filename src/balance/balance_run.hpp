#pragma once
// One balance run: a player model plays levels 1..N of the shipped game in a row, in the real game
// scene at a fixed frame duration, from a fresh data folder, and every attempt is written down. With
// a level of its own (RunSpec::level, the level editor's score) the model makes one attempt at that
// level instead (content/play_test_level.hpp), over when the level ends.
//
// A lost level is played again (the retry button), as a player would; after `maxAttempts` losses in a
// row the run moves on to the next level as a tester would (the stored "LastLevel" raised by one), so
// a model that cannot win a level still plays the rest. An attempt still running after `maxSeconds`
// of simulated time is given up (a loss).
//
// Money is split by where it came from: pick-ups on the track (before the finish line), capsules
// (behind it, until the hand stops), the finish pay (the frame the hand stops) and the wheel (what the
// claim adds to the stored purse).
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/autopilot.hpp"
#include "level/level_data.hpp"
#include "platform/json_record.hpp"

namespace ravelio::balance {

/// A player model: a way of steering and of spending.
struct Model {
  std::string name;  ///< "strong", "lane-1.5", "random/nobuy/refuse", ...
  Ravelio::Content::PilotStyle style;
};

/// The steering names (strong, none, lanes, random, late, seeker) and economies (buy-claim,
/// nobuy-claim, buy-refuse, nobuy-refuse) a model list is made of; "lanes" stands for lane-3 .. lane+3
/// in steps of 0.5. Throws std::invalid_argument naming an unknown entry.
[[nodiscard]] std::vector<Model> MakeModels(const std::vector<std::string>& steerings,
                                            const std::vector<std::string>& economies);

/// What one attempt at a level gave.
struct Attempt {
  std::string model;
  std::uint64_t seed = 0;
  int level = 0;          ///< 1-based level number
  int attempt = 1;        ///< 1 for the first try at the level
  bool won = false;
  bool skipped = false;   ///< lost, and the run moved on without a win
  int finishRow = 0;      ///< the row the hand stopped at (0 for a loss that never stopped)
  int capsules = 0, finishPay = 0, pickups = 0, wheel = 0;  ///< earnings by source
  int purse = 0;          ///< the purse when the attempt started (after buying)
  int nextPrice = 0;      ///< the cheapest upgrade not maxed out then (0: none left)
  int purchases = 0;      ///< levels bought before the attempt started
  std::vector<std::string> upgradeNames;  ///< the shop's upgrades, in its order
  std::vector<int> upgrades;  ///< levels bought of each upgrade then
  std::vector<bool> maxed;    ///< each upgrade is maxed out then
  double seconds = 0;     ///< from the start of the attempt to the hand's stop
  float power = 0, fireRate = 0, fireRange = 0;  ///< the hand's when it stopped
  [[nodiscard]] int earned() const { return capsules + finishPay + pickups + wheel; }
};

struct RunSpec {
  Model model;
  std::uint64_t seed = 1;
  int levels = 30;
  int fps = 60;
  int maxAttempts = 4;
  double maxSeconds = 120;
  std::filesystem::path assets_dir = "assets";
  std::filesystem::path data_dir;  ///< an empty folder of the run's own
  /// A level to attempt once in place of the game's levels (`levels` and `maxAttempts` then unused).
  std::shared_ptr<Ravelio::Tools::LevelEditor::LevelData> level;
};

/// Plays the run; throws std::runtime_error when the game does not start or gets stuck.
[[nodiscard]] std::vector<Attempt> PlayRun(const RunSpec& spec);

/// One attempt as JSON, as in the table's JSON.
[[nodiscard]] nlohmann::ordered_json AttemptJson(const Attempt& a);

}  // namespace ravelio::balance
