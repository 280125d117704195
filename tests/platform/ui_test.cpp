// Cameras, anchored rectangles, the user-interface ray test, toggles and buttons.
#include "platform/ui.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "platform/camera.hpp"
#include "platform/input.hpp"
#include "platform/physics.hpp"

using engine::Button;
using engine::Camera;
using engine::Canvas;
using engine::Engine;
using engine::EventSystem;
using engine::Image;
using engine::Object;
using engine::Quat;
using engine::RectTransform;
using engine::Text;
using engine::Toggle;
using engine::Vec2;
using engine::Vec3;

namespace {

// The tolerance applies to each component, not to the distance between the points. Callers that
// compare long vectors pass a larger eps.
void expect_near(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// The default tag lets Camera::main find the camera; pass another tag to build one that must not
// be found. The returned component sits on an object created by the engine, so it must not be used
// after that engine is gone.
Camera& make_camera(Engine& e, Vec3 position, Quat rotation, const char* tag = "MainCamera") {
  Object& o = e.create_object("Camera");
  o.set_tag(tag);
  o.set_position_and_rotation(position, rotation);
  return o.add_component<Camera>();
}

// An overlay canvas filling a 1080 x 1920 screen at scale 1.
Object& make_overlay(Engine& e, int sort_order = 0) {
  Object& o = e.create_object("Canvas");
  auto& c = o.add_component<Canvas>();
  c.sort_order = sort_order;
  // Refreshing here lets a test read the scale and place elements without a tick first. A test
  // that wants another screen size sets it before calling this, or ticks afterwards.
  c.refresh();
  return o;
}

// The anchored position counts from the centre of the parent unless the anchor is changed, so {0,
// 0} on a 1080 x 1920 overlay lands at pixel (540, 960). Elements created later under the same
// parent are drawn on top of earlier ones.
Object& image_at(Object& parent, const char* name, Vec2 anchored, Vec2 size) {
  Object& o = engine::create_ui_object(parent, name, size);
  o.add_component<Image>();
  o.get_component<RectTransform>()->set_anchored_position(anchored);
  return o;
}

// Keeps the order of raycast_all, so the comparisons below check the sorting of the hits as well
// as which elements were hit.
std::vector<std::string> hit_names(EventSystem& es, Vec2 p) {
  std::vector<std::string> out;
  for (auto& h : es.raycast_all(p)) out.push_back(h.graphic->object().name());
  return out;
}

}  // namespace

// --- cameras ----------------------------------------------------------------------------------------

TEST(Camera, WorldAndScreenRoundTripForPerspectiveAndOrthographic) {
  Engine e;
  Camera& cam = make_camera(e, {1, 5, -10}, Quat::euler(20, 30, 0));
  // One camera is switched between both projections, so the conversions have to follow the flag as
  // it stands at the time of the call.
  for (bool ortho : {false, true}) {
    cam.orthographic = ortho;
    for (Vec3 w : {Vec3{0, 0, 0}, Vec3{3, -2, 7}, Vec3{-4, 8, 20}}) {
      Vec3 s = cam.world_to_screen_point(w);
      expect_near(cam.screen_to_world_point(s), w);
      // The ray through the screen point passes through the world point.
      engine::Ray ray = cam.screen_point_to_ray({s.x, s.y});
      Vec3 to_w = w - ray.origin;
      // The length of a cross product grows with the length of both vectors, so the tolerance is
      // scaled by the distance to the point. That makes this a test of the angle, equally strict
      // for near and far points.
      expect_near(engine::cross(to_w, ray.direction), {0, 0, 0}, 1e-3f * to_w.length());
      // The cross product is also zero for a ray pointing exactly away from the point; the sign of
      // the dot product rules that out.
      EXPECT_GT(engine::dot(to_w, ray.direction), 0);
    }
  }
}

TEST(Camera, KnownProjectionOfAPerspectiveCamera) {
  Engine e;
  e.service<engine::Screen>().set_size(1000, 2000);
  Camera& cam = make_camera(e, {0, 0, -10}, Quat::identity());
  cam.field_of_view = 90;  // at depth 10 the view is 20 high and 10 wide
  // At depth 10 the 2000 pixels of height cover 20 units, which is 100 pixels per unit, so (5, 10)
  // lands 500 right of and 1000 above the centre. The third component is the depth in front of the
  // camera, not the world z.
  expect_near(cam.world_to_screen_point({0, 0, 0}), {500, 1000, 10});
  expect_near(cam.world_to_screen_point({5, 10, 0}), {1000, 2000, 10});
  expect_near(cam.world_to_screen_point({-5, -10, 0}), {0, 0, 10});
  // At depth 20 the view is twice as large, 50 pixels per unit: 250 pixels right of the centre is
  // 5 units, and z is -10 + 20 = 10.
  expect_near(cam.screen_to_world_point({750, 1000, 20}), {5, 0, 10});
  engine::Ray ray = cam.screen_point_to_ray({500, 1000});
  // The ray starts on the near clip plane, not at the camera's own position.
  expect_near(ray.origin, {0, 0, -10 + cam.near_clip_plane});
  expect_near(ray.direction, {0, 0, 1});
}

TEST(Camera, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  Engine e;
  EXPECT_EQ(Camera::main(e), nullptr);
  Camera& other = make_camera(e, {}, {}, "Untagged");
  EXPECT_EQ(Camera::main(e), nullptr);  // no untagged camera stands in
  // Two cameras carry the tag, so the checks below show that the earlier one wins and that the
  // next takes over when it is disabled.
  Camera& a = make_camera(e, {}, {});
  Camera& b = make_camera(e, {}, {});
  EXPECT_EQ(Camera::main(e), &a);
  a.set_enabled(false);
  EXPECT_EQ(Camera::main(e), &b);
  // An inactive object rules its camera out just as a disabled component does.
  b.object().set_active(false);
  EXPECT_EQ(Camera::main(e), nullptr);
  // Changing the tag of a camera that already exists is enough; it need not be enabled again.
  other.object().set_tag("MainCamera");
  EXPECT_EQ(Camera::main(e), &other);
}

// --- anchored rectangles ------------------------------------------------------------------------------

TEST(RectTransform, AnchoredPositionInAScaledCanvas) {
  Engine e;
  e.service<engine::Screen>().set_size(540, 960);  // half the reference resolution: scale 0.5
  Object& canvas = make_overlay(e);
  auto& c = *canvas.get_component<Canvas>();
  EXPECT_FLOAT_EQ(c.scale(), 0.5f);
  EXPECT_FLOAT_EQ(c.size().x, 1080);
  EXPECT_FLOAT_EQ(c.size().y, 1920);

  Object& el = engine::create_ui_object(canvas, "toggle", {100, 100});
  auto& rt = *el.get_component<RectTransform>();
  rt.set_anchor({0, 1});  // top-left corner
  // Anchored positions are in canvas units. From the corner at pixel (0, 960), 95 right and 95
  // down at scale 0.5 give pixel (47.5, 912.5).
  rt.set_anchored_position({95, -95});
  EXPECT_FLOAT_EQ(rt.anchored_position().x, 95);
  EXPECT_FLOAT_EQ(rt.anchored_position().y, -95);
  // World units of an overlay canvas are pixels: the pivot's screen point.
  expect_near(el.position(), {95 * 0.5f, 960 - 95 * 0.5f, 0});

  // Moving the object moves the anchored position with it (no separate state).
  el.set_local_position(el.local_position() + Vec3{10, 0, 0});
  // The local move is in canvas units as well, so 95 + 10 = 105 with no scale applied.
  EXPECT_FLOAT_EQ(rt.anchored_position().x, 105);
  // A new anchor keeps the anchored position: the element moves with its anchor.
  rt.set_anchor({1, 1});
  EXPECT_FLOAT_EQ(rt.anchored_position().x, 105);
  // The anchor is now the corner at pixel (540, 960), which puts the pivot at (592.5, 912.5), off
  // the right edge of the screen.
  expect_near(el.position(), {540 + 105 * 0.5f, 960 - 95 * 0.5f, 0});
}

TEST(RectTransform, OverlayCanvasFollowsTheScreenInTheInputPhase) {
  Engine e;
  Object& canvas = make_overlay(e);
  Object& el = image_at(canvas, "img", {0, 0}, {10, 10});
  expect_near(el.position(), {540, 960, 0});
  e.service<engine::Screen>().set_size(2160, 3840);
  // The canvas is not refreshed by hand here; the tick has to fit it to the new size, which
  // doubles the scale and moves the centre to (1080, 1920).
  e.tick(0.02f);
  expect_near(el.position(), {1080, 1920, 0});
  EXPECT_FLOAT_EQ(canvas.get_component<Canvas>()->scale(), 2);
}

// --- the ray test ---------------------------------------------------------------------------------------

TEST(UiRaycast, HitsTopmostFirstAndSkipsInactiveDisabledAndNonTargets) {
  Engine e;
  auto& es = e.service<EventSystem>();
  Object& canvas = make_overlay(e);
  Object& back = image_at(canvas, "back", {0, 0}, {400, 400});
  Object& child = image_at(back, "child", {0, 0}, {100, 100});
  // Centred at x = 640, this spans 440 to 840, while back spans 340 to 740 and child 490 to 590.
  // The centre at 540 therefore lies in all three, and x = 390 only in back.
  Object& front = image_at(canvas, "front", {100, 0}, {400, 400});
  Vec2 centre{540, 960};
  // Drawing order back, child, front: the later drawn is on top.
  EXPECT_EQ(hit_names(es, centre), (std::vector<std::string>{"front", "child", "back"}));
  EXPECT_EQ(hit_names(es, {540 - 150, 960}), (std::vector<std::string>{"back"}));  // left of front
  EXPECT_TRUE(hit_names(es, {10, 10}).empty());

  front.set_active(false);
  EXPECT_EQ(hit_names(es, centre), (std::vector<std::string>{"child", "back"}));
  // Only the component is disabled and the object stays active, unlike front above.
  child.get_component<Image>()->set_enabled(false);
  EXPECT_EQ(hit_names(es, centre), (std::vector<std::string>{"back"}));
  back.get_component<Image>()->raycast_target = false;
  EXPECT_TRUE(hit_names(es, centre).empty());
  // The image is made a target again first, so that the empty result below can only come from the
  // disabled canvas.
  back.get_component<Image>()->raycast_target = true;
  canvas.get_component<Canvas>()->set_enabled(false);
  EXPECT_TRUE(hit_names(es, centre).empty());
}

TEST(UiRaycast, OverlayBeforeWorldAndHigherSortOrderFirst) {
  Engine e;
  auto& es = e.service<EventSystem>();
  make_camera(e, {0, 0, -10}, Quat::identity());
  // A world canvas straight ahead of the camera, covering the centre of the screen.
  Object& world = e.create_object("World");
  // The sizes of elements on this canvas are world units, so the panel below is 4 units wide, not
  // 4 pixels.
  world.add_component<Canvas>(Canvas::RenderMode::WorldSpace);
  Object& panel = image_at(world, "world-panel", {0, 0}, {4, 4});
  (void)panel;
  // The canvases are created in the reverse of the expected order, so creation order alone cannot
  // produce the result.
  Object& low = make_overlay(e, 0);
  image_at(low, "low", {0, 0}, {50, 50});
  Object& high = make_overlay(e, 5);
  image_at(high, "high", {0, 0}, {50, 50});
  EXPECT_EQ(hit_names(es, {540, 960}), (std::vector<std::string>{"high", "low", "world-panel"}));
  auto hits = es.raycast_all({540, 960});
  expect_near(hits.back().world_position, {0, 0, 0});
  // The camera stands at z = -10 and the panel at z = 0, hence 10.
  EXPECT_NEAR(hits.back().distance, 10, 1e-3f);
  // The overlay images reach only 25 pixels from the centre, so at 100 pixels the world panel is
  // the first thing hit.
  EXPECT_EQ(hit_names(es, {540 + 100, 960}), (std::vector<std::string>{"world-panel"}));
  EXPECT_TRUE(hit_names(es, {540 + 400, 960}).empty());  // beyond the panel's 2 units at depth 10
}

TEST(UiRaycast, OverlayCanvasesOfOneSortOrderKeepTheOrderTheyWereEnabledIn) {
  Engine e;
  auto& es = e.service<EventSystem>();
  std::vector<Canvas*> canvases;
  for (const char* name : {"a", "b", "c", "d"}) {
    // All four canvases share sort order 0 and hold the same rectangle, which leaves the order of
    // enabling as the only thing that can rank them.
    Object& canvas = make_overlay(e);
    image_at(canvas, name, {0, 0}, {50, 50});
    canvases.push_back(canvas.get_component<Canvas>());
  }
  EXPECT_EQ(hit_names(es, {540, 960}), (std::vector<std::string>{"a", "b", "c", "d"}));
  // Disabling most of them closes up the list; a canvas enabled again goes to its end.
  canvases[0]->set_enabled(false);
  canvases[1]->set_enabled(false);
  canvases[2]->set_enabled(false);
  EXPECT_EQ(hit_names(es, {540, 960}), (std::vector<std::string>{"d"}));
  canvases[1]->set_enabled(true);
  canvases[0]->set_enabled(true);
  // Off and on again sends d from the front of the list to its end: d, b, a becomes b, a, d.
  canvases[3]->set_enabled(false);
  canvases[3]->set_enabled(true);
  EXPECT_EQ(hit_names(es, {540, 960}), (std::vector<std::string>{"b", "a", "d"}));
  // Destroying a canvas takes it out of the list and leaves the others in order. The pointer in
  // canvases[1] must not be used from here on.
  e.destroy_immediate(canvases[1]->object());
  EXPECT_EQ(hit_names(es, {540, 960}), (std::vector<std::string>{"a", "d"}));
}

TEST(UiRaycast, RotatedAndScaledElementsUseTheirOwnRectangle) {
  Engine e;
  auto& es = e.service<EventSystem>();
  Object& canvas = make_overlay(e);
  Object& bar = image_at(canvas, "bar", {0, 0}, {200, 20});
  bar.set_local_rotation(Quat::euler(0, 0, 90));  // now 20 wide and 200 high on screen
  // Without the rotation the bar would reach only 10 pixels up, and this point would miss.
  EXPECT_EQ(hit_names(es, {540, 960 + 90}).size(), 1u);
  // The unrotated bar would reach 100 pixels sideways and be hit here.
  EXPECT_TRUE(hit_names(es, {540 + 90, 960}).empty());
  // The scale acts on the bar's own y axis, which lies along the screen's x after the rotation.
  // Half the width grows from 10 to 20 pixels, so 15 is now inside.
  bar.set_local_scale({1, 2, 1});  // 40 wide on screen
  EXPECT_EQ(hit_names(es, {540 + 15, 960}).size(), 1u);
}

// --- controls ---------------------------------------------------------------------------------------------

namespace {
// A listener target that is itself a component, so that a listener can be bound to it by method
// and be remapped when its object is copied. The values keep each notification in order, which
// shows repeated ones too.
class Counter : public engine::Component {
  ENGINE_COMPONENT(Counter)
 public:
  int clicks = 0;
  std::vector<bool> values;
  void click() { ++clicks; }
  void changed(bool on) { values.push_back(on); }
};
}  // namespace

TEST(Button, ClickRunsListenersInOrderOnlyWhenInteractableAndActive) {
  Engine e;
  Object& o = e.create_object("button");
  auto& b = o.add_component<Button>();
  std::vector<int> order;
  b.on_click.add([&] { order.push_back(1); });
  // The id returned by add is what remove needs later; taking out the middle listener must leave 1
  // and 3 in order.
  auto id = b.on_click.add([&] { order.push_back(2); });
  b.on_click.add([&] { order.push_back(3); });
  EXPECT_TRUE(b.click());
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  b.on_click.remove(id);
  b.set_interactable(false);
  // The result tells whether the click was accepted. The final order holds three entries and then
  // two, so the refused clicks ran no listener.
  EXPECT_FALSE(b.click());
  b.set_interactable(true);
  o.set_active(false);
  EXPECT_FALSE(b.click());
  o.set_active(true);
  EXPECT_TRUE(b.click());
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 1, 3}));
}

TEST(Button, AFailingListenerIsLoggedAndTheOthersStillRun) {
  Engine e;
  auto& b = e.create_object("Start").add_component<Button>();
  int ran = 0;
  // The throwing listener comes first, so the second one runs only if the exception is caught for
  // each listener separately.
  b.on_click.add([] { throw std::runtime_error("boom"); });
  b.on_click.add([&] { ++ran; });
  // The capture has to exist before the click whose messages it collects.
  engine::log::Capture logs;
  b.click();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(logs.has(engine::log::Level::Error, "boom"));
  // The message also names the button's object, so the faulty control can be found from the log.
  EXPECT_TRUE(logs.has(engine::log::Level::Error, "'Start'"));
}

TEST(Button, CopiesKeepBoundListenersRemappedAndDropRuntimeOnes) {
  Engine e;
  auto tpl = Object::make_template("Shop");
  auto& counter = tpl->add_component<Counter>();
  auto& button = tpl->create_child("Buy").add_component<Button>();
  // Binding a component and a method gives the copy something to remap: its listener points at the
  // copy's own Counter. The lambda below has no such target and is not carried over.
  button.on_click.add(counter, &Counter::click);
  int runtime = 0;
  button.on_click.add([&] { ++runtime; });

  Object& copy = e.instantiate(*tpl);
  // The click on the copy must count on the copy alone; the template's counter stays at 0.
  copy.find("Buy")->get_component<Button>()->click();
  EXPECT_EQ(copy.get_component<Counter>()->clicks, 1);
  EXPECT_EQ(counter.clicks, 0);
  EXPECT_EQ(runtime, 0);
}

TEST(Toggle, NotifiesOnChangesOnlyAndDrivesItsGraphic) {
  Engine e;
  Object& o = e.create_object("sound");
  auto& check = o.create_child("check").add_component<Image>();
  auto& counter = o.add_component<Counter>();
  auto& t = o.add_component<Toggle>(true);
  t.graphic = &check;
  t.on_value_changed.add(counter, &Counter::changed);
  t.set_is_on(true);  // unchanged
  EXPECT_TRUE(counter.values.empty());
  t.set_is_on(false);
  EXPECT_FALSE(check.enabled());
  // The graphic follows the new state, but no value is recorded. The press below then switches
  // from on to off, which is why the list holds false twice and no true.
  t.set_is_on_without_notify(true);
  EXPECT_TRUE(check.enabled());
  EXPECT_TRUE(t.press());
  EXPECT_EQ(counter.values, (std::vector<bool>{false, false}));
  t.set_interactable(false);
  // A refused press returns false and leaves the state as it was, here off.
  EXPECT_FALSE(t.press());
  EXPECT_FALSE(t.is_on());
}

TEST(EventSystem, APressAndReleaseOverTheSameButtonClicksIt) {
  Engine e;
  auto& in = e.service<engine::Input>();
  Object& canvas = make_overlay(e);
  Object& ob = image_at(canvas, "ok", {0, 0}, {200, 100});
  auto& b = ob.add_component<Button>();
  Object& label = image_at(ob, "label", {0, 0}, {50, 20});  // hits on the label click the button
  (void)label;
  int clicks = 0;
  b.on_click.add([&] { ++clicks; });

  // The pointer lies over the label, a child drawn on top of the button's image, so the click has
  // to be passed up to the button.
  in.set_pointer({540, 960});
  in.press();
  // A press alone does not click; the listener runs in the tick that handles the release.
  e.tick(0.02f);
  EXPECT_EQ(clicks, 0);
  in.release();
  e.tick(0.02f);
  EXPECT_EQ(clicks, 1);

  // The pointer still rests on the button, so this is a valid press; only the place of the release
  // differs from the first round.
  in.press();
  e.tick(0.02f);
  in.set_pointer({10, 10});  // released elsewhere: no click
  in.release();
  e.tick(0.02f);
  EXPECT_EQ(clicks, 1);
}

TEST(Image, FillAmountIsClamped) {
  Engine e;
  auto& img = e.create_object("bar").add_component<Image>("bar");
  // Each pair is an input and the amount expected back: -1 is raised to 0 and 3 lowered to 1.
  for (auto [in, out] : std::vector<std::pair<float, float>>{{0.25f, 0.25f}, {-1, 0}, {3, 1}}) {
    img.set_fill_amount(in);
    EXPECT_FLOAT_EQ(img.fill_amount(), out);
  }
  auto& text = e.create_object("label").add_component<Text>("+25$", 48);
  EXPECT_EQ(text.text(), "+25$");
  EXPECT_FLOAT_EQ(text.font_size(), 48);
  EXPECT_EQ(text.canvas(), nullptr);  // a text in the world
}

// --- pointer events on physics volumes ------------------------------------------------------------------

namespace {
// Records the names of the callbacks in the order they arrive, so the tests can check the order
// within one frame.
class PointerLog : public engine::Component {
  ENGINE_COMPONENT(PointerLog)
 public:
  std::vector<std::string> seen;
  void on_pointer_down() override { seen.push_back("down"); }
  void on_pointer_drag() override { seen.push_back("drag"); }
  void on_pointer_enter() override { seen.push_back("enter"); }
  void on_pointer_exit() override { seen.push_back("exit"); }
  void on_pointer_over() override { seen.push_back("over"); }
  void on_pointer_up() override { seen.push_back("up"); }
  void on_pointer_click() override { seen.push_back("click"); }
  // Hands over the record and leaves it empty, so each check covers only the frames since the last
  // take.
  std::vector<std::string> take() { return std::exchange(seen, {}); }
};
using V = std::vector<std::string>;
}  // namespace

TEST(EventSystem, PointerEventsReachTheVolumeUnderThePointer) {
  Engine e;
  e.service<engine::Physics>();
  auto& in = e.service<engine::Input>();
  e.service<EventSystem>();
  make_camera(e, {0, 0, -10}, Quat::identity());
  Object& box = e.create_object("box");
  // The box reaches 1 unit around the origin, straight ahead of the camera, so the centre of the
  // screen lies on it.
  box.add_component<engine::BoxCollider>(Vec3{2, 2, 2}).set_trigger(true);
  auto& log = box.add_component<PointerLog>();

  in.set_pointer({540, 960});
  e.tick(0.02f);
  EXPECT_TRUE(log.take().empty());  // a finger that does not touch is over nothing
  in.press();
  e.tick(0.02f);
  EXPECT_EQ(log.take(), (V{"enter", "over", "down"}));
  e.tick(0.02f);
  // Drag is sent for each frame the press is held, even when the pointer has not moved.
  EXPECT_EQ(log.take(), (V{"over", "drag"}));
  in.release();
  e.tick(0.02f);
  // The frame of the release still counts as over the box; exit follows one tick later, when no
  // finger touches.
  EXPECT_EQ(log.take(), (V{"over", "up", "click"}));
  e.tick(0.02f);
  EXPECT_EQ(log.take(), (V{"exit"}));

  // Pressed on the box, released beside it: up without click.
  in.press();
  e.tick(0.02f);
  log.take();
  in.set_pointer({10, 10});
  e.tick(0.02f);
  // The box that took the press goes on receiving drag after the pointer has left it, and exit
  // comes first.
  EXPECT_EQ(log.take(), (V{"exit", "drag"}));
  in.release();
  e.tick(0.02f);
  EXPECT_EQ(log.take(), (V{"up"}));

  // Disabled components hear nothing.
  log.set_enabled(false);
  // The press is again on the box, so the empty record is due to the disabled component alone.
  in.set_pointer({540, 960});
  in.press();
  e.tick(0.02f);
  EXPECT_TRUE(log.take().empty());
}
