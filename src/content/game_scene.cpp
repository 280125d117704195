#include "content/game_scene.hpp"

#include "content/battery_stations.hpp"
#include "content/designer_tables.hpp"
#include "content/finish_area.hpp"
#include "content/hand_evolve_gate.hpp"
#include "content/hand_rig.hpp"
#include "content/multiplier_gates.hpp"
#include "content/obstacle_templates.hpp"
#include "content/physics_layers.hpp"
#include "content/stone_stack.hpp"
#include "core/fps_display.hpp"
#include "core/fx_manager.hpp"
#include "core/game_data.hpp"
#include "core/sdk.hpp"
#include "core/tutorial.hpp"
#include "core/ui_manager.hpp"
#include "level/level_data.hpp"
#include "platform/camera.hpp"
#include "platform/feedback.hpp"
#include "platform/ui.hpp"

namespace Ravelio::Content {

namespace {
using engine::Object;
using engine::Vec2;

// The settings controls fold onto one spot near the top-left corner of the canvas.
constexpr Vec2 kTopLeft{0, 1};

engine::Toggle& make_toggle(Object& parent, const char* name, Vec2 at) {
  Object& o = engine::create_ui_object(parent, name, {120, 120});
  auto* rect = o.get_component<engine::RectTransform>();
  rect->set_anchor(kTopLeft);
  rect->set_anchored_position(at);
  o.add_component<engine::Image>("toggle");
  return o.add_component<engine::Toggle>();
}

engine::Text& make_text(Object& parent, const char* name, Vec2 at, std::string text) {
  Object& o = engine::create_ui_object(parent, name, {400, 100});
  auto* rect = o.get_component<engine::RectTransform>();
  rect->set_anchor(kTopLeft);
  rect->set_anchored_position(at);
  return o.add_component<engine::Text>(std::move(text));
}
}  // namespace

void BuildGameScene(engine::Engine& e, const LevelSource& source) {
  ConfigurePhysicsLayers(e);

  // The main camera looks down the track from behind and above the start.
  Object& camera = e.create_object("Main Camera");
  camera.set_tag("MainCamera");
  camera.set_position({0, 8, -10});
  camera.set_rotation(engine::Quat::euler(30, 0, 0));
  camera.add_component<engine::Camera>();

  // HUD and settings.
  Object& canvas_object = e.create_object("Canvas");
  canvas_object.add_component<engine::RectTransform>();
  canvas_object.add_component<engine::Canvas>();
  Object& panel_game = engine::create_ui_object(canvas_object, "PanelGame", {1080, 1920});
  engine::Text& level_text = make_text(panel_game, "LevelText", {540, -120}, "Level 1");
  engine::Text& money_text = make_text(panel_game, "MoneyText", {900, -120}, "0");
  Object& success = engine::create_ui_object(canvas_object, "SucsessGame", {1080, 1920});
  success.set_active(false);
  Object& settings = engine::create_ui_object(canvas_object, "Settings", {1080, 1920});
  engine::Toggle& sound = make_toggle(settings, "SoundToggle", {95, -95});
  engine::Toggle& vibration = make_toggle(settings, "VibrationToggle", {95, -95});
  engine::Toggle& fps = make_toggle(settings, "FpsToggle", {95, -95});
  Object& fps_panel = engine::create_ui_object(settings, "FpsPanel", {300, 120});
  fps_panel.get_component<engine::RectTransform>()->set_anchor(kTopLeft);
  fps_panel.get_component<engine::RectTransform>()->set_anchored_position({150, -300});
  engine::Text& fps_text = make_text(fps_panel, "FpsText", {150, -60}, "");
  fps_panel.add_component<Tools::FPSDisplay>().fpsText = &fps_text;

  // Managers: the UI manager first, because the game data writes the money into the HUD.
  Object& managers = e.create_object("Managers");
  auto& ui = managers.create_child("UI").add_component<Main::UIManager>();
  ui.levelText = &level_text;
  ui.moneyText = &money_text;
  ui.panelGame = &panel_game;
  ui.sucsessGame = &success;
  ui.fpsPanel = &fps_panel;
  ui.soundToggle = &sound;
  ui.vibrationToggle = &vibration;
  ui.fpsToggle = &fps;

  Object& data_object = managers.create_child("GameData");
  auto& data = data_object.add_component<Main::GameData>();
  Object& conveyor = e.create_object("Conveyor");
  Object& upgrade_items = engine::create_ui_object(canvas_object, "UpgradeItems", {1080, 400});
  data.conveyor = &conveyor;
  data.upgradeItems = &upgrade_items;
  ApplyDesignerTables(LoadDesignerTables(e.resources().assets_dir()), data);

  // The toggles set the stored settings when the player flips them.
  sound.on_value_changed.add(data, std::function<void(Main::GameData&, bool)>(
                                         [](Main::GameData& d, bool on) { d.Sound(on); }));
  vibration.on_value_changed.add(data, std::function<void(Main::GameData&, bool)>(
                                             [](Main::GameData& d, bool on) { d.Vibration(on); }));
  fps.on_value_changed.add(data, std::function<void(Main::GameData&, bool)>([](Main::GameData& d, bool on) {
                             d.FPS(on);
                             if (Main::CORE::UI && Main::CORE::UI->fpsPanel) Main::CORE::UI->fpsPanel->set_active(on);
                           }));

  Object& fx = managers.create_child("FX");
  fx.add_component<Main::FXManager>();
  for (const char* name : kFeedbackNames) fx.create_child(name).add_component<engine::FeedbackPlayer>();

  Object& level_root = e.create_object("LevelEditor");
  Object& level_parent = e.create_object("Level");
  level_root.add_component<Tools::LevelEditor::LevelEditor>().levelParent = &level_parent;

  auto& lm = managers.create_child("LevelManager").add_component<Main::LevelManager>();
  lm.LevelListType = source.type;
  lm.levelFolderPath = source.folder;
  lm.levelDataFolderPath = source.folder;
  lm.startIndexAfterLoop = source.startIndexAfterLoop;
  lm.customLevel = source.customLevel;
  lm.customLevelNo = source.customLevelNo;
  lm.GetLevelCount();

  managers.create_child("SDK").add_component<Main::SDK>();
  managers.create_child("Debugger").add_component<Main::Debugger>();
  managers.create_child("Tutorial").add_component<Tutorial::TutorialSM>();

  PlaceHandRig(e, &camera);
}

void RegisterGame(engine::Engine& e, LevelSource source) {
  Tools::LevelEditor::register_level_data_loader(e.resources());
  RegisterHandRig(e.resources());
  RegisterHandEvolveGate(e.resources());
  RegisterMultiplierGates(e.resources());
  RegisterBatteryStations(e.resources());
  RegisterStoneStack(e.resources());
  RegisterFinishArea(e.resources());
  RegisterObstacleTemplates(e.resources());
  e.register_scene(kGameScene, [source](engine::Engine& en) { BuildGameScene(en, source); });
}

}  // namespace Ravelio::Content
