/*
 * Turns hits into a growing number or unlock progress, and the hand's entry into a hand-over
 * followed by the sinking. Hits and loads both go through UpdateGate, which changes Data first,
 * then the labels, and lets ChangeColor pick the colours from the result. The set-up paints the
 * same labels directly. Two separate clocks, advanced in on_update, space out accepted hits and
 * particles. isGameStart holds back the punch, which needs a scene, until on_start has run.
 */
#include "track/multiplier_gate.hpp"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <stdexcept>

#include "core/fx_manager.hpp"
#include "core/hand.hpp"
#include "core/store_keys.hpp"
#include "core/tags.hpp"
#include "level/limited_read.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"
#include "platform/pool.hpp"
#include "platform/text_format.hpp"
#include "platform/tween_targets.hpp"
#include "track/hand_link.hpp"

namespace Ravelio::Gameplay::Gate {

namespace {
using engine::Vec3;

constexpr float kThrottle = 0.2f;  // seconds between two accepted hits, and two hit particles
const Vec3 kRestScale{1, 1.2f, 1};

/// An editor reference that the gate cannot do without; a missing one ends the calling step.
template <class T>
T& required(const engine::Ref<T>& ref, const char* field) {
  if (T* p = ref.get()) return *p;
  throw std::runtime_error(std::string("MultiplierGate: ") + field + " is not set");
}

/// Shows or hides every child of `group` but the last one.
void ShowLockVisuals(engine::Object& group, bool show) {
  std::size_t n = group.child_count();
  // Written as i + 1 < n because n is unsigned: for an empty group n - 1 would wrap round to a
  // huge count.
  for (std::size_t i = 0; i + 1 < n; ++i) group.child(i).set_active(show);
}
}  // namespace

namespace {
// The form !(x > 0) also catches NaN, which x <= 0 would let through.
bool SwingFault(const MultiplierGate::ParameterData& d) { return d.canMove && !(d.MoveTime > 0); }
bool ThresholdFault(const MultiplierGate::ParameterData& d) {
  return d.Type == PowerType::MULTIDAMAGE && !(d.unlockThreshold > 0);
}
}  // namespace

std::optional<engine::DataError> MultiplierGate::CheckParameters(const ParameterData& d) {
  // In the record's member order.
  if (SwingFault(d))
    return engine::DataError(
        "must be above 0 on a swinging gate, got " + engine::text::float_text(d.MoveTime), "MoveTime");
  // Reached only when the swing is in order, so a record with both faults reports MoveTime alone.
  if (ThresholdFault(d))
    return engine::DataError(
        "must be above 0 on a MULTIDAMAGE gate, got " + engine::text::float_text(d.unlockThreshold),
        "unlockThreshold");
  return std::nullopt;
}

void MultiplierGate::CheckParameters(std::vector<engine::DataError>& faults) const {
  const int type = static_cast<int>(Data.Type);
  // The enum's underlying type is int, so Type can hold a number without a name. A 3 gives
  // "expected a type from 0 to 2 (FIRERATE, RANGE, MULTIDAMAGE), got 3".
  if (type < static_cast<int>(PowerType::FIRERATE) || type > static_cast<int>(PowerType::MULTIDAMAGE)) {
    std::string names;
    for (const char* name : kPowerTypeNames) names += (names.empty() ? "" : ", ") + std::string(name);
    faults.emplace_back("expected a type from " + std::to_string(int(PowerType::FIRERATE)) + " to " +
                            std::to_string(int(PowerType::MULTIDAMAGE)) + " (" + names + "), got " +
                            std::to_string(type),
                        "Type");
  }
}

std::vector<Tools::LevelEditor::ParameterLimit> MultiplierGate::ParameterLimits() const {
  Tools::LevelEditor::ParameterLimit type{"Type"};
  type.choices.assign(std::begin(kPowerTypeNames), std::end(kPowerTypeNames));
  Tools::LevelEditor::ParameterLimit swing{"MoveTime"};
  swing.above = 0;
  swing.when = "canMove";
  Tools::LevelEditor::ParameterLimit threshold{"unlockThreshold"};
  threshold.above = 0;
  // Gives "Type == 2", built from the enum so that the condition follows a renumbering.
  threshold.when = "Type == " + std::to_string(int(PowerType::MULTIDAMAGE));
  return {type, swing, threshold};
}

std::string MultiplierGate::SaveParameters() const { return engine::json::write(Data); }

void MultiplierGate::LoadParameters(std::string_view json) {
  const auto error =
      Tools::LevelEditor::ReadWithLimits(Data, json, [](const ParameterData& before, ParameterData& d) {
        // Taken before the two repairs below, which would hide the fault. Each repair tests its
        // own field, since CheckParameters stops at the first fault. Only the number goes back,
        // not canMove or Type, so if the previous number was 0 as well the limit stays broken and
        // Move and UnlockProgress have to cope with it.
        auto fault = CheckParameters(d);
        if (SwingFault(d)) d.MoveTime = before.MoveTime;
        if (ThresholdFault(d)) d.unlockThreshold = before.unlockThreshold;
        return fault;
      });
  // The gate shows what it holds now, whatever the record's faults, and also when it was loaded or hit
  // less than 0.2 s ago (the throttle would drop the refresh and leave stale texts).
  timer = std::max(timer, kThrottle);
  UpdateGate(0);
  if (error) throw *error;
}

float MultiplierGate::UnlockProgress() const {
  if (!(Data.unlockThreshold > 0)) return 1;
  // 30 hits of 120 give 0.25. The ratio is not clamped: 150 of 120 give 1.25.
  return Data.currentHitValue / Data.unlockThreshold;
}

void MultiplierGate::ShowUnlockProgress() {
  required(multiShootGroup, "multiShootGroup").set_active(true);
  engine::Image& bar = required(fillAmaount, "fillAmaount");
  if (engine())
    engine::tween_fill_amount(engine::tweens(*engine()), bar, UnlockProgress(), 0.15f)
        .set_ease(engine::Ease::InCubic);
  else
    bar.set_fill_amount(UnlockProgress());  // a template has no tweens: show the end value
  // The lock is settled before ChangeColor, which reads isLock; in the other order the hit that
  // opens the gate would still paint it gray.
  if (!(Data.unlockThreshold > 0) || Data.currentHitValue >= Data.unlockThreshold) Data.isLock = false;
  ChangeColor(UnlockProgress());
}

void MultiplierGate::ShowNumber(float value, const char* kind) {
  // The label shows no decimals while Data keeps the fraction, so a small hit may leave the text
  // unchanged.
  required(T_Level, "T_Level").set_text(engine::text::fixed(value, 0));
  required(T_Power, "T_Power").set_text(kind);
  ChangeColor(value);
}

void MultiplierGate::UpdateGate(float amaount) {
  // A refused hit loses its amount, it is not saved up: of hits at 0, 0.1 and 0.25 s the middle
  // one adds nothing.
  if (timer < kThrottle) return;
  timer = 0;

  if (isGameStart) {
    engine::Object& visual = required(gateTransform, "gateTransform");
    // LoadParameters can get past the throttle while the 0.175 s punch still runs, so the scale
    // goes back to rest before the next punch starts.
    visual.set_local_scale(kRestScale);
    Vec3 punch = (punchDirCounter & 1) == 0 ? Vec3{0.15f, 0, 0} : Vec3{0, 0.1f, 0};
    ++punchDirCounter;
    engine::Ref<engine::Object> ref(visual);
    engine::tweens(*engine())
        .punch_scale(visual, punch, 0.175f, 10, 1)
        .set_ease(engine::Ease::InCubic)
        .on_complete([ref] {
          if (auto* o = ref.get()) o->set_local_scale(kRestScale);
        });
  }

  switch (Data.Type) {
    case PowerType::FIRERATE:
      Data.FireRate += amaount;
      ShowNumber(Data.FireRate, "FIRE RATE");
      required(multiShootGroup, "multiShootGroup").set_active(false);
      break;
    case PowerType::RANGE:
      Data.Range += amaount;
      ShowNumber(Data.Range, "FIRE RANGE");
      required(multiShootGroup, "multiShootGroup").set_active(false);
      break;
    case PowerType::MULTIDAMAGE: {
      engine::Text& power = required(T_Power, "T_Power");
      power.set_text("MULTI SHOOT");
      power.set_font_size(120);
      // Must come before ShowUnlockProgress, which compares this total with the threshold: at 90
      // of 100, a hit of 10 opens the gate within the same call.
      Data.currentHitValue += amaount;
      required(T_Level, "T_Level").set_text("");
      ShowUnlockProgress();
      break;
    }
  }
}

void MultiplierGate::ChangeColor(float _value) {
  // Colours move over 0.1 s in a scene; a template (edited by the level tools) takes them at once.
  auto tint = [this](auto& graphic, engine::Color to) {
    if (engine())
      engine::tween_color(engine::tweens(*engine()), graphic, to, 0.1f);
    else
      graphic.set_color(to);
  };
  engine::ProceduralImage& image = required(gateImage, "gateImage");
  if (Data.Type == PowerType::MULTIDAMAGE) {
    engine::Object& group = required(multiShootGroup, "multiShootGroup");
    // A locked gate ignores _value, and the early return leaves the banner's colour as it was.
    if (Data.isLock) {
      ShowLockVisuals(group, true);
      image.set_gradient(gradientGray);
      tint(image, collorGray);
      return;
    }
    ShowLockVisuals(group, false);
  }
  // The gradient named red goes with the green colour and the one named green with the red colour.
  const bool green = _value > -1;
  // The limit is -1, not 0: a value of -0.5 still counts as green, while -1 is red.
  image.set_gradient(green ? gradientRed : gradientGreen);
  const engine::Color color = green ? collorGreen : collorRed;
  tint(image, color);
  if (auto* banner = gateBanner.get()) tint(*banner, color);
}

void MultiplierGate::GateOscillatoryMotion() {
  // The bob runs on the visual in local space, so it adds to the swing that Move gives the root.
  engine::tweens(*engine())
      .move_axis(required(gateTransform, "gateTransform"), engine::Axis::Y, 0.1f, 1, engine::Space::Local)
      .set_ease(engine::Ease::InOutSine)
      .set_loops(engine::kEndless, engine::LoopType::Yoyo);
}

void MultiplierGate::on_start() {
  if (auto fault = CheckParameters(Data)) engine::log::error(fault->in_record_named(object().name()).what());
  // Move measures each offset from this point, so it has to be taken before the first update.
  initPos = object().position();
  // Hits in the first 0.2 s after the start are therefore dropped.
  timer = 0;
  GateOscillatoryMotion();
  // Painted directly, because with timer at 0 a call to UpdateGate would return without doing
  // anything.
  switch (Data.Type) {
    case PowerType::FIRERATE:
      ShowNumber(Data.FireRate, "FIRE RATE");
      break;
    case PowerType::RANGE:
      ShowNumber(Data.Range, "FIRE RANGE");
      break;
    case PowerType::MULTIDAMAGE:
      required(T_Power, "T_Power").set_text("MULTI DAMAGE");
      required(T_Level, "T_Level").set_text("");
      ShowUnlockProgress();
      break;
  }
  isGameStart = true;
}

void MultiplierGate::Move() {
  if (!Data.canMove || !(Data.MoveTime > 0)) return;
  const double t = time().time;
  // With MoveAmount 2 and MoveTime 0.5, t = 0.785 s gives sin(1.57), about 1, so the gate stands 2
  // units to its right. The time is the engine's, not counted from the gate's start, so gates with
  // equal MoveTime swing in step.
  const float offset = Data.MoveAmount * static_cast<float>(std::sin(t / Data.MoveTime));
  // Set from initPos rather than added to the current position, so rounding errors cannot build up
  // into a drift.
  object().set_position(initPos + object().right() * offset);
}

void MultiplierGate::on_update() {
  Move();
  timer += time().delta_time;
  particleTimer += time().delta_time;
}

void MultiplierGate::on_volume_enter(engine::Collider& other) {
  if (!other.object().compare_tag(Main::Tags::kPlayer)) return;
  // A gate quieted by a neighbour's slide-down hears the hand no more: the hand's volume stays a
  // trigger, so the pair itself still forms.
  if (const auto* own = object().get_component<engine::Collider>(); own && !own->is_trigger()) return;
  switch (Data.Type) {
    case PowerType::FIRERATE:
      Track::HandSetValues(Main::GateValues::kFireRate, Data.FireRate, false);
      break;
    case PowerType::RANGE:
      Track::HandSetValues(Main::GateValues::kFireRange, Data.Range, false);
      break;
    case PowerType::MULTIDAMAGE:
      // The amount is 0 here; the lock state travels in the isMulti argument instead.
      Track::HandSetValues(Main::GateValues::kMultiDamage, 0, Data.isLock);
      break;
  }
  SlideDown();
}

void MultiplierGate::SlideDown() {
  // The callback holds a handle rather than this, so a gate destroyed during the 0.15 s is
  // skipped.
  engine::Ref<engine::Object> self(object());
  engine::tweens(*engine()).move_axis(object(), engine::Axis::Y, -2, 0.15f).on_complete([self] {
    if (auto* o = self.get()) o->set_active(false);
  });
  // Every object around the gate stops raising entries at once (all its volumes), the gate itself and a
  // neighbour too; the hand's own volume stays a trigger, or it would hear no further track object.
  auto& physics = engine::Physics::of(*engine());
  const engine::LayerMask notTheHand = engine::kAllLayers & ~engine::layer_bit(Ravelio::Main::IHand::kLayer);
  for (engine::Collider* c : physics.overlap_sphere(object().position() + Vec3{0, 0.5f, 0}, 3, notTheHand))
    for (engine::Collider* v : c->object().get_components<engine::Collider>()) v->set_trigger(false);
}

void MultiplierGate::CreateParticle(engine::Vec3 position) {
  // This clock is separate from timer, so a particle never uses up the wait of a hit, nor a hit
  // that of a particle.
  if (!(particleTimer > kThrottle)) return;
  particleTimer = 0;
  auto& pool = engine()->service<engine::Pool>();
  engine::Object& copy = pool.spawn(required(particle, "particle"), position, engine::Quat{});
  copy.set_local_scale({0.28f, 0.28f, 0.28f});
  if (auto* ps = copy.get_component_in_children<engine::ParticleSystem>()) ps->play();
  // The return is delayed by 3 s, so the copy can still be moved below.
  pool.despawn(copy, 3);
  copy.set_position(copy.position() + Vec3::up() * 0.4f - Vec3::forward() * 0.7f);
  Main::Cue(Main::Cues::GateChange);
}

void MultiplierGate::VisualFeedback() {
  if (feedbackTween.is_playing()) return;
  feedbackTween = engine::tweens(*engine()).punch_scale(object(), {0.1f, 0.1f, 0.1f}, 0.2f, 10, 1);
}

void MultiplierGate::RefreshForEditor() {
  // Any value from 0.2 up passes the throttle; the 0 passed next repaints without changing the
  // numbers.
  timer = 3;
  UpdateGate(0);
  // Since 0 is above -1, an open gate turns green whatever its progress, while a locked one stays
  // gray.
  if (Data.Type == PowerType::MULTIDAMAGE) ChangeColor(0);
}

}  // namespace Ravelio::Gameplay::Gate
