#pragma once
// `ravelio validate [FILE...]`: checks level files in a real game scene with the game's content
// registered (level/level_check.hpp) and prints every fault with file, record and field.
//
// Each argument is a level file or a folder, whose files named *.json are checked (folders below it
// too); no argument checks the game's levels: the level order <assets>/Data/LevelManager.json and the
// levels it names (content/level_order.hpp: its own faults, no levels, a named level missing), and
// every level file of <assets>/Levels and of the order's folder. Faults besides those of the check: a path
// that does not exist or cannot be read, and anything named *.json that is not a regular file (a folder, a
// FIFO: never opened). Prints one line per fault, or "<file>: ok", then a summary. Returns kExitOk when there
// is no fault, kExitUsage when there is any (or no level file at all).
#include <iosfwd>

#include "ravelio/options.hpp"

namespace ravelio {

int RunValidate(const ValidateOptions& options, std::ostream& out, std::ostream& err);

}  // namespace ravelio
