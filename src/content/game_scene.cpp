/*
 * Assembles the playable scene in code and registers it with the content it needs. RegisterGame
 * first registers the templates and loaders, then settles the level source and the designer
 * tables, and last stores a builder that runs when the scene is loaded. BuildGameScene creates the
 * interface first, then the managers that point at it, then the hand rig, and finally the flow
 * that connects buttons, panels and shop. Bad data files are logged and replaced by defaults or
 * left out, so the scene still comes up.
 */
#include "content/game_scene.hpp"

#include <algorithm>
#include <functional>

#include "content/battery_stations.hpp"
#include "content/designer_tables.hpp"
#include "content/feedback_effects.hpp"
#include "content/finish_area.hpp"
#include "content/game_flow.hpp"
#include "content/hand_evolve_gate.hpp"
#include "content/hand_rig.hpp"
#include "content/level_templates.hpp"
#include "content/multiplier_gates.hpp"
#include "content/obstacle_templates.hpp"
#include "content/physics_layers.hpp"
#include "content/shapes.hpp"
#include "content/spin_wheel_screen.hpp"
#include "content/stone_stack.hpp"
#include "content/upgrade_shop.hpp"
#include "core/fps_display.hpp"
#include "core/fx_manager.hpp"
#include "core/game_data.hpp"
#include "core/sdk.hpp"
#include "core/tutorial.hpp"
#include "core/ui_manager.hpp"
#include "level/level_data.hpp"
#include "platform/camera.hpp"
#include "platform/data_file.hpp"
#include "platform/feedback.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "player/electric.hpp"
#include "player/hand_stone_controller.hpp"
#include "player/player_controller_sm.hpp"

namespace Ravelio::Content {

namespace {
using engine::Object;
using engine::Vec2;

// The settings controls fold onto one spot near the top-left corner of the canvas.
constexpr Vec2 kTopLeft{0, 1};

// Positions count from the parent's top-left corner, so a positive x and a negative y lead into
// the canvas: {95, -95} puts the control 95 units in and 95 down.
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

/// A button of `size` at `at` from the centre of its parent (or from `anchor`), with a label.
engine::Button& make_button(Object& parent, const char* name, Vec2 at, const char* label,
                            Vec2 size = {400, 120}, Vec2 anchor = {0.5f, 0.5f}) {
  Object& o = engine::create_ui_object(parent, name, size);
  auto* rect = o.get_component<engine::RectTransform>();
  rect->set_anchor(anchor);
  rect->set_anchored_position(at);
  o.add_component<engine::Image>("button");
  // The label is as large as the button and drawn over it. With its raycast target off, a touch
  // goes through it to the button's own image.
  Object& text = engine::create_ui_object(o, "Label", size);
  text.add_component<engine::Text>(label, 44).raycast_target = false;
  return o.add_component<engine::Button>();
}

/// One level-0 stone in slot 0 of the hand's first model, lighting the main beam.
void GiveStartingStone(Object& rig) {
  Object* player = rig.find("Player");
  auto* hand = player ? player->get_component<PlayerController::PlayerControllerSM>() : nullptr;
  // The stone needs a "Player" child with the hand component and a first slot that is set. If one
  // of these is absent, the error is logged and the level starts without a stone.
  if (!hand || hand->stoneSlots.empty() || !hand->stoneSlots.front()) {
    engine::log::error("game scene: the hand rig has no stone slot for the starting stone");
    return;
  }
  Object& o = hand->stoneSlots.front()->create_child("StartStone");
  auto& look = o.add_component<engine::MeshRenderer>("stone_0");
  look.set_local_bounds({{}, {0.15f, 0.15f, 0.15f}});  // as a stack's stone
  look.set_shared_material(Paint("Stone", StoneColor(0)));
  auto& stone = o.add_component<PlayerController::HandStoneController>();
  // The level must agree with the mesh "stone_0" and the colour StoneColor(0) chosen above, and
  // the slot number with the slot the stone was parented to.
  stone.stoneLevel = 0;
  stone.slotID = 0;
  if (!hand->laserHands.empty() && hand->laserHands.front())
    stone.myElectric = hand->laserHands.front()->get_component<Electric>();
  // Parenting alone only places the stone; this entry puts it on the hand's own list of stones.
  hand->stones.emplace_back(&stone);
}
}  // namespace

// An absent file yields the default source. Otherwise the values are checked in an order that
// matters: the type comes first because it decides what is counted, then the folder, and only then
// is the folder's content counted to bound the loop index. The first broken rule throws, and the
// handler at the end adds the file name to the field already named.
LevelSource ReadLevelSource(engine::Resources& resources) {
  const std::filesystem::path file = resources.assets_dir() / kLevelSourceFile;
  LevelSource source;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return source;
  try {
    engine::json::read(source, engine::read_data_file(file));
    // The number is tested before the enum is used, because an enum read from a file can hold a
    // value that matches none of its names.
    const int type = static_cast<int>(source.type);
    if (type < 0 || type > 3)
      throw engine::DataError(
          "takes 0 to 3 (TemplateList, TemplateFromFolder, LevelDataList, "
          "LevelDataFromFolder), not " +
          std::to_string(type))
          .in_field("type");
    // The folder names resources under the assets folder; a path that leaves it would let the level
    // order count and read files from anywhere.
    const std::filesystem::path folder(source.folder);
    // A root path covers absolute folders, and the loop looks at whole path parts:
    // "Levels/../Other" is refused, while a folder called "Levels..old" passes because no part
    // equals "..".
    bool outside = folder.has_root_path();
    for (const auto& part : folder) outside = outside || part == "..";
    if (outside)
      throw engine::DataError(
          "must be a folder inside the assets folder (no absolute path, no \"..\"), not \"" + source.folder +
          "\"")
          .in_field("folder");
    const bool templates = source.type == Main::LevelListTypes::TemplateFromFolder ||
                           source.type == Main::LevelListTypes::TemplateList;
    // The count has to come from the kind of resource the type selects, since the same folder can
    // hold templates and level data in different numbers.
    const std::size_t count = templates ? resources.load_all_templates(source.folder).size()
                                        : resources.list<Tools::LevelEditor::LevelData>(source.folder).size();
    // With 5 levels the index may be 0 to 4. An empty folder counts as 1 here, so the default
    // index 0 is still accepted. The sign is tested before the cast, which would turn -1 into a
    // huge number.
    if (source.startIndexAfterLoop < 0 ||
        std::size_t(source.startIndexAfterLoop) >= std::max<std::size_t>(count, 1))
      throw engine::DataError("must lie from 0 to the number of levels in \"" + source.folder + "\" − 1 (" +
                              std::to_string(count) + " levels), not " +
                              std::to_string(source.startIndexAfterLoop))
          .in_field("startIndexAfterLoop");
    if (source.warmUpLevels < 0)
      throw engine::DataError("must be 0 or more, not " + std::to_string(source.warmUpLevels))
          .in_field("warmUpLevels");
    if (source.customLevelNo < 0)
      throw engine::DataError("must be 0 or more, not " + std::to_string(source.customLevelNo))
          .in_field("customLevelNo");
    return source;
  } catch (const engine::DataError& error) {
    throw error.in_file(file.string());
  }
}

// The order of creation follows the pointers: texts, panels and toggles exist before the UI
// manager stores them, the game data before the toggles bind to it, and the rig before the
// starting stone is placed. References into the objects are kept across the whole function, since
// the engine owns what it creates.
void BuildGameScene(engine::Engine& e, const LevelSource& source, const DesignerTables& tables,
                    const SceneOptions& options) {
  ConfigurePhysicsLayers(e);

  // The main camera looks down the track from behind and above the start.
  Object& camera = e.create_object("Main Camera");
  camera.set_tag(std::string(engine::Camera::kMainCameraTag));
  camera.set_position({0, 8, -10});
  camera.set_rotation(engine::Quat::euler(30, 0, 0));
  camera.add_component<engine::Camera>();

  // HUD and settings.
  Object& canvas_object = e.create_object("Canvas");
  canvas_object.add_component<engine::RectTransform>();
  canvas_object.add_component<engine::Canvas>();
  Object& panel_game = engine::create_ui_object(canvas_object, "PanelGame", {1080, 1920});
  engine::Text& level_text = make_text(panel_game, "LevelText", {540, -120}, "Level 1");
  engine::Text& money_text =
      make_text(panel_game, "MoneyText", {740, -120}, "0");  // clear of the reset button
  Object& success = engine::create_ui_object(canvas_object, "SucsessGame", {1080, 1920});
  success.set_active(false);
  // The title and the spin wheel are both children of the success panel; GameFlow relies on this
  // after a loss, when it hides the panel's children one by one.
  Object& title = engine::create_ui_object(success, "Title", {900, 140});
  title.get_component<engine::RectTransform>()->set_anchored_position({0, 760});
  title.add_component<engine::Text>("Level complete!", 80).raycast_target = false;
  Object& fail = engine::create_ui_object(canvas_object, "FailPanel", {1080, 1920});
  Object& fail_title = engine::create_ui_object(fail, "Title", {900, 140});
  fail_title.get_component<engine::RectTransform>()->set_anchored_position({0, 300});
  fail_title.add_component<engine::Text>("Level failed", 80).raycast_target = false;
  engine::Button& retry = make_button(fail, "RetryButton", {0, -200}, "Try again");
  Object& settings = engine::create_ui_object(canvas_object, "Settings", {1080, 1920});
  // The three toggles share one position on purpose and lie stacked under the settings button,
  // which takes the same spot.
  engine::Toggle& sound = make_toggle(settings, "SoundToggle", {95, -95});
  engine::Toggle& vibration = make_toggle(settings, "VibrationToggle", {95, -95});
  engine::Toggle& fps = make_toggle(settings, "FpsToggle", {95, -95});
  Object& fps_panel = engine::create_ui_object(settings, "FpsPanel", {300, 120});
  fps_panel.get_component<engine::RectTransform>()->set_anchor(kTopLeft);
  fps_panel.get_component<engine::RectTransform>()->set_anchored_position({150, -300});
  engine::Text& fps_text = make_text(fps_panel, "FpsText", {150, -60}, "");
  fps_panel.add_component<Tools::FPSDisplay>().fpsText = &fps_text;
  // The settings button sits on the folded toggles and is drawn above them: closed, it is all the
  // player sees of them; open, they fan out below it.
  engine::Button& settings_button =
      make_button(settings, "SettingsButton", {95, -95}, "Settings", {120, 120}, kTopLeft);
  // Anchored to the top-right corner, {1, 1}, so here x is negative to lead inwards; this keeps it
  // away from the settings controls on the left.
  engine::Button& reset = make_button(settings, "ResetButton", {-95, -95}, "Reset", {160, 100}, {1, 1});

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
  // Runs on the game data created just above, so each build of the scene gets beam materials of
  // its own.
  ApplyDesignerTables(tables, data);
  // The shop sits low on the screen, clear of the middle where the first touch starts the level.
  upgrade_items.get_component<engine::RectTransform>()->set_anchored_position({0, -650});

  // The toggles set the stored settings when the player flips them.
  sound.on_value_changed.add(
      data, std::function<void(Main::GameData&, bool)>([](Main::GameData& d, bool on) { d.Sound(on); }));
  vibration.on_value_changed.add(
      data, std::function<void(Main::GameData&, bool)>([](Main::GameData& d, bool on) { d.Vibration(on); }));
  // Unlike the other two toggles, this one also shows or hides its panel. The UI manager is looked
  // up when the toggle flips, and a missing manager or panel is skipped.
  fps.on_value_changed.add(data, std::function<void(Main::GameData&, bool)>([](Main::GameData& d, bool on) {
                             d.FPS(on);
                             if (Main::CORE::UI && Main::CORE::UI->fpsPanel)
                               Main::CORE::UI->fpsPanel->set_active(on);
                           }));

  Object& fx = managers.create_child("FX");
  fx.add_component<Main::FXManager>();
  // Each effect becomes a child that carries the effect's name and its player. Unused steps are
  // dropped: "SoftVibration" has three entries in the table but hands over only "haptic soft".
  for (const FeedbackEffect& effect : kFeedbackEffects) {
    std::vector<std::string> steps;
    for (std::string_view step : effect.steps)
      if (!step.empty()) steps.emplace_back(step);
    fx.create_child(std::string(effect.name)).add_component<engine::FeedbackPlayer>(std::move(steps), effect.duration);
  }

  Object& level_root = e.create_object("LevelEditor");
  Object& level_parent = e.create_object("Level");
  level_root.add_component<Tools::LevelEditor::LevelEditor>().levelParent = &level_parent;

  auto& lm = managers.create_child("LevelManager").add_component<Main::LevelManager>();
  lm.LevelListType = source.type;
  // The source has a single folder, and its type tells whether that holds templates or level data,
  // so both path fields receive it.
  lm.levelFolderPath = source.folder;
  lm.levelDataFolderPath = source.folder;
  lm.startIndexAfterLoop = source.startIndexAfterLoop;
  lm.warmUpLevels = source.warmUpLevels;
  lm.customLevel = source.customLevel;
  lm.customLevelNo = source.customLevelNo;
  // Comes after the list type and the folders are set, because what there is to count depends on
  // them.
  lm.GetLevelCount();

  managers.create_child("SDK").add_component<Main::SDK>();
  managers.create_child("Debugger").add_component<Main::Debugger>();
  managers.create_child("Tutorial").add_component<Tutorial::TutorialSM>();

  // The rig receives the camera created at the start, so the camera has to exist by now.
  Object& rig = PlaceHandRig(e, &camera);
  if (options.startingStone) GiveStartingStone(rig);

  // The scene's controls.
  auto& flow = managers.create_child("GameFlow").add_component<GameFlow>();
  flow.shop = &upgrade_items;
  flow.failPanel = &fail;
  // The wheel is built into the success panel, and the flow keeps the object that carries the
  // returned component.
  flow.spinWheel = &BuildSpinWheel(success).object();
  retry.on_click.add(ui, &Main::UIManager::ResetGame);
  reset.on_click.add(ui, &Main::UIManager::ResetGame);
  settings_button.on_click.add(flow, &GameFlow::ToggleSettingsPanel);
  std::error_code ec;
  // A missing folder is only a warning: the scene goes on with an empty shop object, which the
  // flow can still hide. The error code keeps a failed lookup from throwing.
  if (!std::filesystem::is_directory(e.resources().assets_dir() / kUpgradeFolder, ec)) {
    engine::log::warning("game scene: no \"" + std::string(kUpgradeFolder) +
                         "\" folder in the assets: no upgrade shop");
  } else
    try {
      // The shop is built last, so a DataError from its files costs only the shop; the flow and
      // the other buttons are wired by then.
      for (auto* button : BuildUpgradeShop(upgrade_items))
        // A purchase between levels applies to the hand at once.
        button->OnUpgrade.add(flow, std::function<void(GameFlow&)>([](GameFlow&) {
                                // The hand is looked up at the moment of purchase and not
                                // captured, so the handler does not depend on the hand that
                                // existed when the shop was built.
                                if (auto* hand = PlayerController::PlayerControllerSM::instance.get())
                                  hand->GetUpgradeDatas();
                              }));
    } catch (const engine::DataError& error) {
      engine::log::error(std::string("game scene: no upgrade shop: ") + error.what());
    }
}

namespace {
// Every template and resource loader of the game, then the level templates built from them.
void RegisterContent(engine::Engine& e) {
  engine::Resources& r = e.resources();
  // Level data can be listed only once its loader is known, and ReadLevelSource does so right
  // after this function when the source names level data.
  Tools::LevelEditor::register_level_data_loader(r);
  RegisterHandRig(r);
  RegisterHandEvolveGate(r);
  RegisterMultiplierGates(r);
  RegisterBatteryStations(r);
  RegisterStoneStack(r);
  RegisterFinishArea(r);
  RegisterObstacleTemplates(r);
  RegisterUpgradeShop(r);
  RegisterSpinWheel(r);
  RegisterLevelTemplates(r);
}

void RegisterScene(engine::Engine& e, const LevelSource& source, const SceneOptions& options) {
  // The tables are read once, at registration. Later loads of the scene reuse them, so an edit to
  // the file shows only after the game is registered again.
  const DesignerTables tables = LoadDesignerTables(e.resources().assets_dir());
  // Everything is captured by value, because the builder runs long after this function's arguments
  // and locals are gone.
  e.register_scene(kGameScene, [source, tables, options](engine::Engine& en) {
    BuildGameScene(en, source, tables, options);
  });
}
}  // namespace

void RegisterGame(engine::Engine& e) {
  // Must come before the level source is read, since its check counts the registered templates and
  // level data.
  RegisterContent(e);
  LevelSource source;
  try {
    // When the read throws, the assignment does not happen and source keeps its default values,
    // which are then registered as usual.
    source = ReadLevelSource(e.resources());
  } catch (const engine::DataError& error) {
    engine::log::error(std::string(error.what()) + " (the levels are read from \"Levels\")");
  }
  RegisterScene(e, source, {});
}

void RegisterGame(engine::Engine& e, LevelSource source, SceneOptions options) {
  // On this path no source file is read; the caller's values go to the scene as they are, while
  // the designer tables still come from the assets folder.
  RegisterContent(e);
  RegisterScene(e, source, options);
}

}  // namespace Ravelio::Content
