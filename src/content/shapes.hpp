#pragma once
// Plain coloured shapes that dress the authored templates where there is no art: a palm and fingers,
// a road, a gate's frame. They are drawn only: no colliders, no components beyond their renderer.
#include <memory>
#include <string>

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/render.hpp"

namespace Ravelio::Content {

/// A material of one colour, to share between the shapes that wear it.
std::shared_ptr<engine::Material> Paint(const char* name, engine::Color color);

/// A box shape `name` under `parent`: `size` around `center`, turned by `euler` degrees.
engine::Object& AddBlock(engine::Object& parent, const std::string& name, engine::Vec3 center,
                         engine::Vec3 size, std::shared_ptr<engine::Material> paint, engine::Vec3 euler = {});

/// A standing cylinder shape `name` under `parent`: `diameter` wide, `height` tall around `center`,
/// turned by `euler` degrees (90 about z lays it across the track).
engine::Object& AddRod(engine::Object& parent, const std::string& name, engine::Vec3 center, float diameter,
                       float height, std::shared_ptr<engine::Material> paint, engine::Vec3 euler = {});

/// A ball shape `name` under `parent`, `size` across (per axis) around `center`.
engine::Object& AddBall(engine::Object& parent, const std::string& name, engine::Vec3 center,
                        engine::Vec3 size, std::shared_ptr<engine::Material> paint);

}  // namespace Ravelio::Content
