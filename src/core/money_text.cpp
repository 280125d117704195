/*
 * Creates one floating payment label and leaves the rest to tweens and a timed destroy, keeping no
 * state between calls. The copy is placed first, because the rise is measured from its final
 * position.
 */
#include "core/money_text.hpp"

#include "core/core.hpp"
#include "core/ui_manager.hpp"
#include "platform/camera.hpp"
#include "platform/random.hpp"
#include "platform/text_format.hpp"
#include "platform/tween.hpp"
#include "platform/tween_targets.hpp"
#include "platform/ui.hpp"

namespace Ravelio::Main {

namespace {
constexpr float kRiseSeconds = 1.6f;
constexpr float kTextFadeSeconds = 1.2f;
constexpr float kImageFadeSeconds = 1.6f;
// Longer than the longest tween, 1.6 s, so the rise and the fades finish before the object is
// destroyed.
constexpr float kLifetime = 1.75f;
// Green, fully transparent: the text fades out as it rises.
constexpr engine::Color kFade{73 / 255.0f, 185 / 255.0f, 0, 0};
}  // namespace

void ShowMoneyText(engine::Engine& e, const engine::Object& textTemplate, engine::Vec3 handPosition,
                   float amount, MoneyTextSide side) {
  engine::Object* panel = CORE::UI ? CORE::UI->panelGame.get() : nullptr;
  if (!panel) return;
  engine::Object& text = e.instantiate(textTemplate, panel);
  if (auto* label = text.get_component<engine::Text>())
    label->set_text("+" + engine::text::fixed(amount, 0) + "$");

  // The hand's world coordinates are taken as screen coordinates, as the HUD has always done.
  engine::Vec3 v = handPosition;
  if (auto* camera = engine::Camera::main(e)) v = camera->screen_to_world_point(v);
  const float drop = float(engine::random::range_inclusive(90, 149));
  // Right takes 51 of the 101 possible values. A fixed side draws nothing, so the rise then uses
  // the next random number.
  const bool right = side == MoneyTextSide::Random ? engine::random::range_inclusive(0, 100) <= 50
                                                   : side == MoneyTextSide::Right;
  text.set_local_position(right ? engine::Vec3{v.x + 200, v.y - drop, v.z}
                                : engine::Vec3{v.x - 50, v.y - drop, v.z});

  auto& tweens = e.service<engine::Tweens>();
  const float rise = float(engine::random::range_inclusive(40, 79));
  // The target is absolute, so it is built from the local y just set: 300 with a rise of 40 ends
  // at 340.
  tweens.move_axis(text, engine::Axis::Y, text.local_position().y + rise, kRiseSeconds, engine::Space::Local);
  if (auto* label = text.get_component<engine::Text>())
    engine::tween_color(tweens, *label, kFade, kTextFadeSeconds);
  // Only the first child is treated as the icon; a template without one still shows and fades its
  // label.
  if (text.child_count() > 0)
    if (auto* icon = text.child(0).get_component<engine::Image>())
      engine::tween_color(tweens, *icon, kFade, kImageFadeSeconds);
  e.destroy(text, kLifetime);
}

}  // namespace Ravelio::Main
