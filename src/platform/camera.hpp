#pragma once
// Cameras, the screen they draw on, and conversions between screen and world.
//
// Supported:
// - Screen: a service holding the drawing surface's size in pixels (default 1080 x 1920, a portrait
//   phone); the front end (or a test) sets it. Its version() grows at every change, so that canvases
//   can follow.
// - Camera: a component; its view is its object's world position and rotation (scale is ignored),
//   looking along the object's forward axis (+z), with y up. Perspective (vertical field of view in
//   degrees) or orthographic (half the view height in world units). The viewport is the whole screen.
// - Screen coordinates are pixels with the origin at the bottom-left corner, x right, y up; a screen
//   point's z is the depth in world units along the camera's forward axis.
// - Camera::main(engine): the first enabled camera on an active object tagged "MainCamera", in the
//   order the cameras were enabled; null when there is none (no other camera is taken instead).
// - Ray and Plane: a ray through a screen point (origin on the near clip plane, unit direction) and
//   the plane test that the canvas helpers use.
//
// Not supported: viewport rectangles, several displays, oblique or custom projections, clipping
// (points behind the camera or outside the clip planes are converted all the same; a point at depth 0
// of a perspective camera gives infinite screen coordinates).
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"
#include "platform/math.hpp"

namespace engine {

class Camera;

/// A half-line: origin and unit direction.
struct Ray {
  Vec3 origin;
  Vec3 direction;  ///< unit length
  [[nodiscard]] Vec3 point(float distance) const { return origin + direction * distance; }
};

/// A plane: unit normal and signed distance from the origin (points p with dot(normal, p) + distance = 0).
struct Plane {
  Vec3 normal;
  float distance = 0;
  /// The plane through `point` with normal `normal` (normalised here).
  static Plane from_normal_and_point(Vec3 normal, Vec3 point);
  /// Distance along `ray` to the plane in `enter` and whether it lies in front (enter > 0). A ray
  /// parallel to the plane gives false with enter 0; a plane behind the ray gives false with the
  /// (negative) distance.
  bool raycast(const Ray& ray, float& enter) const;
};

/// The drawing surface: its size in pixels. One per engine (engine.service<Screen>()).
class Screen : public Service {
 public:
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;

  explicit Screen(Engine& engine);
  [[nodiscard]] int width() const { return width_; }    ///< pixels
  [[nodiscard]] int height() const { return height_; }  ///< pixels
  [[nodiscard]] Vec2 size() const { return {float(width_), float(height_)}; }
  /// Sets the size in pixels (both at least 1).
  void set_size(int width, int height);
  /// Grows by one at every size change.
  [[nodiscard]] std::uint64_t version() const { return version_; }

 private:
  friend class Camera;
  int width_ = kDefaultWidth;
  int height_ = kDefaultHeight;
  std::uint64_t version_ = 1;
  std::vector<Ref<Camera>> cameras_;  // enabled cameras, in the order they were enabled
};

class Camera : public Component {
  ENGINE_COMPONENT(Camera)
 public:
  static constexpr std::string_view kMainCameraTag = "MainCamera";

  float field_of_view = 60;      ///< vertical, degrees (perspective)
  float near_clip_plane = 0.3f;  ///< world units; ray origins lie on it
  float far_clip_plane = 1000;   ///< world units (kept for the front end; nothing is clipped)
  bool orthographic = false;
  float orthographic_size = 5;  ///< half the view height in world units (orthographic)

  Camera() = default;
  Camera(const Camera&) = default;

  /// The main camera of the engine's scene, or null (see the top of this header).
  [[nodiscard]] static Camera* main(Engine& engine);

  /// Screen size in pixels (the engine's Screen; the defaults for a camera outside a scene).
  [[nodiscard]] int pixel_width() const;
  [[nodiscard]] int pixel_height() const;
  [[nodiscard]] float aspect() const { return float(pixel_width()) / float(pixel_height()); }

  /// World point -> screen point (x, y pixels; z depth along forward, world units).
  [[nodiscard]] Vec3 world_to_screen_point(Vec3 world) const;
  /// Screen point (x, y pixels; z depth in world units) -> world point.
  [[nodiscard]] Vec3 screen_to_world_point(Vec3 screen) const;
  /// The ray from the near clip plane through the screen point (pixels).
  [[nodiscard]] Ray screen_point_to_ray(Vec2 screen) const;
  /// World point -> viewport point (x, y in 0..1 across the screen; z depth).
  [[nodiscard]] Vec3 world_to_viewport_point(Vec3 world) const;
  /// Viewport point (x, y in 0..1; z depth) -> world point.
  [[nodiscard]] Vec3 viewport_to_world_point(Vec3 viewport) const;

  void on_enable() override;
  void on_disable() override;

 private:
  // Half extents of the view at depth 1 (perspective) or at any depth (orthographic).
  [[nodiscard]] Vec2 half_extents(float depth) const;
};

}  // namespace engine
