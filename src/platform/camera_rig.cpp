/*
 * Turns the settings of virtual cameras into the placement of one camera object. Switching a
 * virtual camera on registers it with CameraBrain and stamps it with a growing number. Each update
 * picks a winner by priority, then by that number, and copies its wanted position and rotation.
 */
#include "platform/camera_rig.hpp"

#include <algorithm>

namespace engine {

// --- VirtualCamera ----------------------------------------------------------------------------

Vec3 VirtualCamera::wanted_position() const {
  if (Object* target = follow.get()) return target->position() + follow_offset;
  return object().position();
}

Quat VirtualCamera::wanted_rotation() const {
  if (Object* target = look_at.get()) {
    // Aims from the wanted position, not the object's own, so follow and look_at agree.
    Vec3 direction = target->position() + look_offset - wanted_position();
    if (direction.sqr_length() > 1e-12f) return Quat::look_rotation(direction, Vec3::up());
  }
  return object().rotation();
}

void VirtualCamera::on_enable() {
  if (Engine* e = engine()) activation_ = e->service<CameraBrain>().add(*this);
}

// --- CameraBrain ------------------------------------------------------------------------------

std::uint64_t CameraBrain::add(VirtualCamera& camera) {
  // A camera switched on again keeps its single entry but gets a new, higher number.
  if (std::find(cameras_.begin(), cameras_.end(), &camera) == cameras_.end()) cameras_.emplace_back(camera);
  return ++activations_;
}

VirtualCamera* CameraBrain::live_camera() const {
  // Pruning dead refs first lets the loop below use each pointer unchecked.
  cameras_.erase(
      std::remove_if(cameras_.begin(), cameras_.end(), [](const Ref<VirtualCamera>& r) { return !r; }),
      cameras_.end());
  VirtualCamera* best = nullptr;
  for (auto& ref : cameras_) {
    VirtualCamera* c = ref.get();
    if (!c->live()) continue;
    if (!best || c->priority > best->priority ||
        (c->priority == best->priority && c->activation() > best->activation()))
      best = c;
  }
  return best;
}

void CameraBrain::update() {
  Object* camera = camera_.get();
  if (!camera) return;
  VirtualCamera* live = live_camera();
  if (!live || &live->object() == camera) return;
  camera->set_position_and_rotation(live->wanted_position(), live->wanted_rotation());
}

}  // namespace engine
