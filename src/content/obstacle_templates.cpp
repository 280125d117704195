/*
 * Builds the track pieces as templates: obstacles, the speed strip, pillars and the finish line.
 * Small helpers make the coloured material, the renderer with its bounds and the trigger collider,
 * and each Build function combines them with the controller or tag its piece needs.
 * RegisterObstacleTemplates then stores the results under their paths, the single pillar before
 * the generator that points to it.
 */
#include "content/obstacle_templates.hpp"

#include <string>
#include <utility>

#include "content/physics_layers.hpp"
#include "core/tags.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "track/pillar_generator.hpp"
#include "track/speed_modifier.hpp"

namespace Ravelio::Content {

namespace {
using engine::Color;
using engine::Object;
using engine::Vec3;

// Each call makes a new material, so changing the colour of one piece leaves the others alone.
std::shared_ptr<engine::Material> material(const char* name, Color color) {
  auto m = std::make_shared<engine::Material>(name);
  m->set_color(color);
  return m;
}

/// A renderer of `mesh` on `o` filling the box of `size` around `center`.
engine::MeshRenderer& add_mesh(Object& o, const char* mesh, Vec3 size, std::shared_ptr<engine::Material> m,
                               Vec3 center = {}) {
  auto& r = o.add_component<engine::MeshRenderer>(mesh);
  // Bounds take half sizes: a size of 6, 0.6, 0.6 is stored as 3, 0.3, 0.3 around the centre.
  r.set_local_bounds({center, size * 0.5f});
  r.set_shared_material(std::move(m));
  return r;
}

// Passes the arguments on to the collider's constructor and returns the concrete type, so callers
// can go on setting it up.
template <class C, class... Args>
C& add_trigger(Object& o, Args&&... args) {
  auto& c = o.add_component<C>(std::forward<Args>(args)...);
  c.set_trigger(true);
  return c;
}

const Color kSteel{0.62f, 0.64f, 0.68f};
const Color kHazard{0.95f, 0.45f, 0.1f};
}  // namespace

// The root's name and the switch both treat any type not listed as thorns, so a new obstacle type
// needs an entry in each.
std::unique_ptr<Object> BuildObstacle(ObstacleType type) {
  auto root = Object::make_template(type == ObstacleType::SYLINDIR  ? "CylinderObstacle"
                                    : type == ObstacleType::SAW     ? "SawObstacle"
                                    : type == ObstacleType::SAWLINE ? "SawLineObstacle"
                                                                    : "ThornObstacle");
  auto& controller = root->add_component<ObstacleController>();
  controller.Data.Type = type;

  switch (type) {
    case ObstacleType::SYLINDIR: {
      // A bar across the lane, half a unit above the floor, sweeping round its centre.
      Object& bar = root->create_child("Cylinder");
      bar.set_tag(Main::Tags::kObstacle);
      bar.set_local_position({0, 0.5f, 0});
      // Radius 0.3 and length 6 along x match the drawn bar. Centred at 0.5, it covers heights 0.2
      // to 0.8.
      add_trigger<engine::CapsuleCollider>(bar, 0.3f, 6.0f, 0);
      add_mesh(bar, "Cylinder", {6, 0.6f, 0.6f}, material("Obstacle Cylinder", kHazard));
      controller.cylindirTR = &bar;
      break;
    }
    case ObstacleType::SAW:
    case ObstacleType::SAWLINE: {
      // A blade of radius 1 standing across the track, its centre 0.31 below the floor.
      Object& saw = root->create_child("Saw");
      saw.set_tag(Main::Tags::kObstacle);
      // With radius 1 and its centre at -0.31, the blade rises 0.69 above the floor. The line
      // variant starts at x -1, inside the rail, which reaches from -1.2 to 1.2.
      saw.set_local_position({type == ObstacleType::SAWLINE ? -1.0f : 0.0f, -0.31f, 0});
      // Slightly smaller than the blade: half of 1.8 is 0.9, so the volume's top is at 0.59, 0.1
      // below the blade's.
      add_trigger<engine::BoxCollider>(saw, Vec3{1.8f, 1.8f, 0.2f});
      add_mesh(saw, "Saw", {2, 2, 0.1f}, material("Obstacle Saw", kSteel));
      controller.sawTR = &saw;
      if (type == ObstacleType::SAWLINE) {
        // The slot the saw runs in.
        Object& rail = root->create_child("Rail");
        // Added after the saw, because the moving part has to remain the first child.
        add_mesh(rail, "Cube", {2.4f, 0.02f, 0.3f}, material("Obstacle Rail", Color{0.15f, 0.15f, 0.17f}));
      }
      break;
    }
    default: {
      Object& thorns = root->create_child("Thorns");
      thorns.set_tag(Main::Tags::kObstacle);
      // Half the block's height of 0.6, so it rests on the floor. No part pointer is set in the
      // controller for this kind.
      thorns.set_local_position({0, 0.3f, 0});
      add_trigger<engine::BoxCollider>(thorns, Vec3{2, 0.6f, 1});
      add_mesh(thorns, "Thorns", {2, 0.6f, 1}, material("Obstacle Thorns", kSteel));
      break;
    }
  }
  return root;
}

std::unique_ptr<Object> BuildSpeedModifier() {
  auto root = Object::make_template("SpeedModifier");
  root->set_layer(kTrackTriggerLayer);
  add_trigger<engine::BoxCollider>(*root, Vec3{2, 0.5f, 4});
  auto m = material("Speed Strip", Color::white());
  m->set_shader("SpeedStrip");
  // Both colours are parameters of the strip's shader and separate from the material's own white.
  m->set_color("_Positive_Color", Color{0.2f, 0.85f, 0.3f});
  m->set_color("_Negative_Color", Color{0.9f, 0.2f, 0.2f});
  m->set_texture("_MainTex", "arrows");
  // The renderer sits on the same object as the modifier, which keeps a pointer to it.
  auto& renderer = add_mesh(*root, "Quad", {2, 0.02f, 4}, std::move(m));
  auto& modifier = root->add_component<SpeedModifier>();
  modifier.ModifierRenderer = &renderer;
  return root;
}

std::unique_ptr<Object> BuildPillar() {
  auto root = Object::make_template("Pillar");
  // A column 1 wide and 12 high standing on its origin; the generator widens it and sinks it.
  add_mesh(*root, "Cylinder", {1, 12, 1}, material("Pillar", Color{0.78f, 0.74f, 0.68f}), {0, 6, 0});
  return root;
}

std::unique_ptr<Object> BuildPillars(Object& pillar) {
  auto root = Object::make_template("Pillars");
  auto& generator = root->add_component<PillarGenerator>();
  // A plain pointer without ownership: the pillar must live as long as the generator and its
  // copies.
  generator.Pillar = &pillar;
  generator.treshold = 0.5f;
  generator.bounds = {2, 0, 80};
  return root;
}

std::unique_ptr<Object> BuildFinishLine() {
  auto root = Object::make_template("FinishLine");
  root->set_tag(Main::Tags::kFinish);
  root->set_layer(kTrackTriggerLayer);
  // 4 high around y 2, so the volume starts at the floor.
  add_trigger<engine::BoxCollider>(*root, Vec3{12, 4, 0.5f}, Vec3{0, 2, 0});
  Object& stripe = root->create_child("Stripe");
  // Lifted a little so that the stripe does not lie in the same plane as the floor and flicker.
  stripe.set_local_position({0, 0.01f, 0});
  auto m = material("Finish Stripe", Color::white());
  m->set_texture("_MainTex", "checker");
  // Twelve repeats over a width of 12 give one checker tile per unit.
  m->set_texture_scale("_MainTex", {12, 1});
  add_mesh(stripe, "Quad", {12, 0.02f, 1}, std::move(m));
  return root;
}

void RegisterObstacleTemplates(engine::Resources& resources) {
  resources.add_template(kCylinderObstaclePath, BuildObstacle(ObstacleType::SYLINDIR));
  resources.add_template(kSawObstaclePath, BuildObstacle(ObstacleType::SAW));
  resources.add_template(kSawLineObstaclePath, BuildObstacle(ObstacleType::SAWLINE));
  resources.add_template(kThornObstaclePath, BuildObstacle(ObstacleType::THRON));
  resources.add_template(kSpeedModifierPath, BuildSpeedModifier());
  // The generator needs the address of the stored pillar. Register both together: replacing the
  // pillar alone would leave the generator pointing at the earlier one.
  Object& pillar = resources.add_template(kPillarPath, BuildPillar());
  resources.add_template(kPillarsPath, BuildPillars(pillar));
  resources.add_template(kFinishLinePath, BuildFinishLine());
}

}  // namespace Ravelio::Content
