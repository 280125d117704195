#pragma once
// Small interface parts that several authored templates build the same way: a UI object placed in
// its parent, a world-space canvas floating over a track object, and an empty progress bar.
#include <string>

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/ui.hpp"

namespace Ravelio::Content {

/// A new UI object `name` of `size` under `parent`, at `at` from its anchor (the parent's centre).
engine::Object& PlaceUi(engine::Object& parent, const char* name, engine::Vec2 size, engine::Vec2 at);

/// A text of `font_size` on a new UI object placed as PlaceUi does; touches pass through it.
engine::Text& AddLabel(engine::Object& parent, const char* name, engine::Vec2 size, engine::Vec2 at,
                       std::string text, float font_size);

/// A new world-space canvas `name` under `parent` at local position `at`, scaled 1/100 (one UI unit is a
/// hundredth of a world unit), its rectangle and canvas `size` UI units.
engine::Object& AddWorldCanvas(engine::Object& parent, const char* name, engine::Vec3 at, engine::Vec2 size);

/// Makes UI object `bar` an empty progress bar: a filled image of the "bar_fill" sprite at 0.
engine::Image& AddFillBar(engine::Object& bar);

}  // namespace Ravelio::Content
