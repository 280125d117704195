#include "content/hand_rig.hpp"

#include <algorithm>
#include <string>

#include "content/hand_contacts.hpp"
#include "content/physics_layers.hpp"
#include "content/shapes.hpp"
#include "content/ui_parts.hpp"
#include "core/tags.hpp"
#include "platform/camera_rig.hpp"
#include "platform/input.hpp"
#include "platform/physics.hpp"
#include "platform/ui.hpp"
#include "player/electric.hpp"
#include "player/hand_ac.hpp"
#include "player/player_controller_sm.hpp"

namespace Ravelio::Content {

namespace {
using engine::Object;
using engine::Vec3;

// The shooting clip: one second at speed 1, the beams switched on early in the swing.
constexpr float kShootClipLength = 1.0f;
constexpr float kShootEnableTime = 0.25f;
constexpr float kShootDisableTime = 0.75f;
constexpr float kEmitterSpacing = 0.3f;  // world units between neighbouring beam emitters

// Skin (or glove) colours of the six hand models, from a bare hand to a golden king's.
const engine::Color kHandColors[kHandModelCount] = {
    {0.98f, 0.78f, 0.62f}, {0.95f, 0.66f, 0.45f}, {0.95f, 0.55f, 0.2f},
    {0.3f, 0.62f, 0.95f},  {0.62f, 0.4f, 0.95f},  {1.0f, 0.8f, 0.2f},
};

// The drawn hand of a model: the palm is the model's own mesh, with a cuff, four fingers and a thumb
// as shapes, and a socket under each stone slot. It widens with its slots and grows with its level.
void dress_model(Object& model, engine::SkinnedMeshRenderer& palm_mesh, int level, int slots) {
  // A little larger than life: the hand is the clearest thing on the road.
  const float grow = 1.3f + 0.08f * float(level);
  const float width = std::max(0.95f, 0.3f * float(slots) + 0.25f) * grow;
  auto skin = Paint("Hand Skin", kHandColors[level]);
  palm_mesh.set_shared_material(skin);
  palm_mesh.set_local_bounds({{0, 0.3f, 0.1f}, Vec3{width, 0.28f, 0.8f * grow} * 0.5f});

  Object& shape = model.create_child("Shape");
  AddBlock(shape, "Cuff", {0, 0.28f, -0.45f * grow}, {0.7f * width, 0.34f, 0.45f},
           Paint("Hand Cuff", {0.2f, 0.24f, 0.35f}));
  constexpr float kFingerLengths[] = {0.42f, 0.55f, 0.5f, 0.38f};
  for (int i = 0; i < 4; ++i) {
    const float length = kFingerLengths[i] * grow;
    const float x = (float(i) - 1.5f) * width / 4.3f;
    AddBlock(shape, "Finger" + std::to_string(i), {x, 0.3f, 0.5f * grow + length * 0.5f - 0.02f},
             {0.17f * grow, 0.2f, length}, skin, {-8, 0, 0});
  }
  AddBlock(shape, "Thumb", {width * 0.5f + 0.1f, 0.28f, 0.2f * grow}, {0.19f * grow, 0.2f, 0.48f * grow},
           skin, {0, 35, 0});
}

Object& make_model(Object& parent, int level,
                   const std::shared_ptr<const engine::AnimatorController>& controller, Object& beam_hit) {
  Object& model = parent.create_child("Hand_" + std::to_string(level));
  auto& palm = model.add_component<engine::SkinnedMeshRenderer>();
  palm.mesh = "hand_" + std::to_string(level);
  model.add_component<engine::Animator>(controller);
  model.add_component<PlayerController::HandAC>();

  const int slots = kHandSlotCounts[level];
  const bool king = level >= 4;  // the two top models carry a king slot as their last one
  Object& emitters = model.create_child("Emitters");
  Object& slot_group = model.create_child("Slots");
  Object& wrist = model.create_child("Wrist");
  wrist.set_local_position({0, 0.2f, 0});
  wrist.create_child("Attach");
  for (int i = 0; i < slots; ++i) {
    const bool is_king = king && i == slots - 1;
    // Slots fill from the outside in, alternating sides: the main beam (slot 0) and the first
    // collected stone's beam (slot 1) stand on either side of the middle, so that a hand centred on
    // the seam of two capsules shoots both and none of its first beams runs along the seam.
    const float rank = float(slots - 1) * 0.5f - float(i / 2);
    const float x = (i % 2 == 0 ? -rank : rank) * kEmitterSpacing;
    Object& emitter = emitters.create_child(is_king ? "KingSlot" : "Laser_" + std::to_string(i));
    emitter.set_local_position({x, 0.5f, 0.6f});
    auto& line = emitter.add_component<engine::LineRenderer>();
    line.use_world_space = false;
    line.set_position_count(2);
    auto& beam = emitter.add_component<Electric>();
    beam.hitParticle = &beam_hit;
    beam.transformPointA = &emitter.create_child("PointA");
    beam.transformPointB = &emitter.create_child("PointB");
    emitter.set_active(false);

    Object& holder = slot_group.create_child("SlotHolder_" + std::to_string(i));
    holder.set_local_position({x, 0.45f, 0.3f});
    holder.create_child(is_king ? "KingSlot" : "Slot_" + std::to_string(i));
    // The socket a stone sits in (after the slot: the slot is the holder's first child).
    AddRod(holder, "Socket", {0, -0.02f, 0}, is_king ? 0.3f : 0.24f, 0.05f,
           Paint("Hand Socket",
                 is_king ? engine::Color{0.85f, 0.65f, 0.1f} : engine::Color{0.25f, 0.22f, 0.3f}));
  }
  // After emitters, slots and wrist: those are the model's first children.
  dress_model(model, palm, level, slots);
  return model;
}

// The road the hand runs on: 7 units wide around the track's middle, from behind the start to past
// the finish area, with a kerb on each side (the left one is the ground strip).
constexpr float kRoadWidth = 7;
constexpr float kRoadStart = -30;
constexpr float kRoadLength = 520;

void MakeRoad(Object& root) {
  Object& road = root.create_child("Road");
  AddBlock(road, "Asphalt", {0, -0.04f, kRoadStart + kRoadLength * 0.5f}, {kRoadWidth, 0.06f, kRoadLength},
           Paint("Road", {0.33f, 0.35f, 0.4f}));
  AddBlock(road, "KerbRight", {kRoadWidth * 0.5f, 0.03f, kRoadStart + kRoadLength * 0.5f},
           {0.2f, 0.08f, kRoadLength}, Paint("Road Kerb", engine::Color::white()));
}

Object& make_camera(Object& parent, const char* name, Vec3 offset, int priority) {
  Object& camera = parent.create_child(name);
  auto& rig = camera.add_component<engine::VirtualCamera>();
  rig.follow_offset = offset;
  rig.priority = priority;
  return camera;
}
}  // namespace

std::shared_ptr<const engine::AnimatorController> HandModelController() {
  auto c = std::make_shared<engine::AnimatorController>();
  c->add_state("Idle", 1.0f);
  auto& shoot = c->add_state("Shoot", kShootClipLength);
  shoot.speed_parameter = "fireSpeed";
  shoot.clip.add_event(kShootEnableTime, "ShootEnable");
  shoot.clip.add_event(kShootDisableTime, "ShootDisable");
  c->add_float("fireSpeed", 1);
  c->add_trigger("isIdle");
  c->add_trigger("isShoot");
  c->add_trigger("isRotate");
  c->add_transition("Idle", "Shoot").when_trigger("isShoot");
  c->add_transition("Shoot", "Idle").when_trigger("isIdle");
  return c;
}

std::shared_ptr<const engine::AnimatorController> HandParentController() {
  auto c = std::make_shared<engine::AnimatorController>();
  c->add_state("Idle", 1.0f);
  c->add_state("Rotate", 0.5f, false);
  c->add_trigger("isRotate");
  auto& spin = c->add_transition(engine::AnimatorController::kAnyState, "Rotate").when_trigger("isRotate");
  spin.can_transition_to_self = true;
  c->add_transition("Rotate", "Idle").after(1.0f);
  return c;
}

std::unique_ptr<Object> MakeDollarBlast() {
  auto root = Object::make_template("DollarBlast");
  // Gold pieces: the money a broken capsule pays out.
  root->add_component<engine::ParticleSystem>(1.0f).set_shared_material(
      Paint("Dollar Blast", {1, 0.8f, 0.15f}));
  return root;
}

std::unique_ptr<Object> MakeBeamHit() {
  auto root = Object::make_template("BeamHit");
  root->add_component<engine::ParticleSystem>(0.5f).play_on_awake = false;
  return root;
}

std::unique_ptr<Object> MakeMoneyText() {
  auto root = Object::make_template("TextMoney");
  root->add_component<engine::RectTransform>().set_size({260, 90});
  root->add_component<engine::Text>("+0$", 64).set_color({73 / 255.0f, 185 / 255.0f, 0, 1});
  PlaceUi(*root, "Icon", {80, 80}, {-150, 0}).add_component<engine::Image>("dollar");
  return root;
}

std::unique_ptr<Object> MakeHandRig(Object& dollar_blast, Object& money_text, Object& beam_hit) {
  auto root = Object::make_template("HandRig");

  Object& player = root->create_child("Player");
  player.set_tag(Main::Tags::kPlayer);
  player.set_layer(kHandLayer);
  player.set_local_position({0, 0, 0});
  auto& hand = player.add_component<PlayerController::PlayerControllerSM>();
  FillHandContacts(hand.contacts);
  player.add_component<engine::TouchInput>();
  player.add_component<engine::BoxCollider>(Vec3{1, 1.5f, 1}, Vec3{0, 0.75f, 0}).set_trigger(true);
  player.add_component<engine::Rigidbody>().set_kinematic(true);
  hand.minSwipeClamp = -3;
  hand.maxSwipeClamp = 3;
  hand.sensivity = 4.5f;  // a third of the screen's width steers one lane (1.5 units)
  hand.moveSpeed = 2;
  hand.handEvolveGateIncraseValuePower = 1;
  hand.fireRate = 1;
  hand.fireRange = 10;
  hand.dollarBlastParticle = &dollar_blast;
  hand.text_Money = &money_text;

  Object& hand_parent = player.create_child("HandParent");
  hand.handParentAC = &hand_parent.add_component<engine::Animator>(HandParentController());
  const auto model_controller = HandModelController();
  for (int level = 0; level < kHandModelCount; ++level) {
    Object& model = make_model(hand_parent, level, model_controller, beam_hit);
    hand.handObjects.emplace_back(&model);
    if (level == 0) {
      model.set_local_scale({-1, 1, 1});
    } else {
      model.set_local_scale(Vec3::zero());
      model.set_active(false);
    }
  }
  // The starting model is in use from the first frame.
  Object& first = *hand.handObjects.front();
  hand.currentHand = &first;
  hand.currentHandIndex = 0;
  hand.myRightHandAC = first.get_component<engine::Animator>();
  for (auto& emitter : first.child(0).children()) hand.laserHands.emplace_back(emitter.get());
  for (auto& holder : first.child(1).children()) hand.stoneSlots.emplace_back(&holder->child(0));

  Object& cameras = root->create_child("Cameras");
  // Behind and above the hand, looking ahead along the road: a portrait screen shows the hand in its
  // lower third and the next gates and obstacles above it.
  Object& follow = make_camera(cameras, "FollowCamera", {0, 7, -9}, 10);
  follow.get_component<engine::VirtualCamera>()->follow = &player;
  // The follow camera looks down at the hand and the track ahead (it only keeps the hand's position).
  follow.set_local_rotation(engine::Quat::euler(26, 0, 0));
  Object& finish = make_camera(cameras, "FinishCamera", {0, 10, -6}, 20);
  // The finish camera faces a point ahead of the hand, so the capsule rows it is about to reach fill
  // the middle of the screen rather than its top edge.
  finish.get_component<engine::VirtualCamera>()->look_offset = {0, 0, 5};
  finish.set_active(false);
  hand.mainPlayerFollowCamera = &follow;
  hand.finishCamera = &finish;
  hand.allCameras = {&follow, &finish};

  // The ground strip sits alone under its own parent, apart from the level loader's parent.
  Object& ground = root->create_child("LevelGround");
  Object& side = ground.create_child("GroundSide");
  side.add_component<engine::MeshRenderer>("ground_side");
  side.set_local_position({-3, 0, 0});
  // The strip is the road's left kerb.
  side.get_component<engine::MeshRenderer>()->set_local_bounds(
      {{-0.5f, 0.03f, kRoadStart + kRoadLength * 0.5f}, Vec3{0.2f, 0.08f, kRoadLength} * 0.5f});
  side.get_component<engine::MeshRenderer>()->set_shared_material(Paint("Road Kerb", engine::Color::white()));
  hand.levelParent = &ground;
  MakeRoad(*root);
  return root;
}

void RegisterHandRig(engine::Resources& resources) {
  Object& blast = resources.add_template(kDollarBlastPath, MakeDollarBlast());
  Object& text = resources.add_template(kMoneyTextPath, MakeMoneyText());
  Object& hit = resources.add_template(kBeamHitPath, MakeBeamHit());
  resources.add_template(kHandRigPath, MakeHandRig(blast, text, hit));
}

Object& PlaceHandRig(engine::Engine& e, Object* main_camera) {
  if (!e.resources().load_template(kHandRigPath)) RegisterHandRig(e.resources());
  Object* rig = e.resources().load_template(kHandRigPath);
  Object& copy = e.instantiate(*rig);
  copy.set_name("HandRig");
  e.service<engine::CameraBrain>().set_camera(main_camera);
  return copy;
}

}  // namespace Ravelio::Content
