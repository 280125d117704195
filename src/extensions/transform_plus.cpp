/*
 * Edits coordinates through optional arguments, with Move reading a world position, passing it
 * through EditValues and writing it back, and clears an object's children through its engine.
 */
#include "extensions/transform_plus.hpp"

#include <stdexcept>

#include "platform/engine.hpp"

namespace Ravelio::Extentions {

engine::Vec3 TransformPlus::EditValues(engine::Vec3 original, std::optional<float> x, std::optional<float> y,
                                       std::optional<float> z) {
  // The test is for presence, not for value, so a given 0 does replace the coordinate.
  if (x) original.x = *x;
  if (y) original.y = *y;
  if (z) original.z = *z;
  return original;
}

void TransformPlus::Move(engine::Object& original, std::optional<float> x, std::optional<float> y,
                         std::optional<float> z) {
  original.set_position(EditValues(original.position(), x, y, z));
}

void TransformPlus::DestroyChildren(engine::Object& parent) {
  engine::Engine* engine = parent.engine();
  // This comes before the loop, so an object outside a scene throws even when it has no children.
  if (!engine) throw std::invalid_argument("DestroyChildren: '" + parent.name() + "' is not in a scene");
  // Destruction is deferred, so the list of children stays as it is while we walk it.
  for (const auto& child : parent.children()) engine->destroy(*child);
}

}  // namespace Ravelio::Extentions
