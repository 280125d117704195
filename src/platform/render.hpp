#pragma once
// Rendering state as plain data that a front end draws: materials, renderers (meshes, skinned meshes
// with blend shapes, sprites, lines) and particle effects, with their world bounds.
//
// Supported:
// - Material: a name, a shader name, and named properties: floats, vectors (four floats; colours are
//   vectors read as r, g, b, a, as in shaders) and textures with tiling (scale) and offset. The main
//   colour is "_Color" (white in a new material) and the main texture "_MainTex". Reading a property
//   that was never set gives 0, a zero vector / transparent black, or tiling (1, 1) and offset (0, 0).
//   Copies (the copy constructor) copy every property and are independent of the original.
// - Renderer: its materials are shared (std::shared_ptr). shared_material() is the shared one;
//   material() makes the renderer's own copy on first use (named "<name> (Instance)") and uses it
//   from then on; set_material() takes a material as the renderer's own. A copied renderer (template
//   copies) shares its materials again and makes its own copy at its first material() call.
// - Every renderer has bounds(): its local box (local_bounds) carried through the object's world
//   placement, as the axis-aligned world box around the eight corners. A line renderer's box is that
//   of its points (and half its widest width); a particle system's is its local box.
// - SkinnedMeshRenderer: blend shapes by index with a weight each (usually 0..100, not clamped).
// - LineRenderer: positions (world or local space), widths and colours at both ends.
// - ParticleSystem: play / stop / is_playing, duration, looping and the lifetime of the last particles;
//   a non-looping system stops playing by itself duration + start_lifetime seconds (scaled game time,
//   counted in double with a 1e-5 s tolerance, so 35 frames of 0.02 s end 0.7 s) after play(); looping ones
//   play until stopped. play() and stop() act on the child systems too (by default). Systems play when they
//   are enabled if play_on_awake (default) and stop when disabled. They advance in the animation phase.
//
// Not supported: meshes, shaders and textures as data (they are names for the front end), property
// blocks, lighting, sorting, culling, particles as individual simulated points.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"
#include "platform/math.hpp"

namespace engine {

/// Four floats: a shader vector.
struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr bool operator==(const Vec4&) const = default;
};

class Material {
 public:
  static constexpr std::string_view kColor = "_Color";
  static constexpr std::string_view kMainTex = "_MainTex";

  explicit Material(std::string name = "Material", std::string shader = "Standard");
  /// A copy has every property of `other` (and a stamp of its own).
  Material(const Material& other);
  Material& operator=(const Material& other);

  [[nodiscard]] const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  [[nodiscard]] const std::string& shader() const { return shader_; }
  void set_shader(std::string shader) { shader_ = std::move(shader); }

  // --- the main colour and texture ------------------------------------------------------------
  [[nodiscard]] Color color() const { return get_color(kColor); }
  void set_color(Color c) { set_color(kColor, c); }
  [[nodiscard]] Vec2 main_texture_scale() const { return get_texture_scale(kMainTex); }
  void set_main_texture_scale(Vec2 s) { set_texture_scale(kMainTex, s); }
  [[nodiscard]] Vec2 main_texture_offset() const { return get_texture_offset(kMainTex); }
  void set_main_texture_offset(Vec2 o) { set_texture_offset(kMainTex, o); }

  // --- named properties -----------------------------------------------------------------------
  [[nodiscard]] bool has_float(std::string_view name) const { return floats_.count(name) > 0; }
  [[nodiscard]] bool has_vector(std::string_view name) const { return vectors_.count(name) > 0; }
  [[nodiscard]] bool has_texture(std::string_view name) const { return textures_.count(name) > 0; }
  [[nodiscard]] float get_float(std::string_view name) const;
  void set_float(std::string_view name, float value);
  [[nodiscard]] Vec4 get_vector(std::string_view name) const;
  void set_vector(std::string_view name, Vec4 value);
  [[nodiscard]] Color get_color(std::string_view name) const;
  void set_color(std::string_view name, Color value);
  /// The texture's name; empty for none.
  [[nodiscard]] std::string get_texture(std::string_view name) const;
  void set_texture(std::string_view name, std::string texture);
  [[nodiscard]] Vec2 get_texture_scale(std::string_view name) const;
  void set_texture_scale(std::string_view name, Vec2 scale);
  [[nodiscard]] Vec2 get_texture_offset(std::string_view name) const;
  void set_texture_offset(std::string_view name, Vec2 offset);

  /// Moves on with every property set, and no two materials share one (a copy takes a new one):
  /// a front end that saw this stamp has seen these properties.
  [[nodiscard]] std::uint64_t stamp() const { return stamp_; }

 private:
  void touch();
  struct TextureSlot {
    std::string texture;
    Vec2 scale{1, 1};
    Vec2 offset{0, 0};
  };
  TextureSlot& slot(std::string_view name);
  std::string name_;
  std::string shader_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Vec4, std::less<>> vectors_;
  std::map<std::string, TextureSlot, std::less<>> textures_;
  std::uint64_t stamp_ = 0;
};

class Renderer : public Component {
 public:
  [[nodiscard]] bool draws() const override { return true; }

  // --- materials --------------------------------------------------------------------------------
  /// The first material, shared with others; null when there is none.
  [[nodiscard]] std::shared_ptr<Material> shared_material() const;
  void set_shared_material(std::shared_ptr<Material> material);
  [[nodiscard]] const std::vector<std::shared_ptr<Material>>& shared_materials() const { return materials_; }
  void set_shared_materials(std::vector<std::shared_ptr<Material>> materials);
  /// The renderer's own copy of its first material, made on first use (a new default material when
  /// it has none). Stays the renderer's until replaced.
  const std::shared_ptr<Material>& material();
  /// The renderer's own copies of every material.
  const std::vector<std::shared_ptr<Material>>& materials();
  /// Takes `material` as the renderer's own first material (no further copy is made).
  void set_material(std::shared_ptr<Material> material);
  /// Whether material slot `index` holds the renderer's own copy.
  [[nodiscard]] bool owns_material(std::size_t index = 0) const;

  // --- bounds -----------------------------------------------------------------------------------
  /// The box in the object's local space (default: the unit cube around the origin).
  [[nodiscard]] Bounds local_bounds() const { return local_bounds_; }
  void set_local_bounds(Bounds b) { local_bounds_ = b; }
  /// The world box (see the top of this header).
  [[nodiscard]] virtual Bounds bounds() const;

 protected:
  Renderer() = default;
  /// A copy shares the materials again (none is its own).
  Renderer(const Renderer& other);

 private:
  void own(std::size_t index);
  std::vector<std::shared_ptr<Material>> materials_;
  std::vector<bool> owned_;
  Bounds local_bounds_{{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
};

/// The world box around the eight corners of `local` placed by `object`.
Bounds world_box(const Object& object, const Bounds& local);

class MeshRenderer : public Renderer {
  ENGINE_COMPONENT(MeshRenderer)
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(std::string mesh) : mesh(std::move(mesh)) {}
  MeshRenderer(const MeshRenderer&) = default;
  std::string mesh;  ///< the mesh's name, for the front end
};

class SkinnedMeshRenderer : public Renderer {
  ENGINE_COMPONENT(SkinnedMeshRenderer)
 public:
  SkinnedMeshRenderer() = default;
  /// With blend shapes of these names, all at weight 0.
  explicit SkinnedMeshRenderer(std::vector<std::string> blend_shapes);
  SkinnedMeshRenderer(const SkinnedMeshRenderer&) = default;

  std::string mesh;

  /// Adds a blend shape at weight 0; returns its index.
  int add_blend_shape(std::string name);
  [[nodiscard]] int blend_shape_count() const { return int(weights_.size()); }
  [[nodiscard]] const std::string& blend_shape_name(int index) const;
  /// The index of the named blend shape, or -1.
  [[nodiscard]] int blend_shape_index(std::string_view name) const;
  /// The weight of blend shape `index`; an index out of range is logged as an error and reads 0.
  [[nodiscard]] float get_blend_shape_weight(int index) const;
  /// Sets the weight; an index out of range is logged as an error and changes nothing.
  void set_blend_shape_weight(int index, float weight);

 private:
  std::vector<std::string> names_;
  std::vector<float> weights_;
};

class SpriteRenderer : public Renderer {
  ENGINE_COMPONENT(SpriteRenderer)
 public:
  SpriteRenderer() = default;
  explicit SpriteRenderer(std::string sprite) : sprite(std::move(sprite)) {}
  SpriteRenderer(const SpriteRenderer&) = default;

  std::string sprite;  ///< the sprite's name; empty for none
  [[nodiscard]] Color color() const { return color_; }
  void set_color(Color c) { color_ = c; }

 private:
  Color color_;
};

class LineRenderer : public Renderer {
  ENGINE_COMPONENT(LineRenderer)
 public:
  LineRenderer() = default;
  LineRenderer(const LineRenderer&) = default;

  bool use_world_space = true;                 ///< else the points are in the object's local space
  float start_width = 0.1f, end_width = 0.1f;  ///< world units
  Color start_color, end_color;

  [[nodiscard]] int position_count() const { return int(positions_.size()); }
  /// Resizes the point list; new points are at the origin.
  void set_position_count(int count);
  [[nodiscard]] const std::vector<Vec3>& positions() const { return positions_; }
  /// Replaces every point (and the count).
  void set_positions(std::vector<Vec3> points);
  /// Point `index`; out of range is logged as an error (reads the origin / changes nothing).
  [[nodiscard]] Vec3 get_position(int index) const;
  void set_position(int index, Vec3 point);

  [[nodiscard]] Bounds bounds() const override;

 private:
  std::vector<Vec3> positions_;
};

class ParticleSystem : public Renderer {
  ENGINE_COMPONENT(ParticleSystem)
 public:
  ParticleSystem() = default;
  explicit ParticleSystem(float duration, bool loop = false) : duration(duration), loop(loop) {}
  /// A copy is stopped (a template's copy plays on its own when enabled, if play_on_awake).
  ParticleSystem(const ParticleSystem& other);

  float duration = 1;        ///< seconds of emission per cycle
  bool loop = false;         ///< emit again every cycle until stopped
  float start_lifetime = 0;  ///< seconds the last particles live after emission ends
  bool play_on_awake = true;

  /// Starts from the beginning unless already playing; also the children's systems when asked.
  void play(bool with_children = true);
  /// Stops at once (no particles remain); also the children's systems when asked.
  void stop(bool with_children = true);
  [[nodiscard]] bool is_playing() const { return playing_; }
  /// Playing and still within the emission time.
  [[nodiscard]] bool is_emitting() const { return playing_ && (loop || time_ < duration); }
  /// Seconds since play().
  [[nodiscard]] float time() const { return float(time_); }
  /// How many times play() started it.
  [[nodiscard]] int play_count() const { return play_count_; }

  /// Advances by `dt` seconds (the animation phase calls it).
  void simulate(float dt);

  void on_enable() override;
  void on_disable() override;

 private:
  void play_self();
  bool playing_ = false;
  double time_ = 0;
  int play_count_ = 0;
};

/// Advances the playing particle systems in the animation phase.
class ParticleSystems : public Service {
 public:
  static constexpr ServiceOrder kServiceOrder = ServiceOrder::ParticleSystems;
 public:
  explicit ParticleSystems(Engine&) {}
  void animation_phase(float dt) override;

 private:
  friend class ParticleSystem;
  std::vector<Ref<ParticleSystem>> live_;  // enabled systems
};

}  // namespace engine
