/*
 * Turns collected experience into hand levels for one gate. Pieces and lightning both end in
 * AddXp, which adds the charge and starts the fill tween; the tween's completion runs
 * LevelUpCheck, which raises the level and calls AddXp(0) to animate the bar towards the new
 * ratio. LimitsUsable guards the reads of the limit table, while on_update advances the two
 * cooldown timers and moves the blend shape.
 */
#include "player/hand_controller.hpp"

#include <algorithm>
#include <string>

#include "core/core.hpp"
#include "core/game_data.hpp"
#include "platform/pool.hpp"
#include "platform/text_format.hpp"
#include "platform/tween.hpp"
#include "platform/tween_targets.hpp"
#include "player/data_fault.hpp"

namespace Ravelio {

namespace {
constexpr int kTopLevel = 5;
constexpr float kLightingInterval = 0.2f;  // seconds between lightning gains that count
constexpr float kHitEffectInterval = 0.2f;
constexpr float kFillDuration = 0.15f;
constexpr float kEffectLifetime = 3.0f;

void PlayEffect(engine::Object& effect) {
  if (auto* ps = effect.get_component<engine::ParticleSystem>()) ps->play();
}
}  // namespace

bool HandController::LimitsUsable(int forLevel) const {
  const auto* data = Main::CORE::DATA.get();
  std::string fault;
  if (!data) {
    fault = "the game data is not registered";
  } else if (int(data->handEvolveLimit.size()) < PlayerController::kLevelCount) {
    fault = "holds " + std::to_string(data->handEvolveLimit.size()) + " entries, needs 6";
  } else if (forLevel < 0 || forLevel > kTopLevel) {
    fault = "no entry for level " + std::to_string(forLevel);
  } else {
    // The whole table is checked, not just the asked level, because one LevelUpCheck can climb
    // through several levels.
    for (int i = 0; i < PlayerController::kLevelCount && fault.empty(); ++i)
      if (!(data->handEvolveLimit[std::size_t(i)] > 0))
        fault = "the limit of level " + std::to_string(i) + " is not above 0";
  }
  if (fault.empty()) return true;
  // on_update can meet the same bad table on every frame, so only this gate's first fault is
  // logged.
  if (!limitErrorReported_) {
    PlayerController::ReportDataFault(*this, "handEvolveLimit", fault);
    limitErrorReported_ = true;
  }
  return false;
}

void HandController::ShowIcon() {
  if (!image_CurrentGear) return;
  const auto* data = Main::CORE::DATA.get();
  if (!data || level < 0 || level >= int(data->stackHandIcons.size())) {
    PlayerController::ReportDataFault(*this, "stackHandIcons", "no icon for level " + std::to_string(level));
    return;
  }
  image_CurrentGear->set_sprite(data->stackHandIcons[std::size_t(level)]);
}

// The ratio can pass 1 until LevelUpCheck has run: a charge of 15 against a limit of 10 gives 1.5.
float HandController::FillRatio() const {
  if (!LimitsUsable(level)) return 0;
  return batteryAmaount / Main::CORE::DATA->handEvolveLimit[std::size_t(level)];
}

void HandController::AddXp(float xp) {
  batteryAmaount += xp;
  totalBatteryAmaount += xp;
  CreateSmoke();
  // Without the bar there is no tween and so no completion step: the charge is counted, but
  // LevelUpCheck is not reached.
  if (!image_FillAmaount) {
    PlayerController::ReportDataFault(*this, "image_FillAmaount", "not set; the gate cannot rise");
    return;
  }
  // The completion runs later, when the gate may be gone, so it holds a Ref and tests it instead
  // of capturing this.
  engine::Ref<HandController> self = this;
  engine::tween_fill_amount(engine()->service<engine::Tweens>(), *image_FillAmaount, FillRatio(),
                            kFillDuration)
      .on_complete([self] {
        if (self) self->LevelUpCheck();
      });
}

// Experience that comes too early is lost, not saved up: after a gain that counted, another one
// 0.1 s later adds nothing.
void HandController::LightingAddXp(float xp) {
  if (timer < kLightingInterval) return;
  timer = 0;
  AddXp(xp);
}

void HandController::LevelUpCheck() {
  if (level > kTopLevel) {
    level = kTopLevel;
    batteryAmaount = 0;
  }
  if (level < 0) {
    PlayerController::ReportDataFault(*this, "level",
                                      "level " + std::to_string(level) + " is below 0; taken as 0");
    level = 0;
  }
  if (!LimitsUsable(level)) return;
  const auto& limit = Main::CORE::DATA->handEvolveLimit;
  // One check can pass several levels. With limits 10, 12 and 20 for levels 0 to 2, a charge of 25
  // at level 0 becomes level 1 with 15 left, then level 2 with 3 left. Limits above 0, checked by
  // LimitsUsable, are what makes the charge shrink on each pass.
  while (batteryAmaount >= limit[std::size_t(level)]) {
    isCanCollectable = true;
    const int n = std::clamp(level + 1, 0, kTopLevel);
    level = n;
    batteryAmaount = std::max(0.0f, batteryAmaount - limit[std::size_t(n - 1)]);
    if (text_currentLvText) text_currentLvText->set_text(engine::text::fixed(float(level + 1), 0));
    if (text_targetLvText) text_targetLvText->set_text(engine::text::fixed(float(level + 2), 0));
    ShowIcon();
    // Adds no charge; it starts the fill tween again towards the new level's ratio, and that
    // tween's completion checks the level once more.
    AddXp(0);
  }
}

void HandController::CreateParticle(float x, float y, float z) {
  if (particleTimer <= kHitEffectInterval) return;
  // Reset before the template check, so a gate without gatHit also reports at most once per
  // interval.
  particleTimer = 0;
  if (!gatHit) {
    PlayerController::ReportDataFault(*this, "gatHit", "no hit effect template");
    return;
  }
  auto& pool = engine()->service<engine::Pool>();
  engine::Object& effect = pool.spawn(*gatHit, {x, y, z}, engine::Quat{});
  effect.set_local_scale(engine::Vec3::one() * 0.28f);
  PlayEffect(effect);
  pool.despawn(effect, kEffectLifetime);
  effect.set_position(effect.position() + engine::Vec3::up() * 0.4f - engine::Vec3::forward() * 0.7f);
}

void HandController::CreateSmoke() {
  if (!particle || !particleTR) {
    PlayerController::ReportDataFault(*this, particle ? "particleTR" : "particle", "not set; no smoke");
    return;
  }
  auto& pool = engine()->service<engine::Pool>();
  engine::Object& smoke = pool.spawn(*particle, particleTR->position(), engine::Quat::euler(-180, 0, 0));
  PlayEffect(smoke);
  smoke.set_local_scale(engine::Vec3::one() * 0.65f);
  pool.despawn(smoke, kEffectLifetime);
}

std::string HandController::SaveParameters() const { return engine::json::write(Data); }

void HandController::LoadParameters(std::string_view json) { engine::json::read(Data, json); }

void HandController::on_start() {
  // A level outside the tables would be read before the first level-up check could mend it.
  if (level < 0 || level > kTopLevel) {
    PlayerController::ReportDataFault(*this, "level",
                                      "level " + std::to_string(level) + " is outside 0..5; clamped");
    level = std::clamp(level, 0, kTopLevel);
  }
  if (const auto* data = Main::CORE::DATA.get();
      data && int(data->stackHandIcons.size()) < PlayerController::kLevelCount)
    PlayerController::ReportDataFault(
        *this, "stackHandIcons",
        "holds " + std::to_string(data->stackHandIcons.size()) + " entries, needs 6");
  (void)LimitsUsable(level);  // reports a bad table once, at set-up
  ShowIcon();
}

void HandController::on_update() {
  const float dt = time().delta_time;
  if (mesh && LimitsUsable(level)) {
    const float w = mesh->get_blend_shape_weight(0);
    const float target = FillRatio() * 100;
    // The factor reaches 1 for frames of 1/150 s or longer, where the shape jumps to its target; a
    // 0.004 s frame covers 0.6 of the gap.
    const float t = std::clamp(dt * 150, 0.0f, 1.0f);
    mesh->set_blend_shape_weight(0, std::clamp(w + (target - w) * t, 0.0f, 100.0f));
  }
  particleTimer += dt;
  timer += dt;
}

void HandController::visit_refs(engine::RefVisitor& v) {
  v.all(screwTargetMoveTR, particleTR, particle, gatHit, mesh, text_ExtraGearCount, text_currentLvText,
        text_targetLvText, image_CurrentGear, image_FillAmaount);
}

}  // namespace Ravelio
