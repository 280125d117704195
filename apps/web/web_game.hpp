#pragma once
// WebGame: the game as the browser page drives it. It runs a game session at the page's frame rate,
// feeds it the page's pointer input and control presses, and keeps the scene's view for the page to
// draw. Plain C++: the bindings to the page live in main.cpp.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "apps/web/scene_view.hpp"
#include "content/game_session.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"

namespace web {

/// What a pointer event of the page is.
enum class PointerKind : int { Hover = 0, Down = 1, Move = 2, Up = 3, Scroll = 4 };

class WebGame {
 public:
  /// The view's layout as JSON, with its version: the section sizes (in floats), the text separator,
  /// the look bits, the primitives and the pointer kinds. The page holds the layout it reads against it
  /// at start and refuses a module that sends another.
  [[nodiscard]] static std::string Layout();

  /// Longest frame the game advances in one step (seconds): a tab left in the background resumes
  /// where it was rather than leaping ahead.
  static constexpr float kMaxFrame = 0.1f;

  /// Builds the engine over `data_dir` and `assets_dir` and loads the game scene.
  WebGame(std::filesystem::path data_dir, std::filesystem::path assets_dir, std::uint64_t seed);

  /// Runs `steps` frames of `dt` seconds each (dt clamped to 0..kMaxFrame; steps above 1 speed the
  /// game up), then rebuilds the view.
  void frame(float dt, int steps = 1);
  [[nodiscard]] const SceneView& view() const { return view_; }
  SceneView& view() { return view_; }

  /// A pointer event in the engine's screen pixels (origin bottom-left). Fingers and the mouse both
  /// arrive as touches, so that a mouse drag steers like a finger; Hover moves the pointer only;
  /// Scroll takes `y` as the wheel's movement (positive up).
  void pointer(PointerKind kind, int id, float x, float y);
  /// The drawing surface's size in pixels.
  void resize(int width, int height);
  /// Presses control `index` of the last view (see SceneView::press).
  bool press(int index) { return view_.press(index); }

  /// Lets the game's autopilot play in the player's place (a demo, and the browser test's way to
  /// finish a level): it gives each frame's finger and presses before the tick. Switched off, its
  /// finger is lifted.
  void set_autopilot(bool on);
  [[nodiscard]] bool autopilot() const {
    return session_.inputSource() == Ravelio::Content::InputSource::Autopilot;
  }

  /// A short JSON object for the page and its tests: game state, level, money, level count, whether
  /// the level is won with the success panel showing, the active panels of the overlay canvases, the x of the
  /// object tagged "Player" (null if none) and its position, the name of the live virtual camera's object,
  /// the shop's upgrade levels, the most fingers seen down at once, whether the autopilot plays and what it
  /// found of the level in play (gates, stone stacks, capsules), the frame count.
  [[nodiscard]] std::string status() const;

  /// Log entries written since the last call (the page prints them to its console).
  [[nodiscard]] const std::vector<engine::log::Entry>& log_entries() const { return log_.entries(); }
  void clear_log() { log_.clear(); }

  [[nodiscard]] engine::Engine& engine() { return session_.engine(); }
  [[nodiscard]] Ravelio::Content::GameSession& session() { return session_; }

 private:
  engine::log::Capture log_;  // before the engine: its start-up entries are kept too
  Ravelio::Content::GameSession session_;
  SceneView view_;
  std::uint64_t seed_;
  int most_fingers_ = 0;
};

}  // namespace web
