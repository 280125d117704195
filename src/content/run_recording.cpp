/*
 * Turns a run's header and input actions into single JSON lines.
 */
#include "content/run_recording.hpp"

#include <nlohmann/json.hpp>

namespace Ravelio::Content {

std::string RecordingHeaderLine(const RecordingHeader& h) {
  // The ordered type writes keys in the order they are added, so the lines keep a fixed layout.
  nlohmann::ordered_json j;
  j["ravelio"] = "record";
  j["version"] = 1;
  j["seed"] = h.seed;
  j["fps"] = h.fps;
  j["levels"] = h.levels;
  j["result"] = h.win ? "win" : "lose";
  j["screen"] = {h.width, h.height};
  return j.dump();
}

std::string RecordingActionLine(int level, int frame, const PilotAction& a) {
  nlohmann::ordered_json j;
  j["level"] = level;
  j["frame"] = frame;
  j["action"] = PilotActionName(a.kind);
  // A click is described by its target, a touch-up by neither target nor position.
  if (a.kind == PilotAction::Kind::Click) {
    j["target"] = a.target;
  } else if (a.kind != PilotAction::Kind::TouchUp) {
    j["x"] = a.position.x;
    j["y"] = a.position.y;
  }
  return j.dump();
}

}  // namespace Ravelio::Content
