#pragma once
// User-interface helpers of the toolkit: is the pointer over the user interface, and conversions of
// user-interface and world positions through the main camera.
//
// Supported:
//   - IsOverUI: a user-interface ray test at the pointer of the current event system
//     (engine::EventSystem::current()); false when there is none. Each call replaces the two static
//     working fields with new pointer data and a new hit list; each thread has its own (games on
//     several threads each ask for theirs).
//   - GetWorldPosition, GetOverlayToWorldPosition, GetScreenPosition: through the main camera of the
//     element's engine (engine::Camera::main). A user-interface element's position (its object's world
//     position; on an overlay canvas that is its screen point in pixels) gives the screen point.
// Errors: with no main camera (or an element outside a scene) these three throw std::runtime_error,
// which ends the calling step with a logged error.
// Not supported: several event systems at once (the newest is used).
#include <vector>

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace Ravelio::Extentions {

class Canvas {
 public:
  Canvas() = delete;

  /// True when the pointer is over any raycast-target user-interface element.
  [[nodiscard]] static bool IsOverUI();

  /// The point of `element`'s plane (through its world position, facing along its forward axis) under
  /// the screen point given by the element's own position (x, y), seen by the main camera; the zero
  /// vector when the ray through that point does not meet the plane in front of the camera.
  [[nodiscard]] static engine::Vec3 GetWorldPosition(const engine::RectTransform& element);

  /// Casts the main camera's ray through the screen point at `element`'s position (x, y) against the
  /// plane through `planePos` with normal `planeUp`, and returns the ray's point at the distance the
  /// plane test reports, hit or not (0 for a ray parallel to the plane: the ray's origin).
  [[nodiscard]] static engine::Vec3 GetOverlayToWorldPosition(const engine::RectTransform& element,
                                                              engine::Vec3 planePos, engine::Vec3 planeUp);

  /// The main camera's screen point (x, y pixels) of `worldElement`'s world position.
  [[nodiscard]] static engine::Vec2 GetScreenPosition(const engine::Object& worldElement);

  /// Working fields of IsOverUI, replaced on every call: the pointer data and the hits, topmost first.
  static inline thread_local engine::PointerEventData _eventDataCurrentPosition;
  static inline thread_local std::vector<engine::UiRaycastHit> _results;
};

}  // namespace Ravelio::Extentions
