#pragma once
// The level editor's score of a level: the balancing tool's strong player (the autopilot at its
// best) and no-input player (it starts the level and steers no more) each make one attempt at the
// level, headless, in a fresh data folder of their own (default upgrades, a new player's progress),
// with the balance tool's own run (balance/balance_run.hpp). As JSON:
//   {"ok":true,"strong":{"finishRow":n,"won":bool,"seconds":s},"none":{...}}
// finishRow is the row the hand stopped at (0 when it never stopped), seconds from the start of the
// level to its end; or {"ok":false,"faults":[...]} (level_document.hpp) for a level the check refuses.
// The player's own game and progress are untouched: each run has its engine, data and game statics.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace Ravelio::Editing {

class Workbench;

/// The score of the level file text `text` (see the top), played with `seed`.
[[nodiscard]] std::string ScoreJson(Workbench& workbench, std::string_view text, std::uint64_t seed);

}  // namespace Ravelio::Editing
