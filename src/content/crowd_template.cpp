/*
 * Assembles a member template and a crowd template that refers to it, and builds a small scene to
 * try them in. Registration puts the member in first, because the crowd stores the address of the
 * registered object. The scene builder registers them only when the crowd path does not load, then
 * copies the crowd, binds its finger input, spawns the members and clamps.
 */
#include "content/crowd_template.hpp"

#include "platform/camera.hpp"
#include "platform/input.hpp"
#include "platform/physics.hpp"
#include "platform/render.hpp"

namespace Ravelio::Content {

namespace {
using engine::Object;
using engine::Vec3;
using Tools::Player::CrowdController;

constexpr float kPlatformWidth = 7;
}  // namespace

std::unique_ptr<Object> MakeCrowdMemberTemplate() {
  auto member = Object::make_template("Crowd Member");
  // One unit wide and tall, standing on its origin.
  member->add_component<engine::MeshRenderer>("crowd_member")
      .set_local_bounds({{0, 0.5f, 0}, {0.5f, 0.5f, 0.5f}});
  auto& body = member->add_component<engine::Rigidbody>();
  body.set_use_gravity(false);
  member->add_component<engine::CapsuleCollider>(0.4f, 1.0f).set_center({0, 0.5f, 0});
  return member;
}

std::unique_ptr<Object> MakeCrowdTemplate(const Object& member) {
  auto root = Object::make_template("Crowd");
  auto& crowd = root->add_component<CrowdController>();
  Object& center = root->create_child("Center");
  Object& left = root->create_child("LeftWall");
  Object& right = root->create_child("RightWall");
  for (Object* wall : {&left, &right}) wall->add_component<engine::BoxCollider>(Vec3{0.2f, 2, 40});
  Object& players = root->create_child("Players");
  // The field is a mutable pointer while the parameter is const, hence the cast; nothing in this
  // function writes to the member.
  crowd.crowdPlayer = const_cast<Object*>(&member);
  crowd.center = &center;
  crowd.leftWall = &left;
  crowd.rightWall = &right;
  crowd.players = &players;
  crowd.platformWidth = kPlatformWidth;
  crowd.autoClampWithCrowd = true;
  // Half the platform to either side of the middle: 7 * 0.5 = 3.5 units.
  crowd.clamp = kPlatformWidth * 0.5f;
  return root;
}

void RegisterCrowdTemplates(engine::Resources& resources) {
  Object& member = resources.add_template(kCrowdMemberTemplate, MakeCrowdMemberTemplate());
  resources.add_template(kCrowdTemplate, MakeCrowdTemplate(member));
}

void BindCrowdInput(CrowdController& crowd) {
  // The callback holds a Ref instead of a plain reference and tests it on each event, so a finger
  // update that arrives after the crowd is gone does nothing.
  engine::Ref<CrowdController> target(crowd);
  crowd.engine()->service<engine::Input>().on_finger_update(crowd, [target](const engine::Finger& finger) {
    if (target) target->HandleCrowd(finger);
  });
}

CrowdController& BuildCrowdTestScene(engine::Engine& e, int members) {
  if (!e.resources().load_template(kCrowdTemplate)) RegisterCrowdTemplates(e.resources());

  Object& camera = e.create_object("Main Camera");
  camera.set_tag(std::string(engine::Camera::kMainCameraTag));
  camera.set_position({0, 8, -10});
  camera.set_rotation(engine::Quat::euler(30, 0, 0));
  camera.add_component<engine::Camera>();
  Object& platform = e.create_object("Platform");
  // With height 1 and its centre at y -0.5, the box has its top at y 0; along z it runs from 40 -
  // 50 = -10 to 90.
  platform.add_component<engine::BoxCollider>(Vec3{kPlatformWidth, 1, 100}, Vec3{0, -0.5f, 40});

  Object& copy = e.instantiate(*e.resources().load_template(kCrowdTemplate));
  copy.set_name("Crowd");
  auto& crowd = *copy.get_component<CrowdController>();
  BindCrowdInput(crowd);
  for (int i = 0; i < members; ++i) crowd.Spawn();
  crowd.Clamp(crowd.clamp);  // the walls follow the crowd as spawned
  return crowd;
}

}  // namespace Ravelio::Content
