#pragma once
// Small helpers on placements and hierarchies.
//
// Supported:
//   - EditValues / Move: replace some coordinates of a vector / of an object's world position;
//   - DestroyChildren: destroys every child object at the end of the frame;
//   - GetBounds<T>: the world box around every T (a renderer type: any component with
//     `engine::Bounds bounds() const` giving its world box) on an object and its active descendants.
// Not supported: template objects (they are outside any scene): DestroyChildren throws for them.
#include <optional>
#include <type_traits>

#include "platform/math.hpp"
#include "platform/object.hpp"

namespace Ravelio::Extentions {

class TransformPlus {
 public:
  TransformPlus() = delete;

  /// `original` with each coordinate replaced by the matching argument where one is given.
  [[nodiscard]] static engine::Vec3 EditValues(engine::Vec3 original, std::optional<float> x = std::nullopt,
                                               std::optional<float> y = std::nullopt,
                                               std::optional<float> z = std::nullopt);

  /// Sets the world position of `original` to EditValues(its world position, x, y, z).
  static void Move(engine::Object& original, std::optional<float> x = std::nullopt,
                   std::optional<float> y = std::nullopt, std::optional<float> z = std::nullopt);

  /// Destroys every child object of `parent` (and their subtrees) at the end of this frame.
  /// Throws std::invalid_argument when `parent` is a template object.
  static void DestroyChildren(engine::Object& parent);

  /// The box that starts with size 0 at the world position of `parent`'s first child (of `parent`
  /// itself without children) and grows to enclose bounds() of every T on `parent` and on its
  /// descendants that are active in the hierarchy (disabled components count too).
  template <class T>
  [[nodiscard]] static engine::Bounds GetBounds(const engine::Object& parent) {
    static_assert(std::is_convertible_v<decltype(std::declval<const T&>().bounds()), engine::Bounds>,
                  "GetBounds<T>: T needs `engine::Bounds bounds() const`");
    engine::Vec3 start = parent.child_count() > 0 ? parent.child(0).position() : parent.position();
    engine::Bounds box{start, engine::Vec3::zero()};
    for (T* own : parent.get_components<T>()) box.encapsulate(own->bounds());
    for (const auto& child : parent.children())
      for (T* found : child->get_components_in_children<T>(false)) box.encapsulate(found->bounds());
    return box;
  }
};

}  // namespace Ravelio::Extentions
