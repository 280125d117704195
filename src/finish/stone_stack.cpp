/*
 * Carries a stone from its locked state through its level-ups to the moment the hand takes it.
 * LoadParameters fills Data, and SetStone then turns Data into a model, a level and a set of
 * effects. Hits enter through AddXp, which first knocks off lock pieces and then gathers
 * experience until LevelUp starts a grow tween; the end of that tween runs LevelChange, so the
 * visible model lags behind `level` for a moment. on_update advances the timer that AddXp tests
 * and follows the hand's path until GiveStoneHand ends the collecting.
 */
#include "finish/stone_stack.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "core/feedback_names.hpp"
#include "core/fx_manager.hpp"
#include "core/game_data.hpp"
#include "core/tags.hpp"
#include "level/limited_read.hpp"
#include "platform/error.hpp"
#include "platform/log.hpp"
#include "platform/physics.hpp"
#include "platform/pool.hpp"
#include "platform/tween.hpp"
#include "platform/tween_targets.hpp"

namespace Ravelio {

namespace {
using engine::Object;
using engine::Vec3;
using Main::CORE;

constexpr float kEffectSeconds = 1.5f;
// Shorter than kGrowSeconds, so in a lone level-up the burst appears at 0.175 s, while the old
// model is still growing, and the models swap at 0.25 s.
constexpr float kExplodeDelay = 0.175f;
constexpr float kFillSeconds = 0.15f;
constexpr float kPunchSeconds = 0.2f;
constexpr float kGrowSeconds = 0.25f;
constexpr float kSpinSeconds = 0.35f;
constexpr float kSettleSeconds = 0.2f;
constexpr float kShrinkSeconds = 0.15f;
constexpr float kFlySeconds = 0.5f;
constexpr float kSlotScaleSeconds = 0.15f;
constexpr float kDropSeconds = 0.25f;
constexpr Vec3 kEffectPosition{0, 0.89f, -0.1f};
constexpr float kEffectTiltX = -150;
constexpr Vec3 kLockPieceForce{0, 25, 15};  // up and forward, newtons over one step

void play_rigid() { Main::require(CORE::FX, "FX").Play(Main::Feedback::kRigid); }

// Logs and returns, so the caller carries on with whatever part of the set-up is still usable.
void report(const Object& stack, const std::string& field, const std::string& problem) {
  engine::log::error(engine::DataError(problem, field).in_record_named(stack.name()).what());
}

/// Entry `i` of an authored list, or null when the list is too short or the entry is gone.
Object* entry(const std::vector<engine::Ref<Object>>& list, int i) {
  return i >= 0 && i < int(list.size()) ? list[std::size_t(i)].get() : nullptr;
}

/// A stone copy on the hand must not bring its volumes: under the hand's body they would report to
/// the hand and block the beams.
void strip_physics(engine::Engine& e, Object& copy) {
  for (auto* c : copy.get_components_in_children<engine::Collider>(true)) e.destroy_immediate(*c);
  for (auto* b : copy.get_components_in_children<engine::Rigidbody>(true)) e.destroy_immediate(*b);
}

// Where a stone comes to rest on the hand, in the local space of its slot; `euler` is in degrees.
struct Placement {
  Vec3 position;
  Vec3 euler;
  float scale;
  engine::RotateMode mode;
};
}  // namespace

// The callback may correct the freshly read values before it returns a fault. A lock count of 9
// stays in Data and is reported, and SetStone later makes it 7; a type of 6 is replaced by the
// type held before.
void StoneStack::LoadParameters(std::string_view json) {
  const auto error =
      Tools::LevelEditor::ReadWithLimits(Data, json, [](const ParameterData& before, ParameterData& d) {
        // Only values that this text brings in are checked: an earlier fault was reported when it came.
        // An out-of-range lock count is kept (the stack clamps it when it is set up).
        std::optional<engine::DataError> fault;
        if (d.stoneLockLimit != before.stoneLockLimit &&
            (d.stoneLockLimit < 0 || d.stoneLockLimit > kMaxLockPieces))
          fault = engine::DataError("expected 0 to " + std::to_string(kMaxLockPieces) + " lock pieces, got " +
                                        std::to_string(d.stoneLockLimit),
                                    "stoneLockLimit");
        const int type = int(d.stoneType);
        if (type < 0 || type > int(StoneType::VeryHigh)) {
          d.stoneType = before.stoneType;
          // One fault is returned per text. If both values are bad, the lock count is the one
          // reported, but the type has been put back all the same.
          if (!fault)
            fault =
                engine::DataError("expected a type from 0 to " + std::to_string(int(StoneType::VeryHigh)) +
                                      ", got " + std::to_string(type),
                                  "stoneType");
        }
        return fault;
      });
  if (error) throw *error;
}

std::vector<Tools::LevelEditor::ParameterLimit> StoneStack::ParameterLimits() const {
  Tools::LevelEditor::ParameterLimit locks{"stoneLockLimit"};
  locks.min = 0;
  locks.max = kMaxLockPieces;
  Tools::LevelEditor::ParameterLimit type{"stoneType"};
  // The choices stand in the order of the enum values, so a name's position is its StoneType.
  type.choices.assign(std::begin(kStoneTypeNames), std::end(kStoneTypeNames));
  return {locks, type};
}

void StoneStack::SetStone() {
  const Object& self = object();
  // A list of the wrong length is reported and set-up goes on: entry() gives null for what is
  // absent, and the users of models and effects test for null.
  if (int(stones.size()) != kStoneLevels)
    report(self, "stones", "expected 6 stone models, got " + std::to_string(stones.size()));
  if (int(hitParticleList.size()) != kStoneLevels)
    report(self, "hitParticleList", "expected 6 hit effects, got " + std::to_string(hitParticleList.size()));
  if (int(explodeParticleList.size()) != kStoneLevels)
    report(self, "explodeParticleList",
           "expected 6 level-up effects, got " + std::to_string(explodeParticleList.size()));

  // Written back into Data, so SaveParameters gives the clamped count as well. With a limit of 7
  // but five authored pieces, the loop below ends at five.
  Data.stoneLockLimit = std::clamp(Data.stoneLockLimit, 0, kMaxLockPieces);
  fallableObjectsList.clear();
  for (int i = 0; i < Data.stoneLockLimit && i < int(stoneLockPiece.size()); ++i) {
    if (Object* piece = entry(stoneLockPiece, i)) {
      piece->set_active(true);
      fallableObjectsList.push_back(piece);
    }
  }
  // Must come before currentStone is pointed elsewhere; otherwise a second call with another type
  // would leave the earlier model showing.
  if (currentStone) currentStone->set_active(false);
  if (UIelements) UIelements->set_active(false);

  const int k = int(Data.stoneType);
  if (Data.stoneType == StoneType::VeryLow) {
    if (crackedStone) crackedStone->set_active(true);
    // Chosen but not shown: the cracked stone stands in for this model until AddXp finds no lock
    // piece left.
    currentStone = entry(stones, 0);
    level = 0;
    hitParticle = entry(hitParticleList, 0);
    explodeParticle = entry(explodeParticleList, 0);
  } else if (k >= 1 && k <= int(StoneType::VeryHigh)) {
    // The type is used directly as index and level: Mid (2) starts with stones[2] at level 2,
    // three level-ups below the top.
    currentStone = entry(stones, k);
    if (crackedStone) crackedStone->set_active(false);
    if (currentStone) currentStone->set_active(true);
    level = k;
    hitParticle = entry(hitParticleList, k);
    explodeParticle = entry(explodeParticleList, k);
    if (UIelements) UIelements->set_active(true);
    // These types have no lock phase. The empty list lets the first accepted hit count as
    // experience, and the zeros also go into what SaveParameters writes.
    Data.stoneFallThresHold = 0;
    Data.stoneLockLimit = 0;
    fallableObjectsList.clear();
  } else {
    report(self, "Data.stoneType", "expected a type from 0 to 4, got " + std::to_string(k));
  }
}

// The table counts as a whole: one entry of 0 or below, or a wrong length, gives 0 for every
// level. AddXp takes 0 as the sign to stop before adding experience.
float StoneStack::Durability() {
  const auto& table = Main::require(CORE::DATA, "DATA").stoneDurability;
  bool whole = int(table.size()) == kStoneLevels &&
               std::all_of(table.begin(), table.end(), [](float d) { return d > 0; });
  if (whole) return table[std::size_t(std::clamp(level, 0, kStoneLevels - 1))];
  // AddXp can ask several times a second, so the flag keeps the log to one entry per stack.
  if (!durabilityFaultLogged_) {
    durabilityFaultLogged_ = true;
    report(object(), "GameData.stoneDurability", "expected 6 entries above 0; the stack gains no experience");
  }
  return 0;
}

// A hit that comes too early is lost whole, its xp is not saved up. An accepted one gives feedback
// first, then works on the lock pieces, and reaches the experience bar when none are left.
void StoneStack::AddXp(float xp) {
  if (timer < kHitInterval) return;
  play_rigid();
  timer = 0;
  engine::Engine& e = *engine();
  auto& tw = engine::tweens(e);

  // Stopping the model's tweens during a level-up would also stop the grow tween whose completion
  // runs LevelChange; the model would not swap and animations_ would not come back down. Hence the
  // isAnimation test.
  if (!isAnimation && currentStone && currentStone->parent()) {
    tw.stop(*currentStone);
    Object& holder = *currentStone->parent();
    // The holder's resting scale is taken to be one. Resetting it before and after the punch keeps
    // a leftover offset from building up over many hits.
    holder.set_local_scale(Vec3::one());
    engine::Ref<Object> target = &holder;
    tw.punch_scale(holder, {0.1f, 0.1f, 0.1f}, kPunchSeconds, 10, 1).on_complete([target] {
      if (target) target->set_local_scale(Vec3::one());
    });
  }
  SpawnEffect(hitParticle);

  numberOfHit += xp;
  // The amount must exceed the threshold, and the surplus is dropped. With a threshold of 10 and
  // hits of 5, the sums 5 and 10 do nothing, 15 frees a piece and counting restarts at 0. One hit
  // frees at most one piece.
  if (Data.stoneType == StoneType::VeryLow && !fallableObjectsList.empty() &&
      numberOfHit > Data.stoneFallThresHold) {
    numberOfHit = 0;
    DropLockPiece();
  }
  // Hits on a locked stack earn no experience, except the one that frees the last piece: the list
  // is empty by then, so that hit goes on to the bar.
  if (!fallableObjectsList.empty()) return;

  // Runs on the first hit that finds the stack unlocked; isEnter keeps later hits from wiping the
  // experience gathered since.
  if (Data.stoneType == StoneType::VeryLow && !isEnter) {
    isEnter = true;
    if (crackedStone) crackedStone->set_active(false);
    if (currentStone) currentStone->set_active(true);
    currentXP = 0;
    level = 0;
  }
  if (crackedStone) crackedStone->set_active(false);
  if (currentStone) currentStone->set_active(true);
  // Ends the previous fill first, so that two tweens do not pull the bar towards different values.
  if (imageFillAmaount) tw.stop(*imageFillAmaount);
  if (UIelements) UIelements->set_active(true);

  float durability = Durability();
  if (durability <= 0) return;
  currentXP += xp;
  if (imageFillAmaount)
    engine::tween_fill_amount(tw, *imageFillAmaount, currentXP / durability, kFillSeconds);
  // With a positive durability this runs at most once: the experience is 0 after a level-up.
  while (durability > 0 && currentXP >= durability) {
    // Surplus experience is not carried over: with a durability of 10, 8 + 5 = 13 leaves 0 in the
    // next level, not 3.
    LevelUp();
    durability = Durability();
  }
}

// Needs a non-empty list. The entry is removed before the null test, so a piece that no longer
// exists uses up one drop instead of blocking the ones behind it.
void StoneStack::DropLockPiece() {
  Object* piece = fallableObjectsList.front().get();
  fallableObjectsList.erase(fallableObjectsList.begin());
  if (!piece) return;
  // A kinematic body ignores forces, so this has to come before add_force.
  if (auto* body = piece->get_component<engine::Rigidbody>()) body->set_kinematic(false);
  piece->set_parent(nullptr, true);
  if (auto* body = piece->get_component<engine::Rigidbody>())
    body->add_force(kLockPieceForce, engine::ForceMode::Force);
}

// `level` rises at once, the model later. Each call adds one to animations_, and its LevelChange
// must take that one off again, either directly or when the settle tween ends. Two level-ups 0.2 s
// apart raise the count to 2, and isAnimation stays true until both have settled.
void StoneStack::LevelUp() {
  auto& tw = engine::tweens(*engine());
  // At level 5 a full bar keeps the level and plays the same animation again with the same model.
  level = std::clamp(level + 1, 0, kStoneLevels - 1);
  if (imageFillAmaount) imageFillAmaount->set_fill_amount(0);
  isAnimation = true;
  ++animations_;
  currentXP = 0;
  if (imageFillAmaount) tw.stop(*imageFillAmaount);
  invoke([this] { ExplodeParticle(); }, kExplodeDelay);
  // With no model there is no tween to wait for; calling LevelChange directly keeps the count
  // balanced.
  if (!currentStone) return LevelChange();
  tw.scale(*currentStone, 5.6f, kGrowSeconds).set_ease(engine::Ease::OutBack).on_complete([this] {
    LevelChange();
  });
}

void StoneStack::LevelChange() {
  // The grow tween belongs to this stack's model, so the stack is alive when this runs.
  Vec3 scale = Vec3::one();
  if (currentStone) {
    currentStone->set_active(false);
    // The new model takes over the size the old one reached, normally 5.6, and settles to 4 from
    // there, so the swap shows no jump in size.
    scale = currentStone->local_scale();
  }
  // Uses `level` as it is now, not as it was when the tween began, so overlapping level-ups both
  // lead to the newest model.
  currentStone = entry(stones, level);
  hitParticle = entry(hitParticleList, level);
  explodeParticle = entry(explodeParticleList, level);
  // No settle tween will run here, so the count is lowered at once; otherwise isAnimation would
  // stay true and later hits would no longer punch the stone.
  if (!currentStone) {
    isAnimation = --animations_ > 0;
    return;
  }
  Object& model = *currentStone;
  model.set_local_scale(scale);
  // A stack collected while it grew has handed its stone over; it shows nothing more.
  if (!isStoneCollected) model.set_active(true);
  auto& tw = engine::tweens(*engine());
  // Beyond360 makes this a full turn; by the shortest way, -360 degrees would be no turn at all.
  tw.rotate(model, {0, -360, 0}, kSpinSeconds, engine::RotateMode::Beyond360, engine::Space::Local);
  engine::Ref<StoneStack> self = this;
  tw.scale(model, 4, kSettleSeconds).set_ease(engine::Ease::OutExpo).on_complete([self] {
    // Only the last running level-up ends the animation; an earlier one ending must not let a hit
    // stop the tweens of a level change still to come.
    if (self) self->isAnimation = --self->animations_ > 0;
  });
}

// explodeParticle is read when the delay ends, not when LevelUp asks for the effect.
void StoneStack::ExplodeParticle() { SpawnEffect(explodeParticle); }

void StoneStack::SpawnEffect(const engine::Ref<Object>& effect) {
  if (!effect) return;
  auto& pool = engine()->service<engine::Pool>();
  Object& copy = pool.spawn(*effect, &object());
  // Pooled copies are used again, so position, rotation and playback are set on every spawn.
  copy.set_local_position(kEffectPosition);
  copy.set_local_rotation(engine::Quat::euler(kEffectTiltX, 0, 0));
  if (auto* ps = copy.get_component<engine::ParticleSystem>()) ps->play();
  pool.despawn(copy, kEffectSeconds);
}

// Projects the stack onto the hand's path and measures from that point. A hand going from z 8.5 to
// 11.5 past a stack at z 10 is 1.5 away at both ends, but t = 1.5 × 3 / 9 = 0.5 puts the nearest
// point at z 10, a hit.
bool StoneStack::ReachedBy(Vec3 from, Vec3 to) const {
  // The point of this frame's stretch of the hand's path nearest to the stack.
  const Vec3 stack = object().position();
  const Vec3 path = to - from;
  const float length2 = engine::dot(path, path);
  // A hand that did not move gives a path of length 0; t = 1 avoids the division and leaves a
  // plain distance test.
  float t = length2 > 0 ? std::clamp(engine::dot(stack - from, path) / length2, 0.0f, 1.0f) : 1.0f;
  const Vec3 hand = from + path * t;
  // Both tests are strict, so a stack exactly 1 unit away is not taken. The z test would begin to
  // matter if kReach were raised above 1.
  return stack.z < hand.z + 1 && engine::distance(stack, hand) < kReach;
}

void StoneStack::on_update() {
  timer += time().delta_time;
  if (isStoneCollected) return;
  Main::IHand* hand = CORE::HAND.get();
  if (!hand) return;
  const Vec3 now = hand->HandObject().position();
  // The first frame has no earlier position, so it tests a single point instead of a stretch
  // starting where the hand never was.
  const Vec3 from = hasLastHand_ ? lastHand_ : now;
  lastHand_ = now;
  hasLastHand_ = true;
  if (ReachedBy(from, now)) GiveStoneHand();
}

void StoneStack::GiveStoneHand() {
  engine::Engine& e = *engine();
  auto& tw = engine::tweens(e);
  auto shrink = [&] { tw.scale(object(), 0, kShrinkSeconds); };
  if (isStoneCollected) return shrink();
  // Set before anything can return, so the stack is used up even if no hand, model or fitting slot
  // is found. LevelChange reads it too.
  isStoneCollected = true;

  Main::IHand* hand = CORE::HAND.get();
  if (!hand || !currentStone) return shrink();
  const bool censor = Main::require(CORE::DATA, "DATA").IsLightingHandCensor();
  auto& pool = e.service<engine::Pool>();

  // Makes the hand stone for `slot` and starts its flight; `replaced` is the stone it takes the place of.
  auto make_hand_stone = [&](Object& slot, Object* replaced) -> Object& {
    Object& model = *currentStone;
    // Starts at the model's world pose, so the flight begins where the stone stood; the zero scale
    // below lets it grow on the way.
    Object& copy = e.instantiate(model, model.position(), model.rotation());
    strip_physics(e, copy);
    copy.set_local_scale({0, 0, 0});
    hand->AddStone(copy, level);
    Object* effect = particle ? &pool.spawn(*particle, &slot) : nullptr;
    model.set_active(false);
    if (UIelements) UIelements->set_active(false);
    copy.set_tag(Main::Tags::kUntagged);
    copy.set_active(true);
    hand->CameraShake(0.5f);
    // Parented before the tweens start, because their targets are in the slot's local space.
    copy.set_parent(&slot, true);

    const bool first_hand = hand->HandIndex() < 1;
    Placement to =
        first_hand
            ? Placement{{0.232f, 1.104f, -0.163f}, {0, 180, 0}, 1, engine::RotateMode::Shortest}
            : Placement{
                  {-0.001f, 0.039f, -0.138f}, {13.4f, -190.66f, 0}, 0.77f, engine::RotateMode::Shortest};
    // On later hands the new stone takes over the exact pose of the one it replaces, but keeps the
    // scale 0.77. The first hand uses its fixed pose in both cases.
    if (!first_hand && replaced) {
      to.position = replaced->local_position();
      to.euler = replaced->local_euler_angles();
    }
    tw.jump(copy, to.position, 0.35f, 1, kFlySeconds, engine::Space::Local);
    tw.rotate(copy, to.euler, kFlySeconds, to.mode, engine::Space::Local);
    tw.scale(copy, to.scale, kSlotScaleSeconds);
    if (effect) {
      effect->set_local_position(first_hand ? Vec3{0.239f, 1.098f, -0.199f} : Vec3{0, 0, -0.3f});
      effect->set_local_rotation(engine::Quat::euler(first_hand ? -106.901f : -180.0f, 0, 0));
      pool.despawn(*effect, kEffectSeconds);
    }
    if (first_hand || !replaced) play_rigid();
    if (slot.name() == "KingSlot") tw.scale(copy, {2, 1.5f, 1.5f}, kSlotScaleSeconds);
    return copy;
  };

  // A stack with lock pieces still on goes to the replace path even when slots are free. Its level
  // is still 0, which beats no stone there, so it gives nothing and just shrinks.
  if (fallableObjectsList.empty() && hand->StoneCount() < hand->StoneSlots().size()) {
    // The slot path: the first empty slot.
    Object* slot = nullptr;
    for (auto& s : hand->StoneSlots())
      if (s && s->child_count() == 0) {
        slot = s.get();
        break;
      }
    if (slot) {
      Object& stone = make_hand_stone(*slot, nullptr);
      if (censor) {
        hand->FixStoneColor(stone);
        for (std::size_t i = 0; i < hand->StoneCount(); ++i)
          if (Object* s = hand->StoneObject(i)) hand->FixStoneColor(*s);
      }
    }
  } else {
    // The replace path: only a strictly stronger stone takes the place of the earliest weakest one.
    std::optional<int> lowest;
    // For hand levels 3, 1, 1 the lowest is 1: a level 2 stack replaces the stone at index 1, a
    // level 1 stack replaces none. Missing stones are skipped.
    for (std::size_t i = 0; i < hand->StoneCount(); ++i)
      if (hand->StoneObject(i)) lowest = std::min(lowest.value_or(hand->StoneLevel(i)), hand->StoneLevel(i));
    std::optional<std::size_t> index;
    if (lowest && level > *lowest)
      for (std::size_t i = 0; i < hand->StoneCount() && !index; ++i)
        if (Object* s = hand->StoneObject(i); s && hand->StoneLevel(i) == *lowest && s->parent()) index = i;
    if (index) {
      Object& old = *hand->StoneObject(*index);
      // The old stone must still sit in its slot here, since its parent and local pose decide
      // where the new one lands. It is detached and dropped afterwards.
      Object& stone = make_hand_stone(*old.parent(), &old);
      play_rigid();
      Vec3 p = old.position();
      old.set_parent(nullptr, true);
      tw.jump(old, {p.x, 0, p.z}, 0.3f, 1, kDropSeconds, engine::Space::World);
      // The index was found before make_hand_stone called AddStone, so this relies on AddStone
      // leaving the places of earlier stones unchanged.
      hand->RemoveStone(*index);
      if (censor) hand->FixStoneColor(stone);
    }
  }
  // Power follows the stones whatever the switch says, and in continuous fire the new stone's beam
  // lights at once (FixColor, which does both, only runs when the stones recolour the beams).
  hand->CalculatePower();
  if (!censor) hand->KeepContinuousFire();
  shrink();
}

}  // namespace Ravelio
