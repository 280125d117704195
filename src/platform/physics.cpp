// Physics service: first cut of the contract; the world itself follows.
#include "platform/physics.hpp"

#include "platform/engine.hpp"
#include "platform/log.hpp"

namespace engine {

struct Physics::State {
  Engine* engine = nullptr;
  Vec3 gravity{0, -9.81f, 0};
  float contact_offset = 0.01f;
};

Collider::~Collider() {
  if (physics_) physics_->remove_volume(*this);
}
Collider::Collider(const Collider& other) : Component(other), trigger_(other.trigger_), center_(other.center_) {}
void Collider::set_center(Vec3 c) {
  center_ = c;
  reshaped();
}
void Collider::reshaped() {
  if (physics_) physics_->reshape_volume(*this);
}
Bounds Collider::bounds() const { return {}; }
Rigidbody* Collider::attached_body() const { return nullptr; }
void Collider::on_enable() { Physics::of(*engine()).add_volume(*this); }
void Collider::on_disable() {
  if (physics_) physics_->remove_volume(*this);
}
void BoxCollider::set_size(Vec3 s) {
  size_ = s;
  reshaped();
}
void SphereCollider::set_radius(float r) {
  radius_ = r;
  reshaped();
}
void CapsuleCollider::set_radius(float r) {
  radius_ = r;
  reshaped();
}
void CapsuleCollider::set_height(float h) {
  height_ = h;
  reshaped();
}
void CapsuleCollider::set_direction(int axis) {
  direction_ = axis;
  reshaped();
}

Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o), kinematic_(o.kinematic_), gravity_(o.gravity_), mass_(o.mass_), drag_(o.drag_),
      velocity_(o.velocity_), constant_force_(o.constant_force_) {}
Rigidbody::~Rigidbody() {
  if (physics_) physics_->remove_body(*this);
}
void Rigidbody::set_mass(float kg) {
  if (!(kg > 0)) {
    log::error("Rigidbody: mass must be > 0");
    return;
  }
  mass_ = kg;
}
Vec3 Rigidbody::position() const { return object().position(); }
void Rigidbody::set_position(Vec3 world) { object().set_position(world); }
void Rigidbody::add_force(Vec3, ForceMode) {}
void Rigidbody::on_enable() { Physics::of(*engine()).add_body(*this); }
void Rigidbody::on_disable() {
  if (physics_) physics_->remove_body(*this);
}

Physics::Physics(Engine& engine) : state_(std::make_unique<State>()) { state_->engine = &engine; }
Physics::~Physics() = default;
Physics& Physics::of(Engine& engine) { return engine.service<Physics>(); }
Vec3 Physics::gravity() const { return state_->gravity; }
void Physics::set_gravity(Vec3 g) { state_->gravity = g; }
float Physics::contact_offset() const { return state_->contact_offset; }
void Physics::set_contact_offset(float d) { state_->contact_offset = d; }
std::optional<RayHit> Physics::raycast(Vec3, Vec3, float, LayerMask, Triggers) { return std::nullopt; }
std::vector<Collider*> Physics::overlap_sphere(Vec3, float, LayerMask, Triggers) { return {}; }
std::size_t Physics::overlap_sphere(Vec3, float, std::vector<Collider*>& out, LayerMask, Triggers) {
  out.clear();
  return 0;
}
void Physics::sync_transforms() {}
std::size_t Physics::volume_count() const { return 0; }
std::size_t Physics::pair_count() const { return 0; }
void Physics::physics_step(float) {}
void Physics::before_scene_unload() {}
void Physics::add_volume(Collider& c) { c.physics_ = this; }
void Physics::remove_volume(Collider& c) { c.physics_ = nullptr; }
void Physics::reshape_volume(Collider&) {}
void Physics::add_body(Rigidbody& b) { b.physics_ = this; }
void Physics::remove_body(Rigidbody& b) { b.physics_ = nullptr; }

}  // namespace engine
