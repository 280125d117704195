#include "platform/tween.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "platform/assert.hpp"
#include "platform/log.hpp"
#include "platform/random.hpp"

// Sections: eases | storage | handle | creation | frame update | evaluation | stopping.

namespace engine {

// --- eases ---------------------------------------------------------------------------------------

namespace {
// The curves for 0 < t < 1.
inline float ease_open(Ease ease, float t) {
  constexpr float c1 = 1.70158f;
  constexpr float c2 = c1 * 1.525f;
  constexpr float c3 = c1 + 1;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kPi * 0.5f);
    case Ease::OutSine:
      return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) * 0.5f;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) * 0.5f;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      float u = 1 - t;
      return 1 - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4 * t * t * t;
      float u = 2 - 2 * t;
      return 1 - u * u * u * 0.5f;
    }
    case Ease::InExpo:
      return std::exp2(10 * t - 10);
    case Ease::OutExpo:
      return 1 - std::exp2(-10 * t);
    case Ease::InOutExpo:
      return t < 0.5f ? std::exp2(20 * t - 10) * 0.5f : (2 - std::exp2(-20 * t + 10)) * 0.5f;
    case Ease::InCirc:
      return 1 - std::sqrt(1 - t * t);
    case Ease::OutCirc: {
      float u = t - 1;
      return std::sqrt(1 - u * u);
    }
    case Ease::InOutCirc: {
      if (t < 0.5f) return (1 - std::sqrt(1 - 4 * t * t)) * 0.5f;
      float u = 2 - 2 * t;
      return (std::sqrt(1 - u * u) + 1) * 0.5f;
    }
    case Ease::InBack:
      return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: {
      float u = t - 1;
      return 1 + c3 * u * u * u + c1 * u * u;
    }
    case Ease::InOutBack: {
      if (t < 0.5f) {
        float u = 2 * t;
        return u * u * ((c2 + 1) * u - c2) * 0.5f;
      }
      float u = 2 * t - 2;
      return (u * u * ((c2 + 1) * u + c2) + 2) * 0.5f;
    }
  }
  return t;
}

inline float ease_inline(Ease ease, float t) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  return ease_open(ease, t);
}
}  // namespace

float ease_value(Ease ease, float t) { return ease_inline(ease, t); }

// --- storage -------------------------------------------------------------------------------------

namespace {
// Tolerance of every time comparison: float frame durations summed in double land a few
// nanoseconds off the exact sums.
constexpr double kTimeEps = 1e-5;
constexpr std::uint32_t kChunkBits = 8;
constexpr std::uint32_t kChunkSize = 1u << kChunkBits;

enum class State : std::uint8_t { Free, Waiting, Running, Dead };
// The frame's fast paths (see refresh_fast): a value computed and written within the current pass,
// or the same for a float through its setter, which the frame loop does inline.
enum class Fast : std::uint8_t { No, Value, Float };
// How the value is computed from the progress.
enum class Kind : std::uint8_t { Value, Shortest, Punch, Shake, Jump };
// Where the value is read from and written to.
enum class Prop : std::uint8_t {
  Custom,
  Position,
  LocalPosition,
  PositionAxis,
  LocalPositionAxis,
  LocalScale,
  RotationEuler,
  LocalRotationEuler,
  Rotation,       // quaternion, world
  LocalRotation,  // quaternion, local
};

constexpr std::uint8_t kRelative = 1;
constexpr std::uint8_t kSpeedBased = 2;
constexpr std::uint8_t kUnscaled = 4;
constexpr std::uint8_t kHasComplete = 8;
constexpr std::uint8_t kHasUpdate = 16;

}  // namespace

namespace detail {
// What every frame's update reads: kept together and small (the rest is in TweenCold).
struct TweenSlot {
  // The target's slot in the engine's world (0 for none); the whole handle is in TweenCold.
  std::uint32_t target_index = 0;
  std::uint32_t target_generation = 0;
  double pass_time = 0;    // seconds into the current pass; negative while the delay runs
  float duration = 0;      // one pass; the speed until a speed-based tween starts
  float inv_duration = 0;  // 1 / duration once started (0 for a zero duration)
  std::int32_t loops = 1;  // kEndless or >= 1
  std::int32_t pass = 0;   // passes completed before the current one
  std::uint32_t generation = 1;
  State state = State::Free;
  Fast fast = Fast::No;     // which fast path of the frame it takes (see refresh_fast)
  bool reverse = false;     // the current pass plays backwards (a yoyo's odd pass)
  bool own_target = false;  // the target lives in this engine's world
  Kind kind = Kind::Value;
  Prop prop = Prop::Custom;
  Ease ease = kDefaultEase;
  LoopType loop_type = LoopType::Restart;
  std::uint8_t flags = 0;
  std::uint8_t axis = 0;
  std::uint8_t dims = 0;
  float start[4] = {0, 0, 0, 0};
  float end[4] = {0, 0, 0, 0};
  void (*write_float)(void* target, float value) = nullptr;  // copy of access.write_float
};

// What only creation, stopping and the slow path read.
struct TweenCold {
  HandleId target;
  TweenAccessor access;
};

// Settings of punch, shake, jump and shortest-way rotation tweens.
struct TweenExtra {
  Vec3 amount;           // punch vector, shake strength
  float elasticity = 1;  // punch
  float randomness = 0;  // shake, degrees
  int points = 2;        // punch and shake: segments of one pass
  // Punch and shake: the value last written, and the changes that other writers (other code, other
  // punches and shakes of the same property) made to it since the start.
  bool wrote = false;
  bool moved = false;  // the rotation was changed by others (outside_q is not the identity)
  Vec3 written_v, outside_v;
  Quat written_q, outside_q;
  bool fade_out = true;  // shake
  std::uint32_t seed = 1;
  std::uint32_t rng = 1;
  int segment = -1;  // shake: the segment that runs from `from` to `to`
  Vec3 from, to, dir;
  float power = 0;  // jump
  int jumps = 1;
  Quat q_start, q_end;  // shortest-way rotation
  Vec3 rot_axis = Vec3::up();
  float rot_angle = 0;
};

struct TweenSteps {
  std::function<void()> complete;
  std::function<void()> update;
};

// Slots live in chunks that never move, so a reference to a slot survives the creation of tweens
// by the steps that run while it is being updated.
struct TweenChunk {
  TweenSlot slots[kChunkSize];
  TweenCold colds[kChunkSize];
  TweenExtra extras[kChunkSize];
  TweenSteps steps[kChunkSize];
};
}  // namespace detail

using detail::TweenCold;
using detail::TweenExtra;
using detail::TweenSlot;

namespace {
bool live(const TweenSlot& s) { return s.state == State::Waiting || s.state == State::Running; }

// A running value tween of a target, without an update step, takes a fast path of the frame; one
// of a float with a setter the float path, unless it is an incremental loop past its first pass.
// Called whenever what it depends on changes (start, pass, loops, steps).
void refresh_fast(TweenSlot& s) {
  const bool fast = s.state == State::Running && s.kind == Kind::Value && !(s.flags & kHasUpdate) && s.own_target;
  const bool plain = s.loop_type != LoopType::Incremental || s.pass == 0;
  s.fast = !fast ? Fast::No : (s.write_float && plain ? Fast::Float : Fast::Value);
  s.reverse = s.loop_type == LoopType::Yoyo && (s.pass & 1);
}

void safe_call(const std::function<void()>& fn, const char* what) {
  try {
    fn();
  } catch (const std::exception& e) {
    log::error(std::string("tween ") + what + " failed: " + e.what());
  } catch (...) {
    log::error(std::string("tween ") + what + " failed: unknown exception");
  }
}

Object& as_object(void* target) { return *static_cast<Object*>(target); }
Vec3 vec3(const float* v) { return {v[0], v[1], v[2]}; }
void put(Vec3 v, float* o) { o[0] = v.x, o[1] = v.y, o[2] = v.z; }
void put(Quat q, float* o) { o[0] = q.x, o[1] = q.y, o[2] = q.z, o[3] = q.w; }

void read_value(const TweenSlot& s, const TweenCold& c, void* target, float* out) {
  switch (s.prop) {
    case Prop::Custom:
      c.access.read(target, c.access, out);
      return;
    case Prop::Position:
      put(as_object(target).position(), out);
      return;
    case Prop::LocalPosition:
      put(as_object(target).local_position(), out);
      return;
    case Prop::PositionAxis:
      out[0] = as_object(target).position()[s.axis];
      return;
    case Prop::LocalPositionAxis:
      out[0] = as_object(target).local_position()[s.axis];
      return;
    case Prop::LocalScale:
      put(as_object(target).local_scale(), out);
      return;
    case Prop::RotationEuler:
      put(as_object(target).euler_angles(), out);
      return;
    case Prop::LocalRotationEuler:
      put(as_object(target).local_euler_angles(), out);
      return;
    case Prop::Rotation:
      put(as_object(target).rotation(), out);
      return;
    case Prop::LocalRotation:
      put(as_object(target).local_rotation(), out);
      return;
  }
}

void write_value(const TweenSlot& s, const TweenCold& c, void* target, const float* v) {
  switch (s.prop) {
    case Prop::Custom:
      c.access.write(target, c.access, v);
      return;
    case Prop::Position:
      as_object(target).set_position(vec3(v));
      return;
    case Prop::LocalPosition:
      as_object(target).set_local_position(vec3(v));
      return;
    case Prop::PositionAxis: {
      Object& o = as_object(target);
      Vec3 p = o.position();
      p[s.axis] = v[0];
      o.set_position(p);
      return;
    }
    case Prop::LocalPositionAxis: {
      Object& o = as_object(target);
      Vec3 p = o.local_position();
      p[s.axis] = v[0];
      o.set_local_position(p);
      return;
    }
    case Prop::LocalScale:
      as_object(target).set_local_scale(vec3(v));
      return;
    case Prop::RotationEuler:
      as_object(target).set_rotation(Quat::euler(vec3(v)));
      return;
    case Prop::LocalRotationEuler:
      as_object(target).set_local_rotation(Quat::euler(vec3(v)));
      return;
    case Prop::Rotation:
      as_object(target).set_rotation(Quat{v[0], v[1], v[2], v[3]});
      return;
    case Prop::LocalRotation:
      as_object(target).set_local_rotation(Quat{v[0], v[1], v[2], v[3]});
      return;
  }
}

// A small generator per shake, seeded once from engine::random: the shake's draws do not depend
// on the frame rate, and do not shift the game's random sequence per frame.
std::uint32_t next_bits(std::uint32_t& s) {
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  return s;
}
float next_unit(std::uint32_t& s) { return static_cast<float>(next_bits(s) >> 8) / 16777216.0f; }
Vec3 random_direction(std::uint32_t& s) {
  float z = 2 * next_unit(s) - 1;
  float phi = 2 * kPi * next_unit(s);
  float r = std::sqrt(std::max(0.0f, 1 - z * z));
  return {r * std::cos(phi), r * std::sin(phi), z};
}

// Offset of punch point j of n (0 and n are the start value).
Vec3 punch_point(const TweenExtra& x, int j) {
  if (j <= 0 || j >= x.points) return {};
  float sign = (j & 1) ? 1.0f : -x.elasticity;
  float strength = static_cast<float>(x.points - j) / static_cast<float>(x.points - 1);
  return x.amount * (sign * strength);
}

// Offset of shake point j, drawn after point j - 1 (x.dir holds that point's direction).
Vec3 next_shake_point(TweenExtra& x, int j) {
  if (j <= 0 || j >= x.points) return {};
  Vec3 r = random_direction(x.rng);
  Vec3 d = r;
  if (j > 1) {
    Vec3 back = -x.dir;
    Vec3 perp = r - back * dot(r, back);
    float len = perp.length();
    if (len > 1e-4f) {
      perp = perp / len;
    } else {
      perp = cross(back, std::fabs(back.y) < 0.9f ? Vec3::up() : Vec3::right()).normalized();
    }
    float theta = next_unit(x.rng) * x.randomness * kDeg2Rad;
    d = back * std::cos(theta) + perp * std::sin(theta);
  }
  x.dir = d;
  float strength = x.fade_out ? static_cast<float>(x.points - j) / static_cast<float>(x.points - 1) : 1.0f;
  return scale(x.amount, d) * strength;
}

void shake_reset(TweenExtra& x) {
  x.rng = x.seed;
  x.segment = 0;
  x.dir = {};
  x.from = {};
  x.to = next_shake_point(x, 1);
}

void shake_seek(TweenExtra& x, int segment) {
  if (x.segment < 0 || x.segment > segment) shake_reset(x);
  while (x.segment < segment) {
    ++x.segment;
    x.from = x.to;
    x.to = next_shake_point(x, x.segment + 1);
  }
}

// Punches and shakes add their offset to the value as others leave it: what changed since the
// tween's last write (another punch or shake of the same property, or other code) is kept, so
// oscillations of one property sum and end where the others put the value. Alone, the tween writes
// start + offset exactly and ends exactly on its start value.
void write_oscillation(const TweenSlot& s, TweenExtra& x, Object& o, Vec3 offset) {
  const Vec3 start = vec3(s.start);
  if (s.prop == Prop::LocalRotationEuler) {
    const Quat now = o.local_rotation();
    if (x.wrote && !(now == x.written_q)) {
      x.outside_q = ((now * x.written_q.inverse()) * x.outside_q).normalized();
      x.moved = true;
    }
    Quat q = Quat::euler(start + offset);
    if (x.moved) q = (x.outside_q * q).normalized();
    o.set_local_rotation(q);
    x.written_q = o.local_rotation();
  } else {
    const bool scale = s.prop == Prop::LocalScale;
    const Vec3 now = scale ? o.local_scale() : o.local_position();
    if (x.wrote && !(now == x.written_v)) x.outside_v = x.outside_v + (now - x.written_v);
    const Vec3 v = start + x.outside_v + offset;
    scale ? o.set_local_scale(v) : o.set_local_position(v);
    x.written_v = v;  // stored as given
  }
  x.wrote = true;
}

int oscillation_points(int vibrato, float duration) {
  long n = std::lround(static_cast<double>(std::max(vibrato, 1)) * std::max(duration, 0.0f));
  return static_cast<int>(std::clamp<long>(n, 2, 100000));
}
}  // namespace

Tweens::Tweens(Engine& engine) : engine_(engine), world_(detail::pool_of(engine.world())) {}

Tweens::~Tweens() = default;

TweenSlot& Tweens::slot(std::uint32_t index) const {
  return chunks_[index >> kChunkBits]->slots[index & (kChunkSize - 1)];
}
TweenExtra& Tweens::extra(std::uint32_t index) const {
  return chunks_[index >> kChunkBits]->extras[index & (kChunkSize - 1)];
}
TweenCold& Tweens::cold(std::uint32_t index) const {
  return chunks_[index >> kChunkBits]->colds[index & (kChunkSize - 1)];
}
detail::TweenSteps& Tweens::steps(std::uint32_t index) const {
  return chunks_[index >> kChunkBits]->steps[index & (kChunkSize - 1)];
}

// --- handle --------------------------------------------------------------------------------------

Tweens* Tweens::resolve(const Tween& t, TweenSlot** out) {
  // The handle names its engine's world; the engine finds its tween service (none once it is gone).
  detail::SlotPool* world = detail::pool_of(t.world_);
  if (!world || !world->owner()) return nullptr;
  Tweens* service = world->owner()->find_service<Tweens>();
  if (!service || t.index_ >= service->capacity_) return nullptr;
  TweenSlot& s = service->slot(t.index_);
  if (s.generation != t.generation_ || !live(s)) return nullptr;
  *out = &s;
  return service;
}

Tween Tweens::handle_of(std::uint32_t index) const {
  Tween t;
  t.index_ = index;
  t.generation_ = slot(index).generation;
  t.world_ = engine_.world();
  return t;
}

bool Tween::is_playing() const {
  TweenSlot* s;
  return Tweens::resolve(*this, &s) != nullptr;
}

Tween& Tween::set_ease(Ease ease) {
  TweenSlot* s;
  if (Tweens::resolve(*this, &s)) s->ease = ease;
  return *this;
}

Tween& Tween::set_delay(float seconds) {
  TweenSlot* s;
  if (Tweens::resolve(*this, &s) && s->state == State::Waiting) s->pass_time = -std::max(seconds, 0.0f);
  return *this;
}

Tween& Tween::set_loops(int count, LoopType type) {
  TweenSlot* s;
  if (Tweens::resolve(*this, &s)) {
    s->loops = count < 0 ? kEndless : std::max(count, 1);
    s->loop_type = type;
    refresh_fast(*s);
  }
  return *this;
}

namespace {
void set_flag(TweenSlot& s, std::uint8_t flag, bool on) {
  s.flags = static_cast<std::uint8_t>(on ? (s.flags | flag) : (s.flags & ~flag));
}
}  // namespace

Tween& Tween::set_speed_based(bool on) {
  TweenSlot* s;
  if (Tweens::resolve(*this, &s) && s->state == State::Waiting) set_flag(*s, kSpeedBased, on);
  return *this;
}

Tween& Tween::set_relative(bool on) {
  TweenSlot* s;
  if (Tweens::resolve(*this, &s) && s->state == State::Waiting) set_flag(*s, kRelative, on);
  return *this;
}

Tween& Tween::set_unscaled(bool on) {
  TweenSlot* s;
  if (Tweens::resolve(*this, &s)) set_flag(*s, kUnscaled, on);
  return *this;
}

Tween& Tween::on_complete(std::function<void()> step) {
  TweenSlot* s;
  if (Tweens* tw = Tweens::resolve(*this, &s)) {
    set_flag(*s, kHasComplete, static_cast<bool>(step));
    tw->steps(index_).complete = std::move(step);
  }
  return *this;
}

Tween& Tween::on_update(std::function<void()> step) {
  TweenSlot* s;
  if (Tweens* tw = Tweens::resolve(*this, &s)) {
    set_flag(*s, kHasUpdate, static_cast<bool>(step));
    refresh_fast(*s);
    tw->steps(index_).update = std::move(step);
  }
  return *this;
}

void Tween::kill() {
  TweenSlot* s;
  if (Tweens* tw = Tweens::resolve(*this, &s)) tw->kill_slot(index_);
}

void Tween::complete() {
  TweenSlot* s;
  if (Tweens* tw = Tweens::resolve(*this, &s)) tw->complete_slot(index_);
}

HandleId Tween::target() const {
  TweenSlot* s;
  Tweens* tw = Tweens::resolve(*this, &s);
  return tw ? tw->cold(index_).target : HandleId{};
}

float Tween::duration() const {
  TweenSlot* s;
  if (!Tweens::resolve(*this, &s)) return 0;
  // Until a speed-based tween starts, its duration field holds the speed.
  return (s->flags & kSpeedBased) && s->state == State::Waiting ? 0.0f : s->duration;
}

float Tween::elapsed() const {
  TweenSlot* s;
  if (!Tweens::resolve(*this, &s) || s->state != State::Running) return 0;
  return static_cast<float>(std::max(0.0, s->pass_time));
}

// --- creation ------------------------------------------------------------------------------------

std::uint32_t Tweens::allocate(HandleId target, float duration) {
  if (free_.empty() && has_dead_) compact();
  if (free_.empty()) {
    chunks_.push_back(std::make_unique<detail::TweenChunk>());
    std::uint32_t first = capacity_;
    capacity_ += kChunkSize;
    // Room for every slot, so that neither list allocates while slots are reused. Grown by
    // doubling: growing to the exact size at every chunk would copy both lists each time, which
    // made building a level of many thousand tweened objects quadratic.
    if (free_.capacity() < capacity_) free_.reserve(std::max<std::size_t>(capacity_, 2 * free_.capacity()));
    if (active_.capacity() < capacity_)
      active_.reserve(std::max<std::size_t>(capacity_, 2 * active_.capacity()));
    for (std::uint32_t i = capacity_; i > first; --i) free_.push_back(i - 1);
  }
  std::uint32_t index = free_.back();
  free_.pop_back();
  TweenSlot& s = slot(index);
  std::uint32_t generation = s.generation;
  s = TweenSlot{};
  s.generation = generation;
  s.target_index = target.index;
  s.target_generation = target.generation;
  s.own_target = !target.null() && world_ && target.world == world_->world();
  TweenCold& c = cold(index);
  c.target = target;
  c.access = {};
  s.duration = std::max(duration, 0.0f);
  s.state = State::Waiting;
  active_.push_back({&s, index});
  ++alive_;
  return index;
}

Object& Tweens::placement_target(Object& object) const {
  ENGINE_ASSERT(object.engine() == &engine_, "a placement tween needs an object of this engine's scene");
  return object;
}

Tween Tweens::make_custom(HandleId target, const detail::TweenAccessor& a, int dims, const float* end,
                          float duration) {
  std::uint32_t i = allocate(target, duration);
  TweenSlot& s = slot(i);
  s.kind = Kind::Value;
  s.prop = Prop::Custom;
  cold(i).access = a;
  s.write_float = a.write_float;
  s.dims = static_cast<std::uint8_t>(dims);
  std::copy(end, end + 4, s.end);
  return handle_of(i);
}

Tween Tweens::move(Object& object, Vec3 to, float duration, Space space) {
  std::uint32_t i = allocate(placement_target(object).handle_id(), duration);
  TweenSlot& s = slot(i);
  s.prop = space == Space::World ? Prop::Position : Prop::LocalPosition;
  s.dims = 3;
  put(to, s.end);
  return handle_of(i);
}

Tween Tweens::move_axis(Object& object, Axis axis, float to, float duration, Space space) {
  std::uint32_t i = allocate(placement_target(object).handle_id(), duration);
  TweenSlot& s = slot(i);
  s.prop = space == Space::World ? Prop::PositionAxis : Prop::LocalPositionAxis;
  s.axis = static_cast<std::uint8_t>(axis);
  s.dims = 1;
  s.end[0] = to;
  return handle_of(i);
}

Tween Tweens::rotate(Object& object, Vec3 euler_degrees, float duration, RotateMode mode, Space space) {
  std::uint32_t i = allocate(placement_target(object).handle_id(), duration);
  TweenSlot& s = slot(i);
  if (mode == RotateMode::Beyond360) {
    s.prop = space == Space::World ? Prop::RotationEuler : Prop::LocalRotationEuler;
  } else {
    s.kind = Kind::Shortest;
    s.prop = space == Space::World ? Prop::Rotation : Prop::LocalRotation;
  }
  s.dims = 3;
  put(euler_degrees, s.end);
  return handle_of(i);
}

Tween Tweens::scale(Object& object, Vec3 to, float duration) {
  std::uint32_t i = allocate(placement_target(object).handle_id(), duration);
  TweenSlot& s = slot(i);
  s.prop = Prop::LocalScale;
  s.dims = 3;
  put(to, s.end);
  return handle_of(i);
}

namespace {
Prop oscillation_prop(int which) {
  return which == 0 ? Prop::LocalScale : (which == 1 ? Prop::LocalRotationEuler : Prop::LocalPosition);
}
}  // namespace

Tween Tweens::punch_scale(Object& object, Vec3 amount, float duration, int vibrato, float elasticity) {
  std::uint32_t i = allocate(placement_target(object).handle_id(), duration);
  TweenSlot& s = slot(i);
  s.kind = Kind::Punch;
  s.prop = oscillation_prop(0);
  s.dims = 3;
  TweenExtra& x = extra(i);
  x = TweenExtra{};
  x.amount = amount;
  x.elasticity = clamp01(elasticity);
  x.points = oscillation_points(vibrato, duration);
  return handle_of(i);
}

Tween Tweens::punch_rotation(Object& object, Vec3 degrees, float duration, int vibrato, float elasticity) {
  Tween t = punch_scale(object, degrees, duration, vibrato, elasticity);
  slot(t.index_).prop = oscillation_prop(1);
  return t;
}

Tween Tweens::punch_position(Object& object, Vec3 amount, float duration, int vibrato, float elasticity) {
  Tween t = punch_scale(object, amount, duration, vibrato, elasticity);
  slot(t.index_).prop = oscillation_prop(2);
  return t;
}

Tween Tweens::shake_rotation(Object& object, float duration, Vec3 strength_degrees, int vibrato,
                             float randomness, bool fade_out) {
  std::uint32_t i = allocate(placement_target(object).handle_id(), duration);
  TweenSlot& s = slot(i);
  s.kind = Kind::Shake;
  s.prop = oscillation_prop(1);
  s.dims = 3;
  TweenExtra& x = extra(i);
  x = TweenExtra{};
  x.amount = strength_degrees;
  x.randomness = clampf(randomness, 0, 180);
  x.fade_out = fade_out;
  x.points = oscillation_points(vibrato, duration);
  x.seed = random::next_u32();
  if (x.seed == 0) x.seed = 0x9E3779B9u;
  x.segment = -1;
  return handle_of(i);
}

Tween Tweens::shake_position(Object& object, float duration, Vec3 strength, int vibrato, float randomness,
                             bool fade_out) {
  Tween t = shake_rotation(object, duration, strength, vibrato, randomness, fade_out);
  slot(t.index_).prop = oscillation_prop(2);
  return t;
}

Tween Tweens::jump(Object& object, Vec3 to, float power, int jumps, float duration, Space space) {
  std::uint32_t i = allocate(placement_target(object).handle_id(), duration);
  TweenSlot& s = slot(i);
  s.kind = Kind::Jump;
  s.prop = space == Space::World ? Prop::Position : Prop::LocalPosition;
  s.dims = 3;
  put(to, s.end);
  TweenExtra& x = extra(i);
  x = TweenExtra{};
  x.power = power;
  x.jumps = std::max(jumps, 1);
  return handle_of(i);
}

// --- frame update --------------------------------------------------------------------------------

void Tweens::tween_phase(float dt) {
  const double dt_scaled = dt, dt_unscaled = engine_.time().unscaled_delta_time;
  ++iterating_;
  // Count taken first: tweens created by the steps below first update next frame.
  const std::size_t n = active_.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint32_t index = active_[i].index;
    TweenSlot& s = *active_[i].slot;
    // Fast float path: a running float tween of a target with a setter, no update step, that stays
    // inside its current pass. Everything else goes through update().
    if (s.fast == Fast::Float) [[likely]] {
      const double time = s.pass_time + ((s.flags & kUnscaled) ? dt_unscaled : dt_scaled);
      void* target = world_->get(HandleId{s.target_index, s.target_generation, 0});
      if (target && time > 0 && time < static_cast<double>(s.duration) - kTimeEps) [[likely]] {
        s.pass_time = time;
        // 0 < t < 1 here (at most rounding away from 1 for very long passes).
        float t = std::min(static_cast<float>(time) * s.inv_duration, 1.0f);
        if (s.reverse) t = 1 - t;
        const float p = ease_open(s.ease, t);
        s.write_float(target, s.start[0] * (1 - p) + s.end[0] * p);
        continue;
      }
    }
    update(index, dt_scaled, dt_unscaled);
  }
  --iterating_;
  compact();
}

// One tween's update of the frame.
void Tweens::update(std::uint32_t index, double dt_scaled, double dt_unscaled) {
  TweenSlot& s = slot(index);
  // Fast path: a running value tween of a target that stays inside its current pass, with no
  // update step. Everything else (delay, start, pass ends, completion, dead targets) goes through
  // advance().
  if (s.fast != Fast::No) {
    const double time = s.pass_time + ((s.flags & kUnscaled) ? dt_unscaled : dt_scaled);
    // Fast tweens target this engine's world (see refresh_fast): look the slot up there.
    void* target = world_->get(HandleId{s.target_index, s.target_generation, 0});
    if (target && time > 0 && time < static_cast<double>(s.duration) - kTimeEps) {
      s.pass_time = time;
      float t = std::min(static_cast<float>(time) * s.inv_duration, 1.0f);
      if (s.reverse) t = 1 - t;
      const float p = ease_open(s.ease, t);
      if (s.fast == Fast::Float) {
        s.write_float(target, s.start[0] * (1 - p) + s.end[0] * p);
        return;
      }
      float v[4];
      if (s.dims == 1 && (s.loop_type != LoopType::Incremental || s.pass == 0)) {
        v[0] = s.start[0] * (1 - p) + s.end[0] * p;
      } else if (s.loop_type == LoopType::Incremental && s.pass > 0) {
        const float passes = static_cast<float>(s.pass);
        for (int c = 0; c < 4; ++c) v[c] = s.start[c] + (s.end[c] - s.start[c]) * (passes + p);
      } else {
        for (int c = 0; c < 4; ++c) v[c] = s.start[c] * (1 - p) + s.end[c] * p;
      }
      write_value(s, cold(index), target, v);
      return;
    }
  }
  if (live(s)) advance(index, static_cast<float>((s.flags & kUnscaled) ? dt_unscaled : dt_scaled));
}

void Tweens::advance(std::uint32_t index, float dt) {
  TweenSlot& s = slot(index);
  void* target = nullptr;
  if (const HandleId& id = cold(index).target; !id.null()) {
    target = detail::resolve(id);
    if (!target) {
      kill_slot(index);  // the target is gone: stop silently
      return;
    }
  }
  s.pass_time += dt;
  if (s.pass_time < -kTimeEps) return;  // still waiting for the delay
  const std::uint32_t generation = s.generation;
  if (s.state == State::Waiting && !begin(index, target)) return;
  if (s.pass_time > s.duration + kTimeEps) next_passes(s);
  const bool done = s.loops != kEndless && s.pass >= s.loops - 1 &&
                    s.pass_time >= static_cast<double>(s.duration) - kTimeEps;
  if (done) s.pass_time = s.duration;
  apply(index, target);
  if (s.generation != generation) return;
  if (s.flags & kHasUpdate) {
    run_update_step(index);
    if (s.generation != generation) return;
  }
  if (done) {
    finish(index);
    return;
  }
  refresh_fast(s);  // the pass may have moved on
}

bool Tweens::begin(std::uint32_t index, void* target) {
  TweenSlot& s = slot(index);
  const std::uint32_t generation = s.generation;
  s.state = State::Running;
  const bool relative = s.flags & kRelative;
  float distance = 0;
  bool speed_applies = true;
  switch (s.kind) {
    case Kind::Value:
    case Kind::Jump: {
      read_value(s, cold(index), target, s.start);
      if (s.generation != generation) return false;
      if (s.prop == Prop::RotationEuler || s.prop == Prop::LocalRotationEuler) {
        // Angles are read in [0, 360): one a rounding error short of a full turn (as left by a
        // tween that turned to -360) is the same rotation near 0, and is taken so, lest a turn to
        // -360 become two turns.
        for (int k = 0; k < 3; ++k)
          if (s.start[k] > 360.0f - 1e-3f) s.start[k] -= 360.0f;
      }
      float sum = 0;
      for (int k = 0; k < s.dims; ++k) {
        if (relative) s.end[k] += s.start[k];
        float d = s.end[k] - s.start[k];
        sum += d * d;
      }
      distance = std::sqrt(sum);
      break;
    }
    case Kind::Shortest: {
      float q[4];
      read_value(s, cold(index), target, q);
      Quat from{q[0], q[1], q[2], q[3]};
      put(from.euler_angles(), s.start);
      if (relative)
        for (int k = 0; k < 3; ++k) s.end[k] += s.start[k];
      TweenExtra& x = extra(index);
      x.q_start = from;
      x.q_end = Quat::euler(vec3(s.end));
      Quat d = (x.q_end * from.inverse()).normalized();
      if (d.w < 0) d = {-d.x, -d.y, -d.z, -d.w};
      float w = std::min(d.w, 1.0f);
      float sine = std::sqrt(std::max(0.0f, 1 - w * w));
      if (sine > 1e-6f) {
        x.rot_axis = Vec3{d.x, d.y, d.z} / sine;
        x.rot_angle = 2 * std::acos(w) * kRad2Deg;
      } else {
        x.rot_axis = Vec3::up();
        x.rot_angle = 0;
      }
      distance = x.rot_angle;
      break;
    }
    case Kind::Punch:
    case Kind::Shake:
      read_value(s, cold(index), target, s.start);
      if (s.generation != generation) return false;
      std::copy(s.start, s.start + 4, s.end);
      {
        TweenExtra& x = extra(index);
        if (s.kind == Kind::Shake) x.segment = -1;
        x.wrote = x.moved = false;
        x.outside_v = {};
        x.outside_q = Quat::identity();
      }
      speed_applies = false;
      break;
  }
  if ((s.flags & kSpeedBased) && speed_applies) s.duration = s.duration > 0 ? distance / s.duration : 0.0f;
  s.inv_duration = s.duration > 0 ? static_cast<float>(1.0 / s.duration) : 0.0f;

  if (s.pass_time < 0) s.pass_time = 0;
  refresh_fast(s);
  return true;
}

// --- evaluation ----------------------------------------------------------------------------------

void Tweens::apply(std::uint32_t index, void* target) {
  TweenSlot& s = slot(index);
  // The linear time t within the current pass k. A time on a pass boundary still belongs to the
  // earlier pass (t = 1; see next_passes), so every pass shows its end value.
  const std::int32_t k = s.pass;
  float t;
  if (s.pass_time >= static_cast<double>(s.duration) - kTimeEps) {
    t = 1;
  } else if (s.pass_time <= 0) {
    t = 0;
  } else {
    t = std::min(static_cast<float>(s.pass_time) * s.inv_duration, 1.0f);
  }
  float linear = (s.loop_type == LoopType::Yoyo && (k & 1)) ? 1 - t : t;
  float p = ease_value(s.ease, linear);
  float passes = s.loop_type == LoopType::Incremental ? static_cast<float>(k) : 0.0f;

  float v[4];
  switch (s.kind) {
    case Kind::Value:
      if (passes == 0) {
        // a * (1 - p) + b * p is exact at both ends.
        for (int c = 0; c < 4; ++c) v[c] = s.start[c] * (1 - p) + s.end[c] * p;
      } else {
        for (int c = 0; c < 4; ++c) v[c] = s.start[c] + (s.end[c] - s.start[c]) * (passes + p);
      }
      break;
    case Kind::Shortest: {
      const TweenExtra& x = extra(index);
      Quat q;
      if (passes == 0 && p == 1) {
        q = x.q_end;
      } else if (passes == 0 && p == 0) {
        q = x.q_start;
      } else {
        q = (Quat::angle_axis(x.rot_angle * (passes + p), x.rot_axis) * x.q_start).normalized();
      }
      put(q, v);
      break;
    }
    case Kind::Jump: {
      const TweenExtra& x = extra(index);
      for (int c = 0; c < 3; ++c)
        v[c] = passes == 0 ? s.start[c] * (1 - p) + s.end[c] * p
                           : s.start[c] + (s.end[c] - s.start[c]) * (passes + p);
      float u = linear * static_cast<float>(x.jumps);
      float f = u - std::floor(u);
      if (linear >= 1) f = 0;
      v[1] += x.power * 4 * f * (1 - f);
      break;
    }
    case Kind::Punch:
    case Kind::Shake: {
      TweenExtra& x = extra(index);
      float pp = clamp01(p);
      Vec3 offset;
      if (pp < 1) {
        float at = pp * static_cast<float>(x.points);
        int j = std::min(static_cast<int>(at), x.points - 1);
        float f = at - static_cast<float>(j);
        float w = (1 - std::cos(kPi * f)) * 0.5f;  // eased in and out within a segment
        Vec3 a, b;
        if (s.kind == Kind::Punch) {
          a = punch_point(x, j);
          b = punch_point(x, j + 1);
        } else {
          shake_seek(x, j);
          a = x.from;
          b = x.to;
        }
        offset = a + (b - a) * w;
      }
      write_oscillation(s, x, as_object(target), offset);
      return;
    }
  }
  write_value(s, cold(index), target, v);
}

void Tweens::next_passes(TweenSlot& s) {
  // The fewest whole passes that bring the time back into the current pass (its end included).
  double d = s.duration;
  double n = d > 0 ? std::ceil((s.pass_time - d - kTimeEps) / d) : (s.loops == kEndless ? 1.0 : 1e18);
  if (n < 1) n = 1;
  if (s.loops != kEndless) n = std::min(n, static_cast<double>(s.loops - 1 - s.pass));
  if (n <= 0) return;
  s.pass_time = d > 0 ? s.pass_time - n * d : 0.0;
  // Endless passes: only the parity matters, except for incremental loops (kept below overflow).
  if (s.loops == kEndless && s.loop_type != LoopType::Incremental) n = std::fmod(n, 2.0) + 2;
  double pass = std::min(static_cast<double>(s.pass) + n, 2e9);
  if (s.loops == kEndless && s.loop_type != LoopType::Incremental) pass = std::fmod(pass, 2.0);
  s.pass = static_cast<std::int32_t>(pass);
}

void Tweens::run_update_step(std::uint32_t index) {
  // Moved out while it runs, so that the step may kill, complete or re-set its own tween.
  std::function<void()> step = std::exchange(steps(index).update, nullptr);
  if (!step) return;  // it is running further up the stack (the step completed its own tween)
  const std::uint32_t generation = slot(index).generation;
  safe_call(step, "update step");
  TweenSlot& s = slot(index);
  if (s.generation == generation && (s.flags & kHasUpdate) && !steps(index).update)
    steps(index).update = std::move(step);
}

void Tweens::finish(std::uint32_t index) {
  std::function<void()> step;
  if (slot(index).flags & kHasComplete) step = std::exchange(steps(index).complete, nullptr);
  kill_slot(index);  // dead before its step runs: the step may start new tweens on the same target
  if (step) safe_call(step, "completion step");
}

// --- stopping ------------------------------------------------------------------------------------

void Tweens::kill_slot(std::uint32_t index) {
  TweenSlot& s = slot(index);
  if (!live(s)) return;
  s.state = State::Dead;
  s.fast = Fast::No;
  if (++s.generation == 0) s.generation = 1;
  --alive_;
  has_dead_ = true;
  if (s.flags & (kHasComplete | kHasUpdate)) {
    s.flags = 0;
    // Destroyed after the slot is marked dead: a destructor that stops tweens sees it gone.
    detail::TweenSteps gone = std::move(steps(index));
    steps(index).complete = nullptr;
    steps(index).update = nullptr;
  }
}

void Tweens::complete_slot(std::uint32_t index) {
  TweenSlot& s = slot(index);
  if (!live(s)) return;
  void* target = nullptr;
  if (const HandleId& id = cold(index).target; !id.null()) {
    target = detail::resolve(id);
    if (!target) {
      kill_slot(index);
      return;
    }
  }
  const std::uint32_t generation = s.generation;
  if (s.state == State::Waiting && !begin(index, target)) return;
  // The end of the last pass; an endless tween ends at the end of its current pass.
  if (s.pass_time > s.duration + kTimeEps) next_passes(s);
  if (s.loops != kEndless) s.pass = s.loops - 1;
  s.pass_time = s.duration;
  apply(index, target);
  if (s.generation != generation) return;
  if (s.flags & kHasUpdate) {
    run_update_step(index);
    if (s.generation != generation) return;
  }
  finish(index);
}

int Tweens::stop(HandleId target, bool complete_them) {
  if (target.null()) return 0;
  int stopped = 0;
  ++iterating_;
  const std::size_t n = active_.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t index = active_[i].index;
    const TweenSlot& s = slot(index);
    if (!live(s) || !(cold(index).target == target)) continue;
    ++stopped;
    complete_them ? complete_slot(index) : kill_slot(index);
  }
  --iterating_;
  compact();
  return stopped;
}

int Tweens::stop_all(bool complete_them) {
  int stopped = 0;
  ++iterating_;
  const std::size_t n = active_.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t index = active_[i].index;
    if (!live(slot(index))) continue;
    ++stopped;
    complete_them ? complete_slot(index) : kill_slot(index);
  }
  --iterating_;
  compact();
  return stopped;
}

int Tweens::count(HandleId target) const {
  int n = 0;
  for (const Active& a : active_) {
    const TweenSlot& s = *a.slot;
    if (live(s) && cold(a.index).target == target) ++n;
  }
  return n;
}

void Tweens::before_scene_unload() { stop_all(false); }

void Tweens::compact() {
  if (!has_dead_ || iterating_ > 0) return;
  std::size_t w = 0;
  for (std::size_t r = 0; r < active_.size(); ++r) {
    Active a = active_[r];
    if (a.slot->state == State::Dead) {
      a.slot->state = State::Free;
      free_.push_back(a.index);
    } else {
      active_[w++] = a;
    }
  }
  active_.resize(w);
  has_dead_ = false;
}

// --- authored tween component --------------------------------------------------------------------

Tween TweenAnimation::play() {
  kill();
  Engine* e = engine();
  if (!e) return {};
  Tweens& tw = tweens(*e);
  Object& o = object();
  Tween t;
  switch (kind) {
    case Kind::Move:
      t = tw.move(o, to, duration, Space::World);
      break;
    case Kind::LocalMove:
      t = tw.move(o, to, duration, Space::Local);
      break;
    case Kind::Rotate:
      t = tw.rotate(o, to, duration, rotate_mode, Space::World);
      break;
    case Kind::LocalRotate:
      t = tw.rotate(o, to, duration, rotate_mode, Space::Local);
      break;
    case Kind::Scale:
      t = tw.scale(o, to, duration);
      break;
  }
  t.set_ease(ease)
      .set_delay(delay)
      .set_loops(loops, loop_type)
      .set_relative(relative)
      .set_speed_based(speed_based);
  tween_.handle = t;
  return t;
}

void TweenAnimation::on_enable() {
  if (auto_play && tween_.started) play();
}

void TweenAnimation::on_start() {
  tween_.started = true;
  if (auto_play && !is_playing()) play();
}

}  // namespace engine
