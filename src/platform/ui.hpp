#pragma once
// User-interface widgets as plain state that a front end draws: texts, images, toggles, buttons,
// rectangles anchored in a canvas, and the user-interface ray test.
//
// Sections: listeners (Event) | rectangles (RectTransform, Canvas) | graphics (Graphic, Text, Image,
// ProceduralImage) | controls (Selectable, Button, Toggle) | the event system (ray test, clicks).
//
// Supported:
// - Event<Args...>: listeners of a control. Bound listeners (a target component and what to call on
//   it) are copied with template copies, their target remapped; runtime listeners (a plain function)
//   are not copied. Listeners added while the event runs wait for the next run; removed ones are
//   skipped at once.
// - RectTransform: a rectangle of `size` around its pivot, placed by its anchored position: the
//   offset of its pivot from its anchor point in the parent's rectangle (the parent's RectTransform,
//   or the canvas). The anchored position is derived from the object's local position, and setting it
//   writes the local position, so tweens of either stay consistent. There is no layout pass: a parent
//   that changes size does not move its children.
// - Canvas: the root of a user interface. ScreenSpaceOverlay canvases cover the screen with world
//   units equal to pixels: the canvas object is placed at the screen's centre with the canvas scale,
//   so an element's world x, y are its screen point. The scale is constant, or follows the screen
//   against a reference resolution (ScaleWithScreenSize: width and height ratios mixed geometrically
//   by match_width_or_height, 0 = width, 1 = height). WorldSpace canvases are placed like any
//   object and seen through the main camera. Overlay canvases follow the screen size when enabled and
//   in every input phase (or at refresh()).
// - Graphics: colour, raycast target flag; Text (string, font, font size), Image (sprite name, fill
//   amount 0..1, fill method), ProceduralImage (an Image with corner radius, border and a gradient).
//   A Text or Image works without a canvas too (a text in the world); it is then never hit by the
//   user-interface ray test.
// - Button (interactable, on_click, click()) and Toggle (is_on, on_value_changed, press()).
// - EventSystem: the ray test (every raycast-target graphic that is active and enabled under a screen
//   point, topmost first: overlay canvases before world ones, higher sort order first, then later in
//   drawing order (depth first, children after their parent) first; world canvases of equal sort
//   order nearer first), and clicks: a left press and release over the same button or toggle (the
//   nearest one at or above the topmost hit) clicks it.
// - Pointer events on physics volumes (when the engine has a Physics service and a main camera): in
//   each input phase the main camera's ray through the pointer finds the nearest volume (triggers
//   included, layers in volume_pointer_mask); the enabled components of that volume's object get
//   on_pointer_enter / on_pointer_exit as the pointer comes and goes, on_pointer_over every frame it
//   is over it, on_pointer_down at a left press over it; the object pressed gets on_pointer_drag in
//   every later frame the button is held, on_pointer_up at the release, and on_pointer_click if the
//   release is over the same object. As on a touch screen, the pointer is only over anything while
//   the left button is held or changes (set pointer_hover for a hovering mouse). What a hook throws
//   is logged. User-interface hits do not block these events.
//
// Not supported: stretched anchors (anchor min != max), layout groups, masks, canvas groups, nested
// canvas sorting, screen-space-camera canvases, keyboard navigation, drag and scroll views, drawing.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/math.hpp"

namespace engine {

class Canvas;
class Graphic;
class Input;

// === listeners =================================================================================

/// Listeners of a control's event. Copying an Event keeps its bound listeners only.
template <class... Args>
class Event {
 public:
  using Id = std::uint32_t;

  Event() = default;
  Event(const Event& other) : next_id_(other.next_id_) {
    for (auto& l : other.listeners_)
      if (l.bound && !l.removed) listeners_.push_back(l);
  }
  Event& operator=(const Event& other) {
    if (this != &other) {
      Event copy(other);
      std::swap(listeners_, copy.listeners_);
      next_id_ = copy.next_id_;
    }
    return *this;
  }

  /// A runtime listener (not copied with template copies).
  Id add(std::function<void(Args...)> fn) {
    listeners_.push_back(
        {++next_id_, {}, [f = std::move(fn)](Component*, Args... a) { f(a...); }, false, false});
    return next_id_;
  }
  /// A bound listener: calls `method` on `target`; copies of a template remap `target`. Skipped
  /// once the target is gone.
  template <class T>
  Id add(T& target, void (T::*method)(Args...)) {
    listeners_.push_back({++next_id_, Ref<Component>(static_cast<Component&>(target)),
                          [method](Component* c, Args... a) { (static_cast<T*>(c)->*method)(a...); }, true,
                          false});
    return next_id_;
  }
  /// A bound listener with a function of the target.
  template <class T>
  Id add(T& target, std::type_identity_t<std::function<void(T&, Args...)>> fn) {
    listeners_.push_back({++next_id_, Ref<Component>(static_cast<Component&>(target)),
                          [f = std::move(fn)](Component* c, Args... a) { f(*static_cast<T*>(c), a...); },
                          true, false});
    return next_id_;
  }
  void remove(Id id) {
    for (auto& l : listeners_)
      if (l.id == id) l.removed = true;
    compact();
  }
  void remove_all() {
    for (auto& l : listeners_) l.removed = true;
    compact();
  }
  /// Listeners that will run (bound ones whose target is gone are not counted).
  [[nodiscard]] std::size_t count() const {
    std::size_t n = 0;
    for (auto& l : listeners_)
      if (!l.removed && (!l.bound || l.target)) ++n;
    return n;
  }

  /// Runs every listener in the order added.
  void invoke(Args... args) {
    invoke_each([](auto&& call) { call(); }, args...);
  }
  /// Runs every listener through `guard(call)`, e.g. to catch and log what each one throws.
  template <class Guard>
  void invoke_each(Guard&& guard, Args... args) {
    ++running_;
    std::size_t n = listeners_.size();  // listeners added meanwhile wait for the next run
    for (std::size_t i = 0; i < n; ++i) {
      Listener& l = listeners_[i];  // a deque: adding keeps references valid
      if (l.removed) continue;
      Component* target = nullptr;
      if (l.bound) {
        target = l.target.get();
        if (!target) continue;
      }
      guard([&] { l.call(target, args...); });
    }
    --running_;
    compact();
  }

  /// Lists the targets of bound listeners (call from the owner's visit_refs).
  void visit_refs(RefVisitor& v) {
    for (auto& l : listeners_)
      if (l.bound) v(l.target);
  }

 private:
  struct Listener {
    Id id;
    Ref<Component> target;
    std::function<void(Component*, Args...)> call;
    bool bound;
    bool removed;
  };
  void compact() {
    if (running_ > 0) return;
    while (!listeners_.empty() && listeners_.back().removed) listeners_.pop_back();
    for (std::size_t i = 0; i < listeners_.size();) {
      if (listeners_[i].removed)
        listeners_.erase(listeners_.begin() + static_cast<std::ptrdiff_t>(i));
      else
        ++i;
    }
  }
  std::deque<Listener> listeners_;
  Id next_id_ = 0;
  int running_ = 0;
};

// === rectangles ================================================================================

/// A rectangle in its own local space, relative to the pivot: x, y of the lower-left corner.
struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  [[nodiscard]] bool contains(Vec2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
};

class RectTransform : public Component {
  ENGINE_COMPONENT(RectTransform)
 public:
  RectTransform() = default;
  explicit RectTransform(Vec2 size, Vec2 anchor = {0.5f, 0.5f}, Vec2 pivot = {0.5f, 0.5f})
      : size_(size), anchor_(anchor), pivot_(pivot) {}
  RectTransform(const RectTransform&) = default;

  /// Width and height in the parent's units (canvas units under a canvas).
  [[nodiscard]] Vec2 size() const { return size_; }
  void set_size(Vec2 size) { size_ = size; }
  /// The anchor point in the parent's rectangle, 0..1 from its lower-left corner. Setting it keeps
  /// the anchored position (the element moves with its anchor).
  [[nodiscard]] Vec2 anchor() const { return anchor_; }
  void set_anchor(Vec2 anchor);
  /// The pivot in this rectangle, 0..1 from its lower-left corner; the object's position is the pivot.
  [[nodiscard]] Vec2 pivot() const { return pivot_; }
  void set_pivot(Vec2 pivot) { pivot_ = pivot; }

  /// Offset of the pivot from the anchor point, in the parent's units.
  [[nodiscard]] Vec2 anchored_position() const;
  /// Moves the object (its local x and y; z is kept).
  void set_anchored_position(Vec2 position);

  /// This rectangle in local space, relative to the pivot.
  [[nodiscard]] Rect rect() const;
  /// Corners in world space: lower-left, upper-left, upper-right, lower-right.
  [[nodiscard]] std::vector<Vec3> world_corners() const;
  /// The anchor point's offset from the parent's pivot, in the parent's local space.
  [[nodiscard]] Vec2 anchor_offset() const;

 private:
  Vec2 size_{100, 100};
  Vec2 anchor_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
};

/// A new child of `parent` with a RectTransform of `size` (anchored at the parent's centre).
Object& create_ui_object(Object& parent, std::string name, Vec2 size = {100, 100});

class Canvas : public Component {
  ENGINE_COMPONENT(Canvas)
 public:
  enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
  enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

  RenderMode render_mode = RenderMode::ScreenSpaceOverlay;
  ScaleMode scale_mode = ScaleMode::ScaleWithScreenSize;
  Vec2 reference_resolution{1080, 1920};  ///< pixels (ScaleWithScreenSize)
  float match_width_or_height = 0;        ///< 0 = follow the width, 1 = the height
  float scale_factor = 1;                 ///< ConstantPixelSize
  int sort_order = 0;                     ///< higher draws on top
  Vec2 world_size{100, 100};              ///< WorldSpace: the canvas rectangle in its own units

  Canvas() = default;
  /// Give the render mode here: an overlay canvas places its object over the screen when enabled.
  explicit Canvas(RenderMode mode) : render_mode(mode) {}
  Canvas(const Canvas&) = default;
  [[nodiscard]] bool draws() const override { return true; }

  /// Pixels per canvas unit (overlay); 1 for world canvases.
  [[nodiscard]] float scale() const;
  /// The canvas rectangle in canvas units: the screen divided by the scale (overlay), or world_size.
  [[nodiscard]] Vec2 size() const;
  /// Places an overlay canvas over the screen (root objects only); sets a RectTransform on it, if any.
  void refresh();

  void on_enable() override;
  void on_disable() override;
};

// === graphics ==================================================================================

class Graphic : public Component {
 public:
  [[nodiscard]] bool draws() const override { return true; }
  [[nodiscard]] Color color() const { return color_; }
  void set_color(Color c) { color_ = c; }
  /// Whether the user-interface ray test can hit it.
  bool raycast_target = true;

  /// The RectTransform on the same object, or null.
  [[nodiscard]] RectTransform* rect_transform() const;
  /// The nearest canvas on this object or above it, or null.
  [[nodiscard]] Canvas* canvas() const;
  /// World box of its rectangle (a point at its position without a RectTransform).
  [[nodiscard]] Bounds bounds() const;

 protected:
  Graphic() = default;
  Graphic(const Graphic&) = default;

 private:
  Color color_;
};

class Text : public Graphic {
  ENGINE_COMPONENT(Text)
 public:
  Text() = default;
  explicit Text(std::string text, float font_size = 36) : text_(std::move(text)), font_size_(font_size) {}
  Text(const Text&) = default;

  [[nodiscard]] const std::string& text() const { return text_; }
  void set_text(std::string text) { text_ = std::move(text); }
  [[nodiscard]] float font_size() const { return font_size_; }
  void set_font_size(float size) { font_size_ = size; }
  [[nodiscard]] const std::string& font() const { return font_; }
  void set_font(std::string font) { font_ = std::move(font); }

 private:
  std::string text_;
  float font_size_ = 36;
  std::string font_;
};

class Image : public Graphic {
  ENGINE_COMPONENT(Image)
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };

  Image() = default;
  explicit Image(std::string sprite) : sprite_(std::move(sprite)) {}
  Image(const Image&) = default;

  /// The sprite's name; empty for none.
  [[nodiscard]] const std::string& sprite() const { return sprite_; }
  void set_sprite(std::string sprite) { sprite_ = std::move(sprite); }
  /// How much of the image shows, 0..1 (set values are clamped).
  [[nodiscard]] float fill_amount() const { return fill_amount_; }
  void set_fill_amount(float amount) { fill_amount_ = clamp01(amount); }
  Type type = Type::Simple;
  FillMethod fill_method = FillMethod::Horizontal;

 private:
  std::string sprite_;
  float fill_amount_ = 1;
};

/// Gradient settings of a procedural image.
struct UiGradient {
  enum class Direction { Horizontal, Vertical, Diagonal, Radial };
  bool enabled = true;
  Direction direction = Direction::Vertical;
  Color from = Color::white();  ///< at the left / bottom / lower-left / centre
  Color to = Color::white();
  float offset = 0;  ///< shifts the blend, -1..1
  constexpr bool operator==(const UiGradient&) const = default;
};

/// An image drawn by the front end as a rounded rectangle with an optional border and gradient.
class ProceduralImage : public Image {
  ENGINE_COMPONENT(ProceduralImage)
 public:
  ProceduralImage() = default;
  ProceduralImage(const ProceduralImage&) = default;

  [[nodiscard]] const UiGradient& gradient() const { return gradient_; }
  void set_gradient(const UiGradient& g) { gradient_ = g; }
  float corner_radius = 0;  ///< canvas units
  float border_width = 0;   ///< 0 fills the shape

 private:
  UiGradient gradient_;
};

// === controls ==================================================================================

class Selectable : public Component {
 public:
  [[nodiscard]] bool interactable() const { return interactable_; }
  void set_interactable(bool on) { interactable_ = on; }
  /// Interactable, enabled and on an active object.
  [[nodiscard]] bool is_interactable() const { return interactable_ && is_active_and_enabled(); }

 protected:
  Selectable() = default;
  Selectable(const Selectable&) = default;

 private:
  bool interactable_ = true;
};

class Button : public Selectable {
  ENGINE_COMPONENT(Button)
 public:
  Button() = default;
  Button(const Button&) = default;

  Event<> on_click;
  /// A press as the player makes it: runs on_click (each listener's failure is logged) when the
  /// button is interactable, enabled and active; returns whether it did.
  bool click();

  void visit_refs(RefVisitor& v) override { on_click.visit_refs(v); }
};

class Toggle : public Selectable {
  ENGINE_COMPONENT(Toggle)
 public:
  Toggle() = default;
  explicit Toggle(bool on) : is_on_(on) {}
  Toggle(const Toggle&) = default;

  [[nodiscard]] bool is_on() const { return is_on_; }
  /// Changes the state; on a change, updates `graphic` and runs on_value_changed with the new state.
  void set_is_on(bool on);
  void set_is_on_without_notify(bool on);
  /// A press as the player makes it: flips the state when interactable; returns whether it did.
  bool press();

  Event<bool> on_value_changed;
  void on_enable() override { apply_graphic(); }
  /// Shown (enabled) while on; may be empty.
  Ref<Graphic> graphic;

  void visit_refs(RefVisitor& v) override {
    v(graphic);
    on_value_changed.visit_refs(v);
  }

 private:
  void apply_graphic();
  bool is_on_ = false;
};

// === event system ==============================================================================

struct PointerEventData {
  Vec2 position;  ///< screen pixels
  int pointer_id = -1;
};

struct UiRaycastHit {
  Ref<Graphic> graphic;
  Ref<Canvas> canvas;
  Vec3 world_position;  ///< where the ray met the graphic's plane
  float distance = 0;   ///< from the camera (world canvases); 0 on overlay canvases
};

/// The user-interface event system: one per engine (engine.service<EventSystem>()).
class EventSystem : public Service {
 public:
  static constexpr ServiceOrder kServiceOrder = ServiceOrder::EventSystem;
 public:
  explicit EventSystem(Engine& engine);
  ~EventSystem() override;
  EventSystem(const EventSystem&) = delete;
  EventSystem& operator=(const EventSystem&) = delete;

  /// The event system of the thread's current engine (see Engine::current), or null (for code
  /// without an engine at hand, such as the canvas helpers).
  [[nodiscard]] static EventSystem* current();

  [[nodiscard]] Engine& engine() const { return engine_; }
  [[nodiscard]] Input& input() const;

  /// Clears `results`, then fills it with every hit under `data.position`, topmost first.
  void raycast_all(const PointerEventData& data, std::vector<UiRaycastHit>& results) const;
  [[nodiscard]] std::vector<UiRaycastHit> raycast_all(Vec2 screen_point) const;
  /// Whether the pointer is over a raycast-target graphic.
  [[nodiscard]] bool is_pointer_over_ui() const;

  /// Pointer events on physics volumes (see the top of this header).
  bool volume_pointer_events = true;
  /// The pointer is over volumes also while no button is held (a mouse rather than a finger).
  bool pointer_hover = false;
  std::uint32_t volume_pointer_mask = 0xffffffffu;  ///< layer bits (bit n = layer n)
  /// The object whose volume is under the pointer since the last input phase, or null.
  [[nodiscard]] Object* pointer_over_object() const { return over_.get(); }

  /// Canvases follow the screen; left presses and releases click buttons and toggles; pointer events
  /// reach physics volumes.
  void input_phase() override;

 private:
  friend class Canvas;
  /// Puts `canvas` at the end of the enabled canvases (moving it there when it is listed already).
  void list_canvas(Canvas& canvas);
  void unlist_canvas(Canvas& canvas);
  void volume_events();
  void send(Object* target, const char* hook, void (Component::*fn)());
  Engine& engine_;
  Input* input_;
  std::vector<Ref<Canvas>> canvases_;  // enabled canvases, in the order they were enabled; null: gone
  std::unordered_map<const Canvas*, std::size_t> canvas_slots_;  // where each listed canvas is
  std::size_t canvas_holes_ = 0;                                 // slots emptied since the last close-up
  Ref<Selectable> pressed_;
  Ref<Object> over_;
  Ref<Object> pressed_object_;
  std::vector<Ref<Component>> receivers_;
  mutable std::vector<UiRaycastHit> scratch_;
};

}  // namespace engine
