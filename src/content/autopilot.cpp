#include "content/autopilot.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "content/finish_estimate.hpp"
#include "content/game_flow.hpp"
#include "content/hand_rig.hpp"
#include "core/core.hpp"
#include "core/game_data.hpp"
#include "core/level_manager.hpp"
#include "core/tags.hpp"
#include "finish/finish_capsule.hpp"
#include "finish/finish_slot.hpp"
#include "finish/money.hpp"
#include "finish/stone_stack.hpp"
#include "platform/camera.hpp"
#include "platform/input.hpp"
#include "platform/physics.hpp"
#include "platform/ui.hpp"
#include "player/hand_controller.hpp"
#include "player/player_controller_sm.hpp"
#include "progression/upgrade_button.hpp"
#include "track/battery_controller.hpp"
#include "track/multiplier_gate.hpp"
#include "track/obstacle_controller.hpp"

namespace Ravelio::Content {

namespace {
using Main::CORE;
using Main::GameStates;
using PlayerController::PlayerControllerSM;

constexpr int kFinger = 1;
constexpr float kLookAhead = 16;     // world units of track weighed ahead of the hand
constexpr float kObstacleAhead = 7;  // obstacles closer than this ahead are kept clear of
// The hand settles on its capsule column this far before the first row: late enough to pass the
// last gates before the finish line, early enough to reach the column's middle.
constexpr float kFinishAhead = 4;
constexpr float kObstacleMargin = 0.35f;
constexpr float kHandHalfWidth = 0.5f;
constexpr float kLateralSpeed = 5;  // world units per second the pilot steers at most
constexpr float kLaneStep = 0.25f;
constexpr float kLateSeconds = 1;                // how late the late player reacts...
constexpr float kLateSlowdown = 0.5f;            // ...and how much slower it steers
constexpr float kCapsuleColumns[] = {-2, 0, 2};  // the middles of the finish rows' capsules

// The lateral extent of an object: its volumes (a gate's sit on its parts), else its position ± half a
// unit.
bool Extent(const engine::Object& o, float& lo, float& hi) {
  bool found = false;
  for (const auto* c : o.get_components_in_children<engine::Collider>()) {
    if (!c->enabled()) continue;
    const engine::Bounds b = c->bounds();
    lo = found ? std::min(lo, b.min().x) : b.min().x;
    hi = found ? std::max(hi, b.max().x) : b.max().x;
    found = true;
  }
  if (found) return true;
  lo = o.position().x - 0.5f;
  hi = o.position().x + 0.5f;
  return true;
}

// How much a gate is worth running through: good numbers are worth more the larger they are.
float GateWorth(const Gameplay::Gate::MultiplierGate& gate) {
  using Gameplay::Gate::PowerType;
  if (gate.Data.isLock) return -6;
  switch (gate.Data.Type) {
    // A faster weapon breaks the finish rows sooner than a longer beam gives time to: fire rate first.
    case PowerType::FIRERATE:
      return gate.Data.FireRate >= 0 ? 4 + gate.Data.FireRate * 0.15f : -8;
    case PowerType::RANGE:
      return gate.Data.Range >= 0 ? 2 + gate.Data.Range * 0.03f : -8;
    case PowerType::MULTIDAMAGE:
      return 5;
  }
  return 0;
}
}  // namespace

const char* PilotActionName(PilotAction::Kind kind) {
  switch (kind) {
    case PilotAction::Kind::TouchDown:
      return "down";
    case PilotAction::Kind::TouchMove:
      return "move";
    case PilotAction::Kind::TouchUp:
      return "up";
    case PilotAction::Kind::Click:
      return "click";
  }
  return "?";
}

bool PilotActionKind(const std::string& name, PilotAction::Kind& kind) {
  for (auto k : {PilotAction::Kind::TouchDown, PilotAction::Kind::TouchMove, PilotAction::Kind::TouchUp,
                 PilotAction::Kind::Click})
    if (name == PilotActionName(k)) {
      kind = k;
      return true;
    }
  return false;
}

std::string ObjectPath(const engine::Object& object) {
  std::string path = object.name();
  for (const engine::Object* p = object.parent(); p; p = p->parent()) path = p->name() + "/" + path;
  return path;
}

engine::Object* FindObjectPath(engine::Engine& e, const std::string& path) {
  const auto slash = path.find('/');
  engine::Object* root = e.find(path.substr(0, slash));
  if (!root || slash == std::string::npos) return root;
  return root->find(path.substr(slash + 1));
}

bool Apply(engine::Engine& e, const PilotAction& a) {
  auto& input = e.service<engine::Input>();
  switch (a.kind) {
    case PilotAction::Kind::TouchDown:
      input.touch_down(kFinger, a.position);
      return true;
    case PilotAction::Kind::TouchMove:
      input.touch_move(kFinger, a.position);
      return true;
    case PilotAction::Kind::TouchUp:
      input.touch_up(kFinger);
      return true;
    case PilotAction::Kind::Click: {
      engine::Object* o = FindObjectPath(e, a.target);
      auto* button = o ? o->get_component<engine::Button>() : nullptr;
      return button && button->is_interactable() && button->click();
    }
  }
  return false;
}

Autopilot::Autopilot(std::uint64_t seed, PilotStyle style) : style_(style), random_(seed) {}

int Autopilot::Pause(int lo, int hi) {
  return lo + static_cast<int>(random_() % static_cast<std::uint64_t>(hi - lo + 1));
}

void Autopilot::Gather(engine::Engine& e) {
  gates_.clear();
  stacks_.clear();
  evolves_.clear();
  stations_.clear();
  money_.clear();
  obstacles_.clear();
  capsules_.clear();
  for (auto* g : e.find_all<Gameplay::Gate::MultiplierGate>()) gates_.emplace_back(*g);
  for (auto* s : e.find_all<StoneStack>()) stacks_.emplace_back(*s);
  for (auto* h : e.find_all<HandController>()) evolves_.emplace_back(*h);
  for (auto* b : e.find_all<BatteryController>()) stations_.emplace_back(*b);
  for (auto* m : e.find_all<Money>())
    if (m->object().compare_tag(Main::Tags::kMoney)) money_.emplace_back(*m);
  for (auto* c : e.find_all<engine::Collider>())
    if (c->object().compare_tag(Main::Tags::kObstacle)) obstacles_.emplace_back(*c);
  for (auto* c : e.find_all<FinishCapsule>())
    if (const auto* row = c->object().get_component_in_parent<FinishSlot>())
      capsules_.push_back({engine::Ref<engine::Component>(*c), row->slotId});
  ahead_.reserve(gates_.size() + stacks_.size() + evolves_.size() + stations_.size() + money_.size() +
                 obstacles_.size());
}

void Autopilot::Decide(engine::Engine& e, std::vector<PilotAction>& out) {
  if (!CORE::DATA || !CORE::LEVELMANAGER) return;
  if (scene_.get() != static_cast<engine::Component*>(CORE::LEVELMANAGER.get())) {
    // A new scene: its level is built by now (the first frame has run before the first decision).
    scene_ = engine::Ref<engine::Component>(*CORE::LEVELMANAGER);
    down_ = false;
    wait_ = Pause(15, 40);
    aimOffset_ = static_cast<float>(static_cast<int>(random_() % 41) - 20) * 0.01f;
    lateAims_.clear();
    randomLeft_ = 0;
    inFinish_ = false;
    Gather(e);
  }
  if (wait_ > 0) {
    --wait_;
    return;
  }
  switch (CORE::DATA->GameState()) {
    case GameStates::PreGame:
      BeforeStart(e, out);
      break;
    case GameStates::Tutorial:
    case GameStates::OnGame:
      Steer(e, out);
      break;
    case GameStates::Win:
    case GameStates::Fail:
      AfterEnd(e, out);
      break;
  }
}

void Autopilot::BeforeStart(engine::Engine& e, std::vector<PilotAction>& out) {
  // The cheapest upgrade the purse allows, one press a frame.
  Tools::UpgradeSystem::UpgradeButton* cheapest = nullptr;
  long best = 0;
  for (auto* b : e.find_all<Tools::UpgradeSystem::UpgradeButton>()) {
    if (!b->button || !b->button->is_interactable() || !b->moneyText) continue;
    const long price = std::strtol(b->moneyText->text().c_str(), nullptr, 10);
    if (!cheapest || price < best) cheapest = b, best = price;
  }
  if (cheapest && style_.buys) {
    out.push_back({PilotAction::Kind::Click, {}, ObjectPath(cheapest->button->object())});
    wait_ = Pause(2, 6);
    return;
  }
  const engine::Vec2 screen = e.service<engine::Screen>().size();
  finger_ = {screen.x * 0.5f + float(Pause(-40, 40)), screen.y * 0.5f + float(Pause(-60, 60))};
  out.push_back({PilotAction::Kind::TouchDown, finger_, {}});
  down_ = true;
}

void Autopilot::Steer(engine::Engine& e, std::vector<PilotAction>& out) {
  PlayerControllerSM* hand = PlayerControllerSM::instance.get();
  if (!hand || hand->CurrentStateName() != "Move") return;
  const engine::Vec2 screen = e.service<engine::Screen>().size();
  if (style_.steering == PilotStyle::Steering::None) return;  // the first touch was all
  if (!down_) {
    finger_ = {screen.x * 0.5f, screen.y * 0.5f};
    out.push_back({PilotAction::Kind::TouchDown, finger_, {}});
    down_ = true;
    return;
  }
  // The finger's move becomes the hand's in this frame: x += pixels / screen width × sensitivity.
  const float dt = e.time().delta_time > 0 ? e.time().delta_time : 1.0f / 60;
  const float perPixel = hand->sensivity / std::max(screen.x, 1.0f);
  if (perPixel <= 0) return;
  const float x = hand->object().local_position().x;
  const float lateral = kLateralSpeed * (style_.steering == PilotStyle::Steering::Late ? kLateSlowdown : 1);
  float dx = std::clamp(TargetX(e) - x, -lateral * dt, lateral * dt);
  if (std::abs(dx) < 0.01f) return;
  const float pixels = std::round(dx / perPixel);
  if (pixels == 0) return;
  const float next = finger_.x + pixels;
  if (next < 0 || next > screen.x) {
    // Out of room on the screen: lift and touch again in the middle, as a player would.
    out.push_back({PilotAction::Kind::TouchUp, {}, {}});
    down_ = false;
    return;
  }
  finger_.x = next;
  out.push_back({PilotAction::Kind::TouchMove, finger_, {}});
}

float Autopilot::TargetX(engine::Engine& e) {
  const PlayerControllerSM& hand = *PlayerControllerSM::instance;
  const float minX = hand.minSwipeClamp, maxX = hand.maxSwipeClamp;
  const float x = hand.object().local_position().x;
  using Steering = PilotStyle::Steering;
  switch (style_.steering) {
    case Steering::None:
      return x;
    case Steering::Lane:
      return std::clamp(style_.lane, minX, maxX);
    case Steering::Random:
      if (randomLeft_-- <= 0) {
        randomLeft_ = Pause(30, 90);
        randomAim_ = minX + (maxX - minX) * static_cast<float>(Pause(0, 1000)) / 1000.0f;
      }
      return randomAim_;
    case Steering::Seek:
      return BestX(true);
    case Steering::Late: {
      const float dt = e.time().delta_time > 0 ? e.time().delta_time : 1.0f / 60;
      lateAims_.push_back(FinishX() > -1e8f ? FinishX() : BestX(false));
      const auto keep = static_cast<std::size_t>(std::max(1.0f, std::round(kLateSeconds / dt)));
      if (lateAims_.size() > keep) lateAims_.erase(lateAims_.begin());
      return lateAims_.front();
    }
    case Steering::Best:
      break;
  }
  const float column = FinishX();
  return column > -1e8f ? column : BestX(false);
}

float Autopilot::FinishX() {
  // Behind the finish line a hand on the middle of one capsule has only that capsule to break, so it
  // keeps to the column it came in at; a hand between two would have to break both.
  const PlayerControllerSM& hand = *PlayerControllerSM::instance;
  const engine::Vec3 at = hand.object().position();
  // It settles on its column once nothing but money stands before the finish any more (the beams
  // reach the first rows from afar, and a hand on a seam would split them), at the latest just before
  // the first row.
  bool ahead = false;
  float first = 1e9f;
  for (const auto& c : capsules_) {
    const auto* capsule = static_cast<const FinishCapsule*>(c.capsule.get());
    if (!capsule || capsule->isExplode || !capsule->object().active_in_hierarchy()) continue;
    const float z = capsule->object().position().z;
    if (z >= at.z - 0.5f) first = std::min(first, z);
    if (z >= at.z - 0.5f && z <= at.z + kFinishAhead) ahead = true;
  }
  if (!ahead && !inFinish_ && first < 1e9f) {
    bool track = false;
    auto before = [&](const auto& list) {
      for (const auto& r : list)
        if (const engine::Component* c = r.get(); c && c->object().active_in_hierarchy()) {
          const float z = c->object().position().z;
          if (z > at.z - 1 && z < first) track = true;
        }
    };
    before(gates_);
    before(stacks_);
    before(evolves_);
    before(stations_);
    before(obstacles_);
    ahead = !track;
  }
  if (!ahead) return inFinish_ ? column_ : -1e9f;
  if (!inFinish_) {
    inFinish_ = true;
    column_ = kCapsuleColumns[0];
    for (float c : kCapsuleColumns)
      if (std::abs(c - at.x) < std::abs(column_ - at.x)) column_ = c;
    column_ = std::clamp(column_, hand.minSwipeClamp, hand.maxSwipeClamp);
  }
  return column_;
}

float Autopilot::BestX(bool seek) const {
  const PlayerControllerSM& hand = *PlayerControllerSM::instance;
  const engine::Vec3 at = hand.object().position();
  const float minX = hand.minSwipeClamp, maxX = hand.maxSwipeClamp;
  const float speed = std::max(hand.moveSpeed, 0.5f);

  // On the track: what lies ahead, each with its extent, its effect on the hand and (for the seeker)
  // its worth...
  ahead_.clear();
  auto add = [&](const engine::Component* c, Ahead a, float pad) {
    if (!c || !c->object().active_in_hierarchy()) return;
    const engine::Object& o = c->object();
    a.dz = o.position().z - at.z;
    if (a.dz < -1 || a.dz > (a.kind == Ahead::Kind::Obstacle ? kObstacleAhead : kLookAhead)) return;
    Extent(o, a.lo, a.hi);
    a.lo -= pad;
    a.hi += pad;
    // Level with the hand: what it overlaps now it has met already; what lies beside it, it still may.
    if (a.dz < 0.2f && a.kind != Ahead::Kind::Obstacle && at.x + kHandHalfWidth >= a.lo &&
        at.x - kHandHalfWidth <= a.hi)
      return;
    ahead_.push_back(a);
  };
  using Gameplay::Gate::PowerType;
  for (const auto& g : gates_) {
    const auto* gate = static_cast<const Gameplay::Gate::MultiplierGate*>(g.get());
    if (!gate) continue;
    Ahead a{};
    a.kind = Ahead::Kind::Gate;
    a.type = static_cast<int>(gate->Data.Type);
    a.value = gate->Data.Type == PowerType::FIRERATE ? gate->Data.FireRate
              : gate->Data.Type == PowerType::RANGE  ? gate->Data.Range
                                                     : (gate->Data.isLock ? 0.0f : 1.0f);
    a.worth = seek ? -GateWorth(*gate) : GateWorth(*gate);
    add(gate, a, 0);
  }
  if (seek) {
    for (const auto& o : obstacles_) add(o.get(), {0, 0, 0, 30, Ahead::Kind::Obstacle, 0, 0}, 0);
  } else {
    for (const auto& s : stacks_) {
      // The hand collects it when its middle passes within a unit of the stack's (kept to 0.8 here for
      // the aim's offset); the lanes below count what a hand's width overlaps, so the extent is narrowed
      // by half a hand on each side.
      const auto* stack = static_cast<const StoneStack*>(s.get());
      if (!stack || stack->isStoneCollected || !stack->object().active_in_hierarchy()) continue;
      const float x = stack->object().position().x, dz = stack->object().position().z - at.z;
      if (dz >= 0.2f && dz <= kLookAhead)
        ahead_.push_back({x - StoneStack::kReach * 0.8f + kHandHalfWidth,
                          x + StoneStack::kReach * 0.8f - kHandHalfWidth, dz, 0, Ahead::Kind::Stack, 0,
                          float(stack->level)});
    }
    for (const auto& h : evolves_) {
      const auto* gate = static_cast<const HandController*>(h.get());
      if (gate && gate->isCanCollectable)
        add(gate, {0, 0, 0, 0, Ahead::Kind::Evolve, 0, float(gate->level)}, 0);
    }
    if (!evolves_.empty())
      for (const auto& b : stations_) add(b.get(), {0, 0, 0, 0, Ahead::Kind::Station, 0, 0}, 0);
    for (const auto& m : money_) add(m.get(), {0, 0, 0, 0, Ahead::Kind::Money, 0, 0}, 0);
    for (const auto& o : obstacles_) add(o.get(), {0, 0, 0, 0, Ahead::Kind::Obstacle, 0, 0}, kObstacleMargin);
  }

  // ...then, for the best player, the path through them that makes the hand strongest for the finish;
  // for the seeker, the lane worth most over them.
  if (!seek) return std::clamp(PathX(hand, at.x, minX, maxX, speed) + aimOffset_, minX, maxX);
  float bestX = at.x, bestScore = -1e9f;
  for (float x = minX; x <= maxX + 1e-3f; x += kLaneStep) {
    float score = -std::abs(x - at.x) * 0.3f;  // keep still rather than wander
    for (const Ahead& a : ahead_) {
      if (x + kHandHalfWidth < a.lo || x - kHandHalfWidth > a.hi) continue;
      if (a.kind == Ahead::Kind::Obstacle) {
        score += a.worth;
        continue;
      }
      // Too far aside to reach before it comes: it counts for nothing.
      if (std::abs(x - at.x) > kLateralSpeed * (a.dz / speed) + 0.5f) continue;
      score += a.worth / (1 + a.dz * 0.15f);
    }
    if (score > bestScore) bestScore = score, bestX = x;
  }
  return std::clamp(bestX + aimOffset_, minX, maxX);
}

namespace {

// The hand as a plan sees it: its weapon, its stones and slots, and the small things that count
// beside the finish row (money, knocks), in rows.
struct PlanHand {
  HandValues weapon;
  std::array<int, 8> stones{};  // stone levels; -1 for an empty slot
  int slots = 0;
  int handLevel = 0;
  float extra = 0;

  [[nodiscard]] float Score() const { return EstimateFinishRow(weapon) + extra; }
  void AddStone(int level) {
    int* weakest = nullptr;
    for (int i = 0; i < slots; ++i) {
      if (stones[std::size_t(i)] < 0) {
        stones[std::size_t(i)] = level;
        return Repower();
      }
      if (!weakest || stones[std::size_t(i)] < *weakest) weakest = &stones[std::size_t(i)];
    }
    if (weakest && level > *weakest) *weakest = level;  // a stronger stone takes the weakest's place
    Repower();
  }
  void Repower() {
    weapon.power = 0;
    for (int i = 0; i < slots; ++i)
      if (stones[std::size_t(i)] >= 0) weapon.power += float(stones[std::size_t(i)] + 1);
  }
};

constexpr float kMoneyRows = 0.02f;    // a pick-up buys upgrades later, but the row comes first
constexpr float kStationRows = 0.1f;   // shooting a station charges the hand-evolve gate ahead
constexpr float kObstacleRows = 0.5f;  // a knock costs a second and a half and shakes the view
constexpr float kMoveRows = 0.002f;    // per unit steered: keeps the hand still between equal paths

}  // namespace

float Autopilot::PathX(const PlayerControllerSM& hand, float x0, float minX, float maxX, float speed) const {
  // What lies ahead, nearest first, in stages of what comes within half a unit of each other. A path
  // picks a lane at every stage, moving at most kLateralSpeed sideways in the time between stages, and
  // changes the hand by what it overlaps there: the gates' numbers, the stacks' stones, a collectable
  // hand-evolve gate's model. The answer is the lane of the first stage on the path whose hand would
  // reach the furthest finish row. Every lane keeps the best hand that can arrive there, a choice
  // that is exact while the gates' effects add up in the same direction.
  std::vector<const Ahead*> order;
  order.reserve(ahead_.size());
  for (const Ahead& a : ahead_) order.push_back(&a);
  std::sort(order.begin(), order.end(), [](const Ahead* a, const Ahead* b) { return a->dz < b->dz; });
  if (order.empty()) return x0;

  PlanHand now;
  now.weapon = {hand.power, hand.fireRate, hand.fireRange, hand.isMultiShoot};
  now.handLevel = hand.currentHandIndex;
  now.slots = std::min<int>(static_cast<int>(hand.StoneSlots().size()), int(now.stones.size()));
  now.stones.fill(-1);
  for (std::size_t i = 0; i < hand.StoneCount() && int(i) < now.slots; ++i)
    now.stones[i] = hand.StoneLevel(i);

  const int lanes = static_cast<int>(std::round((maxX - minX) / kLaneStep)) + 1;
  const auto laneX = [&](int l) { return minX + static_cast<float>(l) * kLaneStep; };
  struct Cell {
    PlanHand hand;
    float score = -1e9f;
    int first = -1;  // the lane of the path's first stage
  };
  std::vector<Cell> best(static_cast<std::size_t>(lanes)), next(best.size());
  using Gameplay::Gate::PowerType;
  // The hand at lane x after what it overlaps in [i, end): of side-by-side gates only one gives its value
  // (the first entered turns the others solid), so the plan counts the worse one.
  auto pass = [&](PlanHand h, float x, std::size_t i, std::size_t end) {
    const Ahead* gate = nullptr;
    float gateScore = 0;
    for (std::size_t k = i; k < end; ++k) {
      const Ahead& a = *order[k];
      if (x + kHandHalfWidth < a.lo || x - kHandHalfWidth > a.hi) continue;
      switch (a.kind) {
        case Ahead::Kind::Gate: {
          PlanHand t = h;
          if (a.type == int(PowerType::FIRERATE))
            t.weapon.fireRate =
                std::clamp(t.weapon.fireRate - a.value / 90.0f, PlayerControllerSM::kMinFireRate,
                           PlayerControllerSM::kMaxFireRate);
          else if (a.type == int(PowerType::RANGE))
            t.weapon.fireRange =
                std::clamp(t.weapon.fireRange + a.value / 100.0f, PlayerControllerSM::kMinFireRange,
                           PlayerControllerSM::kMaxFireRange);
          else if (a.type == int(PowerType::MULTIDAMAGE))
            t.weapon.multiShot = a.value > 0;
          const float score = t.Score();
          if (!gate || score < gateScore) gate = &a, gateScore = score, h.weapon = t.weapon;
          break;
        }
        case Ahead::Kind::Stack:
          h.AddStone(static_cast<int>(a.value));
          break;
        case Ahead::Kind::Evolve: {
          const int level = static_cast<int>(a.value);
          if (level > h.handLevel && level < kHandModelCount) {
            h.handLevel = level;
            h.slots = std::min<int>(kHandSlotCounts[level], int(h.stones.size()));
          }
          break;
        }
        case Ahead::Kind::Station:
          h.extra += kStationRows;
          break;
        case Ahead::Kind::Money:
          h.extra += kMoneyRows;
          break;
        case Ahead::Kind::Obstacle:
          h.extra -= kObstacleRows;
          break;
      }
    }
    return h;
  };

  float lastDz = 0;
  bool started = false;
  for (std::size_t i = 0; i < order.size();) {
    const float dz = std::max(order[i]->dz, 0.0f);
    std::size_t end = i;
    while (end < order.size() && order[end]->dz <= dz + 0.5f) ++end;
    const float reach = kLateralSpeed * (dz - lastDz) / speed + kLaneStep;
    for (int l = 0; l < lanes; ++l) {
      const float x = laneX(l);
      Cell& cell = next[static_cast<std::size_t>(l)];
      cell = Cell{};
      auto consider = [&](const PlanHand& from, float moved, int first) {
        PlanHand h = pass(from, x, i, end);
        h.extra -= kMoveRows * moved;
        const float score = h.Score();
        if (score > cell.score) cell = {h, score, first};
      };
      if (!started) {
        if (std::abs(x - x0) <= reach) consider(now, std::abs(x - x0), l);
      } else {
        for (int p = 0; p < lanes; ++p) {
          const Cell& from = best[static_cast<std::size_t>(p)];
          if (from.first < 0 || std::abs(x - laneX(p)) > reach) continue;
          consider(from.hand, std::abs(x - laneX(p)), from.first);
        }
      }
    }
    best.swap(next);
    started = true;
    lastDz = dz;
    i = end;
  }
  const Cell* top = nullptr;
  for (const Cell& c : best)
    if (c.first >= 0 && (!top || c.score > top->score)) top = &c;
  return top ? laneX(top->first) : x0;
}

void Autopilot::AfterEnd(engine::Engine& e, std::vector<PilotAction>& out) {
  if (down_) {
    out.push_back({PilotAction::Kind::TouchUp, {}, {}});
    down_ = false;
    wait_ = Pause(60, 150);  // the wheel turns meanwhile
    return;
  }
  GameFlow* flow = e.find_first<GameFlow>();
  if (!flow) return;
  const char* button = CORE::DATA->GameState() != GameStates::Win ? "RetryButton"
                       : style_.claims                            ? "ClaimButton"
                                                                  : "RefuseButton";
  engine::Object* panel =
      CORE::DATA->GameState() == GameStates::Win ? flow->spinWheel.get() : flow->failPanel.get();
  engine::Object* target = panel ? panel->find(button) : nullptr;
  if (!target || !target->active_in_hierarchy()) return;
  out.push_back({PilotAction::Kind::Click, {}, ObjectPath(*target)});
  wait_ = 1 << 20;  // the scene reloads at the end of this frame
}

}  // namespace Ravelio::Content
