/*
 * Converts points between world, viewport and screen, and chooses the main camera from the list of
 * enabled ones. Screen conversions go through the viewport ones, and both directions scale by
 * half_extents, which keeps them inverse to each other. Cameras enter and leave the list, held by
 * Screen, in on_enable and on_disable; main() just reads it.
 */
#include "platform/camera.hpp"

#include <algorithm>
#include <cmath>

#include "platform/assert.hpp"

namespace engine {

// --- Plane ------------------------------------------------------------------------------------

Plane Plane::from_normal_and_point(Vec3 normal, Vec3 point) {
  Vec3 n = normal.normalized();
  return {n, -dot(n, point)};
}

// Puts origin + t * direction into the plane equation and solves for t. With normal (0, 1, 0),
// distance 0, origin y = 5 and direction (0, -1, 0), from_plane is -5 and along is -1, so enter is
// 5.
bool Plane::raycast(const Ray& ray, float& enter) const {
  float along = dot(ray.direction, normal);
  float from_plane = -dot(ray.origin, normal) - distance;
  if (std::fabs(along) < 1e-7f) {
    enter = 0;
    return false;
  }
  enter = from_plane / along;
  return enter > 0;
}

// --- Screen -----------------------------------------------------------------------------------

Screen::Screen(Engine& /*engine*/) {}

void Screen::set_size(int width, int height) {
  ENGINE_ASSERT(width >= 1 && height >= 1, "the screen is at least one pixel wide and high");
  // An unchanged size returns early, so version() grows for real changes alone.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  ++version_;
}

// --- Camera -----------------------------------------------------------------------------------

Camera* Camera::main(Engine& engine) {
  Screen& screen = engine.service<Screen>();
  for (auto& ref : screen.cameras_) {
    Camera* c = ref.get();
    if (c && c->is_active_and_enabled() && c->object().compare_tag(kMainCameraTag)) return c;
  }
  return nullptr;
}

void Camera::on_enable() {
  auto& list = engine()->service<Screen>().cameras_;
  // Dropping its own entry before appending keeps a camera listed once and puts it last in the
  // order.
  list.erase(
      std::remove_if(list.begin(), list.end(), [this](const Ref<Camera>& r) { return !r || r == this; }),
      list.end());
  list.emplace_back(this);
}

void Camera::on_disable() {
  auto& list = engine()->service<Screen>().cameras_;
  list.erase(
      std::remove_if(list.begin(), list.end(), [this](const Ref<Camera>& r) { return !r || r == this; }),
      list.end());
}

int Camera::pixel_width() const {
  Engine* e = engine();
  if (!e) return Screen::kDefaultWidth;
  return e->service<Screen>().width();
}

int Camera::pixel_height() const {
  Engine* e = engine();
  if (!e) return Screen::kDefaultHeight;
  return e->service<Screen>().height();
}

// At 60 degrees and depth 10, half_h is 10 * tan(30 degrees), about 5.77; at 1080 x 1920 the
// aspect is 0.5625, so the half width is about 3.25.
Vec2 Camera::half_extents(float depth) const {
  float half_h = orthographic ? orthographic_size : depth * std::tan(field_of_view * 0.5f * kDeg2Rad);
  return {half_h * aspect(), half_h};
}

Vec3 Camera::world_to_viewport_point(Vec3 world) const {
  const Object& o = object();
  Vec3 local = o.rotation().inverse() * (world - o.position());
  Vec2 half = half_extents(local.z);
  return {0.5f + 0.5f * local.x / half.x, 0.5f + 0.5f * local.y / half.y, local.z};
}

Vec3 Camera::viewport_to_world_point(Vec3 viewport) const {
  const Object& o = object();
  Vec2 half = half_extents(viewport.z);
  Vec3 local{(viewport.x * 2 - 1) * half.x, (viewport.y * 2 - 1) * half.y, viewport.z};
  return o.position() + o.rotation() * local;
}

Vec3 Camera::world_to_screen_point(Vec3 world) const {
  Vec3 v = world_to_viewport_point(world);
  return {v.x * float(pixel_width()), v.y * float(pixel_height()), v.z};
}

Vec3 Camera::screen_to_world_point(Vec3 screen) const {
  return viewport_to_world_point(
      {screen.x / float(pixel_width()), screen.y / float(pixel_height()), screen.z});
}

Ray Camera::screen_point_to_ray(Vec2 screen) const {
  Vec3 on_near = screen_to_world_point({screen.x, screen.y, near_clip_plane});
  // Orthographic rays are parallel. Perspective rays spread from the camera's position, so
  // near_clip_plane must not be 0, where on_near would coincide with it.
  Vec3 direction = orthographic ? object().forward() : (on_near - object().position()).normalized();
  return {on_near, direction};
}

}  // namespace engine
