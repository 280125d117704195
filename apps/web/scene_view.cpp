/*
 * Flattens the engine's live scene into one array of floats, with texts and names as joined
 * strings beside it, for a renderer outside the engine. A build empties the sections, brings the
 * cached records of drawn components up to date, writes the world's instances, lines, bursts and
 * labels from them, then walks the outermost overlay canvases for the interface and adds the
 * feedback effects. The header goes in front with the counts that let a reader find each section.
 * Matrices, label places and canvas lookups are kept between builds and made again when version
 * counters or compared values differ. The control indices written by a build are the ones press()
 * accepts until the next build.
 */
#include "apps/web/scene_view.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/audio.hpp"
#include "platform/camera.hpp"
#include "platform/camera_rig.hpp"
#include "platform/haptics.hpp"
#include "platform/render.hpp"

namespace web {
namespace {
using engine::Affine;
using engine::Color;
using engine::Vec2;
using engine::Vec3;

// A text outside any canvas is this many world units tall per font point at scale 1.
constexpr float kWorldUnitsPerPoint = 0.1f;

// Maps the letters A to Z alone and leaves other bytes as they are, so the result does not depend
// on the locale.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Whether `text` contains the lower-case `word`, ignoring case (no copy).
bool contains(std::string_view text, std::string_view word) {
  if (word.size() > text.size()) return false;
  for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
    std::size_t k = 0;
    while (k < word.size() && ascii_lower(text[i + k]) == word[k]) ++k;
    // All of the word matched from position i: in "MyCube" the word "cube" gets here at i = 2 with
    // k = 4. Since just the text's side is lowered, a capital in `word` would never match.
    if (k == word.size()) return true;
  }
  return false;
}

// The page's renderer is right-handed: mirror z. A placement M becomes S M S with S = diag(1, 1, -1),
// written as a column-major 4x4 matrix.
void put_matrix(float* p, const Affine& m) {
  // Entry (r, c) is multiplied by s[r] * s[c], so the z row and the z column change sign while the
  // entry they share keeps its own. The translation takes s[r] alone. Three columns of four and
  // the last one make 16 floats, which the caller must have room for.
  constexpr float s[3] = {1, 1, -1};
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) *p++ = s[r] * s[c] * m.m[r][c];
    *p++ = 0;
  }
  for (int r = 0; r < 3; ++r) *p++ = s[r] * m.m[r][3];
  *p = 1;
}

// Points get the same z mirror as put_matrix gives placements; without it, lines and labels would
// part from the meshes they belong to.
void put_point(FloatBuffer& out, Vec3 v) {
  float* p = out.grow(3);
  p[0] = v.x;
  p[1] = v.y;
  p[2] = -v.z;
}

void put_color(FloatBuffer& out, Color c) {
  float* p = out.grow(4);
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
}

// Returns the place just after what was written, so that calls can be chained. The empty case is
// left out because memcpy must not be given a null pointer, even for zero bytes.
float* copy(float* out, const FloatBuffer& section) {
  if (!section.empty()) std::memcpy(out, section.data(), section.size() * sizeof(float));
  return out + section.size();
}

// The first material stands for the whole renderer. With no material, or a null one in front,
// white leaves the shape untinted.
Color main_color(const engine::Renderer& r) {
  const auto& materials = r.shared_materials();
  return materials.empty() || !materials.front() ? Color::white() : materials.front()->color();
}

// An alpha of 0.98 counts as translucent and 0.995 as opaque, so a colour a rounding error below 1
// stays among the opaque instances.
int look_of(Color c) { return c.a < 0.99f ? SceneView::kTranslucent : 0; }

Vec2 main_offset(const engine::Renderer& r) {
  const auto& materials = r.shared_materials();
  return materials.empty() || !materials.front() ? Vec2{} : materials.front()->main_texture_offset();
}

// The box's local placement: centre and size of the local bounds.
Affine fitted(const engine::Bounds& b, float flat_z = 0) {
  Vec3 size = b.size();
  // Sprites pass 1 here: bounds without depth would give the matrix a zero z column, which cannot
  // be inverted.
  if (flat_z > 0) size.z = flat_z;
  return Affine::trs(b.center, engine::Quat::identity(), size);
}

// A rectangle's world corners: lower-left, upper-left, upper-right, lower-right (without the
// allocation of RectTransform::world_corners, once per graphic per frame).
struct Corners {
  Vec3 p[4];
};
// The order of the corners is relied on by the callers: p[3] - p[0] is the width edge and p[1] -
// p[0] the height edge, both still right when the rectangle is turned or scaled.
Corners corners_of(const engine::RectTransform& rt) {
  const engine::Rect r = rt.rect();
  const Affine& m = rt.object().world_matrix();
  return {{m.point({r.x, r.y, 0}), m.point({r.x, r.y + r.height, 0}),
           m.point({r.x + r.width, r.y + r.height, 0}), m.point({r.x + r.width, r.y, 0})}};
}
// Exact comparison is enough, because it detects a change against a stored copy and does not
// measure closeness.
bool same(const engine::Rect& a, const engine::Rect& b) {
  return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
engine::Bounds box_of(const Corners& c) {
  // Starts as a box of no size at the first corner; starting from an empty box at the origin would
  // stretch the result to include the origin.
  engine::Bounds b{c.p[0], {}};
  for (int i = 1; i < 4; ++i) b.encapsulate(c.p[i]);
  return b;
}

// The placement of a unit quad (x, y in -0.5..0.5) on a rectangle given by its world corners,
// showing `fill` of its width or height.
Affine quad_on(const Vec3* corners, float fill_x, float fill_y) {
  // The edges shrink from the lower-left corner, so a filled bar keeps its left or bottom side in
  // place. With a width of 4 and fill_x 0.25 the x edge is 1 long and the centre lies 0.5 from the
  // left side. The fills must be above zero, or the cross product has no direction to give the
  // normal.
  const Vec3 x = (corners[3] - corners[0]) * fill_x;
  const Vec3 y = (corners[1] - corners[0]) * fill_y;
  const Vec3 n = cross(x, y).normalized();
  const Vec3 c = corners[0] + x * 0.5f + y * 0.5f;
  Affine m;
  for (int r = 0; r < 3; ++r) {
    m.m[r][0] = x[r];
    m.m[r][1] = y[r];
    m.m[r][2] = n[r];
    m.m[r][3] = c[r];
  }
  return m;
}
}  // namespace

// Moves the floats written so far into a new block. The capacity must not be below the current
// size, and pointers taken into the old block are dead afterwards.
void FloatBuffer::reserve(std::size_t capacity) {
  std::unique_ptr<float[]> more(new float[capacity]);  // left uninitialised: written before it is read
  if (size_ > 0) std::memcpy(more.get(), data_.get(), size_ * sizeof(float));
  data_ = std::move(more);
  capacity_ = capacity;
}

// The first matching test wins, so a name such as "QuadBox" becomes a Box. A name with none of the
// words, the empty one included, becomes a FittedBox, which add_renderer sizes by the local
// bounds.
Primitive primitive_of(std::string_view mesh_name) {
  if (contains(mesh_name, "cube") || contains(mesh_name, "box")) return Primitive::Box;
  if (contains(mesh_name, "sphere")) return Primitive::Sphere;
  if (contains(mesh_name, "cylinder")) return Primitive::Cylinder;
  if (contains(mesh_name, "capsule")) return Primitive::Capsule;
  if (contains(mesh_name, "plane")) return Primitive::Plane;
  if (contains(mesh_name, "quad")) return Primitive::Quad;
  return Primitive::FittedBox;
}

// ---- building ------------------------------------------------------------------------------------

void SceneView::build() {
  // The buckets are emptied but not removed, because bucket_of_ keeps their indices from one build
  // to the next. One that gets no instance this time is recognised by its empty colours and left
  // out of the output.
  for (auto& b : buckets_) {
    b.matrices.clear();
    b.colors.clear();
    b.offsets.clear();
  }
  lines_.clear();
  bursts_.clear();
  labels_.clear();
  ui_.clear();
  controls_.clear();
  effects_.clear();
  feedback_players_.clear();
  control_refs_.clear();
  next_texts_.clear();
  line_count_ = 0;
  text_count_ = 0;

  // The order matters: find_places writes into the records that follow_drawn_list makes, add_drawn
  // reads those places, and add_effects needs the feedback players that add_drawn gathers.
  follow_drawn_list();
  if (places_changed()) find_places();
  add_drawn();
  // Overlay canvases draw in sort order; equal orders keep the drawn list's order. An insertion
  // sort: there are few, and std::stable_sort would allocate every frame.
  overlays_.assign(outer_overlays_.begin(), outer_overlays_.end());
  for (std::size_t i = 1; i < overlays_.size(); ++i)
    for (std::size_t k = i; k > 0 && overlays_[k - 1]->sort_order > overlays_[k]->sort_order; --k)
      std::swap(overlays_[k - 1], overlays_[k]);
  // The walk starts with control -1, meaning that no control encloses the graphics yet.
  for (const engine::Canvas* canvas : overlays_) walk_ui(canvas->object(), Context{canvas, -1});
  add_effects();

  // Comes after add_effects, since effects add texts as well. The version moves only when the
  // joined string differs, so a reader can keep its decoded texts while the number stands still.
  if (next_texts_ != texts_) {
    std::swap(texts_, next_texts_);
    ++texts_version_;
  }

  int bucket_count = 0;
  for (auto& b : buckets_)
    if (!b.colors.empty()) ++bucket_count;
  // The reader finds everything by position, so the order of these values is part of the format.
  // The counts for bursts, labels, interface and controls are lengths divided by a fixed record
  // size, so the functions filling those sections must push exactly that many floats per record.
  head_.clear();
  head_.push_back(float(kVersion));
  head_.push_back(float(bucket_count));
  head_.push_back(float(line_count_));
  head_.push_back(float(bursts_.size() / kBurstFloats));
  head_.push_back(float(labels_.size() / kLabelFloats));
  head_.push_back(float(ui_.size() / kUiFloats));
  head_.push_back(float(controls_.size() / kControlFloats));
  engine::Camera* camera = engine::Camera::main(engine_);
  const auto* brain = engine_.find_service<engine::CameraBrain>();
  head_.push_back(camera || (brain && brain->live_camera()) ? 1.0f : 0.0f);
  head_.push_back(float(effects_.size()));
  const auto* audio = engine_.find_service<engine::Audio>();
  const auto* haptics = engine_.find_service<engine::Haptics>();
  // Without an audio or haptics service the factor is 1, that is, unreduced.
  head_.push_back(audio ? audio->master_volume() : 1.0f);
  head_.push_back(haptics ? haptics->effective_amplitude(1) : 1.0f);
  write_camera(camera);

  // One size change of the view (nothing to clear when it is as long as the last), then copies.
  const FloatBuffer* sections[] = {&lines_, &bursts_, &labels_, &ui_, &controls_, &effects_};
  // The sum has to match what the copies below write, because they do not check the end of the
  // array. A bucket of two instances takes 3 + 32 + 8 + 4 = 47 floats: its head, matrices, colours
  // and offsets.
  std::size_t total = head_.size();
  for (const auto& b : buckets_)
    if (!b.colors.empty()) total += 3 + b.matrices.size() + b.colors.size() + b.offsets.size();
  for (const FloatBuffer* section : sections) total += section->size();
  data_.resize(total);
  // The pointer is taken after the resize, which may have moved the memory.
  float* out = copy(data_.data(), head_);
  for (const auto& b : buckets_) {
    if (b.colors.empty()) continue;
    *out++ = float(int(b.primitive));
    *out++ = float(b.look);
    *out++ = float(b.colors.size() / 4);
    // The innermost call runs first, so the order in the output is matrices, colours, offsets.
    out = copy(copy(copy(out, b.matrices), b.colors), b.offsets);
  }
  for (const FloatBuffer* section : sections) out = copy(out, *section);
}

void SceneView::write_camera(const engine::Camera* camera) {
  // The main camera where the camera rig put it; a rig whose brain drives no camera object still
  // says where the live virtual camera wants to be, and the view looks from there.
  const auto* brain = engine_.find_service<engine::CameraBrain>();
  // The rig is used just when a brain exists and drives no camera object; otherwise the main
  // camera's own placement already holds the rig's result.
  const engine::VirtualCamera* rig = brain && !brain->camera() ? brain->live_camera() : nullptr;
  if (!camera && !rig) {
    // The camera block keeps its length when there is no camera, so what follows starts at the
    // same offset. The other branch must write the same number: 3 for the position, 4 for the
    // rotation and 5 for the lens.
    std::fill_n(head_.grow(kCameraFloats), kCameraFloats, 0.0f);
    return;
  }
  // The lens comes from the main camera even when the rig gives the pose; default_lens_ fills in
  // when there is no camera object at all.
  const engine::Camera& c = camera ? *camera : default_lens_;
  put_point(head_, rig ? rig->wanted_position() : camera->object().position());
  // For example, a quarter turn about y, (0, 0.707, 0, 0.707), is written as (0, -0.707, 0,
  // 0.707).
  const engine::Quat q = rig ? rig->wanted_rotation() : camera->object().rotation();
  // Mirroring z turns a rotation about axis a by t into one about the mirrored axis by -t.
  head_.push_back(-q.x);
  head_.push_back(-q.y);
  head_.push_back(q.z);
  head_.push_back(q.w);
  head_.push_back(c.field_of_view);
  head_.push_back(c.near_clip_plane);
  head_.push_back(c.far_clip_plane);
  head_.push_back(c.orthographic ? 1.0f : 0.0f);
  head_.push_back(c.orthographic_size);
}

namespace {
// True for T and for classes derived from it. As a plain function per type it can stand in the
// table below, which is tried from top to bottom.
template <class T>
bool is(const engine::Component& c) {
  return dynamic_cast<const T*>(&c) != nullptr;
}
// The most derived engine classes first: a class of the game's derived from one is drawn as it.
constexpr std::pair<bool (*)(const engine::Component&), SceneView::Kind> kKinds[] = {
    {&is<engine::MeshRenderer>, SceneView::Kind::Mesh},
    {&is<engine::SkinnedMeshRenderer>, SceneView::Kind::SkinnedMesh},
    {&is<engine::SpriteRenderer>, SceneView::Kind::Sprite},
    {&is<engine::LineRenderer>, SceneView::Kind::Line},
    {&is<engine::ParticleSystem>, SceneView::Kind::Particles},
    {&is<engine::Renderer>, SceneView::Kind::OtherRenderer},
    {&is<engine::Text>, SceneView::Kind::Text},
    {&is<engine::ProceduralImage>, SceneView::Kind::ProceduralImage},
    {&is<engine::Image>, SceneView::Kind::Image},
    {&is<engine::Graphic>, SceneView::Kind::OtherGraphic},
    {&is<engine::Button>, SceneView::Kind::Button},
    {&is<engine::Toggle>, SceneView::Kind::Toggle},
    {&is<engine::Selectable>, SceneView::Kind::OtherSelectable},
    {&is<engine::Canvas>, SceneView::Kind::Canvas},
    {&is<engine::FeedbackPlayer>, SceneView::Kind::Feedback},
    {&is<engine::RectTransform>, SceneView::Kind::Rect},
};
}  // namespace

namespace {
// The low three address bits carry little information because of alignment, so they are dropped
// before the multiplication spreads the rest. The mask works as a remainder only while the table's
// size is a power of two.
std::size_t slot_of(const std::type_info* type, std::size_t mask) {
  return std::size_t((reinterpret_cast<std::uintptr_t>(type) >> 3) * 0x9E3779B1u) & mask;
}
}  // namespace

SceneView::Kind SceneView::kind_of(const engine::Component& c) {
  // First by the component's handle slot (one load, no type lookup), then by its class.
  const engine::HandleId id = c.handle_id();
  // Handle slots are reused, so the generation has to match too; otherwise a new component would
  // inherit the kind of a dead one that had its slot.
  if (id.index < kind_slots_.size()) {
    const KindBySlot& known = kind_slots_[id.index];
    if (known.generation == id.generation && known.known) return known.kind;
  } else {
    kind_slots_.resize(id.index + 1);
  }
  const Kind kind = kind_of_class(c);
  kind_slots_[id.index] = {id.generation, kind, true};
  return kind;
}

// A hash table with linear probing, keyed by the address of the class's type_info. As it stays at
// most half full, a search ends at a match or an empty slot. A class with two type_info objects
// would just be stored twice.
SceneView::Kind SceneView::kind_of_class(const engine::Component& c) {
  const std::type_info* type = &typeid(c);
  const std::size_t mask = kinds_.size() - 1;
  for (std::size_t i = slot_of(type, mask);; i = (i + 1) & mask) {
    if (kinds_[i].type == type) return kinds_[i].kind;
    if (!kinds_[i].type) break;
  }
  // None is stored like the other kinds, so a class that is not drawn goes through the dynamic
  // casts once and not on every lookup.
  Kind kind = Kind::None;
  for (const auto& [test, k] : kKinds) {
    if (test(c)) {
      kind = k;
      break;
    }
  }
  if (2 * (kind_count_ + 1) > kinds_.size()) {  // grow, keeping the table at most half full
    // After the swap kinds_ is the empty table of double size and `old` holds the entries. They
    // are placed anew because their slots depend on the mask. With 8 slots, the fifth class
    // triggers this: 2 * 5 > 8.
    std::vector<KindSlot> old(kinds_.size() * 2);
    std::swap(old, kinds_);
    for (const KindSlot& k : old) {
      if (!k.type) continue;
      std::size_t i = slot_of(k.type, kinds_.size() - 1);
      while (kinds_[i].type) i = (i + 1) & (kinds_.size() - 1);
      kinds_[i] = k;
    }
  }
  // The search starts over, since growing may have changed the mask and moved the entries.
  std::size_t i = slot_of(type, kinds_.size() - 1);
  while (kinds_[i].type) i = (i + 1) & (kinds_.size() - 1);
  kinds_[i] = {type, kind};
  ++kind_count_;
  return kind;
}

namespace {
using Kind = SceneView::Kind;
// These three tests rely on the order of the enum: a new kind must be placed inside its group's
// range to be drawn with it.
constexpr bool is_renderer(Kind k) { return k >= Kind::Mesh && k <= Kind::OtherRenderer; }
constexpr bool is_graphic(Kind k) { return k >= Kind::Text && k <= Kind::OtherGraphic; }
constexpr bool is_selectable(Kind k) { return k >= Kind::Button && k <= Kind::OtherSelectable; }
}  // namespace

// ---- the drawn list -------------------------------------------------------------------------

// Takes the engine's drawn list as it is now, keeping what was known of the members that stay (both
// are in creation order: one merge).
void SceneView::follow_drawn_list() {
  if (engine_.drawn_version() == drawn_version_) return;
  drawn_version_ = engine_.drawn_version();
  next_drawn_.clear();
  // With known serials 3, 5, 8 and the engine now listing 5, 8, 9, record 3 is skipped, 5 and 8
  // are moved over with their cached matrices and labels, and 9 starts fresh.
  auto known = drawn_.begin();
  for (const auto& e : engine_.drawn()) {
    while (known != drawn_.end() && known->serial < e.serial) ++known;
    if (known != drawn_.end() && known->serial == e.serial && known->component == e.component) {
      next_drawn_.push_back(std::move(*known));
      continue;
    }
    Drawn& d = next_drawn_.emplace_back();
    d.serial = e.serial;
    d.component = e.component;
    d.kind = kind_of(*e.component);
  }
  std::swap(drawn_, next_drawn_);
}

// The versions are compared first for a reason: canvas_modes_ holds plain pointers, which may be
// followed only while the drawn list they came from is unchanged. The render mode is a plain
// field, so it is compared canvas by canvas.
bool SceneView::places_changed() const {
  if (engine_.drawn_version() != places_drawn_version_ ||
      engine_.structure_version() != places_structure_version_)
    return true;
  for (const auto& [canvas, mode] : canvas_modes_)
    if (canvas->render_mode != mode) return true;
  return false;
}

// The overlay canvas above an object, and the nearest world canvas: from the object's own canvases
// (noted by find_places) and its parent's, each object worked out once per pass.
const SceneView::ObjectNote& SceneView::context_of(const engine::Object& o) {
  const std::size_t slot = o.handle_id().index;
  if (slot >= notes_.size()) notes_.resize(slot + 1);
  if (notes_[slot].context_pass == pass_) return notes_[slot];
  bool under_overlay = false;
  const engine::Canvas* canvas = nullptr;
  // Recursion goes up to the root or to the first ancestor already done in this pass. The parent's
  // values are copied out at once, since a reference into notes_ does not survive its growth.
  if (const engine::Object* parent = o.parent()) {
    const ObjectNote& above = context_of(*parent);
    under_overlay = above.under_overlay;
    canvas = above.canvas;
  }
  ObjectNote& note = notes_[slot];  // after the parent's, which may have grown the notes
  // Marks from an earlier pass do not count, which saves clearing the notes each time. An overlay
  // flag is passed down and never taken back, so a world canvas inside an overlay still belongs to
  // the interface; the nearest world canvas replaces the one above it.
  const bool host = note.host_pass == pass_;
  if (host && note.overlay) under_overlay = true;
  if (host && note.world_canvas) canvas = note.world_canvas;
  note.context_pass = pass_;
  note.under_overlay = under_overlay;
  note.canvas = canvas;
  return note;
}

const engine::RectTransform* SceneView::rect_of(const engine::Object& o) {
  for (const auto& c : o.components())
    if (kind_of(*c) == Kind::Rect) return static_cast<const engine::RectTransform*>(c.get());
  return nullptr;
}

void SceneView::find_places() {
  places_drawn_version_ = engine_.drawn_version();
  places_structure_version_ = engine_.structure_version();
  if (++pass_ == 0) {  // the notes' marks wrapped: none may match by chance
    notes_.assign(notes_.size(), ObjectNote{});
    pass_ = 1;
  }
  // First the live canvases, noted on their objects.
  canvas_modes_.clear();
  for (const Drawn& d : drawn_) {
    if (d.kind != Kind::Canvas) continue;
    const auto& c = static_cast<const engine::Canvas&>(*d.component);
    canvas_modes_.emplace_back(&c, c.render_mode);
    const std::size_t slot = c.object().handle_id().index;
    if (slot >= notes_.size()) notes_.resize(slot + 1);
    ObjectNote& note = notes_[slot];
    // The first canvas met on an object in this pass clears the pointers left by an earlier one.
    if (note.host_pass != pass_) {
      note.host_pass = pass_;
      note.overlay = note.world_canvas = nullptr;
    }
    // Modes other than overlay are treated as standing in the world. If one object has several
    // canvases, the first overlay counts, but the last of the others.
    if (c.render_mode == engine::Canvas::RenderMode::ScreenSpaceOverlay) {
      if (!note.overlay) note.overlay = &c;
    } else {
      note.world_canvas = &c;
    }
  }
  // Then every member's place: an overlay canvas draws its whole tree in the interface, so only
  // the outermost ones are walked, and nothing under one is drawn in the world.
  outer_overlays_.clear();
  for (Drawn& d : drawn_) {
    const engine::Component& c = *d.component;
    const engine::Object& o = c.object();
    const ObjectNote& note = context_of(o);
    d.in_world = !note.under_overlay;
    d.canvas = note.canvas;
    d.rect = is_graphic(d.kind) ? rect_of(o) : nullptr;
    d.surface = d.kind == Kind::Text && d.canvas ? rect_of(d.canvas->object()) : nullptr;
    // The canvas's own note cannot tell whether it is outermost, as its own overlay already sets
    // under_overlay there; the parent's note can. Walking a nested overlay here too would draw its
    // tree twice.
    if (d.kind == Kind::Canvas && notes_[o.handle_id().index].overlay == &c &&
        !(o.parent() && context_of(*o.parent()).under_overlay))
      outer_overlays_.push_back(static_cast<const engine::Canvas*>(&c));
  }
}

void SceneView::add_drawn() {
  // The components lie wherever they were made: each is asked for a few records ahead, so that its
  // memory is on its way while the ones before it are written.
  constexpr std::size_t kAhead = 4;
  const std::size_t n = drawn_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(drawn_[i + kAhead].component);
    Drawn& d = drawn_[i];
    // What lies under an overlay canvas is left to walk_ui, so that no graphic is drawn both in
    // the world and in the interface.
    if (!d.in_world) continue;
    const engine::Component& c = *d.component;
    if (is_renderer(d.kind))
      add_renderer(static_cast<const engine::Renderer&>(c), d);
    else if (is_graphic(d.kind))
      add_world_graphic(static_cast<const engine::Graphic&>(c), d);
    else if (d.kind == Kind::Feedback)
      feedback_players_.push_back(static_cast<const engine::FeedbackPlayer*>(&c));
  }
}

// Goes depth first, parents before children, which gives the drawing order. The context is a copy:
// a control set here reaches this object's graphics and its descendants but not its siblings.
void SceneView::walk_ui(const engine::Object& o, Context ctx) {
  if (!o.active_in_hierarchy()) return;
  const engine::RectTransform* rect = nullptr;
  // The rectangle and the control are found in a pass of their own, because a graphic may come
  // before them in the component list.
  for (const auto& comp : o.components()) {
    const Kind kind = kind_of(*comp);
    if (kind == Kind::Rect && !rect) rect = static_cast<const engine::RectTransform*>(comp.get());
    if (!is_selectable(kind) || !comp->is_active_and_enabled()) continue;
    auto& s = static_cast<engine::Selectable&>(*comp);
    // The index is the position in control_refs_, and one record of four floats is pushed per
    // reference, so the index a graphic carries, the control's record and the argument of press()
    // agree.
    ctx.control = int(control_refs_.size());
    control_refs_.emplace_back(s);
    const bool toggle = kind == Kind::Toggle;
    controls_.push_back(toggle ? 2.0f : 1.0f);
    controls_.push_back(toggle && static_cast<const engine::Toggle&>(s).is_on() ? 1.0f : 0.0f);
    controls_.push_back(s.is_interactable() ? 1.0f : 0.0f);
    controls_.push_back(float(name_id(o.name())));
  }
  for (const auto& comp : o.components()) {
    const Kind kind = kind_of(*comp);
    if (!is_graphic(kind) || !comp->is_active_and_enabled()) continue;
    const auto& g = static_cast<const engine::Graphic&>(*comp);
    // A graphic that does not take raycasts gets -1, so it is not reported as part of the control
    // around it.
    add_ui_graphic(g, kind, rect, g.raycast_target ? ctx.control : -1);
  }
  for (const auto& child : o.children()) walk_ui(*child, ctx);
}

// ---- the world -------------------------------------------------------------------------------

void SceneView::add_instance(Primitive p, int look, const float* matrix, Color c, Vec2 offset) {
  // One slot per pair of primitive and look; a negative value means that no bucket was made yet.
  // The look must stay below kLooks, or the slot would belong to the next primitive.
  int& index = bucket_of_[std::size_t(int(p) * kLooks + look)];
  if (index < 0) {
    index = int(buckets_.size());
    buckets_.push_back(Bucket{p, look, {}, {}, {}});
  }
  // Taken after the push_back, which may move the buckets. An instance adds 16, 4 and 2 floats to
  // the three buffers, and they must stay in step because the output gives one count for them.
  Bucket* bucket = &buckets_[std::size_t(index)];
  std::memcpy(bucket->matrices.grow(16), matrix, 16 * sizeof(float));
  put_color(bucket->colors, c);
  float* o = bucket->offsets.grow(2);
  o[0] = offset.x;
  o[1] = offset.y;
}

void SceneView::add_renderer(const engine::Renderer& r, Drawn& d) {
  if (d.kind == Kind::Line) return add_line(static_cast<const engine::LineRenderer&>(r));
  if (d.kind == Kind::Particles) return add_burst(static_cast<const engine::ParticleSystem&>(r));
  Primitive p = Primitive::Quad;
  if (d.kind != Kind::Sprite) {
    // Renderers with no mesh name of their own use this empty one and so end up as a FittedBox.
    static const std::string kNoMesh;
    const std::string* mesh = &kNoMesh;
    if (d.kind == Kind::Mesh) mesh = &static_cast<const engine::MeshRenderer&>(r).mesh;
    if (d.kind == Kind::SkinnedMesh) mesh = &static_cast<const engine::SkinnedMeshRenderer&>(r).mesh;
    // The name search runs when the mesh name changes; mesh_known covers a new record, whose
    // stored name could equal an empty mesh name without a primitive having been chosen.
    if (!d.mesh_known || d.mesh != *mesh) {
      d.mesh = *mesh;
      d.primitive = primitive_of(*mesh);
      d.mesh_known = true;
    }
    p = d.primitive;
  }
  // The instance's matrix is made again only when the object moved (its placement version), the
  // local bounds of a fitted one changed or the mesh became another primitive.
  const engine::Object& o = r.object();
  const bool by_bounds = d.kind == Kind::Sprite || p == Primitive::FittedBox;
  // The bounds are asked for just where the matrix depends on them; for the other primitives the
  // world matrix alone is enough.
  const engine::Bounds bounds = by_bounds ? r.local_bounds() : engine::Bounds{};
  if (!d.placed || d.placement != o.placement_version() || d.placed_as != p ||
      (by_bounds && (bounds.center != d.bounds.center || bounds.extents != d.bounds.extents))) {
    const Affine& world = o.world_matrix();
    if (d.kind == Kind::Sprite)
      put_matrix(d.matrix, world * fitted(bounds, 1));
    else if (p == Primitive::FittedBox)
      put_matrix(d.matrix, world * fitted(bounds));
    else
      put_matrix(d.matrix, world);
    d.placed = true;
    d.placed_as = p;
    d.placement = o.placement_version();
    d.bounds = bounds;
  }
  if (d.kind == Kind::Sprite) {
    // A sprite's colour is read on every build, so a fade shows although the cached matrix is
    // kept.
    const Color c = static_cast<const engine::SpriteRenderer&>(r).color();
    add_instance(p, look_of(c), d.matrix, c, {});
    return;
  }
  // The material's look (its properties are looked up by name) is read again only when it changed.
  const auto& materials = r.shared_materials();
  const engine::Material* material = materials.empty() ? nullptr : materials.front().get();
  const std::uint64_t stamp = material ? material->stamp() : 0;
  // Stamp 0 stands for no material and never counts as up to date, so such a renderer reads its
  // white default again on every build.
  if (d.material_stamp != stamp || d.material_stamp == 0) {
    d.material_stamp = stamp;
    d.color = main_color(r);
    d.offset = main_offset(r);
    const bool textured = material && !material->get_texture(engine::Material::kMainTex).empty();
    d.look = look_of(d.color) | (textured ? kTextured : 0);
  }
  add_instance(p, d.look, d.matrix, d.color, d.offset);
}

void SceneView::add_line(const engine::LineRenderer& l) {
  const auto& points = l.positions();
  // Fewer than two points make no segment, so neither the record nor the count is touched. A
  // line's length varies, which is why line_count_ is kept: two points take 3 + 8 + 6 = 17 floats.
  if (points.size() < 2) return;
  ++line_count_;
  lines_.push_back(float(points.size()));
  lines_.push_back(l.start_width);
  lines_.push_back(l.end_width);
  put_color(lines_, l.start_color);
  put_color(lines_, l.end_color);
  const Affine& m = l.object().world_matrix();
  for (const Vec3& p : points) put_point(lines_, l.use_world_space ? p : m.point(p));
}

void SceneView::add_burst(const engine::ParticleSystem& ps) {
  if (!ps.is_playing()) return;
  // The floor of 0.05 keeps the length above zero even for a system with no duration and no
  // lifetime.
  const float length = std::max(ps.duration + ps.start_lifetime, 0.05f);
  float age = ps.time();
  // A looping system starts over: at time 5 with duration 2 the age is 1. The test for a positive
  // duration keeps fmod from dividing by zero and giving NaN.
  if (ps.loop && ps.duration > 0) age = std::fmod(age, ps.duration);
  const engine::Object& o = ps.object();
  const Vec3 scale = o.lossy_scale();
  const Vec3 e = ps.local_bounds().extents;
  // Extents are half sizes, hence the factor 2. Extents (1, 0.5, 0) at scale 2 give a size of 4.
  // The absolute values matter for mirrored objects, whose scale is negative.
  const float size =
      2 * std::max({std::fabs(e.x * scale.x), std::fabs(e.y * scale.y), std::fabs(e.z * scale.z)});
  put_point(bursts_, o.transform_point(ps.local_bounds().center));
  bursts_.push_back(age);
  bursts_.push_back(length);
  put_color(bursts_, main_color(ps));
  bursts_.push_back(size);
  // The remainder keeps the number small and exact in a float; it is not unique, as slots 4096
  // apart share a value.
  bursts_.push_back(float(ps.handle_id().index % 4096));
}

void SceneView::add_world_graphic(const engine::Graphic& g, Drawn& d) {
  const engine::Object& o = g.object();
  const Kind kind = d.kind;
  const engine::RectTransform* rect = d.rect;
  if (kind == Kind::Text) {
    const auto* text = static_cast<const engine::Text*>(&g);
    // An empty text leaves before add_text, so it takes up no index.
    if (text->text().empty()) return;
    // The label's place is worked out again only when the object moved or its rectangle or its
    // canvas's changed (a canvas moving moves the text with it).
    const engine::Rect r = rect ? rect->rect() : engine::Rect{};
    const engine::RectTransform* surface = d.surface;
    const engine::Rect sr = surface ? surface->rect() : engine::Rect{};
    if (!d.labelled || d.label_placement != o.placement_version() || !same(r, d.label_rect) ||
        !same(sr, d.surface_rect)) {
      if (rect) {
        const Corners c = corners_of(*rect);
        d.label_at = box_of(c).center;
        d.label_width = (c.p[3] - c.p[0]).length();
      } else {
        d.label_at = o.position();
        d.label_width = 0;
      }
      if (surface) {
        const Corners c = corners_of(*surface);
        // Half of the canvas's width and height edges: from its lower-left corner both together
        // lead to its centre, and from the centre they lead to its sides.
        d.surface_right = (c.p[3] - c.p[0]) * 0.5f;
        d.surface_up = (c.p[1] - c.p[0]) * 0.5f;
        d.surface_at = c.p[0] + d.surface_right + d.surface_up;
      } else {
        // Zero vectors stand for a text that has no canvas rectangle behind it.
        d.surface_at = d.surface_right = d.surface_up = {};
      }
      d.label_scale = std::fabs(o.lossy_scale().y);
      d.labelled = true;
      d.label_placement = o.placement_version();
      d.label_rect = r;
      d.surface_rect = sr;
    }
    // Under a canvas the object's scale already turns points into world units: size 36 at scale
    // 0.01 is 0.36 tall. Outside one, size 36 at scale 1 becomes 3.6.
    const float unit = d.canvas ? 1.0f : kWorldUnitsPerPoint;
    put_point(labels_, d.label_at);
    labels_.push_back(text->font_size() * d.label_scale * unit);
    put_color(labels_, g.color());
    labels_.push_back(float(add_text(text->text())));
    labels_.push_back(d.label_width);
    put_point(labels_, d.surface_at);
    put_point(labels_, d.surface_right);
    put_point(labels_, d.surface_up);
    return;
  }
  const auto* image =
      kind == Kind::Image || kind == Kind::ProceduralImage ? static_cast<const engine::Image*>(&g) : nullptr;
  // In the world just images with a rectangle are drawn; other graphics have no shape to put on a
  // quad.
  if (!image || !rect) return;
  float fx = 1, fy = 1;
  if (image->type == engine::Image::Type::Filled) {
    // Fill methods other than vertical are shown as a horizontal fill.
    if (image->fill_method == engine::Image::FillMethod::Vertical)
      fy = image->fill_amount();
    else
      fx = image->fill_amount();
  }
  // An empty fill shows nothing, and quad_on needs edges of some length to find the normal.
  if (fx <= 0 || fy <= 0) return;
  const Color c = g.color();
  float matrix[16];
  put_matrix(matrix, quad_on(corners_of(*rect).p, fx, fy));
  add_instance(Primitive::Quad, look_of(c), matrix, c, {});
}

// ---- effects ---------------------------------------------------------------------------------------

void SceneView::add_effects() {
  const auto* record = engine_.find_service<engine::FeedbackRecord>();
  if (!record) return;
  // Plays beyond the record's capacity since the last build are gone: hand on the ones it kept.
  const auto& plays = record->plays();
  // With a total of 12, 7 seen and 4 plays kept, 4 are handed on and not 5. The newest plays lie
  // at the end of the list, so the loop starts that far from its end.
  const auto fresh = std::size_t(std::min<std::uint64_t>(record->total() - feedback_seen_, plays.size()));
  feedback_seen_ = record->total();
  for (std::size_t i = plays.size() - fresh; i < plays.size(); ++i) {
    // The first player with the play's name supplies the steps, joined by newlines into one text.
    // A play that matches no player is dropped and not tried again, as feedback_seen_ has already
    // moved past it.
    for (const engine::FeedbackPlayer* player : feedback_players_) {
      if (player->feedback_name() != plays[i].name) continue;
      std::string steps;
      for (const auto& step : player->steps) steps += (steps.empty() ? "" : "\n") + step;
      effects_.push_back(float(add_text(steps)));
      break;
    }
  }
}

// ---- the user interface --------------------------------------------------------------------------

void SceneView::add_ui_graphic(const engine::Graphic& g, Kind kind, const engine::RectTransform* rect,
                               int control) {
  const engine::Object& o = g.object();
  const Vec3 scale = o.lossy_scale();
  // The unturned rectangle around its centre, and its turn (a spinning wheel, a tilted label).
  Vec3 centre = o.position();
  float width = 0, height = 0, turn = 0;
  if (rect) {
    // Just x and y are used, as an overlay lies in the screen's plane. The midpoint of opposite
    // corners is the centre at any turn, and the angle of the width edge is the turn in degrees:
    // an edge of (0, 2) gives 90.
    const Corners c = corners_of(*rect);
    const Vec3 x = c.p[3] - c.p[0], y = c.p[1] - c.p[0];
    centre = (c.p[0] + c.p[2]) * 0.5f;
    width = std::sqrt(x.x * x.x + x.y * x.y);
    height = std::sqrt(y.x * y.x + y.y * y.y);
    turn = width > 0 ? std::atan2(x.y, x.x) * engine::kRad2Deg : 0.0f;
  }
  const auto* text = kind == Kind::Text ? static_cast<const engine::Text*>(&g) : nullptr;
  const auto* image =
      kind == Kind::Image || kind == Kind::ProceduralImage ? static_cast<const engine::Image*>(&g) : nullptr;
  const auto* procedural =
      kind == Kind::ProceduralImage ? static_cast<const engine::ProceduralImage*>(&g) : nullptr;
  // ProceduralImage is tested first because it is an Image too. A graphic that is neither text nor
  // image is also sent as Image, with no sprite. Every path pushes the same 30 floats; a change
  // here must keep to kUiFloats.
  ui_.push_back(float(int(procedural ? UiKind::ProceduralImage : text ? UiKind::Text : UiKind::Image)));
  ui_.push_back(centre.x - width / 2);
  ui_.push_back(centre.y - height / 2);
  ui_.push_back(width);
  ui_.push_back(height);
  put_color(ui_, g.color());
  ui_.push_back(image ? image->fill_amount() : 1.0f);
  // Two values in one float: type 3 with method 1 gives 13, and dividing by 4 gives both back.
  // This holds while the fill method stays below 4.
  ui_.push_back(image ? float(int(image->type) * 4 + int(image->fill_method)) : 0.0f);
  // Here and for the text, -1 means none, since 0 is a valid index.
  ui_.push_back(image && !image->sprite().empty() ? float(name_id(image->sprite())) : -1.0f);
  ui_.push_back(text ? float(add_text(text->text())) : -1.0f);
  ui_.push_back(text ? text->font_size() * std::fabs(scale.y) : 0.0f);
  ui_.push_back(float(control));
  ui_.push_back(procedural ? procedural->corner_radius * std::fabs(scale.x) : 0.0f);
  ui_.push_back(procedural ? procedural->border_width * std::fabs(scale.x) : 0.0f);
  const bool gradient = procedural && procedural->gradient().enabled;
  // -1 marks the absence of a gradient; the colours and the offset are still written below to keep
  // the record's length.
  ui_.push_back(gradient ? float(int(procedural->gradient().direction)) : -1.0f);
  put_color(ui_, gradient ? procedural->gradient().from : Color::clear());
  put_color(ui_, gradient ? procedural->gradient().to : Color::clear());
  ui_.push_back(gradient ? procedural->gradient().offset : 0.0f);
  ui_.push_back(float(name_id(o.name())));
  ui_.push_back(turn);
  // The handle's slot: unique among live components and small (slots are reused), so exact in a float.
  ui_.push_back(float(g.handle_id().index));
}

// Returns the text's position in the joined string, which holds for this build alone. The
// separator goes before each text but the first, so an empty text still keeps its place.
int SceneView::add_text(const std::string& text) {
  if (text_count_ > 0) next_texts_.push_back(kTextSeparator);
  next_texts_ += text;
  return text_count_++;
}

int SceneView::name_id(const std::string& name) {
  // Ids are never taken back during the view's life: names are appended, so an id stays the line
  // number in names_ and a reader needs the list again only when names_version_ moves.
  auto it = name_ids_.find(name);
  if (it != name_ids_.end()) return it->second;
  const int id = int(name_ids_.size());
  // Tests the id and not whether names_ is empty, because the first name may itself be empty and
  // still needs its line.
  if (id > 0) names_.push_back('\n');
  // A newline inside a name would shift the lines after it, so it becomes a space. The map keeps
  // the name unaltered for later lookups.
  for (char ch : name) names_.push_back(ch == '\n' ? ' ' : ch);
  name_ids_.emplace(name, id);
  ++names_version_;
  return id;
}

// The index comes from outside, so one out of range gives null and not a read past the end. It
// refers to the controls of the latest build.
engine::Selectable* SceneView::control(int index) const {
  if (index < 0 || index >= int(control_refs_.size())) return nullptr;
  return control_refs_[std::size_t(index)].get();
}

// Returns what the button's click or the toggle's press reports. Other selectables are listed as
// controls but do nothing here and give false, as an unknown index does.
bool SceneView::press(int index) {
  engine::Selectable* s = control(index);
  if (!s) return false;
  if (auto* button = dynamic_cast<engine::Button*>(s)) return button->click();
  if (auto* toggle = dynamic_cast<engine::Toggle*>(s)) return toggle->press();
  return false;
}

}  // namespace web
