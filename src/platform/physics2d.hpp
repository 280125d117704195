#pragma once
// 2D trigger volumes for user-interface elements: boxes and circles in the plane of the screen.
//
// Supported
// - BoxCollider2D and CircleCollider2D on objects; placed by the object's world x and y (its world
//   matrix restricted to the x-y plane: position, turn about z, scale in x and y). A volume is live
//   while its component is enabled and its object active in the hierarchy.
// - Enter, stay and exit events between two live 2D volumes on different objects when at least one
//   of them is a trigger and they overlap (touching counts). Both sides are told: every active and
//   enabled component of each volume's object that implements Trigger2DListener.
// - The same rules as the 3D volumes otherwise: events are computed in the physics step, then
//   delivered exits first, then enters, then stays, each in the order the pairs' volumes joined the
//   world (the earlier volume's first); before each enter or stay the pair is checked
//   again, so a volume disabled, deactivated, destroyed or made solid by a callback gets no further
//   events; an overlap ends with an exit for sides that heard its enter, for whatever reason (a
//   destroyed volume ends it silently).
// - A point query for hit tests.
//
// Not supported: bodies, contacts between solid 2D volumes, 2D rays, anchors of canvas layouts
// (the world position stands for the anchored position), depth: z is ignored.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/component.hpp"
#include "platform/engine.hpp"
#include "platform/math.hpp"

namespace engine {

class Physics2D;
class Collider2D;

/// Implemented by components that want the 2D trigger events of their object's volumes.
class Trigger2DListener {
 public:
  virtual ~Trigger2DListener() = default;
  virtual void on_trigger_enter_2d(Collider2D& /*other*/) {}
  virtual void on_trigger_stay_2d(Collider2D& /*other*/) {}
  virtual void on_trigger_exit_2d(Collider2D& /*other*/) {}
};

/// Base of the 2D volume components: BoxCollider2D or CircleCollider2D.
class Collider2D : public Component {
 public:
  ~Collider2D() override;
  [[nodiscard]] bool is_trigger() const { return trigger_; }
  void set_trigger(bool t) { trigger_ = t; }
  /// Offset from the object's position, in its local x-y units.
  [[nodiscard]] Vec2 offset() const { return offset_; }
  void set_offset(Vec2 o) { offset_ = o; }
  /// True if the world point (x, y) lies in the volume, at the object's current placement.
  [[nodiscard]] virtual bool contains(Vec2 world_point) const = 0;

  void on_enable() override;
  void on_disable() override;

 protected:
  Collider2D() = default;
  Collider2D(const Collider2D& other) : Component(other), trigger_(other.trigger_), offset_(other.offset_) {}

 private:
  friend class Physics2D;
  bool trigger_ = true;  // UI volumes are triggers unless made solid
  Vec2 offset_;
  Physics2D* physics_ = nullptr;
  std::uint32_t slot_ = 0xffffffffu;
};

/// A rectangle of `size` (local units), turned and scaled with the object in the x-y plane.
class BoxCollider2D final : public Collider2D {
  ENGINE_COMPONENT(BoxCollider2D)
 public:
  BoxCollider2D() = default;
  explicit BoxCollider2D(Vec2 size, Vec2 offset = {}) : size_(size) { set_offset(offset); }
  [[nodiscard]] Vec2 size() const { return size_; }
  void set_size(Vec2 s) { size_ = s; }
  [[nodiscard]] bool contains(Vec2 world_point) const override;

 private:
  Vec2 size_{1, 1};
};

/// A circle; its world radius is the radius times the larger of the object's x and y scale.
class CircleCollider2D final : public Collider2D {
  ENGINE_COMPONENT(CircleCollider2D)
 public:
  CircleCollider2D() = default;
  explicit CircleCollider2D(float radius, Vec2 offset = {}) : radius_(radius) { set_offset(offset); }
  [[nodiscard]] float radius() const { return radius_; }
  void set_radius(float r) { radius_ = r; }
  [[nodiscard]] bool contains(Vec2 world_point) const override;

 private:
  float radius_ = 0.5f;
};

/// The 2D trigger world of one engine: `engine.service<Physics2D>()` (or Physics2D::of(engine)).
class Physics2D final : public Service {
 public:
  static constexpr ServiceOrder kServiceOrder = ServiceOrder::Physics2D;
 public:
  explicit Physics2D(Engine& engine);
  ~Physics2D() override;
  Physics2D(const Physics2D&) = delete;
  Physics2D& operator=(const Physics2D&) = delete;
  static Physics2D& of(Engine& engine);

  /// Every live 2D volume that contains the world point (x, y), in no particular order. Transient.
  [[nodiscard]] std::vector<Collider2D*> overlap_point(Vec2 world_point) const;
  [[nodiscard]] std::size_t volume_count() const;
  [[nodiscard]] std::size_t pair_count() const;  ///< overlapping trigger pairs after the last step

  void physics_step(float fixed_dt) override;
  void before_scene_unload() override;

 private:
  friend class Collider2D;
  struct State;
  void add_volume(Collider2D& c);
  void remove_volume(Collider2D& c);
  std::unique_ptr<State> state_;
};

}  // namespace engine
