#pragma once
// WebGame: the game as the browser page drives it. It runs a game session in frames of the page's
// fixed step, feeds it the page's pointer input and control presses (recorded as the command line
// records a run), and keeps the scene's view for the page to draw. Plain C++: the bindings to the
// page live in main.cpp.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/web/scene_view.hpp"
#include "content/game_session.hpp"
#include "editing/game_statics.hpp"
#include "editing/workbench.hpp"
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
  ~WebGame();
  WebGame(const WebGame&) = delete;
  WebGame& operator=(const WebGame&) = delete;

  /// The page's frame duration: the game always advances in steps of this length (seconds).
  static constexpr float kStep = 1.0f / 60;

  /// Runs `steps` frames of `dt` seconds each (dt clamped to 0..kMaxFrame; steps above 1 speed the
  /// game up), then rebuilds the view.
  void frame(float dt, int steps = 1);
  /// One frame of `dt` seconds (clamped as above) without rebuilding the view: the input given since
  /// the last frame is applied (and recorded), then the engine ticks. A scene's first frame, which
  /// builds its level, takes no input: what comes meanwhile waits for the next frame.
  void tick(float dt = kStep);
  /// Rebuilds the view from the scene.
  void build_view() { view().build(); }
  /// The view of the game in play (a play-test's while one runs).
  [[nodiscard]] const SceneView& view() const;
  SceneView& view();

  /// A pointer event in the engine's screen pixels (origin bottom-left), applied at the next frame.
  /// Fingers and the mouse both arrive as the game's one finger, so that a mouse drag steers like a
  /// finger: the pointer that touches while none is down is the finger until it lifts; the others
  /// are left out. Hover moves the pointer only; Scroll takes `y` as the wheel's movement (positive
  /// up); neither is recorded.
  void pointer(PointerKind kind, int id, float x, float y);
  /// The drawing surface's size in pixels.
  void resize(int width, int height);
  /// Presses control `index` of the last view: a button is clicked at the next frame (and recorded),
  /// a toggle at once (settings are no part of a run). False for no active, interactable control.
  bool press(int index);

  /// The run so far as a recording (content/run_recording.hpp) that `ravelio play --replay` plays
  /// identically, from a data folder holding the progress the page started with: every input
  /// applied since the game scene was first loaded, up to the last level that took any.
  [[nodiscard]] std::string recording() const;

  /// Lets the game's autopilot play in the player's place (a demo, and the browser test's way to
  /// finish a level): it gives each frame's finger and presses before the tick. Switched off, its
  /// finger is lifted.
  void set_autopilot(bool on);
  [[nodiscard]] bool autopilot() const {
    return session().inputSource() == Ravelio::Content::InputSource::Autopilot;
  }

  // --- the level editor's play-tests ------------------------------------------------------------
  /// Plays the level file text `level` in place of the player's game, in an engine of its own over a
  /// scratch data folder (the player's progress, purse and recording stay as they are): the frames,
  /// input, view and status calls all go to it until stop_play(). The hand starts at world z `fromZ`
  /// (0: where the level puts it), steered by the autopilot or by the page's finger. Returns the
  /// faults of the designers' check, and plays nothing when there is any.
  [[nodiscard]] std::vector<engine::DataError> play_level(const std::string& level, float fromZ, bool autopilot);
  /// Ends the play-test (if any) and reloads the player's game scene, where the player's game goes on.
  void stop_play();
  [[nodiscard]] bool playing_test() const { return play_ != nullptr; }
  /// The level tools' engine (check, save, palette, score), made on first use.
  Ravelio::Editing::Workbench& workbench();

  /// A short JSON object for the page and its tests: game state, level, money, level count, whether
  /// the level is won with the success panel showing, the active panels of the overlay canvases, the x of the
  /// object tagged "Player" (null if none) and its position, the name of the live virtual camera's object,
  /// the shop's upgrade levels, the most fingers seen down at once, whether the autopilot plays and what it
  /// found of the level in play (gates, stone stacks, capsules), the frame count.
  [[nodiscard]] std::string status() const;

  /// The hand's way to the finish line, 0 at its start to 1 there (0 when either is missing).
  [[nodiscard]] float progress();
  /// The game state (GameStates as a number; -1 before the game data exists).
  [[nodiscard]] int game_state() const;
  /// Loses the level in play, as the command line's give-up does (nothing outside a run).
  void give_up();

  /// Lets the page show the rewarded ads: `show(id)` asks it to show ad `id`, and the page answers
  /// with ad_finished(id, earned). Without it the engine's stand-in ad plays.
  void use_page_ads(std::function<void(int id)> show);
  void ad_finished(int id, bool earned);

  /// Log entries written since the last call (the page prints them to its console).
  [[nodiscard]] const std::vector<engine::log::Entry>& log_entries() const { return log_.entries(); }
  void clear_log() { log_.clear(); }

  /// The engine and the session in play: a play-test's while one runs, else the player's.
  [[nodiscard]] engine::Engine& engine() { return session().engine(); }
  [[nodiscard]] Ravelio::Content::GameSession& session();
  [[nodiscard]] const Ravelio::Content::GameSession& session() const;

 private:
  struct PlayTest;

  engine::log::Capture log_;  // before the engine: its start-up entries are kept too
  Ravelio::Content::GameSession session_;  // the player's game
  SceneView view_;
  std::unique_ptr<Ravelio::Editing::Workbench> workbench_;
  std::unique_ptr<PlayTest> play_;
  Ravelio::Editing::GameStatics player_statics_;  // the player's game's, put aside during a play-test
  std::uint64_t seed_;
  int most_fingers_ = 0;
  // Input waiting for the next frame, and the page's pointer that is the finger (-1: none).
  std::vector<Ravelio::Content::PilotAction> pending_;
  int finger_ = -1;
  engine::Vec2 first_screen_;  // the screen at the first frame
  // The run's extent for progress(), found once per scene: the hand's start and the finish line.
  const void* progress_scene_ = nullptr;
  float start_z_ = 0;
  engine::Ref<engine::Object> finish_line_;
  class PageAds;
  PageAds* page_ads_ = nullptr;  // owned by the engine's RewardedAds
  std::string recorded_;         // the input lines so far
  int last_input_level_ = 1;     // the last level of the run that took input
};

}  // namespace web
