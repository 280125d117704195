/*
 * Creates small UI parts and returns a reference to the piece a caller goes on to configure.
 * AddLabel builds on PlaceUi, so labels follow the same placement rule; AddWorldCanvas starts from
 * a plain child, and AddFillBar adds to an object the caller already made.
 */
#include "content/ui_parts.hpp"

#include <utility>

namespace Ravelio::Content {

engine::Object& PlaceUi(engine::Object& parent, const char* name, engine::Vec2 size, engine::Vec2 at) {
  engine::Object& o = engine::create_ui_object(parent, name, size);
  o.get_component<engine::RectTransform>()->set_anchored_position(at);
  return o;
}

engine::Text& AddLabel(engine::Object& parent, const char* name, engine::Vec2 size, engine::Vec2 at,
                       std::string text, float font_size) {
  auto& t = PlaceUi(parent, name, size, at).add_component<engine::Text>(std::move(text), font_size);
  t.raycast_target = false;
  return t;
}

engine::Object& AddWorldCanvas(engine::Object& parent, const char* name, engine::Vec3 at, engine::Vec2 size) {
  engine::Object& canvas = parent.create_child(name);
  canvas.set_local_position(at);
  canvas.set_local_scale({0.01f, 0.01f, 0.01f});
  // A plain child is not made by the UI factory, so its rectangle is added by hand. A 160 by 24
  // canvas measures 1.6 by 0.24 under an unscaled parent.
  canvas.add_component<engine::RectTransform>().set_size(size);
  canvas.add_component<engine::Canvas>(engine::Canvas::RenderMode::WorldSpace).world_size = size;
  return canvas;
}

engine::Image& AddFillBar(engine::Object& bar) {
  auto& fill = bar.add_component<engine::Image>("bar_fill");
  fill.type = engine::Image::Type::Filled;
  fill.set_fill_amount(0);
  return fill;
}

}  // namespace Ravelio::Content
