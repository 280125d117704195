#include "content/autopilot.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "content/game_flow.hpp"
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
constexpr float kObstacleMargin = 0.35f;
constexpr float kHandHalfWidth = 0.5f;
constexpr float kLateralSpeed = 5;  // world units per second the pilot steers at most
constexpr float kLaneStep = 0.25f;
constexpr float kLateSeconds = 1;       // how late the late player reacts...
constexpr float kLateSlowdown = 0.5f;   // ...and how much slower it steers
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
  bool ahead = false;
  for (const auto& c : capsules_) {
    const auto* capsule = static_cast<const FinishCapsule*>(c.capsule.get());
    if (!capsule || capsule->isExplode || !capsule->object().active_in_hierarchy()) continue;
    const float z = capsule->object().position().z;
    if (z >= at.z - 0.5f && z <= at.z + kLookAhead) ahead = true;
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

  // On the track: what lies ahead, each with its extent and worth...
  ahead_.clear();
  auto add = [&](const engine::Component* c, float worth, float pad, bool obstacle = false) {
    if (!c || !c->object().active_in_hierarchy()) return;
    const engine::Object& o = c->object();
    const float dz = o.position().z - at.z;
    if (obstacle ? (dz < -1 || dz > kObstacleAhead) : (dz < 0.2f || dz > kLookAhead)) return;
    float lo, hi;
    Extent(o, lo, hi);
    ahead_.push_back({lo - pad, hi + pad, dz, worth, obstacle});
  };
  for (const auto& g : gates_) {
    const auto* gate = static_cast<const Gameplay::Gate::MultiplierGate*>(g.get());
    if (gate) add(gate, seek ? -GateWorth(*gate) : GateWorth(*gate), 0);
  }
  if (seek) {
    for (const auto& o : obstacles_) add(o.get(), 30, 0, true);
  } else {
  for (const auto& s : stacks_) {
    // The hand collects it when its middle passes within a unit of the stack's (kept to 0.8 here for the
    // aim's offset); the lanes below count what a hand's width overlaps, so the extent is narrowed by
    // half a hand on each side. The beams grow the stack on the way.
    const auto* stack = static_cast<const StoneStack*>(s.get());
    if (!stack || stack->isStoneCollected || !stack->object().active_in_hierarchy()) continue;
    const float x = stack->object().position().x, dz = stack->object().position().z - at.z;
    if (dz >= 0.2f && dz <= kLookAhead)
      ahead_.push_back({x - StoneStack::kReach * 0.8f + kHandHalfWidth,
                        x + StoneStack::kReach * 0.8f - kHandHalfWidth, dz, 6 + float(stack->level), false});
  }
  for (const auto& h : evolves_) {
    const auto* gate = static_cast<const HandController*>(h.get());
    if (gate) add(gate, gate->isCanCollectable ? 8 : 1.5f, 0);
  }
  for (const auto& b : stations_) add(b.get(), 1.5f, 0);
  for (const auto& m : money_) add(m.get(), 0.5f, 0);  // money buys upgrades, but the row comes first
  for (const auto& o : obstacles_) add(o.get(), -30, kObstacleMargin, true);
  }

  // ...then, for the best player, the best path through them; otherwise the lane worth most over them.
  if (!seek) return std::clamp(PathX(at.x, minX, maxX, speed) + aimOffset_, minX, maxX);
  float bestX = at.x, bestScore = -1e9f;
  for (float x = minX; x <= maxX + 1e-3f; x += kLaneStep) {
    float score = -std::abs(x - at.x) * 0.3f;  // keep still rather than wander
    for (const Ahead& a : ahead_) {
      if (x + kHandHalfWidth < a.lo || x - kHandHalfWidth > a.hi) continue;
      if (a.obstacle) {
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

float Autopilot::PathX(float x0, float minX, float maxX, float speed) const {
  // What lies ahead, nearest first, in stages of what comes within half a unit of each other. A path
  // picks a lane at every stage, moving at most kLateralSpeed sideways in the time between stages, and
  // gains the worth of what the hand overlaps there; the answer is the lane of the first stage on the
  // best path (a small cost on every move keeps the hand still between equal choices).
  std::vector<const Ahead*> order;
  order.reserve(ahead_.size());
  for (const Ahead& a : ahead_) order.push_back(&a);
  std::sort(order.begin(), order.end(), [](const Ahead* a, const Ahead* b) { return a->dz < b->dz; });
  const int lanes = static_cast<int>(std::round((maxX - minX) / kLaneStep)) + 1;
  constexpr float kNone = -1e9f, kMoveCost = 0.02f;
  std::vector<float> best(static_cast<std::size_t>(lanes), kNone), next(best.size());
  std::vector<int> first(best.size(), -1), nextFirst(best.size());
  const auto laneX = [&](int l) { return minX + static_cast<float>(l) * kLaneStep; };
  float lastDz = 0;
  bool started = false;
  for (std::size_t i = 0; i < order.size();) {
    const float dz = std::max(order[i]->dz, 0.0f);
    std::size_t end = i;
    while (end < order.size() && order[end]->dz <= dz + 0.5f) ++end;
    const float reach = kLateralSpeed * (dz - lastDz) / speed + kLaneStep;
    for (int l = 0; l < lanes; ++l) {
      const float x = laneX(l);
      float gain = 0;
      for (std::size_t k = i; k < end; ++k)
        if (!(x + kHandHalfWidth < order[k]->lo || x - kHandHalfWidth > order[k]->hi)) gain += order[k]->worth;
      float from = kNone;
      int firstLane = -1;
      if (!started) {
        if (std::abs(x - x0) <= reach) from = -kMoveCost * std::abs(x - x0), firstLane = l;
      } else {
        for (int p = 0; p < lanes; ++p) {
          const auto pi = static_cast<std::size_t>(p);
          if (best[pi] <= kNone || std::abs(x - laneX(p)) > reach) continue;
          const float v = best[pi] - kMoveCost * std::abs(x - laneX(p));
          if (v > from) from = v, firstLane = first[pi];
        }
      }
      next[static_cast<std::size_t>(l)] = from <= kNone ? kNone : from + gain;
      nextFirst[static_cast<std::size_t>(l)] = firstLane;
    }
    best.swap(next);
    first.swap(nextFirst);
    started = true;
    lastDz = dz;
    i = end;
  }
  if (!started) return x0;
  std::size_t top = 0;
  for (std::size_t l = 1; l < best.size(); ++l)
    if (best[l] > best[top]) top = l;
  return best[top] <= kNone || first[top] < 0 ? x0 : laneX(first[top]);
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
