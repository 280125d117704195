#pragma once
// The text of a recorded run: the finger input and button presses of a run, one JSON line each after
// a header line, as `ravelio play --record` writes them and `--replay` reads them. The browser page
// writes the same lines, so that a run played in the page replays on the command line.
//
// Header: {"ravelio":"record","version":1,"seed":S,"fps":F,"levels":N,"result":"win"|"lose",
// "screen":[W,H]}; screen is the screen's size in pixels (optional when read: 1080 × 1920).
// Input: {"level":L,"frame":F,"action":"down"|"move"|"up","x":X,"y":Y} or
// {"level":L,"frame":F,"action":"click","target":"Canvas/..."}: L counts the run's levels from 1,
// F the frames since that level's scene was loaded (its first frame, 0, takes no input).
#include <cstdint>
#include <string>

#include "content/autopilot.hpp"

namespace Ravelio::Content {

struct RecordingHeader {
  std::uint64_t seed = 1;
  int fps = 60;
  int levels = 1;
  bool win = true;
  int width = 1080, height = 1920;  ///< the screen, pixels
};

/// The header line, without a newline.
[[nodiscard]] std::string RecordingHeaderLine(const RecordingHeader& header);
/// One input line, without a newline.
[[nodiscard]] std::string RecordingActionLine(int level, int frame, const PilotAction& action);

}  // namespace Ravelio::Content
