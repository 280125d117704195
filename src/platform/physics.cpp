// The physics service.
//
// Sections: state | volumes and bodies (components) | registry and placement | broadphase |
// queries | the step (integration, push-out, pairs, notifications).
//
// Broadphase: volumes without a body are static. Those of ordinary length along z sit in one array
// sorted by the low end of their world bounds in z (kept sorted by an insertion pass when some of
// them moved, which is linear for the few that move); those longer than kLongZ (ground strips,
// walls along the track) in a short list of their own. Volumes of bodies are "moving": each step
// they look up the statics in their z range, and meet each other through a sweep over their own
// list sorted by z. Static volumes are never tested against each other. World shapes and bounds are
// recomputed only for volumes whose object's world matrix (or parent) changed since the last look.
#include "platform/physics.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/object.hpp"
#include "platform/physics_pairs.hpp"
#include "platform/physics_shapes.hpp"

namespace engine {

using physics_detail::Phase;
using physics_detail::Separation;
using physics_detail::WorldShape;

namespace {

constexpr std::uint32_t kNoSlot = 0xffffffffu;
// Statics longer than this along z are kept apart, so that the sorted array's look-back stays short.
constexpr float kLongZ = 12.0f;
constexpr int kPushPasses = 4;

enum class Where : std::uint8_t { None, Sorted, Long, Moving };
enum class PairKind : std::uint8_t { Trigger, Contact };

bool axis_aligned_box(const WorldShape& s) {
  return s.kind == ShapeKind::Box && s.axis[0].y == 0 && s.axis[0].z == 0 && s.axis[1].x == 0 && s.axis[1].z == 0 &&
         s.axis[2].x == 0 && s.axis[2].y == 0;
}

// The bit of Component::volume_hooks() for a trigger or contact event of a phase.
std::uint8_t volume_hook_bit(bool trigger, Phase phase) {
  return static_cast<std::uint8_t>(1u << (static_cast<unsigned>(phase) + (trigger ? 0u : 3u)));
}

// Bitwise: a matrix rewritten with the same values counts as unmoved.

}  // namespace

// --- state --------------------------------------------------------------------------------------

struct Physics::State {
  // What every refresh looks at, kept apart so that a refresh walks one short line per volume.
  struct Placement {
    Object* object = nullptr;   // null: a free slot
    Object* parent = nullptr;   // parent when last looked at
    std::uint32_t version = 0;  // the object's placement version when last looked at
    bool placed = false;
  };
  // What the broadphase and the pair test read first, in the first cache line; the shape after.
  struct Volume {
    Vec3 lo, hi;  // world bounds
    Collider* collider = nullptr;  // null: a free slot
    Object* object = nullptr;
    Rigidbody* body = nullptr;
    std::uint64_t serial = 0;  // order of joining this world: pairs are kept and told in this order
    std::uint32_t index = 0;   // position in its list
    Where where = Where::None;
    bool aligned_box = false;  // the shape is a box along the world axes
    WorldShape shape;
  };
  struct SortedEntry {
    float min_z;
    std::uint32_t slot;  // kNoSlot: removed, compacted later
  };
  // What each step's look at a steady pair reads comes first.
  struct Side {
    const Rigidbody* body_seen = nullptr;  // the body when the refs were taken
    std::uint32_t slot = kNoSlot;  // the volume's slot, while its serial is the pair's
    Ref<Collider> collider;
    Ref<Object> object;
    Ref<Object> body_object;  // set when the body sits on another object than the volume
    Ref<Rigidbody> body;
  };
  struct PairData {
    Side a, b;  // a's volume joined before b's
    Separation sep;  // normal from b towards a
  };
  using Pairs = physics_detail::PairTracker<PairData>;
  using Pair = Pairs::Record;

  Engine* engine = nullptr;
  Vec3 gravity{0, -9.81f, 0};
  float contact_offset = 0.01f;
  std::array<LayerMask, 32> meets = filled_meets();  // bit b of meets[a]: layers a and b meet
  LayerMask ray_mask = kAllLayers;
  Triggers ray_triggers = Triggers::Include;

  static std::array<LayerMask, 32> filled_meets() {
    std::array<LayerMask, 32> m{};
    m.fill(kAllLayers);
    return m;
  }
  bool layers_meet(const Object& a, const Object& b) const {
    return (meets[static_cast<std::size_t>(a.layer() & 31)] & layer_bit(b.layer() & 31)) != 0;
  }

  physics_detail::VolumeSlots slots;
  std::vector<Placement> placements;  // by slot, like `volumes`
  std::vector<Volume> volumes;
  std::vector<SortedEntry> sorted;
  bool sorted_unsorted = false;
  bool sorted_has_holes = false;
  float sorted_max_len = 0;  // longest z extent in `sorted`
  std::vector<std::uint32_t> long_list;
  std::vector<std::uint32_t> moving;

  std::vector<Rigidbody*> bodies;                          // registration order
  std::vector<std::pair<Object*, Rigidbody*>> body_index;  // sorted by object
  bool rebind_all = false;  // a body came or went: every volume looks for its body again

  std::uint64_t query_synced_frame = ~std::uint64_t{0};  // frame of the last refresh made for queries

  Pairs pairs;
  std::vector<Ref<Component>> receivers;
  std::vector<std::uint32_t> scratch;
  std::vector<Collider*> overlap_out;
  bool delivering = false;

  // --- registry ---
  Rigidbody* find_body(Object* o) const {
    for (; o; o = o->parent()) {
      auto it = std::lower_bound(body_index.begin(), body_index.end(), o,
                                 [](const auto& e, Object* key) { return e.first < key; });
      if (it != body_index.end() && it->first == o) return it->second;
    }
    return nullptr;
  }

  void unlink(std::uint32_t slot) {
    Volume& v = volumes[slot];
    switch (v.where) {
      case Where::Sorted:
        sorted[v.index].slot = kNoSlot;
        sorted_has_holes = true;
        break;
      case Where::Long:
      case Where::Moving: {
        auto& list = v.where == Where::Long ? long_list : moving;
        std::uint32_t last = list.back();
        list[v.index] = last;
        volumes[last].index = v.index;
        list.pop_back();
        break;
      }
      case Where::None:
        break;
    }
    v.where = Where::None;
  }

  /// Puts the volume in the list its body and length call for, or updates its sorted key.
  void place(std::uint32_t slot) {
    Volume& v = volumes[slot];
    Where want = v.body ? Where::Moving : (v.hi.z - v.lo.z > kLongZ ? Where::Long : Where::Sorted);
    if (want == v.where) {
      if (want == Where::Sorted) {
        SortedEntry& e = sorted[v.index];
        if (e.min_z != v.lo.z) {
          e.min_z = v.lo.z;
          sorted_unsorted = true;
        }
        sorted_max_len = std::max(sorted_max_len, v.hi.z - v.lo.z);
      }
      return;
    }
    unlink(slot);
    v.where = want;
    switch (want) {
      case Where::Sorted:
        v.index = static_cast<std::uint32_t>(sorted.size());
        sorted.push_back({v.lo.z, slot});
        sorted_unsorted = true;
        sorted_max_len = std::max(sorted_max_len, v.hi.z - v.lo.z);
        break;
      case Where::Long:
        v.index = static_cast<std::uint32_t>(long_list.size());
        long_list.push_back(slot);
        break;
      case Where::Moving:
        v.index = static_cast<std::uint32_t>(moving.size());
        moving.push_back(slot);
        break;
      case Where::None:
        break;
    }
  }

  /// Recomputes the volume's world shape from its object's current placement.
  void reshape(std::uint32_t slot) {
    Volume& v = volumes[slot];
    Placement& p = placements[slot];
    const Affine& m = p.object->world_matrix();
    p.version = p.object->placement_version();
    p.parent = p.object->parent();
    p.placed = true;
    v.shape = physics_detail::make_shape(*v.collider, m);
    v.aligned_box = axis_aligned_box(v.shape);
    physics_detail::shape_bounds(v.shape, v.lo, v.hi);
  }

  /// Looks at one volume: reshapes it if its object moved, re-resolves its body if needed.
  void refresh(std::uint32_t slot, bool rebind) {
    Placement& p = placements[slot];
    // The version moves on whenever the placement may have changed, so an unchanged one means the
    // shape is still right, without reading the world matrix.
    bool moved = !p.placed || p.object->placement_version() != p.version || p.object->parent() != p.parent;
    if (!moved && !rebind) return;
    if (moved) reshape(slot);
    Volume& v = volumes[slot];
    v.body = find_body(p.object);
    place(slot);
  }

  /// Compacts and sorts the sorted array after changes.
  void tidy() {
    if (sorted_has_holes) {
      sorted.erase(std::remove_if(sorted.begin(), sorted.end(), [](auto& e) { return e.slot == kNoSlot; }),
                   sorted.end());
      sorted_has_holes = false;
      sorted_unsorted = true;
      sorted_max_len = 0;
      for (auto& e : sorted)
        sorted_max_len = std::max(sorted_max_len, volumes[e.slot].hi.z - volumes[e.slot].lo.z);
    }
    if (sorted_unsorted) {
      // Insertion pass: linear when only a few entries moved since the last one.
      for (std::size_t i = 1; i < sorted.size(); ++i) {
        SortedEntry e = sorted[i];
        std::size_t j = i;
        while (j > 0 && sorted[j - 1].min_z > e.min_z) {
          sorted[j] = sorted[j - 1];
          --j;
        }
        sorted[j] = e;
      }
      for (std::size_t i = 0; i < sorted.size(); ++i)
        volumes[sorted[i].slot].index = static_cast<std::uint32_t>(i);
      sorted_unsorted = false;
    }
  }

  void sync_all() {
    bool rebind = rebind_all;
    rebind_all = false;
    for (std::uint32_t s = 0; s < placements.size(); ++s)
      if (placements[s].object) refresh(s, rebind);
    tidy();
  }

  void sync_for_query() {
    std::uint64_t frame = engine->time().frame_count;
    if (query_synced_frame != frame) {
      sync_all();
      query_synced_frame = frame;
    } else {
      tidy();
    }
  }

  /// Calls f(slot) for every static volume whose bounds meet lo..hi.
  template <class F>
  void for_statics(Vec3 lo, Vec3 hi, F&& f) {
    float from = lo.z - sorted_max_len;
    auto it = std::lower_bound(sorted.begin(), sorted.end(), from,
                               [](const SortedEntry& e, float z) { return e.min_z < z; });
    for (; it != sorted.end() && it->min_z <= hi.z; ++it) {
      const Volume& v = volumes[it->slot];
      if (v.hi.z >= lo.z && v.lo.x <= hi.x && v.hi.x >= lo.x && v.lo.y <= hi.y && v.hi.y >= lo.y) f(it->slot);
    }
    for (std::uint32_t s : long_list) {
      const Volume& v = volumes[s];
      if (v.lo.x <= hi.x && v.hi.x >= lo.x && v.lo.y <= hi.y && v.hi.y >= lo.y && v.lo.z <= hi.z &&
          v.hi.z >= lo.z)
        f(s);
    }
  }

  /// Calls f(slot) for every volume (static or moving) whose bounds meet lo..hi.
  template <class F>
  void for_all(Vec3 lo, Vec3 hi, F&& f) {
    for_statics(lo, hi, f);
    for (std::uint32_t s : moving) {
      const Volume& v = volumes[s];
      if (v.lo.x <= hi.x && v.hi.x >= lo.x && v.lo.y <= hi.y && v.hi.y >= lo.y && v.lo.z <= hi.z &&
          v.hi.z >= lo.z)
        f(s);
    }
  }

  // --- the step ---
  void integrate(float dt);
  void push_out();
  void find_pairs();
  void test_pair(std::uint32_t i, std::uint32_t j);
  void notify();
  bool eligible(const Pair& p) const;
  bool tell(Pair& p, bool side_a, Phase phase);
};

// --- volumes and bodies (components) -------------------------------------------------------------

Collider::~Collider() {
  if (physics_) physics_->remove_volume(*this);
}

Collider::Collider(const Collider& other)
    : Component(other), trigger_(other.trigger_), center_(other.center_) {}

void Collider::set_center(Vec3 c) {
  center_ = c;
  reshaped();
}

void Collider::reshaped() {
  if (physics_) physics_->reshape_volume(*this);
}

Bounds Collider::bounds() const {
  if (!physics_) return {};
  const auto& v = physics_->state_->volumes[slot_];
  return Bounds::from_min_max(v.lo, v.hi);
}

Rigidbody* Collider::attached_body() const {
  for (Object* o = &object(); o; o = o->parent())
    for (auto& c : o->components())
      if (auto* rb = dynamic_cast<Rigidbody*>(c.get()); rb && rb->is_active_and_enabled()) return rb;
  return nullptr;
}

void Collider::on_enable() {
  if (Engine* e = engine()) Physics::of(*e).add_volume(*this);
}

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
  direction_ = axis < 0 ? 0 : (axis > 2 ? 2 : axis);
  reshaped();
}

Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      kinematic_(o.kinematic_),
      gravity_(o.gravity_),
      mass_(o.mass_),
      drag_(o.drag_),
      velocity_(o.velocity_),
      constant_force_(o.constant_force_) {}

Rigidbody::~Rigidbody() {
  if (physics_) physics_->remove_body(*this);
}

void Rigidbody::set_mass(float kg) {
  if (!(kg > 0) || !std::isfinite(kg)) {
    log::error("Rigidbody on '" + object().name() + "': mass must be a positive number; kept " +
               std::to_string(mass_));
    return;
  }
  mass_ = kg;
}

Vec3 Rigidbody::position() const { return object().position(); }
void Rigidbody::set_position(Vec3 world) { object().set_position(world); }

void Rigidbody::add_force(Vec3 v, ForceMode mode) {
  if (kinematic_) return;
  switch (mode) {
    case ForceMode::Force:
      pending_force_ += v;
      break;
    case ForceMode::Acceleration:
      pending_acceleration_ += v;
      break;
    case ForceMode::Impulse:
      pending_delta_v_ += v / mass_;
      break;
    case ForceMode::VelocityChange:
      pending_delta_v_ += v;
      break;
  }
}

void Rigidbody::on_enable() {
  if (Engine* e = engine()) Physics::of(*e).add_body(*this);
}

void Rigidbody::on_disable() {
  if (physics_) physics_->remove_body(*this);
}

// --- registry and placement ----------------------------------------------------------------------

Physics::Physics(Engine& engine) : state_(std::make_unique<State>()) { state_->engine = &engine; }

Physics::~Physics() {
  for (auto& v : state_->volumes)
    if (v.collider) v.collider->physics_ = nullptr;
  for (Rigidbody* b : state_->bodies) b->physics_ = nullptr;
}

Physics& Physics::of(Engine& engine) { return engine.service<Physics>(); }

Vec3 Physics::gravity() const { return state_->gravity; }
void Physics::set_gravity(Vec3 g) { state_->gravity = g; }
float Physics::contact_offset() const { return state_->contact_offset; }
void Physics::set_contact_offset(float d) { state_->contact_offset = d < 0 ? 0 : d; }
bool Physics::layers_collide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (state_->meets[static_cast<std::size_t>(a)] & layer_bit(b)) != 0;
}
void Physics::set_layer_collision(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    log::error("Physics: layer collision between " + std::to_string(a) + " and " + std::to_string(b) +
               " refused: layers are 0..31");
    return;
  }
  auto& m = state_->meets;
  if (collide) {
    m[static_cast<std::size_t>(a)] |= layer_bit(b);
    m[static_cast<std::size_t>(b)] |= layer_bit(a);
  } else {
    m[static_cast<std::size_t>(a)] &= ~layer_bit(b);
    m[static_cast<std::size_t>(b)] &= ~layer_bit(a);
  }
}
LayerMask Physics::default_ray_mask() const { return state_->ray_mask; }
void Physics::set_default_ray_mask(LayerMask mask) { state_->ray_mask = mask; }
Triggers Physics::default_ray_triggers() const { return state_->ray_triggers; }
void Physics::set_default_ray_triggers(Triggers triggers) { state_->ray_triggers = triggers; }
std::size_t Physics::volume_count() const { return state_->slots.live(); }
std::size_t Physics::pair_count() const { return state_->pairs.size(); }

void Physics::add_volume(Collider& c) {
  if (c.physics_) return;
  State& s = *state_;
  const std::uint32_t slot = s.slots.add();
  if (s.volumes.size() < s.slots.size()) {
    s.volumes.resize(s.slots.size());
    s.placements.resize(s.slots.size());
  }
  State::Volume& v = s.volumes[slot];
  v = State::Volume{};
  v.collider = &c;
  v.object = &c.object();
  v.serial = s.slots.serial(slot);
  s.placements[slot] = State::Placement{};
  s.placements[slot].object = &c.object();
  c.physics_ = this;
  c.slot_ = slot;
  s.refresh(slot, true);
}

void Physics::remove_volume(Collider& c) {
  if (c.physics_ != this) return;
  State& s = *state_;
  s.unlink(c.slot_);
  s.volumes[c.slot_].collider = nullptr;
  s.volumes[c.slot_].object = nullptr;
  s.placements[c.slot_].object = nullptr;
  s.slots.remove(c.slot_);
  c.physics_ = nullptr;
  c.slot_ = kNoSlot;
}

void Physics::reshape_volume(Collider& c) {
  if (c.physics_ != this) return;
  state_->reshape(c.slot_);
  state_->place(c.slot_);
}

void Physics::add_body(Rigidbody& b) {
  if (b.physics_) return;
  State& s = *state_;
  b.physics_ = this;
  s.bodies.push_back(&b);
  Object* o = &b.object();
  auto it = std::lower_bound(s.body_index.begin(), s.body_index.end(), o,
                             [](const auto& e, Object* key) { return e.first < key; });
  if (it == s.body_index.end() || it->first != o) s.body_index.insert(it, {o, &b});
  s.rebind_all = true;
}

void Physics::remove_body(Rigidbody& b) {
  if (b.physics_ != this) return;
  State& s = *state_;
  b.physics_ = nullptr;
  s.bodies.erase(std::remove(s.bodies.begin(), s.bodies.end(), &b), s.bodies.end());
  Object* o = &b.object();
  auto it = std::find_if(s.body_index.begin(), s.body_index.end(), [&](auto& e) { return e.second == &b; });
  if (it != s.body_index.end()) s.body_index.erase(it);
  // Another live body on the same object takes over.
  for (Rigidbody* other : s.bodies)
    if (&other->object() == o) {
      auto at = std::lower_bound(s.body_index.begin(), s.body_index.end(), o,
                                 [](const auto& e, Object* key) { return e.first < key; });
      s.body_index.insert(at, {o, other});
      break;
    }
  // No volume may keep pointing at the body until its next refresh.
  for (auto& v : s.volumes)
    if (v.body == &b) v.body = nullptr;
  s.rebind_all = true;
}

void Physics::sync_transforms() {
  state_->sync_all();
  state_->query_synced_frame = state_->engine->time().frame_count;
}

// --- queries -------------------------------------------------------------------------------------

std::optional<RayHit> Physics::raycast(Vec3 origin, Vec3 direction, float max_distance) {
  return raycast(origin, direction, max_distance, state_->ray_mask, state_->ray_triggers);
}

std::optional<RayHit> Physics::raycast(Vec3 origin, Vec3 direction, float max_distance, LayerMask mask,
                                       Triggers triggers) {
  State& s = *state_;
  float len = direction.length();
  if (!(len > 1e-12f) || !(max_distance >= 0)) return std::nullopt;
  s.sync_for_query();
  Vec3 d = direction / len;
  float reach = std::isfinite(max_distance) ? max_distance : 1e30f;
  Vec3 end = origin + d * std::min(reach, 1e6f);
  Vec3 lo = min(origin, end), hi = max(origin, end);
  Vec3 inv{1.0f / d.x, 1.0f / d.y, 1.0f / d.z};
  std::optional<RayHit> best;
  float best_t = reach;
  auto visit = [&](std::uint32_t slot) {
    const State::Volume& v = s.volumes[slot];
    if (!(mask & layer_bit(v.object->layer()))) return;
    if (triggers == Triggers::Ignore && v.collider->is_trigger()) return;
    if (!physics_detail::ray_aabb(v.lo, v.hi, origin, inv, best_t)) return;
    float t;
    Vec3 n;
    if (!physics_detail::ray_shape(v.shape, origin, d, best_t, t, n)) return;
    if (best && t >= best_t) return;
    best_t = t;
    best = RayHit{v.collider, origin + d * t, n, t};
  };
  s.for_all(lo, hi, visit);
  return best;
}

std::size_t Physics::overlap_sphere(Vec3 center, float radius, std::vector<Collider*>& out, LayerMask mask,
                                    Triggers triggers) {
  State& s = *state_;
  out.clear();
  if (!(radius >= 0)) return 0;
  s.sync_for_query();
  WorldShape probe = physics_detail::make_sphere(center, radius);
  Vec3 r{radius, radius, radius};
  s.for_all(center - r, center + r, [&](std::uint32_t slot) {
    const State::Volume& v = s.volumes[slot];
    if (!(mask & layer_bit(v.object->layer()))) return;
    if (triggers == Triggers::Ignore && v.collider->is_trigger()) return;
    if (physics_detail::separation(probe, v.shape).distance <= 0) out.push_back(v.collider);
  });
  return out.size();
}

std::vector<Collider*> Physics::overlap_sphere(Vec3 center, float radius, LayerMask mask, Triggers triggers) {
  std::vector<Collider*> out;
  overlap_sphere(center, radius, out, mask, triggers);
  return out;
}

// --- the step ------------------------------------------------------------------------------------

void Physics::physics_step(float fixed_dt) {
  State& s = *state_;
  if (s.delivering) return;  // a step from inside a notification would re-enter the lists
  s.integrate(fixed_dt);
  s.sync_all();
  s.push_out();
  s.pairs.begin();
  s.find_pairs();
  s.notify();
}

void Physics::before_scene_unload() {
  // The scene goes as a whole: its overlaps end without notifications.
  state_->pairs.clear();
}

void Physics::State::integrate(float dt) {
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    Rigidbody& b = *bodies[i];
    if (b.kinematic_) {
      b.pending_force_ = b.pending_acceleration_ = b.pending_delta_v_ = Vec3{};
      continue;
    }
    Vec3 a = b.pending_acceleration_ + (b.pending_force_ + b.constant_force_) / b.mass_;
    if (b.gravity_) a += gravity;
    b.velocity_ += a * dt + b.pending_delta_v_;
    if (b.drag_ > 0) b.velocity_ *= 1.0f / (1.0f + b.drag_ * dt);
    b.pending_force_ = b.pending_acceleration_ = b.pending_delta_v_ = Vec3{};
    if (b.velocity_ != Vec3{}) {
      Object& o = b.object();
      o.set_position(o.position() + b.velocity_ * dt);
    }
  }
}

void Physics::State::push_out() {
  // Each non-kinematic body is moved out of the deepest static or kinematic solid it overlaps,
  // a few passes at most, and loses the velocity that points into that surface.
  for (std::size_t bi = 0; bi < bodies.size(); ++bi) {
    Rigidbody* body = bodies[bi];
    if (body->kinematic_) continue;
    scratch.clear();
    for (std::uint32_t s : moving)
      if (volumes[s].body == body && !volumes[s].collider->is_trigger()) scratch.push_back(s);
    if (scratch.empty()) continue;
    for (int pass = 0; pass < kPushPasses; ++pass) {
      bool found = false;
      Separation deepest;
      deepest.distance = -1e-5f;  // ignore rounding-level overlaps
      for (std::uint32_t s : scratch) {
        const Volume& v = volumes[s];
        auto consider = [&](std::uint32_t o) {
          const Volume& w = volumes[o];
          if (w.collider->is_trigger()) return;
          if (w.body && (w.body == body || !w.body->kinematic_)) return;
          if (!layers_meet(*v.object, *w.object)) return;
          Separation sep = physics_detail::separation(v.shape, w.shape);
          if (sep.distance < deepest.distance) {
            deepest = sep;
            found = true;
          }
        };
        for_all(v.lo, v.hi, consider);
      }
      if (!found) break;
      Object& o = body->object();
      o.set_position(o.position() + deepest.normal * -deepest.distance);
      float into = dot(body->velocity_, deepest.normal);
      if (into < 0) body->velocity_ -= deepest.normal * into;
      for (std::uint32_t s : scratch) reshape(s);
    }
  }
}

void Physics::State::test_pair(std::uint32_t i, std::uint32_t j) {
  const Volume& vi = volumes[i];
  const Volume& vj = volumes[j];
  if (vi.body && vi.body == vj.body) return;
  if (!vi.body && !vj.body) return;
  if (!layers_meet(*vi.object, *vj.object)) return;
  bool trigger = vi.collider->is_trigger() || vj.collider->is_trigger();
  if (!trigger) {
    bool dynamic = (vi.body && !vi.body->kinematic_) || (vj.body && !vj.body->kinematic_);
    if (!dynamic) return;
  }
  const Volume* a = &vi;
  const Volume* b = &vj;
  if (vj.serial < vi.serial) std::swap(a, b);
  // Two boxes along the world axes overlap exactly when their bounds do: a trigger pair of them needs
  // no separation (only contacts use its normal and point).
  Separation sep;
  if (trigger && a->aligned_box && b->aligned_box) {
    if (a->lo.x > b->hi.x || b->lo.x > a->hi.x || a->lo.y > b->hi.y || b->lo.y > a->hi.y || a->lo.z > b->hi.z ||
        b->lo.z > a->hi.z)
      return;
  } else {
    sep = physics_detail::separation(a->shape, b->shape);
    if (sep.distance > (trigger ? 0.0f : contact_offset)) return;
  }
  const PairKind kind = trigger ? PairKind::Trigger : PairKind::Contact;
  Pair& p = pairs.touch(a->serial, b->serial, static_cast<std::uint8_t>(kind));
  if (!trigger) p.payload.sep = sep;  // only contacts tell it
  // The record keeps its references from step to step; they are taken anew only for a new pair or
  // when a volume's body changed.
  auto side = [this](Side& sd, const Volume& v) {
    if (sd.collider.id().null() || sd.body_seen != v.body) {
      sd.slot = static_cast<std::uint32_t>(&v - volumes.data());
      sd.collider = Ref<Collider>(v.collider);
      sd.object = Ref<Object>(v.object);
      sd.body = Ref<Rigidbody>(v.body);
      sd.body_object = (v.body && &v.body->object() != v.object) ? Ref<Object>(&v.body->object()) : Ref<Object>();
      sd.body_seen = v.body;
    }
  };
  side(p.payload.a, *a);
  side(p.payload.b, *b);
}

void Physics::State::find_pairs() {
  float pad = contact_offset;
  for (std::size_t k = 0; k < moving.size(); ++k) {
    std::uint32_t i = moving[k];
    Vec3 lo = volumes[i].lo - Vec3{pad, pad, pad}, hi = volumes[i].hi + Vec3{pad, pad, pad};
    for_statics(lo, hi, [&](std::uint32_t j) { test_pair(i, j); });
  }
  // Moving against moving: a sweep along z over their own list.
  scratch.assign(moving.begin(), moving.end());
  std::sort(scratch.begin(), scratch.end(),
            [this](std::uint32_t a, std::uint32_t b) { return volumes[a].lo.z < volumes[b].lo.z; });
  for (std::size_t x = 0; x < scratch.size(); ++x) {
    const Volume& a = volumes[scratch[x]];
    for (std::size_t y = x + 1; y < scratch.size(); ++y) {
      const Volume& b = volumes[scratch[y]];
      if (b.lo.z > a.hi.z + pad) break;
      if (b.lo.x > a.hi.x + pad || b.hi.x < a.lo.x - pad || b.lo.y > a.hi.y + pad || b.hi.y < a.lo.y - pad)
        continue;
      test_pair(scratch[x], scratch[y]);
    }
  }
}

bool Physics::State::eligible(const Pair& p) const {
  Collider* a = p.payload.a.collider.get();
  Collider* b = p.payload.b.collider.get();
  if (!a || !b || !a->is_active_and_enabled() || !b->is_active_and_enabled()) return false;
  if (!layers_meet(a->object(), b->object())) return false;
  bool trigger = a->is_trigger() || b->is_trigger();
  return trigger == (static_cast<PairKind>(p.kind) == PairKind::Trigger);
}

// Returns false if the event was dropped (enter and stay only).
bool Physics::State::tell(Pair& p, bool side_a, Phase phase) {
  PairData& d = p.payload;
  Side& self = side_a ? d.a : d.b;
  Side& other = side_a ? d.b : d.a;
  const bool trigger = static_cast<PairKind>(p.kind) == PairKind::Trigger;
  const std::uint8_t hook = volume_hook_bit(trigger, phase);
  // Most stays reach no listener: when the side's volume is still the one the record was taken
  // from, its object and body say so without resolving the record's references.
  if (phase == Phase::Stay && self.slot < volumes.size()) {
    const Volume& v = volumes[self.slot];
    if (v.collider && v.serial == (side_a ? p.a : p.b) && v.body == self.body_seen) {
      std::uint8_t hooks = v.object->volume_hooks();
      if (v.body && &v.body->object() != v.object) hooks |= v.body->object().volume_hooks();
      if (!(hooks & hook)) return true;
    }
  }
  Object* targets[2] = {self.object.get(), self.body_object.get()};
  // A stay that no component of the side listens to costs nothing more (most volumes have none).
  if (phase == Phase::Stay && !((targets[0] && (targets[0]->volume_hooks() & hook)) ||
                                (targets[1] && (targets[1]->volume_hooks() & hook))))
    return true;
  if (phase != Phase::Exit && !eligible(p)) return false;
  for (Object* target : targets) {
    if (!target || !(target->volume_hooks() & hook) || !target->active_in_hierarchy()) continue;
    std::size_t from = receivers.size();
    for (auto& c : target->components())
      if (c->volume_hooks() & hook) receivers.emplace_back(c.get());
    std::size_t to = receivers.size();
    for (std::size_t r = from; r < to; ++r) {
      Component* c = receivers[r].get();
      if (!c || !c->is_active_and_enabled()) continue;
      if (phase != Phase::Exit && !eligible(p)) {
        receivers.resize(from);
        return false;
      }
      Collider* other_c = other.collider.get();
      if (!other_c) break;
      const auto at = static_cast<std::size_t>(phase);
      if (trigger) {
        static const char* const kNames[] = {"on_volume_enter", "on_volume_stay", "on_volume_exit"};
        engine->call_hook(*c, kNames[at], [&] {
          if (phase == Phase::Enter)
            c->on_volume_enter(*other_c);
          else if (phase == Phase::Stay)
            c->on_volume_stay(*other_c);
          else
            c->on_volume_exit(*other_c);
        });
      } else {
        Contact contact;
        contact.collider = self.collider.get();
        contact.other_collider = other_c;
        contact.other_body = other.body.get();
        Rigidbody* mine = self.body.get();
        Rigidbody* theirs = other.body.get();
        contact.relative_velocity =
            (mine ? mine->velocity() : Vec3{}) - (theirs ? theirs->velocity() : Vec3{});
        if (phase != Phase::Exit) {
          contact.point_count = 1;
          contact.points[0] = {d.sep.point, side_a ? d.sep.normal : -d.sep.normal, d.sep.distance};
        }
        static const char* const kNames[] = {"on_contact_enter", "on_contact_stay", "on_contact_exit"};
        engine->call_hook(*c, kNames[at], [&] {
          if (phase == Phase::Enter)
            c->on_contact_enter(contact);
          else if (phase == Phase::Stay)
            c->on_contact_stay(contact);
          else
            c->on_contact_exit(contact);
        });
      }
    }
    receivers.resize(from);
  }
  return true;
}

void Physics::State::notify() {
  // The pair records are ordered by when their volumes joined the world, never by handle values,
  // so a run is the same whatever the world made and destroyed before it. Exits, then enters, then
  // stays.
  delivering = true;
  pairs.tell([this](Pair& p, bool side_a, Phase phase) { return tell(p, side_a, phase); },
             [this](const Pair& p) { return eligible(p); });
  delivering = false;
}

}  // namespace engine
