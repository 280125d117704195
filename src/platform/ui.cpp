/*
 * Places user-interface rectangles and canvases, and turns the mouse into clicks on controls and
 * pointer hooks on physics colliders. Canvases add themselves to the event system's list on enable
 * and leave it on disable. The input phase refreshes the listed canvases first, since hit tests
 * depend on their size and pose, then handles the left button, then optionally the collider hooks.
 * Hit testing yields graphics from front to back, and a press or release looks at the front one
 * alone. A click needs press and release to reach the same control, remembered between updates by
 * a reference that may become empty.
 */
#include "platform/ui.hpp"

#include <algorithm>
#include <cmath>

#include "platform/input.hpp"
#include "platform/physics.hpp"

namespace engine {

namespace {

struct ParentRect {
  Vec2 size;
  Vec2 pivot{0.5f, 0.5f};
};

// A RectTransform on the parent wins over a Canvas there. With neither, or with no parent, the
// struct's defaults apply, so the pivot is the centre. Only the direct parent is examined, not
// objects further up.
ParentRect parent_rect(const Object& o) {
  Object* p = o.parent();
  if (!p) return {};
  if (auto* rt = p->get_component<RectTransform>()) return {rt->size(), rt->pivot()};
  if (auto* c = p->get_component<Canvas>()) return {c->size(), {0.5f, 0.5f}};
  return {};
}

// The canvas at the root of a graphic's user interface: the outermost canvas above it.
Canvas* root_canvas_of(const Canvas& c) {
  // The walk goes on to the top without stopping at the first canvas found, so each higher canvas
  // replaces the previous one. A canvas with none above it is its own root, which is how hit
  // testing tells roots from nested canvases.
  Canvas* root = const_cast<Canvas*>(&c);
  for (Object* o = c.object().parent(); o; o = o->parent())
    if (auto* above = o->get_component<Canvas>()) root = above;
  return root;
}

Screen* screen_of(const Component& c) {
  Engine* e = c.engine();
  return e ? &e->service<Screen>() : nullptr;
}

}  // namespace

// === RectTransform ===============================================================================

void RectTransform::set_anchor(Vec2 anchor) {
  // Must be read before the anchor changes, because the anchored position is derived from the
  // anchor. Writing it back afterwards moves the object so that its distance from the new anchor
  // equals the old one.
  Vec2 kept = anchored_position();
  anchor_ = anchor;
  set_anchored_position(kept);
}

// Vector from the parent's pivot, where local positions start, to the anchor point. With a parent
// of 200 by 100, pivot (0.5, 0.5) and anchor (1, 1), the offset is (100, 50); an anchored position
// of (-10, -10) then gives the local position (90, 40).
Vec2 RectTransform::anchor_offset() const {
  ParentRect pr = parent_rect(object());
  return {(anchor_.x - pr.pivot.x) * pr.size.x, (anchor_.y - pr.pivot.y) * pr.size.y};
}

// Computed from the local position on each call and not stored, so it changes when the parent is
// resized while the object's local position stays.
Vec2 RectTransform::anchored_position() const {
  Vec3 local = object().local_position();
  Vec2 offset = anchor_offset();
  return {local.x - offset.x, local.y - offset.y};
}

void RectTransform::set_anchored_position(Vec2 position) {
  Vec2 offset = anchor_offset();
  // Read for its z, which is kept: anchoring concerns x and y only.
  Vec3 local = object().local_position();
  object().set_local_position({offset.x + position.x, offset.y + position.y, local.z});
}

// In local space with the pivot at the origin. Size 100 by 40 with pivot (0.5, 0) spans x from -50
// to 50 and y from 0 to 40.
Rect RectTransform::rect() const { return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y}; }

std::vector<Vec3> RectTransform::world_corners() const {
  Rect r = rect();
  const Object& o = object();
  // Goes round the rectangle from its minimum corner: min x min y, min x max y, max x max y, max x
  // min y. Each corner passes through the object's transform, so rotation and scale are included.
  return {o.transform_point({r.x, r.y, 0}), o.transform_point({r.x, r.y + r.height, 0}),
          o.transform_point({r.x + r.width, r.y + r.height, 0}), o.transform_point({r.x + r.width, r.y, 0})};
}

Object& create_ui_object(Object& parent, std::string name, Vec2 size) {
  Object& o = parent.create_child(std::move(name));
  o.add_component<RectTransform>(size);
  return o;
}

// === Canvas ======================================================================================

float Canvas::scale() const {
  if (render_mode == RenderMode::WorldSpace) return 1;
  if (scale_mode == ScaleMode::ConstantPixelSize) return scale_factor;
  // A canvas without an engine has no Screen service and falls back to the default dimensions.
  Screen* s = screen_of(*this);
  Vec2 screen = s ? s->size() : Vec2{float(Screen::kDefaultWidth), float(Screen::kDefaultHeight)};
  float by_width = std::log2(screen.x / reference_resolution.x);
  float by_height = std::log2(screen.y / reference_resolution.y);
  // Blending logarithms makes doubling one side and halving the other cancel out at a match of
  // 0.5. For a reference of 800 by 600 on a 1600 by 600 screen the logarithms are 1 and 0, so a
  // match of 0.5 gives 2^0.5, about 1.41; a match of 0 gives 2 and a match of 1 gives 1.
  return std::exp2(lerpf(by_width, by_height, clamp01(match_width_or_height)));
}

Vec2 Canvas::size() const {
  if (render_mode == RenderMode::WorldSpace) return world_size;
  Screen* s = screen_of(*this);
  Vec2 screen = s ? s->size() : Vec2{float(Screen::kDefaultWidth), float(Screen::kDefaultHeight)};
  // Screen pixels divided by the scale give canvas units: 1600 by 900 at scale 2 is a canvas of
  // 800 by 450.
  return screen / scale();
}

// Runs on enable and again in each input phase, so a changed screen size or scale setting is
// picked up without a notification.
void Canvas::refresh() {
  Object& o = object();
  if (auto* rt = o.get_component<RectTransform>()) {
    Vec2 sz = size();
    if (!(rt->size() == sz)) rt->set_size(sz);
  }
  // The size above is synchronised for every canvas, but the pose is forced only on overlay
  // canvases without a parent. World-space and parented canvases keep their own transform.
  if (render_mode != RenderMode::ScreenSpaceOverlay || o.parent()) return;
  Screen* s = screen_of(*this);
  Vec2 screen = s ? s->size() : Vec2{float(Screen::kDefaultWidth), float(Screen::kDefaultHeight)};
  // The origin of an overlay canvas sits at the middle of the screen in pixels, so that world x
  // and y equal screen coordinates. The overlay branch of the hit test relies on this.
  Vec3 centre{screen.x * 0.5f, screen.y * 0.5f, 0};
  float k = scale();
  // Compare first: a write marks the whole user interface's placements stale.
  if (!(o.local_position() == centre)) o.set_local_position(centre);
  if (!(o.local_rotation() == Quat::identity())) o.set_local_rotation(Quat::identity());
  if (!(o.local_scale() == Vec3{k, k, k})) o.set_local_scale({k, k, k});
}

void Canvas::on_enable() {
  // Listed before the refresh; the position in the list is the enable order that breaks ties
  // between canvases in hit testing.
  engine()->service<EventSystem>().list_canvas(*this);
  refresh();
}

void Canvas::on_disable() { engine()->service<EventSystem>().unlist_canvas(*this); }

// === graphics ====================================================================================

RectTransform* Graphic::rect_transform() const { return object().get_component<RectTransform>(); }

Canvas* Graphic::canvas() const { return object().get_component_in_parent<Canvas>(); }

Bounds Graphic::bounds() const {
  RectTransform* rt = rect_transform();
  if (!rt) return {object().position(), {}};
  auto corners = rt->world_corners();
  // Starts from a real corner, not from an empty box at the origin, which would stretch the bounds
  // to include the origin. Without a RectTransform the result is a box of default extent at the
  // object's position.
  Bounds b{corners[0], {}};
  for (std::size_t i = 1; i < corners.size(); ++i) b.encapsulate(corners[i]);
  return b;
}

// === controls ====================================================================================

bool Button::click() {
  // The return value says whether the click was accepted, not whether a listener was there to hear
  // it.
  if (!is_interactable()) return false;
  Engine* e = engine();
  on_click.invoke_each([&](auto&& call) { e->call_hook(*this, "on_click", call); });
  return true;
}

void Toggle::set_is_on(bool on) {
  // Setting the current value again notifies nobody. Otherwise state and graphic are updated
  // first, so listeners already see the new value.
  if (on == is_on_) return;
  is_on_ = on;
  apply_graphic();
  if (Engine* e = engine())
    on_value_changed.invoke_each([&](auto&& call) { e->call_hook(*this, "on_value_changed", call); }, on);
  else
    on_value_changed.invoke(on);
}

void Toggle::set_is_on_without_notify(bool on) {
  // Applies the graphic even when the value is unchanged, which makes this usable for bringing the
  // graphic back in line with the state.
  is_on_ = on;
  apply_graphic();
}

bool Toggle::press() {
  if (!is_interactable()) return false;
  set_is_on(!is_on_);
  return true;
}

void Toggle::apply_graphic() {
  if (Graphic* g = graphic.get()) g->set_enabled(is_on_);
}

// === event system ================================================================================

EventSystem::EventSystem(Engine& engine) : engine_(engine), input_(&engine.service<Input>()) {
  scratch_.reserve(8);
}

EventSystem::~EventSystem() = default;

EventSystem* EventSystem::current() {
  Engine* e = Engine::current();
  return e ? e->find_service<EventSystem>() : nullptr;
}

Input& EventSystem::input() const { return *input_; }

void EventSystem::raycast_all(const PointerEventData& data, std::vector<UiRaycastHit>& results) const {
  results.clear();
  // Root canvases in hit order: overlay first, higher sort order first, then enable order (overlay)
  // or distance from the camera (world).
  Camera* camera = Camera::main(engine_);
  struct Entry {
    Canvas* canvas;
    bool overlay;
    float distance;
    std::size_t order;
  };
  // Nested canvases are left out because their graphics are found through the root's children;
  // listing them too would report those graphics twice.
  std::vector<Entry> roots;
  for (std::size_t i = 0; i < canvases_.size(); ++i) {
    Canvas* c = canvases_[i].get();
    if (!c || !c->is_active_and_enabled() || root_canvas_of(*c) != c) continue;
    bool overlay = c->render_mode == Canvas::RenderMode::ScreenSpaceOverlay;
    // Without a main camera there is no ray to cast, so only overlay canvases can be hit.
    if (!overlay && !camera) continue;
    float d = overlay ? 0 : distance(camera->object().position(), c->object().position());
    roots.push_back({c, overlay, d, i});
  }
  // For example, overlays with sort orders 0 and 5 and a world canvas with order 9 come out as
  // overlay 5, overlay 0, world 9: the mode outranks the sort order. Distance is measured to the
  // canvas origin, not to the point hit.
  std::stable_sort(roots.begin(), roots.end(), [](const Entry& a, const Entry& b) {
    if (a.overlay != b.overlay) return a.overlay;
    if (a.canvas->sort_order != b.canvas->sort_order) return a.canvas->sort_order > b.canvas->sort_order;
    if (!a.overlay && a.distance != b.distance) return a.distance < b.distance;
    return a.order < b.order;
  });

  Ray ray{};
  if (camera) ray = camera->screen_point_to_ray(data.position);
  for (const Entry& entry : roots) {
    auto graphics = entry.canvas->object().get_components_in_children<Graphic>(false);
    // Drawing order is depth first with children after their parent: the last drawn is on top.
    for (auto it = graphics.rbegin(); it != graphics.rend(); ++it) {
      Graphic* g = *it;
      if (!g->raycast_target || !g->is_active_and_enabled()) continue;
      RectTransform* rt = g->rect_transform();
      if (!rt) continue;
      const Object& o = g->object();
      Plane plane = Plane::from_normal_and_point(o.forward(), o.position());
      Vec3 point;
      float dist = 0;
      if (entry.overlay) {
        // World units are pixels: the point of the graphic's plane straight under the screen point.
        if (std::fabs(plane.normal.z) < 1e-6f) continue;
        // Solves normal · p + distance = 0 for z at the pointer's x and y. With normal (0, 0, 1)
        // and distance -5 the point lies at z = 5. A plane seen edge-on was skipped above, as it
        // would divide by nearly zero.
        float z = -(plane.distance + plane.normal.x * data.position.x + plane.normal.y * data.position.y) /
                  plane.normal.z;
        point = {data.position.x, data.position.y, z};
      } else {
        float enter = 0;
        if (!plane.raycast(ray, enter)) continue;
        point = ray.point(enter);
        dist = distance(camera->object().position(), point);
      }
      // Testing in the graphic's local space lets one upright rectangle check serve rotated and
      // scaled graphics as well.
      Vec3 local = o.inverse_transform_point(point);
      if (!rt->rect().contains({local.x, local.y})) continue;
      results.push_back({Ref<Graphic>(g), Ref<Canvas>(entry.canvas), point, dist});
    }
  }
}

std::vector<UiRaycastHit> EventSystem::raycast_all(Vec2 screen_point) const {
  std::vector<UiRaycastHit> out;
  raycast_all(PointerEventData{screen_point, -1}, out);
  return out;
}

bool EventSystem::is_pointer_over_ui() const {
  raycast_all(PointerEventData{input_->pointer_position(), -1}, scratch_);
  bool over = !scratch_.empty();
  // Drops the references to graphics and canvases but keeps the buffer's capacity for the next
  // query.
  scratch_.clear();
  return over;
}

namespace {
// The button or toggle that a hit on `g` presses: the nearest at or above its object.
Selectable* click_handler(Graphic* g) {
  // The search ends at the nearest Selectable even if it is not interactable. Its click or press
  // then refuses, and no control further up receives the click instead.
  for (Object* o = g ? &g->object() : nullptr; o; o = o->parent())
    if (auto* s = o->get_component<Selectable>()) return s;
  return nullptr;
}
}  // namespace

void EventSystem::list_canvas(Canvas& canvas) {
  // Removing an earlier entry first keeps a canvas from being listed twice and moves it to the
  // end, as the most recently enabled.
  unlist_canvas(canvas);
  canvas_slots_[&canvas] = canvases_.size();
  canvases_.emplace_back(&canvas);
}

void EventSystem::unlist_canvas(Canvas& canvas) {
  auto it = canvas_slots_.find(&canvas);
  if (it == canvas_slots_.end()) return;
  // The slot is emptied, not erased, so the indices stored for the other canvases stay valid.
  // Readers of the list must therefore skip empty references.
  canvases_[it->second] = {};
  canvas_slots_.erase(it);
  // Closed up once half the list is holes: a level of many thousand canvases (every gate has one)
  // enables and disables each in constant time on average, where a search of the list per call
  // made loading and unloading it quadratic.
  if (++canvas_holes_ * 2 <= canvases_.size()) return;
  // With 8 slots the fourth hole leaves the list alone (4 * 2 <= 8) and the fifth closes it up to
  // the 3 left. Survivors keep their relative order, so enable order is preserved, and their slots
  // are recorded anew.
  std::size_t kept = 0;
  canvas_slots_.clear();
  for (auto& ref : canvases_)
    if (Canvas* c = ref.get()) {
      canvas_slots_[c] = kept;
      canvases_[kept++] = std::move(ref);
    }
  canvases_.resize(kept);
  canvas_holes_ = 0;
}

void EventSystem::input_phase() {
  for (std::size_t i = 0; i < canvases_.size(); ++i)
    if (Canvas* c = canvases_[i].get(); c && c->is_active_and_enabled()) c->refresh();

  Input& in = *input_;
  // Press is handled before release, so both arriving in the same update still make a click.
  if (in.mouse_button_down(MouseButton::Left)) {
    raycast_all(PointerEventData{in.pointer_position(), -1}, scratch_);
    // Only the front hit counts: a graphic with no control at or above it blocks the controls
    // behind it. A press on nothing also clears the previous target.
    pressed_ = scratch_.empty() ? nullptr : click_handler(scratch_.front().graphic.get());
  }
  if (in.mouse_button_up(MouseButton::Left) && pressed_) {
    raycast_all(PointerEventData{in.pointer_position(), -1}, scratch_);
    Selectable* over = scratch_.empty() ? nullptr : click_handler(scratch_.front().graphic.get());
    Selectable* pressed = pressed_.get();
    // Cleared before the click runs, so the press is already finished when listeners are called.
    pressed_ = nullptr;
    // The check on over keeps two nulls from matching, as when the pressed control was destroyed
    // and the release hits nothing.
    if (over && over == pressed) {
      if (auto* b = dynamic_cast<Button*>(over))
        b->click();
      else if (auto* t = dynamic_cast<Toggle*>(over))
        t->press();
    }
  }
  scratch_.clear();
  if (volume_pointer_events) volume_events();
}

void EventSystem::send(Object* target, const char* hook, void (Component::*fn)()) {
  if (!target) return;
  // Refs first: a hook may add or destroy components.
  receivers_.clear();
  for (auto& c : target->components()) receivers_.emplace_back(c.get());
  for (auto& ref : receivers_) {
    Component* c = ref.get();
    // Checked just before each call, so a component destroyed or disabled by an earlier hook in
    // this round is skipped.
    if (c && c->is_active_and_enabled()) engine_.call_hook(*c, hook, [c, fn] { (c->*fn)(); });
  }
  receivers_.clear();
}

void EventSystem::volume_events() {
  Physics* physics = engine_.find_service<Physics>();
  // Continues without physics while an object is still hovered or pressed, so that it can get its
  // exit and up hooks.
  if (!physics && !over_ && !pressed_object_) return;
  Input& in = *input_;
  bool down = in.mouse_button_down(MouseButton::Left);
  bool up = in.mouse_button_up(MouseButton::Left);
  bool held = in.mouse_button(MouseButton::Left);

  Object* now = nullptr;
  // With hover off and no button active the ray is skipped and nothing counts as under the
  // pointer, so an object entered during a press gets its exit afterwards.
  if (physics && (pointer_hover || down || up || held)) {
    if (Camera* camera = Camera::main(engine_)) {
      Ray ray = camera->screen_point_to_ray(in.pointer_position());
      // Length of the camera's depth range, held at zero if the planes are the wrong way round.
      // Planes at 0.5 and 100 give 99.5.
      float reach = std::max(camera->far_clip_plane - camera->near_clip_plane, 0.0f);
      if (auto hit =
              physics->raycast(ray.origin, ray.direction, reach, volume_pointer_mask, Triggers::Include))
        now = &hit->collider->object();
    }
  }
  Ref<Object> now_ref(now);

  if (!(over_ == now_ref)) {
    // The old object is kept aside and the new state stored before any hook runs. Exit is sent
    // before enter, and the new object is looked up again after the exit hooks, which may have
    // destroyed it.
    Object* before = over_.get();
    over_ = now_ref;
    send(before, "on_pointer_exit", &Component::on_pointer_exit);
    send(now_ref.get(), "on_pointer_enter", &Component::on_pointer_enter);
  }
  send(over_.get(), "on_pointer_over", &Component::on_pointer_over);
  if (down) {
    // May be empty when the press lands on nothing; the later drag and up then reach no one.
    pressed_object_ = over_;
    send(pressed_object_.get(), "on_pointer_down", &Component::on_pointer_down);
  } else if (held) {
    // Goes to the object where the press began, even after the pointer has left it. The update of
    // the press itself sends down but no drag.
    send(pressed_object_.get(), "on_pointer_drag", &Component::on_pointer_drag);
  }
  if (up && pressed_object_) {
    Ref<Object> pressed = pressed_object_;
    // Cleared before the hooks, with a local reference carrying the object on. Up is sent wherever
    // the pointer is; click follows only if it is still over the pressed object.
    pressed_object_ = nullptr;
    send(pressed.get(), "on_pointer_up", &Component::on_pointer_up);
    if (pressed == over_) send(pressed.get(), "on_pointer_click", &Component::on_pointer_click);
  }
}

}  // namespace engine
