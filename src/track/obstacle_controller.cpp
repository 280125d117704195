/*
 * Turns the obstacle's type into endless tweens once, at start, so no per-frame work happens here.
 * Each motion first fetches its part through one checked lookup, which throws before that motion
 * creates a tween. The cylinder and both saws share one turning helper and differ only in part and
 * angles.
 */
#include "track/obstacle_controller.hpp"

#include <stdexcept>
#include <string>

#include "platform/tween.hpp"

namespace Ravelio {

namespace {
using engine::Vec3;

constexpr float kTurnSeconds = 2;   // one full turn of the cylinder or the saw
constexpr float kSlideSeconds = 3;  // one way of the sliding saw
constexpr Vec3 kCylinderTurn{0, 360, 0};
constexpr Vec3 kSawTurn{0, 0, -360};
constexpr Vec3 kSlideStart{-1, -0.31f, 0};
constexpr float kSlideEndX = 1;

void spin_for_ever(engine::Tweens& tweens, engine::Object& part, Vec3 turn) {
  // A target of 360 degrees is the same orientation as 0, so the turn needs a mode that counts
  // past a full circle.
  tweens.rotate(part, turn, kTurnSeconds, engine::RotateMode::Beyond360, engine::Space::Local)
      .set_loops(engine::kEndless, engine::LoopType::Restart);
}
}  // namespace

engine::Object& ObstacleController::part(const engine::Ref<engine::Object>& ref, const char* field) const {
  engine::Object* o = ref.get();
  const std::string who = "ObstacleController on '" + object().name() + "': ";
  if (!o) throw std::runtime_error(who + field + " is not set");
  // A set reference may still belong to another engine, while the tweens come from this
  // component's own.
  if (o->engine() != engine()) throw std::runtime_error(who + field + " is not an object of the scene");
  return *o;
}

void ObstacleController::on_start() {
  switch (Data.Type) {
    case ObstacleType::SYLINDIR:
      return Sylindir();
    case ObstacleType::SAW:
      return Saw();
    case ObstacleType::SAWLINE:
      return SawLine();
    default:
      return;  // a thorn block, or a type this code does not know, stands still
  }
}

void ObstacleController::Sylindir() {
  spin_for_ever(engine::tweens(*engine()), part(cylindirTR, "cylindirTR"), kCylinderTurn);
}

void ObstacleController::Saw() { spin_for_ever(engine::tweens(*engine()), part(sawTR, "sawTR"), kSawTurn); }

void ObstacleController::SawLine() {
  engine::Object& saw = part(sawTR, "sawTR");
  // Must precede the slide, which swings between this x and kSlideEndX: 2 units each way, 6
  // seconds there and back.
  saw.set_local_position(kSlideStart);
  engine::Tweens& tweens = engine::tweens(*engine());
  spin_for_ever(tweens, saw, kSawTurn);
  tweens.move_axis(saw, engine::Axis::X, kSlideEndX, kSlideSeconds, engine::Space::Local)
      .set_loops(engine::kEndless, engine::LoopType::Yoyo);
}

}  // namespace Ravelio
