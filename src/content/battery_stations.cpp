/*
 * Builds the object templates for battery stations in code and registers them with the engine's
 * resources. The hit particle, the battery pieces and the boxes above level 0 are registered
 * first, because the station template keeps pointers to the registered objects. The station is
 * then put together around its own level 0 box, with slots, level cells and a charge bar, and is
 * registered last under its own path.
 */
#include "content/battery_stations.hpp"

#include <string>

#include "content/shapes.hpp"
#include "content/ui_parts.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "track/battery_controller.hpp"
#include "track/battery_sm.hpp"
#include "track/charge_cells.hpp"

namespace Ravelio::Content {

namespace {
using engine::Object;

// Indexed directly by level, as is the piece table below, with no range check. Both need at least
// BatteryController::kLevels entries.
const engine::Color kBoxColors[] = {
    {0.55f, 0.62f, 0.72f}, {0.45f, 0.62f, 0.82f}, {0.35f, 0.62f, 0.9f}, {0.25f, 0.62f, 0.98f}};
const engine::Color kPieceColors[] = {
    {0.55f, 0.85f, 0.3f}, {0.95f, 0.85f, 0.2f}, {1.0f, 0.6f, 0.15f}, {0.95f, 0.3f, 0.25f}};

/// The station's level cells, one per level, stacked up the cabinet's front (towards the hand).
void AddCells(Object& root, BatteryController& station) {
  Object& cells = root.create_child("Cells");
  auto& show = cells.add_component<ChargeCells>();
  show.station = &station;
  auto dark = Paint("Battery Cell", show.dark);
  for (int i = 0; i < BatteryController::kLevels; ++i) {
    // Cells rise in steps of 0.2 and are 0.14 high, which leaves a gap: cell 0 sits at y 0.15,
    // cell 1 at 0.35. The cabinet is 0.8 deep, so its front is at z -0.4, and a cell 0.06 deep
    // centred at -0.43 rests on that face.
    Object& cell = AddBlock(cells, "Cell" + std::to_string(i), {0, 0.15f + 0.2f * float(i), -0.43f},
                            {0.8f, 0.14f, 0.06f}, dark);
    // Added from the bottom up, so an index in this list is the cell's level.
    show.cells.emplace_back(cell.get_component<engine::MeshRenderer>());
  }
}

/// A box model of `level` into `box`: body (mesh, spinner), spawn point, flap.
void BuildBox(Object& box, int level) {
  // The order in which these children are created matters: the station fetches the spawn point as
  // child 1, so Body must stay first and SpawnPoint second.
  Object& body = box.create_child("Body");
  auto& mesh = body.add_component<engine::SkinnedMeshRenderer>(std::vector<std::string>{"Pump"});
  mesh.mesh = "battery_box_" + std::to_string(level);
  // A low cabinet, a little wider at each level, so that it stands beside the hand rather than over it.
  mesh.set_local_bounds({{0, 0.45f, 0}, engine::Vec3{1.3f + 0.1f * float(level), 0.9f, 0.8f} * 0.5f});
  mesh.set_shared_material(Paint("Battery Box", kBoxColors[level]));
  body.create_child("Spinner").set_local_position({0, 0.6f, -0.55f});
  box.create_child("SpawnPoint").set_local_position({0, 1.2f, -0.6f});
  box.create_child("Flap").set_local_position({0, 1.1f, 0});
}

// The caller owns the returned template until it moves it into the resources.
std::unique_ptr<Object> BuildPiece(int level) {
  auto root = Object::make_template("BatteryPiece" + std::to_string(level));
  auto& sm = root->add_component<BatterySM::BatterySM>();
  Object& visual = root->create_child("Visual");
  auto& mesh = visual.add_component<engine::SkinnedMeshRenderer>(std::vector<std::string>{"Squash"});
  mesh.mesh = "battery_piece_" + std::to_string(level);
  // A small battery: a body in the level's colour with a dark cap.
  mesh.set_local_bounds({{0, 0.16f, 0}, {0.1f, 0.16f, 0.1f}});
  mesh.set_shared_material(Paint("Battery Piece", kPieceColors[level]));
  AddBlock(visual, "Cap", {0, 0.35f, 0}, {0.1f, 0.06f, 0.1f}, Paint("Battery Cap", {0.15f, 0.15f, 0.18f}));
  sm.myBlendShapes = &mesh;
  return root;
}
}  // namespace

void RegisterBatteryStations(engine::Resources& resources) {
  auto particle = Object::make_template("BatteryHitParticle");
  auto& ps = particle->add_component<engine::ParticleSystem>(0.5f);
  ps.start_lifetime = 0.5f;
  // Keeps the effect from starting by itself when an instance appears; it has to be played
  // explicitly.
  ps.play_on_awake = false;
  Object& hit = resources.add_template(kBatteryHitParticlePath, std::move(particle));

  std::vector<Object*> pieces, boxes;
  for (int level = 0; level < BatteryController::kLevels; ++level)
    pieces.push_back(
        &resources.add_template(kBatteryPiecePathPrefix + std::to_string(level), BuildPiece(level)));
  // Starts at 1 because the level 0 box is built inside the station itself.
  for (int level = 1; level < BatteryController::kLevels; ++level) {
    auto box = Object::make_template("BatteryBox" + std::to_string(level));
    BuildBox(*box, level);
    boxes.push_back(&resources.add_template(kBatteryBoxPathPrefix + std::to_string(level), std::move(box)));
  }

  auto root = Object::make_template("BatteryStation");
  // Raised by 1 with a height of 2, the trigger volume reaches from the station's base to y 2.
  root->add_component<engine::BoxCollider>(engine::Vec3{2, 2, 1}, engine::Vec3{0, 1, 0}).set_trigger(true);
  auto& station = root->add_component<BatteryController>();
  station.Data.batteryStaminaValue = {1, 2, 3, 4};
  station.Data.batteryEvolveValue = {10, 20, 30, 40};
  station.Data.batterySpawnRate = {1, 0.8f, 0.6f, 0.4f};
  station.particle = &hit;

  Object& box = root->create_child("Box");
  BuildBox(box, 0);
  station.currentBox = &box;
  // Child 1 is the SpawnPoint made by BuildBox.
  station.batterySpawnPoint = &box.child(1);
  // The station's own box goes in first and the templates for levels 1 and up follow, so the index
  // equals the level.
  station.energyBox.emplace_back(box);
  for (Object* b : boxes) station.energyBox.emplace_back(b);
  for (Object* p : pieces) station.eneryBattery.emplace_back(p);

  Object& slots = root->create_child("Slots");
  for (int i = 0; i < 3; ++i) {
    Object& slot = slots.create_child("Slot" + std::to_string(i));
    // The three slots lie at x -0.6, 0 and 0.6, in front of the cabinet.
    slot.set_local_position({-0.6f + 0.6f * static_cast<float>(i), 0.3f, -1.2f});
    station.batterySlotList.emplace_back(slot);
  }

  AddCells(*root, station);

  Object& canvas = AddWorldCanvas(*root, "Canvas", {0, 2.4f, 0}, {200, 30});
  station.fillImage = &AddFillBar(engine::create_ui_object(canvas, "ChargeBar", {200, 30}));

  // Moving root hands over ownership, so everything that uses root has to come before this.
  resources.add_template(kBatteryStationPath, std::move(root));
}

}  // namespace Ravelio::Content
