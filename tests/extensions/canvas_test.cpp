// The toolkit's user-interface helpers, through a real camera, canvas and event system.
#include "extensions/canvas.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/camera.hpp"
#include "platform/input.hpp"

using engine::Camera;
using engine::Engine;
using engine::Object;
using engine::Quat;
using engine::RectTransform;
using engine::Vec2;
using engine::Vec3;
using Ravelio::Extentions::Canvas;

namespace {

void expect_near(Vec3 a, Vec3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// A 1000 x 2000 screen, a main camera at (0, 0, -10) looking along +z with a 90 degree field of view
// (at depth 10 the view spans 10 x 20 world units), and an overlay canvas at scale 1.
struct Scene {
  Engine e;
  Camera* camera = nullptr;
  Object* canvas = nullptr;
  Scene() {
    e.service<engine::Screen>().set_size(1000, 2000);
    Object& cam = e.create_object("Main Camera");
    cam.set_tag("MainCamera");
    cam.set_position({0, 0, -10});
    camera = &cam.add_component<Camera>();
    camera->field_of_view = 90;
    canvas = &e.create_object("Canvas");
    auto& c = canvas->add_component<engine::Canvas>();
    c.reference_resolution = {1000, 2000};
    c.refresh();
  }
  RectTransform& element(Vec2 anchored, Vec2 size = {100, 100}) {
    Object& o = engine::create_ui_object(*canvas, "el", size);
    o.add_component<engine::Image>();
    auto& rt = *o.get_component<RectTransform>();
    rt.set_anchored_position(anchored);
    return rt;
  }
};

}  // namespace

TEST(Canvas, GetWorldPositionMeetsTheElementsPlaneUnderItsScreenPoint) {
  Scene s;
  RectTransform& rt = s.element({250, 500});  // screen point (750, 1500), plane z = 0
  expect_near(rt.object().position(), {750, 1500, 0});
  // The camera's ray through (750, 1500) meets z = 0 at depth 10.
  expect_near(Canvas::GetWorldPosition(rt), s.camera->screen_to_world_point({750, 1500, 10}));
  expect_near(Canvas::GetWorldPosition(rt), {2.5f, 5, 0});
  // A plane behind the camera is not met: the zero vector.
  rt.object().set_local_position({250, 500, -20});
  expect_near(Canvas::GetWorldPosition(rt), {0, 0, 0});
}

TEST(Canvas, GetOverlayToWorldPositionKeepsTheReportedDistanceOnAMiss) {
  Scene s;
  RectTransform& rt = s.element({0, -500});  // screen point (500, 500): below the centre
  // The ground plane y = -5 is met ahead: the ray descends 5 units over depth 10.
  expect_near(Canvas::GetOverlayToWorldPosition(rt, {0, -5, 0}, {0, 1, 0}), {0, -5, 0});
  // A plane above the ray's start lies behind it: the point at the (negative) distance reported.
  expect_near(Canvas::GetOverlayToWorldPosition(rt, {0, 5, 0}, {0, 1, 0}), {0, 5, -20});
  // A ray parallel to the plane: distance 0, the ray's origin on the near plane.
  rt.set_anchored_position({0, 0});
  expect_near(Canvas::GetOverlayToWorldPosition(rt, {0, -5, 0}, {0, 1, 0}),
              {0, 0, -10 + s.camera->near_clip_plane});
}

TEST(Canvas, GetScreenPositionRoundTripsWithTheCamera) {
  Scene s;
  Object& hand = s.e.create_object("hand");
  for (Vec3 p : {Vec3{0, 0, 0}, Vec3{2.5f, 5, 0}, Vec3{-1, 3, 30}}) {
    hand.set_position(p);
    Vec2 screen = Canvas::GetScreenPosition(hand);
    Vec3 depth_point = s.camera->world_to_screen_point(p);
    expect_near(s.camera->screen_to_world_point({screen.x, screen.y, depth_point.z}), p);
  }
  hand.set_position({2.5f, 5, 0});
  Vec2 screen = Canvas::GetScreenPosition(hand);
  EXPECT_NEAR(screen.x, 750, 1e-2f);
  EXPECT_NEAR(screen.y, 1500, 1e-2f);
}

TEST(Canvas, WithoutAMainCameraTheStepFails) {
  Scene s;
  s.camera->object().set_tag("Untagged");
  Object& hand = s.e.create_object("hand");
  EXPECT_THROW((void)Canvas::GetScreenPosition(hand), std::runtime_error);
  EXPECT_THROW((void)Canvas::GetWorldPosition(s.element({0, 0})), std::runtime_error);
}

TEST(Canvas, IsOverUIFillsTheWorkingFieldsAtThePointer) {
  Scene s;
  s.element({0, 0}, {200, 200});  // around the screen's centre (500, 1000)
  auto& in = s.e.service<engine::Input>();
  in.set_pointer({520, 1010});
  s.e.tick(0.02f);
  EXPECT_TRUE(Canvas::IsOverUI());
  EXPECT_EQ(Canvas::_eventDataCurrentPosition.position, (Vec2{520, 1010}));
  ASSERT_EQ(Canvas::_results.size(), 1u);
  EXPECT_EQ(Canvas::_results[0].graphic->object().name(), "el");
  in.set_pointer({20, 20});
  s.e.tick(0.02f);
  EXPECT_FALSE(Canvas::IsOverUI());
  EXPECT_TRUE(Canvas::_results.empty());
}
