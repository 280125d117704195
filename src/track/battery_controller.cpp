/*
 * Runs a battery station whose charge grows with hits and drains with time; reaching the level's
 * evolve value raises the level, and running dry lowers it, each level having its own box. The
 * first accepted hit starts a routine that makes pieces at the level's spawn rate and parks them
 * in slots. Waiting pieces leave together, either when the slots are used up or when the station
 * comes near the hand along z. CheckOnce has to run before level and index are used as array
 * positions, and a fault it cannot repair stops charging, draining and level changes. The box's
 * child order (body, spawn point, flap) is relied on throughout.
 */
#include "track/battery_controller.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "core/core.hpp"
#include "core/feedback_names.hpp"
#include "core/fx_manager.hpp"
#include "level/limited_read.hpp"
#include "platform/engine.hpp"
#include "platform/pool.hpp"
#include "platform/render.hpp"
#include "platform/text_format.hpp"
#include "platform/tween.hpp"
#include "platform/tween_targets.hpp"
#include "track/battery_sm.hpp"
#include "track/hand_link.hpp"

namespace Ravelio {

namespace {
using engine::DataError;
using engine::Object;
using engine::Vec3;

constexpr float kThrottle = 0.2f;  // seconds between two accepted hits, and two hit particles
// Slack on z: with the hand at z = 10 the station counts as reached from z = 11.5 downwards.
constexpr float kPassDistance = 1.5f;

template <class T>
T& required(const engine::Ref<T>& ref, const char* field) {
  if (T* p = ref.get()) return *p;
  throw std::runtime_error(std::string("BatteryController: ") + field + " is not set");
}

/// Body (with its mesh and a spinner), spawn point and flap, as the station animates them.
bool BoxLayoutOk(const Object& box) {
  // The counts are tested first because the later operands index into the children.
  return box.child_count() >= 3 && box.child(0).child_count() >= 1 &&
         box.child(0).get_component<engine::SkinnedMeshRenderer>() != nullptr;
}

// The lists whose every entry must be above 0.
constexpr const char* kPositiveLists[] = {"batteryEvolveValue", "batterySpawnRate"};

std::optional<DataError> PositiveEntries(const std::array<float, BatteryController::kLevels>& values,
                                         const char* field) {
  // Written as !(value > 0) so that NaN is refused along with zero and negatives. The first bad
  // entry is the one reported.
  for (std::size_t i = 0; i < values.size(); ++i)
    if (!(values[i] > 0))
      return DataError("must be above 0, got " + engine::text::float_text(values[i]))
          .in_index(i)
          .in_field(field);
  return std::nullopt;
}
}  // namespace

// --- parameters -----------------------------------------------------------------------------------

std::optional<DataError> BatteryController::CheckParameters(const ParameterData& d) {
  // The names come from kPositiveLists, which ParameterLimits also walks, so the check and the
  // published limits cover the same lists.
  if (auto e = PositiveEntries(d.batteryEvolveValue, kPositiveLists[0])) return e;
  return PositiveEntries(d.batterySpawnRate, kPositiveLists[1]);
}

std::vector<Tools::LevelEditor::ParameterLimit> BatteryController::ParameterLimits() const {
  std::vector<Tools::LevelEditor::ParameterLimit> limits;
  for (const char* field : kPositiveLists) {
    Tools::LevelEditor::ParameterLimit entry{field};
    // The bound is exclusive: 0 itself is refused.
    entry.above = 0;
    limits.push_back(entry);
  }
  return limits;
}

std::string BatteryController::SaveParameters() const { return engine::json::write(Data); }

void BatteryController::LoadParameters(std::string_view json) {
  // An array of another length is refused by the read, named; one with an entry not above 0 as a whole.
  const auto error =
      Tools::LevelEditor::ReadWithLimits(Data, json, [](const ParameterData& before, ParameterData& d) {
        // Both lists are judged before either is restored, so two bad lists are both put back
        // although just one error is returned. An evolve list of 10, 0, 30, 40 is replaced by the
        // previous list entirely, not only at its second entry.
        auto evolve = PositiveEntries(d.batteryEvolveValue, kPositiveLists[0]);
        auto rate = PositiveEntries(d.batterySpawnRate, kPositiveLists[1]);
        if (evolve) d.batteryEvolveValue = before.batteryEvolveValue;
        if (rate) d.batterySpawnRate = before.batterySpawnRate;
        return evolve ? evolve : rate;
      });
  if (error) throw *error;
}

// Returns the first fault found, or nothing. Later code indexes the lists by level and
// dereferences components without testing them again, on the strength of these checks.
std::optional<DataError> BatteryController::CheckAuthored() const {
  if (auto e = CheckParameters(Data)) return e->in_field("Data");
  auto templates = [](const std::vector<engine::Ref<Object>>& list, const char* field,
                      bool box) -> std::optional<DataError> {
    if (list.size() != kLevels)
      return DataError("needs " + std::to_string(kLevels) + " entries, has " + std::to_string(list.size()),
                       field);
    for (std::size_t i = 0; i < list.size(); ++i) {
      const Object* o = list[i].get();
      if (!o) return DataError("is not set").in_index(i).in_field(field);
      if (box && !BoxLayoutOk(*o))
        return DataError("needs a body with a mesh and a spinner, a spawn point and a flap")
            .in_index(i)
            .in_field(field);
      if (!box && !o->get_component<BatterySM::BatterySM>())
        return DataError("has no BatterySM").in_index(i).in_field(field);
    }
    return std::nullopt;
  };
  if (auto e = templates(eneryBattery, "eneryBattery", false)) return e;
  if (auto e = templates(energyBox, "energyBox", true)) return e;
  if (batterySlotList.empty()) return DataError("needs at least one slot", "batterySlotList");
  for (std::size_t i = 0; i < batterySlotList.size(); ++i)
    if (!batterySlotList[i]) return DataError("is not set").in_index(i).in_field("batterySlotList");
  if (!fillImage) return DataError("is not set", "fillImage");
  if (!currentBox) return DataError("is not set", "currentBox");
  // currentBox is set separately from energyBox, so its layout is checked on its own.
  if (!BoxLayoutOk(*currentBox))
    return DataError("needs a body with a mesh and a spinner, a spawn point and a flap", "currentBox");
  return std::nullopt;
}

// --- set-up and frames ----------------------------------------------------------------------------

void BatteryController::on_start() { CheckOnce(); }

void BatteryController::CheckOnce() {
  // Start, frame update and hit all call this; the flag is set before the checks, so a fault is
  // logged once rather than per frame.
  if (checked_) return;
  checked_ = true;
  // Index and level are repaired instead of disabling the station. A negative index would turn
  // into a huge position when SpawnPiece casts it; one that is too large is wrapped by
  // CreateObject.
  if (index < 0) {
    engine::log::error(DataError("must be 0 or more, got " + std::to_string(index) + "; set to 0", "index")
                           .in_record_named(object().name())
                           .what());
    index = 0;
  }
  if (batteryLevel < 0 || batteryLevel >= kLevels) {
    engine::log::error(
        DataError("must be 0 to 3, got " + std::to_string(batteryLevel) + "; clamped", "batteryLevel")
            .in_record_named(object().name())
            .what());
    // A level of 7 becomes 3 and a level of -2 becomes 0.
    batteryLevel = std::clamp(batteryLevel, 0, kLevels - 1);
  }
  if (auto fault = CheckAuthored()) {
    engine::log::error(fault->in_record_named(object().name()).what());
    usable_ = false;
  }
}

engine::Object* BatteryController::Hand() const { return Track::HandObject(); }

void BatteryController::on_update() {
  const float dt = time().delta_time;
  CheckOnce();
  // Both clocks advance even for an unusable station; they measure the time since the last
  // accepted hit and the last particle.
  timer += dt;
  particleTimer += dt;
  if (!usable_) return;

  // With a charge of 10 and a stamina value of 2, half a second leaves 9. The floor of 0 lets the
  // bar test below detect an empty station.
  batteryXP = std::max(0.0f, batteryXP - Data.batteryStaminaValue[batteryLevel] * dt);
  engine::Image& bar = *fillImage;
  // The checks keep the evolve value above 0, so this division is defined.
  bar.set_fill_amount(batteryXP / Data.batteryEvolveValue[batteryLevel]);

  if (batteryXP >= Data.batteryEvolveValue[batteryLevel]) LevelUp();
  // The bar still holds the fill from before LevelUp, so a frame that raises the level cannot
  // lower it again. Level 0 has nothing below it and just stays empty.
  if (batteryLevel > 0 && bar.fill_amount() <= 0) LevelDown();

  // SendWaiting(true) sets isPlayerPass, so this frame test stops after the station has been
  // reached.
  if (!isPlayerPass) {
    if (Object* hand = Hand(); hand && object().position().z <= hand->position().z + kPassDistance)
      SendWaiting(true);
  }
}

// --- levels and boxes -----------------------------------------------------------------------------

void BatteryController::PunchBox() {
  Object& box = *currentBox;
  // A previous punch may have left the scale part-way, so it is reset before a new one starts.
  box.set_local_scale(Vec3::one());
  // The axis alternates, x on even counts and y on odd ones, so the paired calls after a level
  // change punch one axis each.
  const Vec3 punch = (punchDirCounter & 1) == 0 ? Vec3{0.12f, 0, 0} : Vec3{0, 0.12f, 0};
  ++punchDirCounter;
  // The tween can outlive the box, hence a Ref in the callback instead of a reference.
  engine::Ref<Object> ref(box);
  engine::tweens(*engine())
      .punch_scale(box, punch, 0.25f, 10, 1)
      .set_ease(engine::Ease::InCubic)
      .on_complete([ref] {
        if (Object* o = ref.get()) o->set_local_scale(Vec3::one());
      });
}

// Chooses the box for a level in order of preference: the station's own child, a copy made
// earlier, then a new copy that is remembered for next time. The active flag is left to the
// caller.
void BatteryController::SwapBox(int level, Vec3 position, Vec3 angles) {
  Object* source = energyBox[level].get();
  Object* box = nullptr;
  if (source && !source->is_template() && source->is_child_of(object())) {
    box = source;  // the station's own box: shown again as it is
  } else if (Object* copy = boxCopies_[level].get()) {
    box = copy;
  } else if (source) {
    box = &engine()->instantiate(*source, &object());
    boxCopies_[level] = box;
  }
  // Reached when the entry was destroyed after the checks and no copy of it remains.
  if (!box) throw std::runtime_error("BatteryController: energyBox entry is gone");
  currentBox = box;
  box->set_local_position(position);
  box->set_local_euler_angles(angles);
}

void BatteryController::LevelUp() {
  const float a = Data.batteryEvolveValue[batteryLevel];
  // For a = 100 the bracket is 100 - 20 = 80, so a charge of 105 drops to 25: the 5 above the
  // threshold plus 20.
  batteryXP -= a + (a / -100) * 20;  // the charge above the threshold plus 20 % of it stays
  ++batteryLevel;
  if (batteryLevel == kLevels) batteryXP = a;  // at the top the charge stays full

  Object& old = *currentBox;
  old.set_active(false);
  const Vec3 position = old.local_position();
  const Vec3 angles = old.local_euler_angles();
  // At the top level the incremented value lies one past the arrays, so no swap is made and the
  // same box is shown again; the clamp below restores the level.
  if (batteryLevel < kLevels) SwapBox(batteryLevel, position, angles);
  currentBox->set_active(true);
  batteryLevel = std::clamp(batteryLevel, 0, kLevels - 1);
  currentBox->set_local_position(position);
  currentBox->set_local_euler_angles(angles);
  // The spawn point is a child of the box, so it must be fetched again after a swap.
  batterySpawnPoint = &currentBox->child(1);
  PunchBox();
  PunchBox();
}

void BatteryController::LevelDown() {
  // on_update calls this only above level 0, which keeps the result a valid position.
  batteryLevel = std::min(batteryLevel - 1, kLevels - 1);
  Object& old = *currentBox;
  old.set_active(false);
  const Vec3 position = old.local_position();
  const Vec3 angles = old.local_euler_angles();
  // When the lower level's entry is the box already in use, it is kept and merely shown again.
  if (energyBox[batteryLevel].get() != &old) SwapBox(batteryLevel, position, angles);
  currentBox->set_local_position(position);
  currentBox->set_local_euler_angles(angles);
  batterySpawnPoint = &currentBox->child(1);
  // on_update drains before it compares, so with a stamina value above 0 this full charge falls
  // below the threshold before the next level-up test.
  batteryXP = Data.batteryEvolveValue[batteryLevel];  // the lower level starts full
  currentBox->set_active(true);
  PunchBox();
  PunchBox();
}

// --- hits -----------------------------------------------------------------------------------------

void BatteryController::CreateBattery(float power) {
  CheckOnce();  // a hit may come before the first frame
  // Power from a hit inside the 0.2 s window is dropped, not saved for later.
  if (timer < kThrottle || !usable_) return;
  Main::require(Main::CORE::FX, "FX").Play(Main::Feedback::kRigid);
  timer = 0;
  // The level is not touched here; the next on_update compares the new charge with the threshold.
  batteryXP += power;
  PunchBox();
  if (spawnRateCor.empty()) spawnRateCor = start_routine(CreateObject());  // once, ever
}

void BatteryController::CreateParticle(Vec3 position) {
  // Particles have their own clock, so a refused hit does not hold one back, nor the reverse.
  if (!(particleTimer > kThrottle)) return;
  particleTimer = 0;
  auto& pool = engine()->service<engine::Pool>();
  Object& copy = pool.spawn(required(particle, "particle"), position, engine::Quat{});
  copy.set_local_scale({0.5f, 0.5f, 0.5f});
  if (auto* ps = copy.get_component_in_children<engine::ParticleSystem>()) ps->play();
  pool.despawn(copy, 3);
  copy.set_position(copy.position() + Vec3::up() * 0.25f - Vec3::forward() * 0.7f);
}

// --- spawning -------------------------------------------------------------------------------------

void BatteryController::AnimateBox() {
  auto& tweens = engine::tweens(*engine());
  Object& body = currentBox->child(0);
  Object& spinner = body.child(0);
  auto spin = [&] {
    // The spin has no end, and this runs for every piece made, so without the test the rotations
    // would pile up.
    if (tweens.count(spinner.handle_id()) > 0) return;  // one endless spin per spinner
    // Speed based means 150 is a rate in degrees per second, so one turn of 360 takes 2.4 s.
    tweens
        .rotate(spinner, spinner.local_euler_angles() + Vec3{0, 0, 360}, 150, engine::RotateMode::Beyond360,
                engine::Space::Local)
        .set_speed_based()
        .set_loops(engine::kEndless, engine::LoopType::Restart);
  };
  auto blend = [&](float duration) {
    auto& mesh = *body.get_component<engine::SkinnedMeshRenderer>();
    // Each pulse starts from 0, rises to 100 and drops back to 0 on completion, ready for the next
    // piece.
    mesh.set_blend_shape_weight(0, 0);
    engine::Ref<engine::SkinnedMeshRenderer> ref(mesh);
    engine::tween_blend_shape_weight(tweens, mesh, 0, 100, duration)
        .set_ease(engine::Ease::OutQuad)
        .on_complete([ref] {
          if (auto* m = ref.get()) m->set_blend_shape_weight(0, 0);
        });
  };
  // Levels 0 and 1 spin, 1 and 2 pulse the mesh, and the top level swings its flap to -90 degrees
  // and back.
  switch (batteryLevel) {
    case 0:
      spin();
      break;
    case 1:
      spin();
      blend(0.1f);
      break;
    case 2:
      blend(0.2f);
      break;
    default: {
      Object& flap = currentBox->child(2);
      engine::Ref<Object> ref(flap);
      tweens.rotate(flap, {-90, 0, 0}, 0.2f, engine::RotateMode::Shortest, engine::Space::Local)
          .on_complete([ref] {
            if (Object* f = ref.get())
              engine::tweens(*f->engine())
                  .rotate(*f, {0, 0, 0}, 0.2f, engine::RotateMode::Shortest, engine::Space::Local);
          });
      break;
    }
  }
}

// Expects index to lie within batterySlotList; CreateObject wraps it just before calling.
void BatteryController::SpawnPiece() {
  const Object& tmpl = required(eneryBattery[batteryLevel], "eneryBattery");
  // CheckAuthored does not cover the spawn point, so it is tested at use.
  Object& spawn = required(batterySpawnPoint, "batterySpawnPoint");
  Object& piece = engine()->instantiate(tmpl, spawn.position(), engine::Quat{});
  auto& tweens = engine::tweens(*engine());
  auto* sm = piece.get_component<BatterySM::BatterySM>();
  // sm is used without a test because CheckAuthored required a BatterySM on the template.
  sm->Data.machineID = Data.slotID;
  sm->myBatteryLevel = static_cast<float>(batteryLevel);
  if (auto* mesh = sm->myBlendShapes.get()) {
    mesh->set_blend_shape_weight(0, 100);
    engine::tween_blend_shape_weight(tweens, *mesh, 0, 0, 1)
        .set_delay(0.3f)
        .set_ease(engine::Ease::InOutBack);
  }
  // Parenting comes before the jump, whose target (0, 0, -0.1) is in the slot's local space.
  piece.set_parent(batterySlotList[static_cast<std::size_t>(index)].get(), true);
  if (piece.child_count() > 0) piece.child(0).set_local_scale({1.5f, 1.5f, 1.5f});
  tweens.jump(piece, {0, 0, -0.1f}, 0.3f, 1, 0.3f, engine::Space::Local);
  batteryList.emplace_back(piece);
  ++index;
}

void BatteryController::SendWaiting(bool passBonus) {
  if (passBonus) isPlayerPass = true;
  std::vector<engine::Ref<Object>> leaving;
  leaving.swap(batteryList);  // emptied first: a piece is never both waiting and sent
  for (auto& ref : leaving) {
    Object* piece = ref.get();
    // Pieces destroyed while waiting are skipped.
    if (!piece) continue;
    auto* sm = piece->get_component<BatterySM::BatterySM>();
    if (!sm) continue;
    // On a pass at station level 2, a piece leaves with 3 instead of the level it was given when
    // made.
    if (passBonus) sm->myBatteryLevel = static_cast<float>(batteryLevel + 1);
    sm->ChangeState(std::make_shared<BatterySM::Move>(*sm, false));
  }
}

engine::Routine BatteryController::CreateObject() {
  // Charge and level are read afresh in each round, so a level change affects the next piece and
  // the next wait. An empty station keeps looping without making anything.
  for (;;) {
    const Object* hand = Hand();
    // Production ends once the station is level with the hand or behind it; without a hand it goes
    // on.
    if (hand && !(object().position().z > hand->position().z)) co_return;
    if (batteryXP > 0) {
      AnimateBox();
      // With 5 slots, the sixth piece finds index at 5: the waiting ones are sent off first, then
      // it takes slot 0.
      if (index >= static_cast<int>(batterySlotList.size())) {
        index = 0;
        SendWaiting(false);
      }
      SpawnPiece();
    }
    // At level 0 with almost no charge the endless spin is stopped by handle; AnimateBox can start
    // it again once there is charge.
    if (batteryXP < 0.05f && batteryLevel == 0)
      engine::tweens(*engine()).stop(currentBox->child(0).child(0).handle_id());
    // on_update sends the pieces waiting when the hand comes within range; those made between that
    // moment and the actual pass are sent from here.
    if (!batteryList.empty() && hand && object().position().z <= hand->position().z + kPassDistance)
      SendWaiting(true);
    // A spawn rate above 0 is guaranteed by the checks; the wait lasts at least one frame regardless.
    co_await engine::wait_seconds(Data.batterySpawnRate[batteryLevel]);
  }
}

}  // namespace Ravelio
