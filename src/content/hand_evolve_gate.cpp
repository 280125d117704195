/*
 * Builds the template of a gate that beams can charge, along with its two particle effects, and
 * stores all three in the resources. The gate's HandController is wired with plain pointers to
 * parts of its own object tree and to the effect templates. The effects are therefore registered
 * first, and they must outlive the gate.
 */
#include "content/hand_evolve_gate.hpp"

#include "content/ui_parts.hpp"
#include "core/tags.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"
#include "player/hand_controller.hpp"

namespace Ravelio::Content {

namespace {
using engine::Object;

std::unique_ptr<Object> make_effect(const char* name, float duration) {
  auto root = Object::make_template(name);
  auto& ps = root->add_component<engine::ParticleSystem>(duration);
  // Nothing starts on its own when a copy appears; the code that uses the effect has to play it.
  ps.play_on_awake = false;
  return root;
}

engine::Text& make_label(Object& canvas, const char* name, engine::Vec2 at, const char* text) {
  return PlaceUi(canvas, name, {120, 80}, at).add_component<engine::Text>(text, 48);
}
}  // namespace

std::unique_ptr<Object> MakeHandEvolveGate(Object& smoke, Object& hit) {
  auto root = Object::make_template("HandEvolveGate");
  root->set_tag(Main::Tags::kHandEvolve);
  // The beam and pick-up handlers look for HandController on the touched collider's own object, so
  // the collider and the controller must both sit on the root. The box is 3 high and centred at
  // 1.5, so it reaches from 0 to 3 above the root.
  root->add_component<engine::BoxCollider>(engine::Vec3{3, 3, 0.5f}, engine::Vec3{0, 1.5f, 0})
      .set_trigger(true);
  auto& gate = root->add_component<HandController>();
  gate.particle = &smoke;
  gate.gatHit = &hit;

  Object& model = root->create_child("HandModel");
  model.set_local_position({0, 1.5f, 0.5f});
  auto& mesh = model.add_component<engine::SkinnedMeshRenderer>(std::vector<std::string>{"Charge"});
  mesh.mesh = "evolve_hand";
  gate.mesh = &mesh;

  Object& screw = root->create_child("ScrewTarget");
  screw.set_local_position({0, 1, -0.5f});
  gate.screwTargetMoveTR = &screw;
  Object& smoke_point = root->create_child("ParticlePoint");
  smoke_point.set_local_position({0, 3, 0});
  gate.particleTR = &smoke_point;

  Object& canvas_object = AddWorldCanvas(*root, "Canvas", {0, 3.6f, 0}, {100, 100});
  // Collecting the gate switches off the parent of image_CurrentGear. This group is that parent,
  // so only the icon disappears; with the icon directly on the canvas, the bar and labels would go
  // too.
  Object& icon_group = engine::create_ui_object(canvas_object, "IconGroup", {160, 160});
  Object& icon = engine::create_ui_object(icon_group, "Icon", {140, 140});
  gate.image_CurrentGear = &icon.add_component<engine::Image>("hand_0");
  gate.image_FillAmaount = &AddFillBar(PlaceUi(canvas_object, "Bar", {300, 40}, {0, -110}));
  gate.text_currentLvText = &make_label(canvas_object, "CurrentLv", {-200, -110}, "1");
  gate.text_targetLvText = &make_label(canvas_object, "TargetLv", {200, -110}, "2");
  gate.text_ExtraGearCount = &make_label(canvas_object, "ExtraGear", {0, 110}, "");
  return root;
}

void RegisterHandEvolveGate(engine::Resources& resources) {
  Object& smoke = resources.add_template(kHandEvolveSmokePath, make_effect("HandEvolveSmoke", 1.0f));
  Object& hit = resources.add_template(kHandEvolveHitPath, make_effect("HandEvolveHit", 0.5f));
  resources.add_template(kHandEvolveGatePath, MakeHandEvolveGate(smoke, hit));
}

}  // namespace Ravelio::Content
