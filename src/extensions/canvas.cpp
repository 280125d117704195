/*
 * The world conversions take an element's position as pixels, x and y only, turn it into a ray
 * through the main camera and evaluate that ray against a plane; GetScreenPosition goes the other
 * way by projection. All of them get their camera from one helper that throws instead of returning
 * null, so they need no check of their own. IsOverUI uses no camera and asks the current event
 * system instead.
 */
#include "extensions/canvas.hpp"

#include <stdexcept>
#include <string>

#include "platform/camera.hpp"
#include "platform/input.hpp"

namespace Ravelio::Extentions {

namespace {
engine::Camera& main_camera(const engine::Object& o, const char* what) {
  engine::Engine* e = o.engine();
  engine::Camera* camera = e ? engine::Camera::main(*e) : nullptr;
  if (!camera)
    throw std::runtime_error(std::string("Canvas.") + what + ": no main camera for '" + o.name() + "'");
  return *camera;
}

engine::Vec2 screen_point_of(const engine::RectTransform& element) {
  engine::Vec3 p = element.object().position();
  return {p.x, p.y};
}
}  // namespace

bool Canvas::IsOverUI() {
  engine::EventSystem* events = engine::EventSystem::current();
  // Both fields are replaced before the null check, so a call without an event system leaves no
  // hits from an earlier call behind.
  _eventDataCurrentPosition = engine::PointerEventData{};
  _results = std::vector<engine::UiRaycastHit>{};
  if (!events) return false;
  _eventDataCurrentPosition.position = events->input().pointer_position();
  events->raycast_all(_eventDataCurrentPosition, _results);
  return !_results.empty();
}

engine::Vec3 Canvas::GetWorldPosition(const engine::RectTransform& element) {
  const engine::Object& o = element.object();
  engine::Camera& camera = main_camera(o, "GetWorldPosition");
  engine::Ray ray = camera.screen_point_to_ray(screen_point_of(element));
  engine::Plane plane = engine::Plane::from_normal_and_point(o.forward(), o.position());
  float enter = 0;
  // The zero vector stands for a miss here, so by value alone it looks the same as a hit at the
  // world origin.
  if (!plane.raycast(ray, enter)) return engine::Vec3::zero();
  return ray.point(enter);
}

engine::Vec3 Canvas::GetOverlayToWorldPosition(const engine::RectTransform& element, engine::Vec3 planePos,
                                               engine::Vec3 planeUp) {
  engine::Camera& camera = main_camera(element.object(), "GetOverlayToWorldPosition");
  engine::Plane plane = engine::Plane::from_normal_and_point(planeUp, planePos);
  engine::Ray ray = camera.screen_point_to_ray(screen_point_of(element));
  float enter = 0;
  plane.raycast(ray, enter);  // a miss keeps the distance the test reports
  return ray.point(enter);
}

engine::Vec2 Canvas::GetScreenPosition(const engine::Object& worldElement) {
  engine::Camera& camera = main_camera(worldElement, "GetScreenPosition");
  engine::Vec3 s = camera.world_to_screen_point(worldElement.position());
  return {s.x, s.y};
}

}  // namespace Ravelio::Extentions
