// 2D trigger volumes. There are few of them (user-interface elements) and most move with their
// parents (a turning wheel), so every step places all of them anew and sweeps them along x.
#include "platform/physics2d.hpp"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/object.hpp"
#include "platform/physics_pairs.hpp"

namespace engine {

namespace {

// Marks a volume that holds no slot; remove_volume writes it back when a volume leaves the world.
constexpr std::uint32_t kNoSlot = 0xffffffffu;

// A volume placed in world space for one test or step. u, v and half are meaningful only when box
// is set, r only when it is not; lo and hi enclose either kind and drive the sweep.
struct Shape2 {
  bool box = false;
  Vec2 c;
  Vec2 u{1, 0}, v{0, 1};  // box axes, unit
  Vec2 half;              // box half extents
  float r = 0;            // circle radius
  Vec2 lo, hi;
};

float dot2(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

Shape2 make_shape(const Collider2D& c, const Affine& m, bool box, Vec2 size, float radius) {
  Shape2 s;
  s.box = box;
  Vec3 p = m.point(Vec3{c.offset().x, c.offset().y, 0});
  s.c = {p.x, p.y};
  // The matrix columns are the images of the local x and y axes, so their lengths are the world
  // scale along each. World z is dropped throughout.
  Vec2 cx{m.m[0][0], m.m[1][0]}, cy{m.m[0][1], m.m[1][1]};
  float lx = cx.length(), ly = cy.length();
  if (box) {
    // An object scaled to zero has no direction to normalize, so the box falls back to the world x
    // axis instead of dividing by zero.
    s.u = lx > 1e-12f ? cx / lx : Vec2{1, 0};
    // v is built from u rather than from the matrix, so the axes stay perpendicular even under a
    // skewing parent. Mirroring needs no care, because the box is symmetric about its centre.
    s.v = {-s.u.y, s.u.x};
    s.half = {std::fabs(size.x) * lx * 0.5f, std::fabs(size.y) * ly * 0.5f};
    // Half extents of the enclosing upright box: a 2 by 2 box turned 45 degrees has half = (1, 1)
    // and e of about (1.41, 1.41).
    Vec2 e{std::fabs(s.u.x) * s.half.x + std::fabs(s.v.x) * s.half.y,
           std::fabs(s.u.y) * s.half.x + std::fabs(s.v.y) * s.half.y};
    s.lo = s.c - e;
    s.hi = s.c + e;
  } else {
    // A circle stays a circle under uneven scale by taking the larger factor: radius 0.5 at scale
    // (2, 3) gives 1.5.
    s.r = std::fabs(radius) * std::max(lx, ly);
    s.lo = s.c - Vec2{s.r, s.r};
    s.hi = s.c + Vec2{s.r, s.r};
  }
  return s;
}

// Anything that is not a box is cast to a circle unchecked, so a new volume kind needs its own
// branch here.
Shape2 shape_of(const Collider2D& c) {
  const Affine& m = c.object().world_matrix();
  if (auto* b = dynamic_cast<const BoxCollider2D*>(&c)) return make_shape(c, m, true, b->size(), 0);
  auto& circle = static_cast<const CircleCollider2D&>(c);
  return make_shape(c, m, false, {}, circle.radius());
}

bool box_contains(const Shape2& s, Vec2 p) {
  Vec2 d = p - s.c;
  return std::fabs(dot2(d, s.u)) <= s.half.x && std::fabs(dot2(d, s.v)) <= s.half.y;
}

// Exact test for all shape combinations; the comparisons are inclusive, so touching counts as
// overlap.
bool overlap(const Shape2& a, const Shape2& b) {
  if (!a.box && !b.box) {
    float rr = a.r + b.r;
    Vec2 d = a.c - b.c;
    return dot2(d, d) <= rr * rr;
  }
  if (a.box && b.box) {
    Vec2 t = b.c - a.c;
    Vec2 axes[4] = {a.u, a.v, b.u, b.v};
    // Two boxes are apart exactly when some box axis separates their projections. Upright unit
    // boxes 0.9 apart along x have ra + rb = 1 there, so x does not separate them.
    for (Vec2 ax : axes) {
      float ra = a.half.x * std::fabs(dot2(a.u, ax)) + a.half.y * std::fabs(dot2(a.v, ax));
      float rb = b.half.x * std::fabs(dot2(b.u, ax)) + b.half.y * std::fabs(dot2(b.v, ax));
      if (std::fabs(dot2(t, ax)) > ra + rb) return false;
    }
    return true;
  }
  const Shape2& box = a.box ? a : b;
  const Shape2& circle = a.box ? b : a;
  Vec2 d = circle.c - box.c;
  // Clamping the circle's centre in box coordinates yields the nearest box point. With half = (1,
  // 1) and a circle of radius 2 at (3, 0), x becomes 1, the gap is 2 and they touch. A centre
  // inside the box gives a zero gap.
  float x = clampf(dot2(d, box.u), -box.half.x, box.half.x);
  float y = clampf(dot2(d, box.v), -box.half.y, box.half.y);
  Vec2 nearest = box.c + box.u * x + box.v * y;
  Vec2 gap = circle.c - nearest;
  return dot2(gap, gap) <= circle.r * circle.r;
}

}  // namespace

struct Physics2D::State {
  struct PairData {
    Ref<Collider2D> a, b;  // a's volume joined the world before b's
    // Held apart from the volumes so that a side can still be told after its own volume is gone.
    Ref<Object> a_object, b_object;
  };
  using Pairs = physics_detail::PairTracker<PairData>;
  using Pair = Pairs::Record;
  Engine* engine = nullptr;
  physics_detail::VolumeSlots slots;
  std::vector<Collider2D*> volumes;  // by slot; null: free
  std::vector<Shape2> shapes;
  std::vector<std::uint32_t> order;
  Pairs pairs;
  std::vector<Ref<Component>> receivers;
  bool delivering = false;

  bool eligible(const Pair& p) const {
    Collider2D* a = p.payload.a.get();
    Collider2D* b = p.payload.b.get();
    return a && b && a->is_active_and_enabled() && b->is_active_and_enabled() &&
           (a->is_trigger() || b->is_trigger());
  }

  // False if the event was dropped (enter and stay only).
  bool tell(Pair& p, bool side_a, physics_detail::Phase phase_kind) {
    const int phase = static_cast<int>(phase_kind);  // 0 enter, 1 stay, 2 exit
    if (phase != 2 && !eligible(p)) return false;
    Object* target = (side_a ? p.payload.a_object : p.payload.b_object).get();
    const Ref<Collider2D>& other = side_a ? p.payload.b : p.payload.a;
    // An inactive or destroyed target has nobody to tell, but that does not count as a dropped
    // event.
    if (!target || !target->active_in_hierarchy()) return true;
    std::size_t from = receivers.size();
    // The list is copied as Refs because a callback may add or destroy components while it is
    // being walked.
    for (auto& c : target->components()) receivers.emplace_back(c.get());
    std::size_t to = receivers.size();
    for (std::size_t r = from; r < to; ++r) {
      Component* c = receivers[r].get();
      if (!c || !c->is_active_and_enabled()) continue;
      auto* listener = dynamic_cast<Trigger2DListener*>(c);
      if (!listener) continue;
      // Checked again before each listener, since the previous one may have disabled a volume or
      // turned it solid.
      if (phase != 2 && !eligible(p)) {
        receivers.resize(from);
        return false;
      }
      Collider2D* o = other.get();
      if (!o) break;
      static const char* const kNames[] = {"on_trigger_enter_2d", "on_trigger_stay_2d", "on_trigger_exit_2d"};
      engine->call_hook(*c, kNames[phase], [&] {
        if (phase == 0)
          listener->on_trigger_enter_2d(*o);
        else if (phase == 1)
          listener->on_trigger_stay_2d(*o);
        else
          listener->on_trigger_exit_2d(*o);
      });
    }
    receivers.resize(from);
    return true;
  }
};

// --- components ----------------------------------------------------------------------------------

Collider2D::~Collider2D() {
  if (physics_) physics_->remove_volume(*this);
}

void Collider2D::on_enable() {
  if (Engine* e = engine()) Physics2D::of(*e).add_volume(*this);
}

void Collider2D::on_disable() {
  if (physics_) physics_->remove_volume(*this);
}

bool BoxCollider2D::contains(Vec2 p) const { return box_contains(shape_of(*this), p); }

bool CircleCollider2D::contains(Vec2 p) const {
  Shape2 s = shape_of(*this);
  Vec2 d = p - s.c;
  return dot2(d, d) <= s.r * s.r;
}

// --- the service ---------------------------------------------------------------------------------

Physics2D::Physics2D(Engine& engine) : state_(std::make_unique<State>()) { state_->engine = &engine; }

// Volumes may outlive the service; clearing their back pointer keeps their destructors from
// calling into it.
Physics2D::~Physics2D() {
  for (Collider2D* c : state_->volumes)
    if (c) c->physics_ = nullptr;
}

Physics2D& Physics2D::of(Engine& engine) { return engine.service<Physics2D>(); }

std::size_t Physics2D::volume_count() const { return state_->slots.live(); }
std::size_t Physics2D::pair_count() const { return state_->pairs.size(); }

void Physics2D::add_volume(Collider2D& c) {
  if (c.physics_) return;
  State& s = *state_;
  const std::uint32_t slot = s.slots.add();
  if (s.volumes.size() < s.slots.size()) s.volumes.resize(s.slots.size());
  s.volumes[slot] = &c;
  c.physics_ = this;
  c.slot_ = slot;
}

void Physics2D::remove_volume(Collider2D& c) {
  if (c.physics_ != this) return;
  state_->volumes[c.slot_] = nullptr;
  // Pair records are left alone here; the next step simply no longer finds the volume in its
  // sweep.
  state_->slots.remove(c.slot_);
  c.physics_ = nullptr;
  c.slot_ = kNoSlot;
}

// Places each volume from its current matrix, so the answer does not depend on the last step.
// Solid volumes are reported too.
std::vector<Collider2D*> Physics2D::overlap_point(Vec2 p) const {
  std::vector<Collider2D*> out;
  for (Collider2D* c : state_->volumes)
    if (c && c->contains(p)) out.push_back(c);
  return out;
}

void Physics2D::before_scene_unload() { state_->pairs.clear(); }

void Physics2D::physics_step(float /*fixed_dt*/) {
  State& s = *state_;
  // A callback that runs the step again would rebuild the pairs while they are being delivered.
  if (s.delivering) return;
  // Compute: every live volume placed now, swept along x.
  s.shapes.resize(s.volumes.size());
  // shapes is indexed by slot and may hold stale entries for free slots; only slots listed in
  // order are read.
  s.order.clear();
  for (std::uint32_t i = 0; i < s.volumes.size(); ++i) {
    if (!s.volumes[i]) continue;
    s.shapes[i] = shape_of(*s.volumes[i]);
    s.order.push_back(i);
  }
  std::sort(s.order.begin(), s.order.end(),
            [&s](std::uint32_t a, std::uint32_t b) { return s.shapes[a].lo.x < s.shapes[b].lo.x; });
  s.pairs.begin();
  for (std::size_t x = 0; x < s.order.size(); ++x) {
    std::uint32_t i = s.order[x];
    for (std::size_t y = x + 1; y < s.order.size(); ++y) {
      std::uint32_t j = s.order[y];
      // Sorting by left edge means every later volume starts at least as far right, so the scan
      // can stop. If i ends at x = 2, a volume starting at 2 is still tested and one at 2.5 ends
      // the loop.
      if (s.shapes[j].lo.x > s.shapes[i].hi.x) break;
      Collider2D* a = s.volumes[i];
      Collider2D* b = s.volumes[j];
      if (&a->object() == &b->object() || !(a->is_trigger() || b->is_trigger())) continue;
      if (s.shapes[j].lo.y > s.shapes[i].hi.y || s.shapes[j].hi.y < s.shapes[i].lo.y) continue;
      if (!overlap(s.shapes[i], s.shapes[j])) continue;
      std::uint64_t sa = s.slots.serial(i), sb = s.slots.serial(j);
      // Sweep order changes as volumes move, so the key is ordered by serial: 7 and 4 always
      // become (4, 7), and the pair finds its record again.
      if (sb < sa) {
        std::swap(a, b);
        std::swap(sa, sb);
      }
      // Records are kept while the pair overlaps, and told in the order their volumes joined the
      // world (never by handle values, which depend on what the world made and destroyed before).
      State::Pair& p = s.pairs.touch(sa, sb, 0);
      if (p.fresh) {
        p.payload.a = Ref<Collider2D>(a);
        p.payload.b = Ref<Collider2D>(b);
        p.payload.a_object = Ref<Object>(&a->object());
        p.payload.b_object = Ref<Object>(&b->object());
      }
    }
  }
  // Tell: exits, then enters (both sides), then stays.
  s.delivering = true;
  s.pairs.tell([&s](State::Pair& p, bool side_a, physics_detail::Phase phase) { return s.tell(p, side_a, phase); },
               [](const State::Pair&) { return true; });
  s.delivering = false;
}

}  // namespace engine
