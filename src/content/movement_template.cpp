/*
 * Assembles the player character in code and builds a small scene round a copy of it.
 * MakeMovementTemplate puts the body, volume, agent and controller on the root, hangs two
 * skeletons of the same shape below it, one drawn and one physical, and then gives the controller
 * pointers to these parts. RegisterMovementTemplate stores the result in the resources, where
 * BuildMovementTestScene looks it up. The scene's joystick is made before the character, because
 * its address must be in the copied controller before the copy becomes active.
 */
#include "content/movement_template.hpp"

#include "content/ui_parts.hpp"
#include "core/tags.hpp"
#include "platform/camera.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

namespace Ravelio::Content {

namespace {
using engine::Object;
using engine::Vec3;
using Tools::Player::PlayerMovementController;

// One threshold switches Idle and Run: a Speed of 0.2 starts Run, 0.05 returns to Idle, and at
// exactly 0.1 neither condition holds, so the current state stays. Dead does not loop and is left
// only through Recover.
std::shared_ptr<const engine::AnimatorController> character_controller() {
  auto c = std::make_shared<engine::AnimatorController>();
  c->add_float("Speed");
  c->add_trigger("Die");
  c->add_trigger("Recover");
  c->add_state("Idle", 1.0f);
  c->add_state("Run", 0.8f);
  c->add_state("Dead", 1.2f, /*loop=*/false);
  c->add_transition("Idle", "Run").when_greater("Speed", 0.1f);
  c->add_transition("Run", "Idle").when_less("Speed", 0.1f);
  c->add_transition(engine::AnimatorController::kAnyState, "Dead").when_trigger("Die");
  c->add_transition("Dead", "Idle").when_trigger("Recover");
  return c;
}

// A small skeleton: Hips with Spine (and Head on it) and two legs. `physical` gives every bone a body and
// a volume (the ragdoll); otherwise bones carry the meshes (the animated model).
void add_skeleton(Object& root, bool physical) {
  struct Bone {
    const char* name;
    const char* parent;
    Vec3 at;
  };
  // Parents must stand before their children, since each parent is looked up by its path while the
  // skeleton grows. Positions are relative to the parent: Head sits 0.4 + 0.5 = 0.9 above Hips.
  static constexpr Bone kBones[] = {{"Hips", "", {0, 1, 0}},
                                    {"Spine", "Hips", {0, 0.4f, 0}},
                                    {"Head", "Hips/Spine", {0, 0.5f, 0}},
                                    {"LegL", "Hips", {-0.2f, -0.5f, 0}},
                                    {"LegR", "Hips", {0.2f, -0.5f, 0}}};
  for (const Bone& b : kBones) {
    Object* parent = *b.parent ? root.find(b.parent) : &root;
    Object& bone = parent->create_child(b.name);
    bone.set_local_position(b.at);
    if (physical) {
      // A kinematic body is not moved by gravity or forces, so the bones hold their pose until
      // this is switched off.
      bone.add_component<engine::Rigidbody>().set_kinematic(true);
      bone.add_component<engine::SphereCollider>(0.15f);
    } else {
      bone.add_component<engine::MeshRenderer>(std::string("character_") + b.name);
    }
  }
}
}  // namespace

std::unique_ptr<Object> MakeMovementTemplate() {
  auto root = Object::make_template("Player");
  root->set_tag(Main::Tags::kPlayer);
  auto& body = root->add_component<engine::Rigidbody>();
  body.set_kinematic(true);
  auto& volume = root->add_component<engine::CapsuleCollider>(0.4f, 1.8f);
  // Half of the 1.8 height, so the capsule reaches from the root's origin up to 1.8.
  volume.set_center({0, 0.9f, 0});
  volume.set_trigger(true);
  auto& agent = root->add_component<engine::NavMeshAgent>();
  auto& controller = root->add_component<PlayerMovementController>();

  Object& model = root->create_child("Model");
  auto& animator = model.add_component<engine::Animator>(character_controller());
  add_skeleton(model, false);
  Object& ragdoll = root->create_child("Ragdoll");
  add_skeleton(ragdoll, true);
  ragdoll.set_active(false);

  // These pointers lead to parts owned by the root. Returning the unique_ptr hands over ownership
  // without moving the objects, so they stay valid.
  controller.animator = &animator;
  controller.ragdoll = &ragdoll;
  controller.navMesh = &agent;
  controller.rb = &body;
  controller.playerCollider = &volume;
  return root;
}

void RegisterMovementTemplate(engine::Resources& resources) {
  resources.add_template(kMovementTemplate, MakeMovementTemplate());
}

PlayerMovementController& BuildMovementTestScene(engine::Engine& e, const MovementSceneOptions& options) {
  // A template already stored under this path is used as it is; registering happens only when the
  // lookup gives null.
  if (!e.resources().load_template(kMovementTemplate)) RegisterMovementTemplate(e.resources());

  Object& camera = e.create_object("Main Camera");
  camera.set_tag(std::string(engine::Camera::kMainCameraTag));
  camera.set_position({0, 10, -8});
  camera.set_rotation(engine::Quat::euler(50, 0, 0));
  camera.add_component<engine::Camera>();
  Object& ground = e.create_object("Ground");
  // The box is 1 thick and centred at -0.5, which puts its top face at y 0.
  ground.add_component<engine::BoxCollider>(Vec3{20, 1, 20}, Vec3{0, -0.5f, 0});

  Object& canvas = e.create_object("Canvas");
  canvas.add_component<engine::RectTransform>();
  canvas.add_component<engine::Canvas>();
  Object& stick_object = PlaceUi(canvas, "Joystick", {300, 300}, {0, -600});
  stick_object.add_component<engine::Image>("joystick");
  auto& stick = stick_object.add_component<engine::Joystick>();
  stick_object.set_active(false);

  // The copy is made under an inactive holder and configured there, so that its creation step (which
  // switches the navigation agent) already sees the options.
  Object& holder = e.create_object("Characters");
  holder.set_active(false);
  Object& copy = e.instantiate(*e.resources().load_template(kMovementTemplate), &holder);
  copy.set_name("Player");
  auto* controller = copy.get_component<PlayerMovementController>();
  controller->moveType = options.moveType;
  controller->moveWithPhsyics = options.moveWithPhsyics;
  controller->dieWithRagdoll = options.dieWithRagdoll;
  controller->limitWithNavmesh = options.limitWithNavmesh;
  controller->speed = options.speed;
  controller->joystick = &stick;
  holder.set_active(true);
  return *controller;
}

}  // namespace Ravelio::Content
