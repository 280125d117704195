#pragma once
// GameSession: one run of the game as a front end drives it (the command line, the browser page, the
// benchmarks). It owns the engine with the game registered, the source of each frame's input and the
// count of the scenes played, and keeps one order for every front end: a new scene ticks once (that
// frame builds its level) before any input is decided for it; from then on each frame's input is
// decided and applied first, then the frame runs.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "content/autopilot.hpp"
#include "platform/engine.hpp"

namespace Ravelio::Content {

/// Where a frame's input comes from.
enum class InputSource {
  Outside,    ///< given to the engine's input from outside (the page's finger, a test): none decided here
  Autopilot,  ///< the game's autopilot
  Recording,  ///< a recorded run, by scene and frame
};

/// A recorded run's input: (scene of the session from 1, frame of the scene from 1) -> that frame's input.
using RecordedInput = std::map<std::pair<int, int>, std::vector<PilotAction>>;

/// What one step of the session did.
struct SessionFrame {
  int scene = 0;  ///< the scene's number in this session, from 1
  int frame = 0;  ///< the frame of that scene: 0 builds its level (no input), then 1, 2, ...
  /// The input applied before the tick, and those of it that found no button to press.
  const std::vector<PilotAction>* input = nullptr;
  std::vector<const PilotAction*> unapplied;
  bool sceneEnded = false;  ///< the tick brought the next scene (it ticks first at the next step)
};

class GameSession {
 public:
  /// Registers the game on an engine of `config` (`registerGame`, RegisterGame by default); the game
  /// scene is loaded at the first step (or by Restart).
  explicit GameSession(engine::EngineConfig config,
                       const std::function<void(engine::Engine&)>& registerGame = nullptr);

  /// Input from outside from now on. The autopilot's finger, if it is down, stays down.
  void UseOutsideInput();
  /// The autopilot plays from now on (a new one, from `seed`).
  void UseAutopilot(std::uint64_t seed);
  /// The recorded input plays from now on.
  void UseRecording(RecordedInput input);
  [[nodiscard]] InputSource inputSource() const { return source_; }
  /// The autopilot while it plays, else null.
  [[nodiscard]] const Autopilot* autopilot() const { return pilot_.get(); }

  /// Runs one frame of `dt` seconds: a scene that has not ticked yet ticks without input; otherwise
  /// the source's input is applied and then the frame runs. `beforeTick`, when given, sees the frame
  /// with its input applied and may stop it before its tick by returning false.
  SessionFrame Step(float dt, const std::function<bool(const SessionFrame&)>& beforeTick = nullptr);

  /// Loads the game scene anew now (a new scene of the session; it ticks first at the next step).
  void Restart();

  /// The number of the scene in play (0 before the first step), and its frames so far.
  [[nodiscard]] int scene() const { return scene_; }
  [[nodiscard]] int frame() const { return frame_; }

  /// The session's engine (the game changes it through a const session too: status reads make services).
  [[nodiscard]] engine::Engine& engine() const { return *engine_; }

 private:
  void BeginScene();

  std::unique_ptr<engine::Engine> engine_;
  InputSource source_ = InputSource::Outside;
  std::unique_ptr<Autopilot> pilot_;
  RecordedInput recording_;
  std::vector<PilotAction> actions_;
  engine::Ref<engine::Component> levelManager_;  // of the scene in play
  bool loaded_ = false;
  bool built_ = false;  // the scene in play has had its first tick
  int scene_ = 0;
  int frame_ = 0;
};

}  // namespace Ravelio::Content
