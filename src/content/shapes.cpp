/*
 * Creates drawn shapes as child objects with a renderer and a given material. The Add functions
 * share one helper for position and rotation and differ in how the size is applied: a block stores
 * it in the renderer's bounds, while rods and balls scale the object.
 */
#include "content/shapes.hpp"

#include <utility>

namespace Ravelio::Content {

namespace {
using engine::Object;
using engine::Vec3;

Object& placed(Object& parent, const std::string& name, Vec3 center, Vec3 euler) {
  Object& o = parent.create_child(name);
  o.set_local_position(center);
  o.set_local_rotation(engine::Quat::euler(euler));
  return o;
}
}  // namespace

std::shared_ptr<engine::Material> Paint(const char* name, engine::Color color) {
  auto m = std::make_shared<engine::Material>(name);
  m->set_color(color);
  return m;
}

Object& AddBlock(Object& parent, const std::string& name, Vec3 center, Vec3 size,
                 std::shared_ptr<engine::Material> paint, Vec3 euler) {
  Object& o = placed(parent, name, center, euler);
  // A mesh without a primitive's name is drawn as its bounds: the block keeps its object unscaled.
  auto& r = o.add_component<engine::MeshRenderer>("block");
  // Half sizes around the object's own origin. As the object is not scaled, children added to a
  // block keep their size.
  r.set_local_bounds({{}, size * 0.5f});
  r.set_shared_material(std::move(paint));
  return o;
}

Object& AddRod(Object& parent, const std::string& name, Vec3 center, float diameter, float height,
               std::shared_ptr<engine::Material> paint, Vec3 euler) {
  Object& o = placed(parent, name, center, euler);
  // The cylinder mesh is one unit across and two tall.
  o.set_local_scale({diameter, height * 0.5f, diameter});
  auto& r = o.add_component<engine::MeshRenderer>("Cylinder");
  // Bounds before scaling: for height 3 the y scale is 1.5, so the half height 1 becomes 1.5.
  // Children of a rod would be stretched as well.
  r.set_local_bounds({{}, {0.5f, 1, 0.5f}});
  r.set_shared_material(std::move(paint));
  return o;
}

Object& AddBall(Object& parent, const std::string& name, Vec3 center, Vec3 size,
                std::shared_ptr<engine::Material> paint) {
  Object& o = placed(parent, name, center, {});
  // Each axis is scaled by itself, so unequal sizes give an ellipsoid.
  o.set_local_scale(size);
  auto& r = o.add_component<engine::MeshRenderer>("Sphere");
  r.set_shared_material(std::move(paint));
  return o;
}

}  // namespace Ravelio::Content
