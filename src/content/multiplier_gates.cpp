/*
 * Builds the three gate templates through one routine, in which the gate kind chooses the root's
 * name, the starting data and whether there is a banner. BuildMultiplierGate fills the gate's data
 * and colours first, because the panel and banner take their colour from them, and then stores the
 * address of each visual part in the gate as it is made. RegisterMultiplierGates adds the particle
 * before the gates, since they all point to the registered object.
 */
#include "content/multiplier_gates.hpp"

#include "content/physics_layers.hpp"
#include "content/ui_parts.hpp"
#include "core/tags.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

namespace Ravelio::Content {

namespace {
using engine::Color;
using engine::Object;
using Gameplay::Gate::MultiplierGate;
using Gameplay::Gate::PowerType;

engine::Text& AddText(Object& canvas, const char* name, engine::Vec2 at, float size) {
  return PlaceUi(canvas, name, {300, 140}, at).add_component<engine::Text>("", size);
}

engine::UiGradient Gradient(Color from, Color to) {
  engine::UiGradient g;
  g.from = from;
  g.to = to;
  return g;
}

// Only the amount that belongs to the kind is filled in; the other amounts keep the defaults of
// ParameterData. A multi-damage gate starts locked instead of getting an amount.
MultiplierGate::ParameterData Defaults(PowerType type) {
  MultiplierGate::ParameterData d;
  d.Type = type;
  switch (type) {
    case PowerType::FIRERATE:
      d.FireRate = 10;
      break;
    case PowerType::RANGE:
      d.Range = 10;
      break;
    case PowerType::MULTIDAMAGE:
      d.isLock = true;
      break;
  }
  d.unlockThreshold = 10;  // so that a record may turn any gate into a multi-damage one
  d.MoveAmount = 1.5f;
  d.MoveTime = 1;
  return d;
}

// The names repeat the last part of the template paths, so a renamed path needs the same change
// here.
const char* RootName(PowerType type) {
  switch (type) {
    case PowerType::FIRERATE:
      return "FireRateGate";
    case PowerType::RANGE:
      return "RangeGate";
    default:
      return "MultiDamageGate";
  }
}
}  // namespace

std::unique_ptr<Object> BuildMultiplierGate(PowerType type, const Object& particle) {
  auto root = Object::make_template(RootName(type));
  root->set_layer(kTrackTriggerLayer);  // the entry volume: the beams hit the gate's hit volume
  // 3 high around y 1.5, so the volume stands on the root's origin.
  root->add_component<engine::BoxCollider>(engine::Vec3{3, 3, 0.2f}, engine::Vec3{0, 1.5f, 0})
      .set_trigger(true);
  auto& gate = root->add_component<MultiplierGate>();
  gate.Data = Defaults(type);
  gate.collorRed = {0.91f, 0.24f, 0.24f, 1};
  gate.collorGreen = {0.26f, 0.8f, 0.36f, 1};
  gate.collorGray = {0.55f, 0.55f, 0.58f, 1};
  gate.gradientRed = Gradient({0.75f, 1, 0.8f, 1}, Color::white());
  gate.gradientGreen = Gradient({1, 0.75f, 0.75f, 1}, Color::white());
  gate.gradientGray = Gradient({0.8f, 0.8f, 0.8f, 1}, Color::white());
  // The gate's field is a non-const pointer, hence the cast. The gate does not own the particle,
  // which must outlive it.
  gate.particle = const_cast<Object*>(&particle);

  Object& visual = root->create_child("Gate");
  // The stretch applies to everything below: the hit volume's height 2.5 becomes 3 and its centre
  // 1.25 becomes 1.5, the same span as the root's volume.
  visual.set_local_scale({1, 1.2f, 1});
  gate.gateTransform = &visual;

  Object& hit = visual.create_child("HitVolume");
  hit.set_tag(Main::Tags::kMultiplier);
  // In depth this covers z -0.4 to -0.2, while the root's volume starts at -0.1, so the two do not
  // overlap.
  hit.add_component<engine::BoxCollider>(engine::Vec3{3, 2.5f, 0.2f}, engine::Vec3{0, 1.25f, -0.3f})
      .set_trigger(true);

  Object& canvas = AddWorldCanvas(visual, "Canvas", {0, 1.25f, -0.05f}, {300, 250});

  Object& panel = engine::create_ui_object(canvas, "Panel", {300, 250});
  auto& image = panel.add_component<engine::ProceduralImage>();
  image.corner_radius = 24;
  image.set_color(gate.collorGreen);
  gate.gateImage = &image;
  gate.T_Level = &AddText(canvas, "Level", {0, 30}, 140);
  gate.T_Power = &AddText(canvas, "Power", {0, -80}, 60);

  gate.fillAmaount = &AddFillBar(PlaceUi(canvas, "Progress", {260, 30}, {0, -110}));

  Object& group = engine::create_ui_object(canvas, "MultiShootGroup", {300, 250});
  engine::create_ui_object(group, "Lock", {90, 90}).add_component<engine::Image>("lock");
  engine::create_ui_object(group, "Chain", {300, 40}).add_component<engine::Image>("chain");
  engine::create_ui_object(group, "Icon", {120, 120}).add_component<engine::Image>("multi_shoot");
  gate.multiShootGroup = &group;

  // A multi-damage gate leaves gateBanner unassigned here, so code using the banner has to allow
  // for that.
  if (type != PowerType::MULTIDAMAGE) {
    Object& banner = visual.create_child("Banner");
    banner.set_local_position({0, 2.7f, 0});
    auto& sprite = banner.add_component<engine::SpriteRenderer>("gate_banner");
    sprite.set_color(gate.collorGreen);
    gate.gateBanner = &sprite;
  }
  return root;
}

void RegisterMultiplierGates(engine::Resources& resources) {
  auto particle = Object::make_template("GateHitParticle");
  auto& ps = particle->add_component<engine::ParticleSystem>(0.5f);
  ps.start_lifetime = 0.5f;
  ps.play_on_awake = false;
  // The move empties the local pointer, so from here on the particle is reached through the
  // returned reference.
  Object& p = resources.add_template(kGateHitParticlePath, std::move(particle));
  resources.add_template(kFireRateGatePath, BuildMultiplierGate(PowerType::FIRERATE, p));
  resources.add_template(kRangeGatePath, BuildMultiplierGate(PowerType::RANGE, p));
  resources.add_template(kMultiDamageGatePath, BuildMultiplierGate(PowerType::MULTIDAMAGE, p));
}

}  // namespace Ravelio::Content
