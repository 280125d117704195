/*
 * Drives the engine one frame at a time and notices a scene change by comparing the level manager
 * after each tick with the one kept from the scene's first tick. loaded_ makes the first Step load
 * the scene, and built_ holds input back until that scene has ticked. Recorded input is looked up
 * by the scene and frame counters, so changing when they advance shifts a recording.
 */
#include "content/game_session.hpp"

#include "content/game_scene.hpp"
#include "core/core.hpp"
#include "core/level_manager.hpp"

namespace Ravelio::Content {

GameSession::GameSession(engine::EngineConfig config,
                         const std::function<void(engine::Engine&)>& registerGame)
    : engine_(std::make_unique<engine::Engine>(std::move(config))) {
  if (registerGame)
    registerGame(*engine_);
  else
    RegisterGame(*engine_);
}

void GameSession::UseOutsideInput() {
  source_ = InputSource::Outside;
  pilot_.reset();
}

void GameSession::UseAutopilot(std::uint64_t seed) {
  source_ = InputSource::Autopilot;
  pilot_ = std::make_unique<Autopilot>(seed);
}

void GameSession::UseRecording(RecordedInput input) {
  source_ = InputSource::Recording;
  pilot_.reset();
  recording_ = std::move(input);
}

void GameSession::Restart() {
  engine_->load_scene_now(kGameScene);
  loaded_ = true;
  BeginScene();
}

void GameSession::BeginScene() {
  ++scene_;
  frame_ = 0;
  built_ = false;
}

SessionFrame GameSession::Step(float dt, const std::function<bool(const SessionFrame&)>& beforeTick) {
  if (!loaded_) Restart();
  SessionFrame f;
  // The returned frame points into this list, so its input and unapplied entries last at most
  // until the next Step.
  actions_.clear();
  if (built_) {
    ++frame_;
    if (source_ == InputSource::Autopilot) {
      pilot_->Decide(*engine_, actions_);
    } else if (source_ == InputSource::Recording) {
      if (auto it = recording_.find({scene_, frame_}); it != recording_.end()) actions_ = it->second;
    }
    for (const auto& a : actions_)
      if (!Apply(*engine_, a)) f.unapplied.push_back(&a);
  }
  f.scene = scene_;
  f.frame = frame_;
  f.input = &actions_;
  // Stopping a built scene here leaves its input applied and its frame counted.
  if (beforeTick && !beforeTick(f)) return f;

  const bool first = !built_;
  engine_->tick(dt);
  engine::Component* manager = Main::CORE::LEVELMANAGER.get();
  if (first) {
    built_ = true;
    levelManager_ = manager;
  } else if (manager != levelManager_.get()) {
    // The next scene came: it is built at the next step, before any input is decided for it.
    f.sceneEnded = true;
    // f keeps the ended scene's numbers, copied before this call advances them.
    BeginScene();
  }
  return f;
}

}  // namespace Ravelio::Content
