#pragma once
// The camera rig: virtual cameras that say where a camera should be, and a brain that puts the main
// camera there.
//
// Supported:
// - VirtualCamera, a component. It is live while it is enabled and its object is active in the
//   hierarchy (activating a camera object switches its virtual camera on). Its wanted placement:
//   position = follow's world position + follow_offset (a world-space offset) when `follow` is set and
//   alive, else its own object's world position; rotation = facing `look_at`'s world position +
//   look_offset (world up kept up) when `look_at` is set, alive and not at that point, else its own
//   object's world rotation
//   (so tweens on the virtual camera's object, such as a shake, come through).
// - CameraBrain, a per-engine service. At the end of every frame (after the after-frame hooks, the
//   destructions and any scene load) it places the camera object given to set_camera() at the wanted
//   placement of the live virtual camera with the highest priority; among equal priorities the one
//   switched on last wins. With no live virtual camera, or no camera object, it does nothing.
//   update() does the same at once.
//
// Not supported: blends between cameras (a switch is a cut), damping, lens settings, dead zones, noise.
#include <cstdint>
#include <vector>

#include "platform/engine.hpp"

namespace engine {

class VirtualCamera : public Component {
  ENGINE_COMPONENT(VirtualCamera)
 public:
  Ref<Object> follow;   ///< the object whose position the camera keeps, offset by follow_offset
  Ref<Object> look_at;  ///< the object the camera faces
  Vec3 follow_offset;   ///< world units, world axes
  Vec3 look_offset;     ///< the point faced, from look_at's position (world units, world axes)
  int priority = 10;    ///< the live camera with the highest priority drives the main camera

  /// Enabled and on an object active in the hierarchy.
  [[nodiscard]] bool live() const { return is_active_and_enabled(); }
  /// Where the camera should be (world position) and how it should turn (world rotation).
  [[nodiscard]] Vec3 wanted_position() const;
  [[nodiscard]] Quat wanted_rotation() const;
  /// When it was last switched on (larger is later; 0 before the first time).
  [[nodiscard]] std::uint64_t activation() const { return activation_; }

  void on_enable() override;
  void visit_refs(RefVisitor& v) override { v.all(follow, look_at); }

 private:
  std::uint64_t activation_ = 0;
};

class CameraBrain : public Service {
 public:
  static constexpr ServiceOrder kServiceOrder = ServiceOrder::CameraBrain;
 public:
  explicit CameraBrain(Engine& /*engine*/) {}

  /// The object that the brain places (the main camera); null stops placing.
  void set_camera(Object* camera) { camera_ = camera; }
  [[nodiscard]] Object* camera() const { return camera_.get(); }
  /// The live virtual camera that drives the main camera now, or null.
  [[nodiscard]] VirtualCamera* live_camera() const;
  /// Places the main camera now.
  void update();

  void end_of_frame() override { update(); }

  /// Called by VirtualCamera when it is switched on; returns its activation number.
  std::uint64_t add(VirtualCamera& camera);

 private:
  Ref<Object> camera_;
  mutable std::vector<Ref<VirtualCamera>> cameras_;  // every camera switched on so far (pruned lazily)
  std::uint64_t activations_ = 0;
};

}  // namespace engine
