/*
 * Steers a crowd of physics bodies by moving one centre object sideways and giving the bodies a
 * velocity towards it on each update. Finger movement changes only the centre; the members catch
 * up through physics. Spawning and despawning work on the end of one list, and the sideways limit
 * can depend on the crowd's rendered width, so crowd size also affects steering.
 */
#include "templates/crowd_controller.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "extensions/transform_plus.hpp"
#include "platform/error.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/random.hpp"
#include "platform/render.hpp"

namespace Ravelio::Tools::Player {

namespace {
using engine::Vec3;
using Extentions::TransformPlus;
}  // namespace

engine::Object& CrowdController::need(const engine::Ref<engine::Object>& ref, const char* field) const {
  if (!ref) throw engine::DataError("the crowd needs this object", field).in_record_named(object().name());
  return *ref;
}

float CrowdController::Clamp() const {
  float limit = clamp;
  if (autoClampWithCrowd) {
    float width = TransformPlus::GetBounds<engine::Renderer>(need(players, "players")).size().x;
    // Leaves half the crowd's width free on each side: a platform 10 wide and a crowd 4 wide give
    // 5 - 2 = 3.
    limit = platformWidth * 0.5f - width * 0.5f;
  }
  // A crowd wider than the platform would give a negative limit, and std::clamp needs its low
  // bound not above its high one. At 0 the centre is held in the middle.
  return std::max(limit, 0.0f);
}

void CrowdController::Clamp(float value) {
  clamp = value;
  // Read back through the getter, so the walls show the limit in force; with autoClampWithCrowd
  // on, that is not `value`.
  float limit = Clamp();
  engine::Object& left = need(leftWall, "leftWall");
  engine::Object& right = need(rightWall, "rightWall");
  left.set_local_position(TransformPlus::EditValues(left.local_position(), -limit));
  right.set_local_position(TransformPlus::EditValues(right.local_position(), limit));
}

void CrowdController::HandleCrowd(const engine::Finger& finger) {
  engine::Object& c = need(center, "center");
  float limit = Clamp();
  float x = c.local_position().x + finger.scaled_delta().x * sensitivity * time().delta_time;
  c.set_local_position(TransformPlus::EditValues(c.local_position(), std::clamp(x, -limit, limit)));
}

engine::Object& CrowdController::Spawn() {
  const engine::Object& member = need(crowdPlayer, "crowdPlayer");
  engine::Object& parent = need(players, "players");
  Vec3 spot =
      TransformPlus::GetBounds<engine::Renderer>(parent).center + engine::random::inside_unit_sphere();
  // The spot is a world point; members are placed in the crowd's own space.
  Vec3 local = parent.inverse_transform_point(spot);
  engine::Object& copy = engine()->instantiate(member, &parent);
  // The random height is dropped, so members start at height 0 in the crowd's space.
  copy.set_local_position({local.x, 0, local.z});
  copy.set_local_rotation(engine::Quat::identity());
  playerList.emplace_back(copy);
  return copy;
}

// Empty refs at the end are dropped first, so [A, B, empty] loses B instead of spending the call
// on the gap.
void CrowdController::DeSpawn() {
  while (!playerList.empty() && !playerList.back()) playerList.pop_back();
  if (playerList.empty()) {
    engine::log::info("GameOver");
    return;
  }
  // This refers to the object, not to the list entry, so it remains usable after pop_back.
  engine::Object& last = *playerList.back();
  playerList.pop_back();
  engine()->destroy(last);
}

void CrowdController::on_start() {
  for (auto [ref, field] :
       {std::pair{&crowdPlayer, "crowdPlayer"}, {&players, "players"}, {&center, "center"}})
    (void)need(*ref, field);
}

void CrowdController::on_update() {
  engine::Object& c = need(center, "center");
  engine::Object& parent = need(players, "players");
  Vec3 target = c.position();
  engine::Quat facing = engine::Quat::look_rotation(object().forward());
  for (engine::Rigidbody* body : parent.get_components_in_children<engine::Rigidbody>(false)) {
    // Speed falls with distance: with solidity 3, a body 2 units away gets speed 6, and at 1 unit
    // 3.
    body->set_velocity((target - body->position()) * solidity);
    body->object().set_rotation(facing);
  }
}

}  // namespace Ravelio::Tools::Player
