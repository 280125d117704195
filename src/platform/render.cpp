/*
 * Keeps the state behind what is drawn: material properties, renderers' material lists and bounds,
 * blend shape weights, line points and particle playback. A material takes a new stamp from one
 * global counter when a setter here changes a property, so a changed stamp signals changed
 * content. Renderers keep materials_ and owned_ the same length, one flag per slot, and copy a
 * shared material when it is first asked for through material() or materials(). Particle systems
 * join the ParticleSystems list on enable and leave it on disable, and the animation phase
 * advances their time.
 */
#include "platform/render.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/log.hpp"

namespace engine {

// === Material ====================================================================================

namespace {
// Stamps are shared by every engine's materials so that two materials never carry the same one.
std::atomic<std::uint64_t> g_next_stamp{1};
}  // namespace

Material::Material(std::string name, std::string shader)
    : name_(std::move(name)), shader_(std::move(shader)) {
  set_color(Color::white());
}

// Copies the properties but draws its own stamp, since the copy can be changed independently from
// here on.
Material::Material(const Material& other)
    : name_(other.name_),
      shader_(other.shader_),
      floats_(other.floats_),
      vectors_(other.vectors_),
      textures_(other.textures_),
      stamp_(g_next_stamp.fetch_add(1, std::memory_order_relaxed)) {}

Material& Material::operator=(const Material& other) {
  // Self-assignment changes nothing, so the stamp stays as it is.
  if (this == &other) return *this;
  name_ = other.name_;
  shader_ = other.shader_;
  floats_ = other.floats_;
  vectors_ = other.vectors_;
  textures_ = other.textures_;
  touch();
  return *this;
}

// Relaxed ordering is enough: the stamps only have to be unique, and no other data is published
// through the counter.
void Material::touch() { stamp_ = g_next_stamp.fetch_add(1, std::memory_order_relaxed); }

// A property that was never set reads as 0 and is not added, so reading leaves the stamp alone.
float Material::get_float(std::string_view name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.0f : it->second;
}

// Setting a property to the value it has changes nothing, the stamp included (games set colours
// every frame).
void Material::set_float(std::string_view name, float value) {
  auto it = floats_.find(name);
  if (it == floats_.end())
    floats_.emplace(std::string(name), value);
  else if (it->second != value)
    it->second = value;
  else
    return;
  touch();
}

Vec4 Material::get_vector(std::string_view name) const {
  auto it = vectors_.find(name);
  return it == vectors_.end() ? Vec4{} : it->second;
}

void Material::set_vector(std::string_view name, Vec4 value) {
  auto it = vectors_.find(name);
  if (it == vectors_.end())
    vectors_.emplace(std::string(name), value);
  else if (!(it->second == value))
    it->second = value;
  else
    return;
  touch();
}

Color Material::get_color(std::string_view name) const {
  Vec4 v = get_vector(name);
  return {v.x, v.y, v.z, v.w};
}

void Material::set_color(std::string_view name, Color value) {
  set_vector(name, {value.r, value.g, value.b, value.a});
}

// Finds the slot for a setter, adding it when missing. The addition itself takes a new stamp, so
// even a setter whose value equals the slot's initial one marks the material as changed the first
// time a name is used.
Material::TextureSlot& Material::slot(std::string_view name) {
  auto it = textures_.find(name);
  if (it == textures_.end()) {
    it = textures_.emplace(std::string(name), TextureSlot{}).first;
    touch();
  }
  return it->second;
}

std::string Material::get_texture(std::string_view name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? std::string() : it->second.texture;
}

void Material::set_texture(std::string_view name, std::string texture) {
  TextureSlot& s = slot(name);
  if (s.texture == texture) return;
  s.texture = std::move(texture);
  touch();
}

// Looks the name up directly rather than through slot(), which would add an entry and change the
// stamp on a mere read.
Vec2 Material::get_texture_scale(std::string_view name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? Vec2{1, 1} : it->second.scale;
}

void Material::set_texture_scale(std::string_view name, Vec2 scale) {
  TextureSlot& s = slot(name);
  if (s.scale == scale) return;
  s.scale = scale;
  touch();
}

Vec2 Material::get_texture_offset(std::string_view name) const {
  auto it = textures_.find(name);
  return it == textures_.end() ? Vec2{0, 0} : it->second.offset;
}

void Material::set_texture_offset(std::string_view name, Vec2 offset) {
  TextureSlot& s = slot(name);
  if (s.offset == offset) return;
  s.offset = offset;
  touch();
}

// === Renderer ====================================================================================

Renderer::Renderer(const Renderer& other)
    : Component(other),
      materials_(other.materials_),
      owned_(other.materials_.size(), false),
      local_bounds_(other.local_bounds_) {}

std::shared_ptr<Material> Renderer::shared_material() const {
  return materials_.empty() ? nullptr : materials_.front();
}

// Replaces the first slot only; further slots keep their materials and flags. Clearing the flag
// makes the next material() call copy the new material instead of handing out the shared one.
void Renderer::set_shared_material(std::shared_ptr<Material> material) {
  if (materials_.empty()) {
    materials_.push_back(std::move(material));
    owned_.push_back(false);
  } else {
    materials_[0] = std::move(material);
    owned_[0] = false;
  }
}

void Renderer::set_shared_materials(std::vector<std::shared_ptr<Material>> materials) {
  materials_ = std::move(materials);
  owned_.assign(materials_.size(), false);
}

// Makes the slot's material private to this renderer, so that edits do not reach others sharing
// it. The first call replaces "Wood" with a copy named "Wood (Instance)"; later calls return at
// once and keep that copy. An empty slot gets a fresh default material. The index must be within
// the list.
void Renderer::own(std::size_t index) {
  if (owned_[index]) return;
  auto& m = materials_[index];
  if (m) {
    auto copy = std::make_shared<Material>(*m);
    copy->set_name(m->name() + " (Instance)");
    m = std::move(copy);
  } else {
    m = std::make_shared<Material>("Default-Material (Instance)");
  }
  owned_[index] = true;
}

const std::shared_ptr<Material>& Renderer::material() {
  // own(0) needs a slot to work on, so an empty list first grows by one null entry, which own()
  // then fills.
  if (materials_.empty()) {
    materials_.push_back(nullptr);
    owned_.push_back(false);
  }
  own(0);
  return materials_[0];
}

// Unlike material(), this adds no slot: an empty list stays empty.
const std::vector<std::shared_ptr<Material>>& Renderer::materials() {
  for (std::size_t i = 0; i < materials_.size(); ++i) own(i);
  return materials_;
}

void Renderer::set_material(std::shared_ptr<Material> material) {
  set_shared_material(std::move(material));
  // Comes after set_shared_material(), which ensures that slot 0 exists and clears its flag.
  // Marking the material as owned lets material() return this very object rather than a copy. Null
  // stays unowned, so material() can still put a default there.
  owned_[0] = materials_[0] != nullptr;
}

bool Renderer::owns_material(std::size_t index) const { return index < owned_.size() && owned_[index]; }

// Transforms all eight corners, because under rotation the local minimum and maximum alone do not
// span the box. The result is aligned to the world axes and can be larger than the rotated box
// itself.
Bounds world_box(const Object& object, const Bounds& local) {
  const Affine& m = object.world_matrix();
  Vec3 lo = local.min(), hi = local.max();
  Bounds out{m.point(lo), {}};
  // Corner 0 has already seeded the box. Each bit of i picks the high end of one axis: i = 5 is
  // binary 101 and gives hi.x, lo.y, hi.z.
  for (int i = 1; i < 8; ++i) {
    Vec3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
    out.encapsulate(m.point(corner));
  }
  return out;
}

Bounds Renderer::bounds() const { return world_box(object(), local_bounds_); }

// === SkinnedMeshRenderer =========================================================================

SkinnedMeshRenderer::SkinnedMeshRenderer(std::vector<std::string> blend_shapes)
    : names_(std::move(blend_shapes)), weights_(names_.size(), 0.0f) {}

int SkinnedMeshRenderer::add_blend_shape(std::string name) {
  names_.push_back(std::move(name));
  weights_.push_back(0);
  // The new shape's index, which stays valid because shapes are only appended here. Names and
  // weights must grow together, as one index serves both.
  return int(weights_.size()) - 1;
}

const std::string& SkinnedMeshRenderer::blend_shape_name(int index) const {
  // Static, so that the reference returned for a bad index outlives the call.
  static const std::string none;
  return index >= 0 && index < blend_shape_count() ? names_[std::size_t(index)] : none;
}

// With duplicate names the first one wins; -1 means not found, and the weight functions log and
// refuse that index.
int SkinnedMeshRenderer::blend_shape_index(std::string_view name) const {
  for (std::size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return int(i);
  return -1;
}

namespace {
void log_blend_index(const Component& c, int index, int count) {
  log::error("SkinnedMeshRenderer on '" + c.object().name() + "': blend shape index " +
             std::to_string(index) + " out of range (" + std::to_string(count) + " blend shapes)");
}
}  // namespace

float SkinnedMeshRenderer::get_blend_shape_weight(int index) const {
  if (index < 0 || index >= blend_shape_count()) {
    log_blend_index(*this, index, blend_shape_count());
    return 0;
  }
  return weights_[std::size_t(index)];
}

void SkinnedMeshRenderer::set_blend_shape_weight(int index, float weight) {
  if (index < 0 || index >= blend_shape_count()) {
    log_blend_index(*this, index, blend_shape_count());
    return;
  }
  weights_[std::size_t(index)] = weight;
}

// === LineRenderer ================================================================================

void LineRenderer::set_position_count(int count) { positions_.resize(std::size_t(std::max(count, 0))); }

void LineRenderer::set_positions(std::vector<Vec3> points) { positions_ = std::move(points); }

Vec3 LineRenderer::get_position(int index) const {
  if (index < 0 || index >= position_count()) {
    log::error("LineRenderer on '" + object().name() + "': position index " + std::to_string(index) +
               " out of range (" + std::to_string(position_count()) + " positions)");
    return {};
  }
  return positions_[std::size_t(index)];
}

void LineRenderer::set_position(int index, Vec3 point) {
  if (index < 0 || index >= position_count()) {
    log::error("LineRenderer on '" + object().name() + "': position index " + std::to_string(index) +
               " out of range (" + std::to_string(position_count()) + " positions)");
    return;
  }
  positions_[std::size_t(index)] = point;
}

Bounds LineRenderer::bounds() const {
  const Object& o = object();
  // Without points there is nothing to enclose, so the box has no size and sits at the object's
  // position.
  if (positions_.empty()) return {o.position(), {}};
  auto world = [&](Vec3 p) { return use_world_space ? p : o.transform_point(p); };
  Bounds b{world(positions_.front()), {}};
  for (std::size_t i = 1; i < positions_.size(); ++i) b.encapsulate(world(positions_[i]));
  // The wider end sets the padding for the whole line: widths 0.2 and 0.6 add 0.3 on every side.
  // It is added after the transform, so the object's scale does not affect it.
  float half = std::max(start_width, end_width) * 0.5f;
  b.extents += Vec3{half, half, half};
  return b;
}

// === ParticleSystem ==============================================================================

ParticleSystem::ParticleSystem(const ParticleSystem& other)
    : Renderer(other),
      duration(other.duration),
      loop(other.loop),
      start_lifetime(other.start_lifetime),
      play_on_awake(other.play_on_awake) {}

void ParticleSystem::play_self() {
  // Playing again while already playing neither restarts the time nor raises the count; stop first
  // to restart.
  if (playing_) return;
  playing_ = true;
  time_ = 0;
  ++play_count_;
}

void ParticleSystem::play(bool with_children) {
  if (!with_children) {
    play_self();
    return;
  }
  for (ParticleSystem* p : object().get_components_in_children<ParticleSystem>(false)) p->play_self();
}

void ParticleSystem::stop(bool with_children) {
  if (!with_children) {
    playing_ = false;
    return;
  }
  for (ParticleSystem* p : object().get_components_in_children<ParticleSystem>(true)) p->playing_ = false;
}

void ParticleSystem::simulate(float dt) {
  if (!playing_) return;
  time_ += dt;
  // A system that does not loop lasts until a particle born at the very end of the duration has
  // lived out its lifetime: duration 5 and lifetime 1 end at 6. The small margin absorbs rounding
  // in the summed time steps. A looping system runs until it is stopped or disabled.
  if (!loop && time_ + 1e-5 >= double(duration) + double(start_lifetime)) playing_ = false;
}

void ParticleSystem::on_enable() {
  auto& list = engine()->service<ParticleSystems>().live_;
  // Drops expired references and any earlier entry for this system before adding it, so it is
  // listed once and simulated once per phase.
  list.erase(std::remove_if(list.begin(), list.end(), [this](auto& r) { return !r || r == this; }),
             list.end());
  list.emplace_back(this);
  if (play_on_awake) play_self();
}

void ParticleSystem::on_disable() {
  // Playback ends with the disable, so enabling again resumes only through play_on_awake or a new
  // play(), and from time 0.
  playing_ = false;
  auto& list = engine()->service<ParticleSystems>().live_;
  list.erase(std::remove_if(list.begin(), list.end(), [this](auto& r) { return !r || r == this; }),
             list.end());
}

void ParticleSystems::animation_phase(float dt) {
  bool holes = false;
  for (std::size_t i = 0; i < live_.size(); ++i) {
    if (ParticleSystem* p = live_[i].get())
      p->simulate(dt);
    else
      holes = true;
  }
  // Expired references are removed after the walk, so that no index shifts during it, and only
  // when one was seen.
  if (holes) live_.erase(std::remove_if(live_.begin(), live_.end(), [](auto& r) { return !r; }), live_.end());
}

}  // namespace engine
