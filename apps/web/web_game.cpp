/*
 * Runs the game in fixed or clamped time steps, feeds it input that arrived between frames, and
 * reports its state as a drawable view and as JSON. Touches and button clicks gather in pending_;
 * tick() applies them inside the session's per-frame callback, and for the player's own game also
 * writes them down for recording(). A play-test puts a second session and view in front of the
 * first, and session(), view() and engine() then lead to it. Both games use the same static
 * managers, so play_level() puts the player's aside and stop_play() brings them back. progress()
 * and status() read the scene through those managers and a search by tag.
 */
#include "apps/web/web_game.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <type_traits>
#include <nlohmann/json.hpp>

#include "content/game_flow.hpp"
#include "content/game_scene.hpp"
#include "content/play_test_level.hpp"
#include "editing/level_document.hpp"
#include "level/level_data.hpp"
#include "platform/scratch_folder.hpp"
#include "content/run_recording.hpp"
#include "content/upgrade_shop.hpp"
#include "core/core.hpp"
#include "core/game_data.hpp"
#include "core/level_manager.hpp"
#include "core/store_keys.hpp"
#include "core/tags.hpp"
#include "core/ui_manager.hpp"
#include "finish/stone_stack.hpp"
#include "track/battery_controller.hpp"
#include "platform/ads.hpp"
#include "platform/camera.hpp"
#include "platform/camera_rig.hpp"
#include "platform/input.hpp"
#include "platform/prefs.hpp"
#include "platform/ui.hpp"
#include "player/player_controller_sm.hpp"

namespace web {
namespace {

// Depth-first search that tests an object before its children and returns the first match, or
// null. An inactive object ends its branch, so nothing beneath it is found. The template lets O be
// const, which status() needs, or mutable, which progress() needs.
template <class O>
O* find_tagged(O& o, std::string_view tag) {
  if (!o.active_in_hierarchy()) return nullptr;
  if (o.compare_tag(tag)) return &o;
  for (const auto& child : o.children())
    if (auto* found = find_tagged(*child, tag)) return found;
  return nullptr;
}

}  // namespace

// view_ is built over session_'s engine, so session_ has to stay declared before view_. The scene
// is loaded before the first build(), which gives the page a view to read before any frame has
// run.
WebGame::WebGame(std::filesystem::path data_dir, std::filesystem::path assets_dir, std::uint64_t seed)
    : session_(engine::EngineConfig{std::move(data_dir), std::move(assets_dir), seed}),
      view_(session_.engine()),
      seed_(seed) {
  session_.Restart();
  view_.build();
}

// --- play-tests -------------------------------------------------------------------------------------

struct WebGame::PlayTest {
  // The member order matters: the folder must exist before the session takes its path. Destruction
  // runs in reverse, so the view goes first, then the engine, and the folder last, once nothing
  // uses it.
  engine::ScratchFolder data{"ravelio-play-test-"};
  Ravelio::Content::GameSession session;
  SceneView view;
  // The lambda holds its own shared_ptr to the level, so the data lives as long as the session
  // keeps the registration function.
  PlayTest(const std::filesystem::path& assets, std::uint64_t seed,
           std::shared_ptr<Ravelio::Tools::LevelEditor::LevelData> level)
      : session(engine::EngineConfig{data.path(), assets, seed},
                [level](engine::Engine& e) { Ravelio::Content::RegisterPlayTest(e, level); }),
        view(session.engine()) {}
};

// These four accessors are the switch between the two games. Code that must reach the player's
// game even during a play-test names session_ or view_ directly.
const SceneView& WebGame::view() const { return play_ ? play_->view : view_; }
SceneView& WebGame::view() { return play_ ? play_->view : view_; }
Ravelio::Content::GameSession& WebGame::session() { return play_ ? play_->session : session_; }
const Ravelio::Content::GameSession& WebGame::session() const { return play_ ? play_->session : session_; }

WebGame::~WebGame() {
  // The play-test's engine goes first, while the player's statics are still put aside.
  play_.reset();
}

Ravelio::Editing::Workbench& WebGame::workbench() {
  if (!workbench_)
    workbench_ = std::make_unique<Ravelio::Editing::Workbench>(session_.engine().resources().assets_dir());
  return *workbench_;
}

// The check comes first, so a faulty level returns its faults and leaves a running play-test
// untouched. stop_play() must come before the statics are read: otherwise the statics of an
// earlier play-test would be stored as the player's.
std::vector<engine::DataError> WebGame::play_level(const std::string& level, float fromZ, bool autopilot) {
  auto faults = workbench().Check(level, Ravelio::Editing::kEditorLevelName);
  if (!faults.empty()) return faults;
  stop_play();
  // The play-test's scene finds empty slots, never the player's managers, and the player's game
  // finds its own again afterwards.
  player_statics_ = Ravelio::Editing::GameStatics::Current();
  Ravelio::Editing::GameStatics::Empty().Apply();
  // The size is read from the player's engine and given to the new one before Restart(), so the
  // test's scene loads at the page's real dimensions.
  const engine::Vec2 screen = session_.engine().service<engine::Screen>().size();
  play_ = std::make_unique<PlayTest>(session_.engine().resources().assets_dir(), seed_,
                                     Ravelio::Tools::LevelEditor::read_level_data(level, Ravelio::Editing::kEditorLevelName));
  play_->session.engine().service<engine::Screen>().set_size(static_cast<int>(screen.x), static_cast<int>(screen.y));
  play_->session.Restart();
  // This step has to come before PlaceHandAt(), which needs a built level to place the hand in.
  play_->session.Step(kStep);  // the first frame builds the level
  if (fromZ != 0) Ravelio::Content::PlaceHandAt(play_->session.engine(), fromZ);
  if (autopilot) play_->session.UseAutopilot(seed_);
  // Input queued for the player's game must not reach the test. With finger_ cleared as well, a
  // pointer still held from before is ignored until it goes down again.
  pending_.clear();
  finger_ = -1;
  play_->view.build();
  return faults;
}

// The play-test is destroyed before the player's statics are applied, so nothing its teardown does
// to them can outlast the restore. Without a play-test this returns at once and leaves queued
// input alone.
void WebGame::stop_play() {
  if (!play_) return;
  play_.reset();
  player_statics_.Apply();
  pending_.clear();
  finger_ = -1;
  // progress() may have cached the test's scene; clearing the key makes it measure the player's
  // scene afresh.
  progress_scene_ = nullptr;
  view_.build();
}

// A `steps` of zero or less still runs one tick. The view is built once after the last tick, so
// speeding the game up adds no extra builds.
void WebGame::frame(float dt, int steps) {
  for (int i = 0; i < std::max(steps, 1); ++i) tick(dt);
  view().build();
}

void WebGame::tick(float dt) {
  // For example, 2.5 seconds after a long pause becomes 0.1, and a negative value becomes 0.
  dt = std::clamp(dt, 0.0f, kMaxFrame);
  session().Step(dt, [this](const Ravelio::Content::SessionFrame& f) {
    // Returning here skips the clear() below, which is what keeps the queued input for the next
    // frame.
    if (f.frame == 0) {  // a scene's first frame builds its level: the page's input waits
      // recording() puts this size in its header, so a play-test must not overwrite it.
      if (f.scene == 1 && !play_) first_screen_ = engine().service<engine::Screen>().size();
      return true;
    }
    // The autopilot's input is applied by the session; the page's follows it. Both are recorded
    // by the run's level and the frame of its scene, as the command line records them.
    auto record = [&](const Ravelio::Content::PilotAction& action) {
      recorded_ += Ravelio::Content::RecordingActionLine(f.scene, f.frame, action);
      recorded_ += '\n';
      last_input_level_ = f.scene;
    };
    // A play-test's input is no part of the player's run.
    const bool recording = !play_;
    // The autopilot's actions are written before the page's, the order in which the game receives
    // them, so a replay repeats the same sequence.
    if (recording)
      for (const auto& action : *f.input) record(action);
    for (const auto& action : pending_) {
      if (recording) record(action);
      Ravelio::Content::Apply(engine(), action);
    }
    pending_.clear();
    return true;
  });
  // Fingers are counted after the step, once this frame's input has been applied.
  if (!play_) most_fingers_ = std::max(most_fingers_, int(engine().service<engine::Input>().fingers().size()));
}

std::string WebGame::Layout() {
  nlohmann::ordered_json j;
  j["version"] = SceneView::kVersion;
  j["header"] = SceneView::kHeaderFloats;
  j["camera"] = SceneView::kCameraFloats;
  j["burst"] = SceneView::kBurstFloats;
  j["label"] = SceneView::kLabelFloats;
  j["ui"] = SceneView::kUiFloats;
  j["control"] = SceneView::kControlFloats;
  // A one-character string is made because the JSON library would write a bare char as a number.
  j["textSeparator"] = std::string(1, SceneView::kTextSeparator);
  j["look"] = {{"Translucent", SceneView::kTranslucent}, {"Textured", SceneView::kTextured}};
  j["primitive"] = {{"Box", int(Primitive::Box)},
                    {"Sphere", int(Primitive::Sphere)},
                    {"Cylinder", int(Primitive::Cylinder)},
                    {"Capsule", int(Primitive::Capsule)},
                    {"Plane", int(Primitive::Plane)},
                    {"Quad", int(Primitive::Quad)},
                    {"FittedBox", int(Primitive::FittedBox)}};
  j["pointer"] = {{"Hover", int(PointerKind::Hover)},
                  {"Down", int(PointerKind::Down)},
                  {"Move", int(PointerKind::Move)},
                  {"Up", int(PointerKind::Up)},
                  {"Scroll", int(PointerKind::Scroll)}};
  return j.dump();
}

// Ids must be zero or more, since -1 means no finger. Example: Down 5 makes 5 the finger; Down 7
// and Move 7 are dropped; Up 5 frees the slot. Pointer 7, though still held, then steers only
// after a new Down.
void WebGame::pointer(PointerKind kind, int id, float x, float y) {
  using Ravelio::Content::PilotAction;
  const engine::Vec2 at{x, y};
  switch (kind) {
    case PointerKind::Hover:
      engine().service<engine::Input>().set_pointer(at);
      break;
    case PointerKind::Down:
      if (finger_ >= 0) break;
      finger_ = id;
      pending_.push_back({PilotAction::Kind::TouchDown, at, {}});
      break;
    case PointerKind::Move:
      if (id == finger_) pending_.push_back({PilotAction::Kind::TouchMove, at, {}});
      break;
    case PointerKind::Up:
      if (id != finger_) break;
      finger_ = -1;
      // The TouchUp below carries no position, so a last move first brings the finger to where it
      // was lifted.
      pending_.push_back({PilotAction::Kind::TouchMove, at, {}});
      pending_.push_back({PilotAction::Kind::TouchUp, {}, {}});
      break;
    case PointerKind::Scroll:
      engine().service<engine::Input>().scroll(y);
      break;
  }
}

// A toggle acts immediately and its own result is returned; for a button, true means only that the
// click is queued. Any other kind of control is refused.
bool WebGame::press(int index) {
  engine::Selectable* control = view().control(index);
  if (!control || !control->is_interactable()) return false;
  if (auto* toggle = dynamic_cast<engine::Toggle*>(control)) return toggle->press();
  if (!dynamic_cast<engine::Button*>(control)) return false;
  // The click names its object by path rather than by pointer, so the same action can be written
  // out as a line of the recording.
  pending_.push_back(
      {Ravelio::Content::PilotAction::Kind::Click, {}, Ravelio::Content::ObjectPath(control->object())});
  return true;
}

std::string WebGame::recording() const {
  Ravelio::Content::RecordingHeader header;
  header.seed = seed_;
  // Rounding matters because 1.0f / kStep may land slightly under 60, and a plain cast would then
  // give 59.
  header.fps = static_cast<int>(std::lround(1.0f / kStep));
  header.levels = last_input_level_;
  header.width = static_cast<int>(first_screen_.x);
  header.height = static_cast<int>(first_screen_.y);
  return Ravelio::Content::RecordingHeaderLine(header) + "\n" + recorded_;
}

// The page's ads: each shown ad waits for the page's answer.
class WebGame::PageAds : public engine::RewardedAdProvider {
 public:
  explicit PageAds(std::function<void(int)> show) : show_(std::move(show)) {}
  // The callback is stored before the page is asked, so an answer given from inside show_ already
  // finds it.
  void show(std::function<void(bool)> finished) override {
    const int id = next_++;
    waiting_.emplace(id, std::move(finished));
    show_(id);
  }
  // An unknown or already answered id is ignored. The entry is moved out and erased before the
  // callback runs, so a repeated answer cannot fire it twice and the callback may itself show
  // another ad.
  void finish(int id, bool earned) {
    auto it = waiting_.find(id);
    if (it == waiting_.end()) return;
    auto finished = std::move(it->second);
    waiting_.erase(it);
    finished(earned);
  }

 private:
  std::function<void(int)> show_;
  std::map<int, std::function<void(bool)>> waiting_;
  int next_ = 1;
};

void WebGame::use_page_ads(std::function<void(int id)> show) {
  auto ads = std::make_unique<PageAds>(std::move(show));
  // The raw pointer is taken before ownership moves to the engine; ad_finished() needs it to reach
  // the provider.
  page_ads_ = ads.get();
  engine().service<engine::RewardedAds>().set_provider(std::move(ads));
}

void WebGame::ad_finished(int id, bool earned) {
  if (page_ads_) page_ads_->finish(id, earned);
}

// Example: a start at z 2 and a finish line at z 102 give a length of 100, so a hand at z 27
// returns 0.25.
float WebGame::progress() {
  using Ravelio::Main::CORE;
  auto* hand = Ravelio::PlayerController::PlayerControllerSM::instance.get();
  if (!hand) return 0;
  const void* scene = CORE::LEVELMANAGER.get();
  // The level manager's address tells scenes apart. The start is wherever the hand stands at the
  // first call for a scene, so a late first call measures from there. A finish line that was not
  // found is not searched for again until the address changes.
  if (scene != progress_scene_) {
    progress_scene_ = scene;
    start_z_ = hand->object().position().z;
    finish_line_ = {};
    for (const auto& root : engine().roots())
      if (engine::Object* line = find_tagged(*root, Ravelio::Main::Tags::kFinish)) {
        finish_line_ = engine::Ref<engine::Object>(*line);
        break;
      }
  }
  const engine::Object* line = finish_line_.get();
  if (!line) return 0;
  const float length = line->position().z - start_z_;
  // This guards the division, and covers a finish line level with the start or behind it.
  if (length <= 0) return 0;
  return std::clamp((hand->object().position().z - start_z_) / length, 0.0f, 1.0f);
}

void WebGame::give_up() {
  using Ravelio::Main::CORE;
  if (CORE::DATA && CORE::LEVELMANAGER) CORE::LEVELMANAGER->GameOver();  // a no-op outside a run
}

int WebGame::game_state() const {
  using Ravelio::Main::CORE;
  return CORE::DATA ? static_cast<int>(CORE::DATA->GameState()) : -1;
}

void WebGame::set_autopilot(bool on) {
  // Asking for the mode already in force does nothing, so an autopilot at work is not set up
  // again.
  if (on == autopilot()) return;
  if (on) {
    session().UseAutopilot(seed_);
    return;
  }
  session().UseOutsideInput();
  // The lift goes through pending_, so the next frame that takes input applies it and, in the
  // player's game, records it. With no finger down there is nothing to lift.
  if (!engine().service<engine::Input>().fingers().empty())
    pending_.push_back({Ravelio::Content::PilotAction::Kind::TouchUp, {}, {}});
}

void WebGame::resize(int width, int height) { engine().service<engine::Screen>().set_size(width, height); }

// The keys for state, money, success and level are left out while their manager is missing,
// whereas player, camera and play-test data are written as null. Readers have to cope with both
// forms.
std::string WebGame::status() const {
  using Ravelio::Main::CORE;
  nlohmann::json s;
  s["frame"] = session().engine().time().frame_count;
  if (CORE::DATA) {
    s["state"] = static_cast<int>(CORE::DATA->GameState());
    s["money"] = CORE::DATA->Money();
  }
  if (CORE::UI) {
    const engine::Object* success = CORE::UI->sucsessGame.get();
    // A lost level leaves the success panel up with its contents hidden: that is no success.
    s["success"] = success && success->active_in_hierarchy() && CORE::DATA &&
                   CORE::DATA->GameState() == Ravelio::Main::GameStates::Win;
  }
  if (CORE::LEVELMANAGER) {
    s["level"] = CORE::LEVELMANAGER->currentLevel + 1;
    s["levels"] = CORE::LEVELMANAGER->levelDataCount + CORE::LEVELMANAGER->levelObjectCount;
  }
  nlohmann::json panels = nlohmann::json::array();
  const engine::Object* player = nullptr;
  for (const auto& root : session().engine().roots()) {
    // The player search stands before the canvas test because that test skips the rest of the loop
    // for most kinds of root. Once found, the first match is kept.
    if (!player) player = find_tagged(*root, Ravelio::Main::Tags::kPlayer);
    auto* canvas = root->get_component<engine::Canvas>();
    if (!canvas || !root->active_in_hierarchy() ||
        canvas->render_mode != engine::Canvas::RenderMode::ScreenSpaceOverlay)
      continue;
    for (const auto& child : root->children())
      if (child->active_in_hierarchy()) panels.push_back(child->name());
  }
  s["panels"] = std::move(panels);
  s["playerX"] = player ? nlohmann::json(player->position().x) : nlohmann::json(nullptr);
  if (player) {
    const engine::Vec3 p = player->position();
    s["player"] = {p.x, p.y, p.z};
    // How far ahead of the hand the nearest battery station and stone stack stand (null when none).
    auto nearest = [&](auto tag) {
      using Kind = typename decltype(tag)::type;
      // -1 can mean "none yet" because accepted distances are never negative. With the hand at z
      // 10 and stations at 4, 18 and 30, the differences are -6, 8 and 20: the first is skipped
      // and 8 is returned.
      float best = -1;
      for (const auto& root : session().engine().roots())
        for (const Kind* c : root->template get_components_in_children<Kind>()) {
          const float dz = c->object().position().z - p.z;
          if (dz >= 0 && (best < 0 || dz < best)) best = dz;
        }
      return best < 0 ? nlohmann::json(nullptr) : nlohmann::json(best);
    };
    s["ahead"] = {{"station", nearest(std::type_identity<Ravelio::BatteryController>{})},
                  {"stack", nearest(std::type_identity<Ravelio::StoneStack>{})}};
  }
  // The virtual camera that places the view, by its object's name (null when none is live).
  const auto* brain = session().engine().find_service<engine::CameraBrain>();
  const engine::VirtualCamera* live = brain ? brain->live_camera() : nullptr;
  s["camera"] = live ? nlohmann::json(live->object().name()) : nlohmann::json(nullptr);
  nlohmann::json upgrades = nlohmann::json::object();
  // An upgrade with no stored level is reported as 0.
  for (const char* name : Ravelio::Content::kShopUpgrades)
    upgrades[name] = engine::prefs(session().engine())
                         .get_int(std::string(name) + Ravelio::Main::StoreKeys::kLevelSuffix, 0);
  s["upgrades"] = std::move(upgrades);
  s["mostFingers"] = most_fingers_;
  // A play-test in progress: whether its level has ended (won or lost), for the editor to return.
  if (play_) {
    const int state = game_state();
    const bool ended = state == static_cast<int>(Ravelio::Main::GameStates::Win) ||
                       state == static_cast<int>(Ravelio::Main::GameStates::Fail);
    const auto* flow = session().engine().find_first<Ravelio::Content::GameFlow>();
    // A session that has moved past its first scene counts as finished even if the state no longer
    // reads won or lost. finishRow is 0 when there is no flow object or no positive row.
    s["playTest"] = {{"finished", ended || play_->session.scene() > 1},
                     {"won", state == static_cast<int>(Ravelio::Main::GameStates::Win)},
                     {"finishRow", flow && flow->finishRow > 0 ? flow->finishRow : 0}};
  } else {
    s["playTest"] = nullptr;
  }
  s["autopilot"] = autopilot();
  // What the autopilot found of the level in play (null while it does not play).
  if (const auto* pilot = session().autopilot()) {
    const auto seen = pilot->Seen();
    s["pilotSees"] = {{"gates", seen.gates}, {"stacks", seen.stacks}, {"capsules", seen.capsules}};
  } else {
    s["pilotSees"] = nullptr;
  }
  // The `replace` handler substitutes invalid UTF-8, which an object's name could contain, where
  // the default handler would throw.
  return s.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace web
