#pragma once
// 3D physics: box, sphere and capsule volumes on scene objects, bodies, trigger and contact
// notifications, ray casts and sphere overlap queries.
//
// Sections: volumes | bodies | contacts and hits | the physics service.
//
// Supported
// - Volumes (BoxCollider, SphereCollider, CapsuleCollider): a local centre and size / radius / height
//   and axis, placed in the world through the object's position, rotation and scale. A volume is
//   live while its component is enabled and its object active in the hierarchy. Each is a trigger
//   or solid, switchable at any time.
// - Bodies (Rigidbody): kinematic or not, velocity, gravity on/off, forces in four modes plus a
//   constant force applied every step. A non-kinematic body moves its object; its solid volumes are
//   pushed out of solid volumes that are static or kinematic, and lose the velocity that points into
//   them. Kinematic bodies are moved by code only.
// - Queries: the nearest hit of a ray with a length limit; all volumes touching a sphere. Both with
//   a layer mask (bit n = object layer n) and triggers included unless asked. A ray cast without a
//   mask uses the default query layers and trigger setting (set_default_ray_mask /
//   set_default_ray_triggers; all layers and triggers included until the project sets them); a
//   sphere overlap without a mask looks at every layer.
// - Layer collisions: a matrix of which object layers meet (set_layer_collision; all pairs meet by
//   default). Volumes on layers that do not meet form no pair (no trigger or contact events) and do
//   not push each other out. The layers are read in every step, so moving an object to a layer that
//   does not meet the other side ends a running overlap like parting does (an exit to the sides
//   told of the enter).
//
// Not supported: rotation dynamics, friction, bounce, stacking (body against body is reported but
// not resolved), continuous collision (a fast body can pass through a thin volume within a step),
// skewed placements (a box under a rotated, non-uniformly scaled parent is treated as unskewed).
//
// The pair rule (which pairs of volumes are reported, to whom):
// 1. Two live volumes form a pair only if at least one of them belongs to a live body (a Rigidbody
//    on the volume's object or the nearest ancestor that has one), they do not belong to the same
//    body and their objects' layers meet. Volumes without a body are static: they meet bodies,
//    never each other, and are not tested against each other.
// 2. A pair with at least one trigger is a trigger pair: while the volumes overlap (touching
//    counts), on_volume_enter / stay / exit(other volume) go to BOTH sides, whichever of them is
//    the trigger. A pair of two solid volumes with at least one non-kinematic body is a contact
//    pair: on_contact_enter / stay / exit(contact) go to both sides while they overlap or lie
//    within contact_offset() of each other. Two solid volumes of kinematic bodies or a kinematic
//    and a static one raise nothing.
// 3. Each side is the volume's object and, if the volume sits below its body's object, the body's
//    object too; every active and enabled component of those objects is told, in component order.
// 4. Enter happens in the step in which the pair starts, stay in every following step, exit in the
//    step in which it ends, for whatever reason: the volumes part, a volume is disabled, its object
//    deactivated, its body removed, or a trigger pair becomes a pair of two solid volumes (a switch
//    between trigger and contact pair is an exit of the one and an enter of the other). Exits go
//    only to sides that were told of the enter, and only while the other volume still exists: an
//    overlap with a destroyed volume ends silently.
// 5. Physics computes, then tells: the step builds its exit, enter and stay lists (in that order of
//    delivery, so that leaving one volume and entering the next in the same step ends in the new
//    one's state), then delivers them. Before each enter or stay it checks the pair again: if a
//    callback has disabled, deactivated or destroyed one of the volumes, turned the pair's triggers
//    solid or moved an object to a layer that does not meet the other's, the event is dropped for
//    the sides not told yet, and they hear no exit either. So volumes that a callback turns solid
//    raise no further entry events, even those already listed in the same step. Changes made by
//    callbacks otherwise take effect in the next step.
// Consequences for the scene:
// - A solid volume still takes part in trigger pairs with trigger volumes (both sides are told), so
//   an object whose own volume was made solid keeps hearing the triggers it meets.
// - A runner moved by code (and whose volume may be turned solid) should be a kinematic body: a
//   non-kinematic one is pushed out of the solid volumes it runs into.
// - Volumes on descendants of a body report to the body's object as well: put volumes below a body
//   only where their events are wanted there.
//
// Placement and timing
// - The physics step (once per fixed step, after the physics-step hooks): bodies integrate, world
//   bounds of volumes whose objects moved are refreshed, penetrations are resolved, pairs are found,
//   then notifications are delivered.
// - Queries see the volumes as of the last refresh: every physics step, the first query of every
//   frame, and sync_transforms(). Volumes made or reshaped since are seen at once.
// - A ray that starts inside a volume does not report that volume (it leaves it unseen); it reports
//   the next volume that it enters.
// - Pointers returned by queries and passed to hooks are transient: valid until the next
//   destruction takes effect. Keep a Ref to hold on to them.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/component.hpp"
#include "platform/engine.hpp"
#include "platform/math.hpp"

namespace engine {

class Physics;
class Rigidbody;

/// One bit per object layer (bit n = layer n).
using LayerMask = std::uint32_t;
inline constexpr LayerMask kAllLayers = 0xffffffffu;
constexpr LayerMask layer_bit(int layer) { return LayerMask{1} << layer; }

/// Whether a query reports trigger volumes.
enum class Triggers { Include, Ignore };

// --- volumes ------------------------------------------------------------------------------------

enum class ShapeKind { Box, Sphere, Capsule };

/// Base of the volume components. Not used on its own: add a BoxCollider, SphereCollider or
/// CapsuleCollider.
class Collider : public Component {
 public:
  ~Collider() override;

  [[nodiscard]] virtual ShapeKind shape() const = 0;
  [[nodiscard]] bool is_trigger() const { return trigger_; }
  /// Switches between trigger and solid; takes effect for notifications at the next step.
  void set_trigger(bool trigger) { trigger_ = trigger; }
  /// Centre in the object's local space (world units before scale).
  [[nodiscard]] Vec3 center() const { return center_; }
  void set_center(Vec3 c);
  /// World axis-aligned box around the volume, as of the last refresh (zero size when not live).
  [[nodiscard]] Bounds bounds() const;
  /// The live body the volume belongs to (on its object or the nearest ancestor), or null.
  [[nodiscard]] Rigidbody* attached_body() const;

  void on_enable() override;
  void on_disable() override;

 protected:
  Collider() = default;
  Collider(const Collider& other);
  /// Tells the physics service that the shape's parameters changed.
  void reshaped();

 private:
  friend class Physics;
  bool trigger_ = false;
  Vec3 center_;
  Physics* physics_ = nullptr;  // set while registered
  std::uint32_t slot_ = 0xffffffffu;
};

/// A box of `size` (local units; scaled by the object) around the centre, turned with the object.
class BoxCollider final : public Collider {
  ENGINE_COMPONENT(BoxCollider)
 public:
  BoxCollider() = default;
  explicit BoxCollider(Vec3 size, Vec3 center = {}) : size_(size) { set_center(center); }
  [[nodiscard]] ShapeKind shape() const override { return ShapeKind::Box; }
  [[nodiscard]] Vec3 size() const { return size_; }
  void set_size(Vec3 s);

 private:
  Vec3 size_ = Vec3::one();
};

/// A sphere; its world radius is the radius times the largest of the object's scale factors.
class SphereCollider final : public Collider {
  ENGINE_COMPONENT(SphereCollider)
 public:
  SphereCollider() = default;
  explicit SphereCollider(float radius, Vec3 center = {}) : radius_(radius) { set_center(center); }
  [[nodiscard]] ShapeKind shape() const override { return ShapeKind::Sphere; }
  [[nodiscard]] float radius() const { return radius_; }
  void set_radius(float r);

 private:
  float radius_ = 0.5f;
};

/// A capsule along a local axis (0 x, 1 y, 2 z): `height` is the whole length, caps included (at
/// least 2 × radius; shorter is a sphere). The height scales with the object's scale along the
/// axis, the radius with the largest of the other two.
class CapsuleCollider final : public Collider {
  ENGINE_COMPONENT(CapsuleCollider)
 public:
  CapsuleCollider() = default;
  CapsuleCollider(float radius, float height, int direction = 1, Vec3 center = {})
      : radius_(radius), height_(height), direction_(direction) {
    set_center(center);
  }
  [[nodiscard]] ShapeKind shape() const override { return ShapeKind::Capsule; }
  [[nodiscard]] float radius() const { return radius_; }
  [[nodiscard]] float height() const { return height_; }
  [[nodiscard]] int direction() const { return direction_; }
  void set_radius(float r);
  void set_height(float h);
  void set_direction(int axis);  ///< 0 x, 1 y, 2 z

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

// --- bodies -------------------------------------------------------------------------------------

/// How add_force reads its vector (m = mass, dt = the step).
enum class ForceMode {
  Force,           ///< newtons over the next step: velocity += f / m × dt (the continuous-force mode)
  Acceleration,    ///< units/s² over the next step: velocity += a × dt
  Impulse,         ///< newton-seconds at the next step: velocity += f / m
  VelocityChange,  ///< units/s at the next step: velocity += v
};

/// A body: moves its object by its velocity (unless kinematic) and groups the volumes of its
/// object and descendants. Live while enabled and its object active.
class Rigidbody final : public Component {
  ENGINE_COMPONENT(Rigidbody)
 public:
  Rigidbody() = default;
  Rigidbody(const Rigidbody& other);
  ~Rigidbody() override;

  /// Kinematic bodies are moved by code only: no gravity, forces or velocity, never pushed out.
  [[nodiscard]] bool is_kinematic() const { return kinematic_; }
  void set_kinematic(bool k) { kinematic_ = k; }
  [[nodiscard]] bool use_gravity() const { return gravity_; }
  void set_use_gravity(bool g) { gravity_ = g; }
  [[nodiscard]] float mass() const { return mass_; }
  void set_mass(float kg);  ///< > 0; other values are refused with an error in the log
  /// Linear damping per second: velocity *= 1 / (1 + drag × dt) every step. Default 0.
  [[nodiscard]] float drag() const { return drag_; }
  void set_drag(float d) { drag_ = d < 0 ? 0 : d; }

  /// World units per second.
  [[nodiscard]] Vec3 velocity() const { return velocity_; }
  void set_velocity(Vec3 v) { velocity_ = v; }
  /// The object's world position; setting it moves the object now.
  [[nodiscard]] Vec3 position() const;
  void set_position(Vec3 world);

  /// Adds to the next step's change of velocity (see ForceMode). Ignored while kinematic.
  void add_force(Vec3 v, ForceMode mode = ForceMode::Force);
  /// A force (newtons) applied in every step until changed; zero by default.
  [[nodiscard]] Vec3 constant_force() const { return constant_force_; }
  void set_constant_force(Vec3 f) { constant_force_ = f; }

  void on_enable() override;
  void on_disable() override;

 private:
  friend class Physics;
  bool kinematic_ = false;
  bool gravity_ = true;
  float mass_ = 1;
  float drag_ = 0;
  Vec3 velocity_;
  Vec3 constant_force_;
  Vec3 pending_force_;         // Force, as newtons
  Vec3 pending_acceleration_;  // Acceleration
  Vec3 pending_delta_v_;       // Impulse / m + VelocityChange
  Physics* physics_ = nullptr;
};

// --- contacts and hits --------------------------------------------------------------------------

struct ContactPoint {
  Vec3 point;        ///< world position, between the two surfaces
  Vec3 normal;       ///< unit, from the other volume towards this side's volume
  float separation;  ///< distance between the surfaces; negative while they overlap
};

/// What a contact hook receives, seen from the side that is told. Transient: valid during the call.
struct Contact {
  Collider* collider = nullptr;        ///< this side's volume
  Collider* other_collider = nullptr;  ///< the other side's volume
  Rigidbody* other_body = nullptr;     ///< the other volume's body; null for a static volume
  Vec3 relative_velocity;              ///< this side's body velocity minus the other's
  std::array<ContactPoint, 4> points{};
  int point_count = 0;  ///< 0 in exit events
  [[nodiscard]] Object& other_object() const { return other_collider->object(); }
};

/// The nearest hit of a ray.
struct RayHit {
  Collider* collider = nullptr;
  Vec3 point;          ///< where the ray enters the volume
  Vec3 normal;         ///< unit surface normal there
  float distance = 0;  ///< from the ray's origin, world units
};

// --- the physics service ------------------------------------------------------------------------

/// The 3D physics world of one engine: `engine.service<Physics>()` (or Physics::of(engine)).
class Physics final : public Service {
 public:
  static constexpr ServiceOrder kServiceOrder = ServiceOrder::Physics;
 public:
  explicit Physics(Engine& engine);
  ~Physics() override;
  Physics(const Physics&) = delete;
  Physics& operator=(const Physics&) = delete;
  static Physics& of(Engine& engine);

  // --- settings ---
  /// World units / s²; default (0, -9.81, 0).
  [[nodiscard]] Vec3 gravity() const;
  void set_gravity(Vec3 g);
  /// Solid volumes this close (world units) are in contact; default 0.01.
  [[nodiscard]] float contact_offset() const;
  void set_contact_offset(float d);

  /// Whether volumes on object layers `a` and `b` (0..31) meet; default true for every pair.
  [[nodiscard]] bool layers_collide(int a, int b) const;
  /// Sets whether layers `a` and `b` meet (both ways). Layers outside 0..31 are refused with an error
  /// in the log. Takes effect at the next step (and for events still to be delivered in this one).
  void set_layer_collision(int a, int b, bool collide);
  /// The layers and trigger setting of a ray cast without a mask; default kAllLayers, Include.
  [[nodiscard]] LayerMask default_ray_mask() const;
  void set_default_ray_mask(LayerMask mask);
  [[nodiscard]] Triggers default_ray_triggers() const;
  void set_default_ray_triggers(Triggers triggers);

  // --- queries ---
  /// The nearest volume that a ray from `origin` along `direction` (need not be unit) meets within
  /// `max_distance`, among live volumes on layers in `mask`; none if it meets nothing. Volumes that
  /// contain the origin are not reported.
  [[nodiscard]] std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float max_distance, LayerMask mask,
                                              Triggers triggers = Triggers::Include);
  /// The same on the default query layers, with the default trigger setting.
  [[nodiscard]] std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float max_distance);
  /// Every live volume on a layer in `mask` that touches the sphere, in no particular order.
  [[nodiscard]] std::vector<Collider*> overlap_sphere(Vec3 center, float radius, LayerMask mask = kAllLayers,
                                                      Triggers triggers = Triggers::Include);
  /// The same into `out` (cleared first), without allocating once `out` has grown; returns the count.
  std::size_t overlap_sphere(Vec3 center, float radius, std::vector<Collider*>& out,
                             LayerMask mask = kAllLayers, Triggers triggers = Triggers::Include);
  /// Refreshes the world placement of every volume now (queries otherwise refresh once a frame).
  void sync_transforms();

  // --- introspection (tests, debug views) ---
  [[nodiscard]] std::size_t volume_count() const;  ///< live volumes
  [[nodiscard]] std::size_t pair_count() const;    ///< trigger and contact pairs after the last step

  // --- engine phases ---
  void physics_step(float fixed_dt) override;
  void before_scene_unload() override;

 private:
  friend class Collider;
  friend class Rigidbody;
  struct State;
  void add_volume(Collider& c);
  void remove_volume(Collider& c);
  void reshape_volume(Collider& c);
  void add_body(Rigidbody& b);
  void remove_body(Rigidbody& b);
  std::unique_ptr<State> state_;
};

}  // namespace engine
