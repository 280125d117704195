#pragma once
// `ravelio play`: levels played in a row in the real game scene, headless, at a fixed frame duration.
//
// The game runs as on a phone: the scene's own controls start the level on the first touch, end it
// when the hand stops, show the spin wheel after a win and the retry panel after a loss, and load the
// game scene anew for the next level. The finger is the autopilot (content/autopilot.hpp), or the
// input of a recorded run. Between levels the autopilot claims the wheel's bonus and buys upgrades
// while the purse allows. A level still running after `seconds` of simulated time is given up
// (GameOver, a loss); with `win` false every level is given up at its first frame of play.
//
// Output: one line per level, written when the level's scene gives way to the next one (after the
// claim or the retry), as text or, with `json`, as one JSON object:
//   {"level":1,"result":"win","finishRow":7,"moneyEarned":845,"money":845,"highScore":7,
//    "frames":1876,"seconds":31.267,"spent":0}
// level: the 1-based level number played; finishRow: the row the hand stopped at (-1 when it never
// stopped); moneyEarned: what the level paid, wheel bonus included; money: the stored purse after it;
// highScore: the stored best row; frames/seconds: from the start of the level to its end; spent: what
// the shop took before the level started. The same seed, assets, stored progress and input give the
// same lines, byte for byte.
//
// Recording (`record`): JSON lines (content/run_recording.hpp), a header {"ravelio":"record","version":1,
// "seed":S,"fps":F,"levels":N,"result":"win"|"lose","screen":[W,H]} and one line per input:
// {"level":L,"frame":F,"action":"down"| "move"|"up","x":X,"y":Y} or
// {"level":L,"frame":F,"action":"click","target":"Canvas/..."}, with L the run's level count from 1 and F the
// frame since that level's scene was loaded. Replaying (`replay`) takes seed, fps, levels, result and the
// screen's size from the header and feeds the input at the same frames; a bad file is bad data (kExitUsage)
// naming the file, line and field.
//
// The game's log: its errors go to `err` as "error: ..." lines, its warnings and messages too with
// `verbose`.
//
// Before the first level: the level order and the levels the run can reach are checked
// (content/level_order.hpp); a fault is bad data (kExitUsage), named by file, record and field, and
// nothing is played.
//
// Data folder: when the store cannot write there, Play says so on `err` before the first level, and
// returns kExitFailure at the end because the progress of the run was lost. A scene that does not
// start, or a level that never gets to its next scene, fails the run with kExitFailure.
#include <cstdint>
#include <iosfwd>
#include <string>

#include "ravelio/options.hpp"

namespace ravelio {

/// What one level gave.
struct LevelReport {
  int level = 0;        ///< 1-based number of the level played
  bool won = false;     ///< the level was won
  int finishRow = -1;   ///< the row the hand stopped at; -1 when it did not stop
  int moneyEarned = 0;  ///< the purse after the level minus the purse at its start
  int money = 0;        ///< the stored purse after the level
  int highScore = 0;    ///< the stored best row
  int frames = 0;       ///< frames from the start of the level to its end
  int fps = 60;
  int spent = 0;  ///< money spent in the shop before the level
  [[nodiscard]] double seconds() const { return static_cast<double>(frames) / fps; }
};

/// "level 3: win at row 7, earned 845, money 1290, best row 7, 31.27 s (1876 frames)"
[[nodiscard]] std::string TextLine(const LevelReport& report);
/// The JSON object of the report (see the top), without a newline.
[[nodiscard]] std::string JsonLine(const LevelReport& report);

/// `ravelio play` (see the top); returns an exit code (see options.hpp).
int RunPlay(const PlayOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ravelio
