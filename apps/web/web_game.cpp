#include "apps/web/web_game.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "content/game_scene.hpp"
#include "content/upgrade_shop.hpp"
#include "core/core.hpp"
#include "core/game_data.hpp"
#include "core/level_manager.hpp"
#include "core/store_keys.hpp"
#include "core/tags.hpp"
#include "core/ui_manager.hpp"
#include "platform/camera.hpp"
#include "platform/camera_rig.hpp"
#include "platform/input.hpp"
#include "platform/prefs.hpp"
#include "platform/ui.hpp"

namespace web {
namespace {

const engine::Object* find_tagged(const engine::Object& o, std::string_view tag) {
  if (!o.active_in_hierarchy()) return nullptr;
  if (o.compare_tag(tag)) return &o;
  for (const auto& child : o.children())
    if (auto* found = find_tagged(*child, tag)) return found;
  return nullptr;
}

}  // namespace

WebGame::WebGame(std::filesystem::path data_dir, std::filesystem::path assets_dir, std::uint64_t seed)
    : session_(engine::EngineConfig{std::move(data_dir), std::move(assets_dir), seed}),
      view_(session_.engine()),
      seed_(seed) {
  session_.Restart();
  view_.build();
}

void WebGame::frame(float dt, int steps) {
  dt = std::clamp(dt, 0.0f, kMaxFrame);
  for (int i = 0; i < std::max(steps, 1); ++i) {
    session_.Step(dt);
    most_fingers_ = std::max(most_fingers_, int(engine().service<engine::Input>().fingers().size()));
  }
  view_.build();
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

void WebGame::pointer(PointerKind kind, int id, float x, float y) {
  auto& input = engine().service<engine::Input>();
  const engine::Vec2 at{x, y};
  switch (kind) {
    case PointerKind::Hover:
      input.set_pointer(at);
      break;
    case PointerKind::Down:
      input.touch_down(id, at);
      break;
    case PointerKind::Move:
      input.touch_move(id, at);
      break;
    case PointerKind::Up:
      input.touch_move(id, at);
      input.touch_up(id);
      break;
    case PointerKind::Scroll:
      input.scroll(y);
      break;
  }
}

void WebGame::set_autopilot(bool on) {
  if (on == autopilot()) return;
  if (on) {
    session_.UseAutopilot(seed_);
    return;
  }
  session_.UseOutsideInput();
  Ravelio::Content::Apply(engine(), {Ravelio::Content::PilotAction::Kind::TouchUp, {}, {}});
}

void WebGame::resize(int width, int height) {
  session_.engine().service<engine::Screen>().set_size(width, height);
}

std::string WebGame::status() const {
  using Ravelio::Main::CORE;
  nlohmann::json s;
  s["frame"] = session_.engine().time().frame_count;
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
  for (const auto& root : session_.engine().roots()) {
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
  }
  // The virtual camera that places the view, by its object's name (null when none is live).
  const auto* brain = session_.engine().find_service<engine::CameraBrain>();
  const engine::VirtualCamera* live = brain ? brain->live_camera() : nullptr;
  s["camera"] = live ? nlohmann::json(live->object().name()) : nlohmann::json(nullptr);
  nlohmann::json upgrades = nlohmann::json::object();
  for (const char* name : Ravelio::Content::kShopUpgrades)
    upgrades[name] = engine::prefs(session_.engine())
                         .get_int(std::string(name) + Ravelio::Main::StoreKeys::kLevelSuffix, 0);
  s["upgrades"] = std::move(upgrades);
  s["mostFingers"] = most_fingers_;
  s["autopilot"] = autopilot();
  // What the autopilot found of the level in play (null while it does not play).
  if (const auto* pilot = session_.autopilot()) {
    const auto seen = pilot->Seen();
    s["pilotSees"] = {{"gates", seen.gates}, {"stacks", seen.stacks}, {"capsules", seen.capsules}};
  } else {
    s["pilotSees"] = nullptr;
  }
  return s.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace web
