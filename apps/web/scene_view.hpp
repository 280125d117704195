#pragma once
// SceneView: a compact picture of what the engine's scene shows, rebuilt each frame for a front end
// that draws it (the browser page). It reads only the engine's plain component state (renderers,
// lines, particle systems, cameras, canvases and their graphics and controls), so whatever the game
// adds to the scene is drawn without changes here.
//
// The world is read from the engine's drawn list (what draws, in creation order), not by walking the
// scene; what a component's place in the hierarchy decides (the canvas above it) is found again only
// when the hierarchy, the list or a canvas's mode changed, and a renderer's placement and material
// are carried through only when they changed. Overlay canvases are walked in scene order (their
// drawing order).
//
// Coordinates are those of the page's renderer (right-handed, z towards the viewer): the engine's
// left-handed world is mirrored in z, x right and y up kept. Screen rectangles are the engine's
// screen pixels (origin bottom-left).
//
// The view is one float array (data()), laid out in sections, plus two strings:
//   header  kHeaderFloats: version, bucket count, line count, burst count, label count,
//           UI element count, control count, camera present (0/1), effect count, master volume
//           (0..1), haptic amplitude (0..1, 0 while vibration is off)
//   camera  kCameraFloats: position xyz, rotation quaternion xyzw, vertical fov (degrees), near,
//           far, orthographic (0/1), orthographic half height. The main camera; where the camera rig
//           drives no camera object, the live virtual camera's wanted placement.
//   buckets per bucket: primitive, look (kTranslucent | kTextured), count n; then n 4x4
//           column-major matrices, n colours (rgba), n main texture offsets (xy)
//   lines   per line: point count n, start width, end width, start rgba, end rgba; n points (xyz)
//   bursts  kBurstFloats each: position xyz, age (s), length (s), rgba, size, seed
//   labels  kLabelFloats each: position xyz, height (world units), rgba, text index, width of its
//           rectangle (world units; 0 for a text without one); then the rectangle of the world
//           canvas it is on (the surface it is read against, such as a gate's panel): its centre
//           xyz, half its width and half its height as world vectors xyz (all 0 for a text on none)
//   ui      kUiFloats each, in drawing order (bottom first): kind, rect x y w h (pixels), rgba,
//           fill amount, fill mode (type * 4 + method), sprite name id, text index, font size (px),
//           control index, corner radius (px), border width (px), gradient direction (-1 none),
//           gradient from rgba, gradient to rgba, gradient offset, object name id, turn (degrees,
//           counter-clockwise about the rectangle's centre; the rect is the unturned one), element
//           id (the graphic's, the same in every build while it lives and unique among the build's
//           elements; a new graphic may take the id of one gone, so that a page matches its own
//           element to the graphic by it rather than by place in the list)
//   controls kControlFloats each: kind (1 button, 2 toggle), on (0/1), interactable (0/1), object name id
//   effects one float each: the text index of the steps of a feedback player played since the last
//           build (its authored steps joined by '\n', such as "haptic light\nshake camera")
// texts(): the frame's texts joined by kTextSeparator (labels, the UI's, effects), indexed from 0.
// names(): sprite and object names joined by '\n', indexed from 0; only grows (names_version()).
//
// Meshes: a MeshRenderer or SkinnedMeshRenderer whose mesh name names a primitive (case ignored:
// "cube"/"box", "sphere", "cylinder", "capsule", "plane", "quad") is that primitive at its natural
// size (box and sphere 1, cylinder and capsule 1 wide and 2 tall, plane 10 x 10 facing up, quad 1 x 1
// facing -z) placed by the object; any other mesh is a box filling the renderer's local bounds.
// Sprite renderers and images on world canvases are quads. Texts outside overlay canvases are labels;
// outside any canvas a text is font_size / 10 world units tall at scale 1.
//
// Not drawn: materials beyond the main colour and texture offset, blend shapes, lighting settings.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/feedback.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

namespace web {

enum class Primitive : int { Box = 0, Sphere, Cylinder, Capsule, Plane, Quad, FittedBox };
/// The primitive a mesh name stands for (FittedBox when it names none).
Primitive primitive_of(std::string_view mesh_name);

enum class UiKind : int { Text = 1, Image = 2, ProceduralImage = 3 };

/// A float array that grows without clearing what it adds (the view's sections are written anew
/// every build, and a vector would zero each float before it is written).
class FloatBuffer {
 public:
  void clear() { size_ = 0; }
  [[nodiscard]] std::size_t size() const { return size_; }
  [[nodiscard]] bool empty() const { return size_ == 0; }
  [[nodiscard]] const float* data() const { return data_.get(); }
  /// Room for `n` more floats at the end, to be written through the pointer returned.
  float* grow(std::size_t n) {
    if (size_ + n > capacity_) reserve(std::max(size_ + n, 2 * capacity_ + 64));
    float* at = data_.get() + size_;
    size_ += n;
    return at;
  }
  void push_back(float v) { *grow(1) = v; }

 private:
  void reserve(std::size_t capacity);
  std::unique_ptr<float[]> data_;
  std::size_t size_ = 0, capacity_ = 0;
};

class SceneView {
 public:
  static constexpr int kVersion = 4;
  static constexpr int kHeaderFloats = 11;
  static constexpr int kCameraFloats = 12;
  static constexpr int kBurstFloats = 11;
  static constexpr int kLabelFloats = 19;
  static constexpr int kUiFloats = 30;
  static constexpr int kControlFloats = 4;
  static constexpr char kTextSeparator = '\x1e';
  static constexpr int kTranslucent = 1;  ///< look bit: the main colour's alpha is below 1
  static constexpr int kTextured = 2;     ///< look bit: the material has a main texture

  explicit SceneView(engine::Engine& engine) : engine_(engine) {}

  /// Rebuilds the view from the scene as it is now (call after Engine::tick).
  void build();

  [[nodiscard]] const std::vector<float>& data() const { return data_; }
  [[nodiscard]] const std::string& texts() const { return texts_; }
  /// Grows whenever texts() differs from the previous build.
  [[nodiscard]] std::uint32_t texts_version() const { return texts_version_; }
  [[nodiscard]] const std::string& names() const { return names_; }
  [[nodiscard]] std::uint32_t names_version() const { return names_version_; }

  /// The button or toggle of control `index` of the last build, or null.
  [[nodiscard]] engine::Selectable* control(int index) const;
  /// Presses control `index` of the last build as the player would: clicks a button, flips a
  /// toggle. False when the index is unknown, the control is gone or it is not interactable.
  bool press(int index);

 public:
  // What a component is to the view; found with dynamic_cast once per class, then cached (casts
  // are the view's main cost in the browser). Ranges: renderers, graphics, controls.
  enum class Kind : std::uint8_t {
    None,
    Mesh,
    SkinnedMesh,
    Sprite,
    Line,
    Particles,
    OtherRenderer,
    Text,
    Image,
    ProceduralImage,
    OtherGraphic,
    Button,
    Toggle,
    OtherSelectable,
    Canvas,
    Feedback,
    Rect
  };

 private:
  struct Bucket {
    Primitive primitive;
    int look;
    FloatBuffer matrices, colors, offsets;
  };

  Kind kind_of(const engine::Component& c);
  Kind kind_of_class(const engine::Component& c);
  struct Context {
    const engine::Canvas* canvas = nullptr;  // the nearest canvas
    int control = -1;                        // the nearest control at or above
  };
  // What the view keeps of a drawn component between builds, in the drawn list's order (read in
  // one sweep).
  struct Drawn {
    std::uint64_t serial = 0;
    const engine::Component* component = nullptr;
    Kind kind = Kind::None;
    // Where it sits (found again when the places are, see find_places).
    bool in_world = false;                        // under no overlay canvas
    const engine::Canvas* canvas = nullptr;       // the nearest world canvas
    const engine::RectTransform* rect = nullptr;  // its object's, for graphics
    // A mesh's primitive, and its instance as last written: the placement it was made from (the
    // object's placement version, the local bounds for fitted ones) and its material's look.
    std::string mesh;
    Primitive primitive = Primitive::FittedBox;
    bool mesh_known = false;
    bool placed = false;
    Primitive placed_as = Primitive::FittedBox;
    std::uint32_t placement = 0;
    engine::Bounds bounds;
    float matrix[16] = {};
    std::uint64_t material_stamp = 0;  // 0: not read yet
    engine::Color color;
    engine::Vec2 offset;
    int look = 0;
    // A world label's place (centre, width of its rectangle, height per font point), its canvas's
    // rectangle (centre and half extents), and what they were worked out from: the object's
    // placement version, its rectangle and its canvas's.
    const engine::RectTransform* surface = nullptr;  // its world canvas's, for texts
    bool labelled = false;
    std::uint32_t label_placement = 0;
    engine::Rect label_rect, surface_rect;
    engine::Vec3 label_at, surface_at, surface_right, surface_up;
    float label_width = 0, label_scale = 0;
  };
  void follow_drawn_list();
  const engine::RectTransform* rect_of(const engine::Object& o);
  void find_places();
  [[nodiscard]] bool places_changed() const;
  void add_drawn();
  void walk_ui(const engine::Object& o, Context ctx);
  void add_renderer(const engine::Renderer& r, Drawn& d);
  void add_instance(Primitive p, int look, const float* matrix, engine::Color c, engine::Vec2 offset);
  void add_line(const engine::LineRenderer& l);
  void add_burst(const engine::ParticleSystem& ps);
  void add_world_graphic(const engine::Graphic& g, Drawn& d);
  void add_ui_graphic(const engine::Graphic& g, Kind kind, const engine::RectTransform* rect, int control);
  int add_text(const std::string& text);
  int name_id(const std::string& name);
  void write_camera(const engine::Camera* camera);
  void add_effects();

  engine::Engine& engine_;
  const engine::Camera default_lens_;  // the lens settings when the scene has no camera
  std::vector<float> data_;
  std::vector<Bucket> buckets_;
  std::vector<Drawn> drawn_, next_drawn_;  // as the engine's drawn list was at drawn_version_
  std::uint64_t drawn_version_ = ~std::uint64_t(0);
  // What find_places saw: the engine's versions and every live canvas with its mode.
  std::uint64_t places_drawn_version_ = ~std::uint64_t(0), places_structure_version_ = 0;
  std::vector<std::pair<const engine::Canvas*, engine::Canvas::RenderMode>> canvas_modes_;
  // find_places' notes by object handle slot, valid within one pass (`pass` marks them).
  struct ObjectNote {
    std::uint32_t host_pass = 0, context_pass = 0;
    const engine::Canvas* overlay = nullptr;       // the object's first overlay canvas
    const engine::Canvas* world_canvas = nullptr;  // its last world canvas
    bool under_overlay = false;
    const engine::Canvas* canvas = nullptr;  // the nearest world canvas at or above
  };
  std::vector<ObjectNote> notes_;
  std::uint32_t pass_ = 0;
  const ObjectNote& context_of(const engine::Object& o);
  std::vector<const engine::Canvas*> outer_overlays_;  // overlay canvases under no other, drawn list order
  static constexpr int kLooks = 4;                     // kTranslucent | kTextured
  static constexpr int kPrimitives = int(Primitive::FittedBox) + 1;
  std::array<int, std::size_t(kPrimitives* kLooks)> bucket_of_ = filled(-1);  // index in buckets_
  static constexpr std::array<int, std::size_t(kPrimitives* kLooks)> filled(int v) {
    std::array<int, std::size_t(kPrimitives * kLooks)> a{};
    for (auto& x : a) x = v;
    return a;
  }
  FloatBuffer head_, lines_, bursts_, labels_, ui_, controls_, effects_;
  std::vector<const engine::FeedbackPlayer*> feedback_players_;
  std::uint64_t feedback_seen_ = 0;  // feedback plays handed on so far
  int line_count_ = 0;
  std::vector<const engine::Canvas*> overlays_;
  std::vector<engine::Ref<engine::Selectable>> control_refs_;
  std::string texts_, next_texts_;
  int text_count_ = 0;
  std::uint32_t texts_version_ = 0;
  std::string names_;
  std::unordered_map<std::string, int> name_ids_;
  // Kinds by class: an open-addressing table over the classes' type_info addresses (a power of two
  // in size, never more than half full), cheaper than a hash map on the per-component path.
  struct KindSlot {
    const std::type_info* type = nullptr;
    Kind kind = Kind::None;
  };
  std::vector<KindSlot> kinds_ = std::vector<KindSlot>(64);
  struct KindBySlot {
    std::uint32_t generation = 0;
    Kind kind = Kind::None;
    bool known = false;
  };
  std::vector<KindBySlot> kind_slots_;  // by the component's handle slot
  std::size_t kind_count_ = 0;
  std::uint32_t names_version_ = 0;
};

}  // namespace web
