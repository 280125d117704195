#include "content/battery_stations.hpp"

#include <string>

#include "content/ui_parts.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "track/battery_controller.hpp"
#include "track/battery_sm.hpp"

namespace Ravelio::Content {

namespace {
using engine::Object;

/// A box model of `level` into `box`: body (mesh, spinner), spawn point, flap.
void BuildBox(Object& box, int level) {
  Object& body = box.create_child("Body");
  auto& mesh = body.add_component<engine::SkinnedMeshRenderer>(std::vector<std::string>{"Pump"});
  mesh.mesh = "battery_box_" + std::to_string(level);
  body.create_child("Spinner").set_local_position({0, 0.6f, -0.55f});
  box.create_child("SpawnPoint").set_local_position({0, 1.2f, -0.6f});
  box.create_child("Flap").set_local_position({0, 1.1f, 0});
}

std::unique_ptr<Object> BuildPiece(int level) {
  auto root = Object::make_template("BatteryPiece" + std::to_string(level));
  auto& sm = root->add_component<BatterySM::BatterySM>();
  Object& visual = root->create_child("Visual");
  auto& mesh = visual.add_component<engine::SkinnedMeshRenderer>(std::vector<std::string>{"Squash"});
  mesh.mesh = "battery_piece_" + std::to_string(level);
  sm.myBlendShapes = &mesh;
  return root;
}
}  // namespace

void RegisterBatteryStations(engine::Resources& resources) {
  auto particle = Object::make_template("BatteryHitParticle");
  auto& ps = particle->add_component<engine::ParticleSystem>(0.5f);
  ps.start_lifetime = 0.5f;
  ps.play_on_awake = false;
  Object& hit = resources.add_template(kBatteryHitParticlePath, std::move(particle));

  std::vector<Object*> pieces, boxes;
  for (int level = 0; level < BatteryController::kLevels; ++level)
    pieces.push_back(
        &resources.add_template(kBatteryPiecePathPrefix + std::to_string(level), BuildPiece(level)));
  for (int level = 1; level < BatteryController::kLevels; ++level) {
    auto box = Object::make_template("BatteryBox" + std::to_string(level));
    BuildBox(*box, level);
    boxes.push_back(&resources.add_template(kBatteryBoxPathPrefix + std::to_string(level), std::move(box)));
  }

  auto root = Object::make_template("BatteryStation");
  root->add_component<engine::BoxCollider>(engine::Vec3{2, 2, 1}, engine::Vec3{0, 1, 0}).set_trigger(true);
  auto& station = root->add_component<BatteryController>();
  station.Data.batteryStaminaValue = {1, 2, 3, 4};
  station.Data.batteryEvolveValue = {10, 20, 30, 40};
  station.Data.batterySpawnRate = {1, 0.8f, 0.6f, 0.4f};
  station.particle = &hit;

  Object& box = root->create_child("Box");
  BuildBox(box, 0);
  station.currentBox = &box;
  station.batterySpawnPoint = &box.child(1);
  station.energyBox.emplace_back(box);
  for (Object* b : boxes) station.energyBox.emplace_back(b);
  for (Object* p : pieces) station.eneryBattery.emplace_back(p);

  Object& slots = root->create_child("Slots");
  for (int i = 0; i < 3; ++i) {
    Object& slot = slots.create_child("Slot" + std::to_string(i));
    slot.set_local_position({-0.6f + 0.6f * static_cast<float>(i), 0.3f, -1.2f});
    station.batterySlotList.emplace_back(slot);
  }

  Object& canvas = AddWorldCanvas(*root, "Canvas", {0, 2.4f, 0}, {200, 30});
  station.fillImage = &AddFillBar(engine::create_ui_object(canvas, "ChargeBar", {200, 30}));

  resources.add_template(kBatteryStationPath, std::move(root));
}

}  // namespace Ravelio::Content
