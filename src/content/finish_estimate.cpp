#include "content/finish_estimate.hpp"

#include <algorithm>
#include <cmath>

#include "finish/finish_slot_multiplier.hpp"
#include "player/player_controller_sm.hpp"
#include "player/player_states.hpp"

namespace Ravelio::Content {

namespace {
constexpr float kShakeInterval = 0.15f;  // a capsule's shortest time between two accepted hits
constexpr float kBeamOnTime = 0.2f;      // a multi-shot beam hits in every frame while it is on
constexpr float kLineAhead = 2;          // the finish line stands this far before the first row's area
constexpr float kEmitterAhead = 0.6f;    // the beams start this far ahead of the hand's middle
constexpr float kContact = 1;            // the hand meets a capsule this far before the capsule's middle
constexpr float kCapsuleHalfDepth = 0.5f;
}  // namespace

float EstimateFinishRow(const HandValues& hand) {
  using PlayerController::PlayerControllerSM;
  const float rate =
      std::clamp(hand.fireRate, PlayerControllerSM::kMinFireRate, PlayerControllerSM::kMaxFireRate);
  float interval = rate;
  if (rate <= PlayerControllerSM::kContinuousFireRate)
    interval = kShakeInterval;
  else if (hand.multiShot)
    interval = rate / (1 + std::floor(kBeamOnTime / kShakeInterval));
  interval = std::max(interval, kShakeInterval);
  const float power = std::max(hand.power, 0.0f);
  const float reach =
      1.5f * std::clamp(hand.fireRange, PlayerControllerSM::kMinFireRange, PlayerControllerSM::kMaxFireRange);
  const float speed = PlayerController::Move::kBaseSpeed;
  // Time 0: the hand at the finish line; z from the finish area's root.
  float ready = -1e9f;  // when the column's next capsule may be shot (the one before it has burst)
  for (int row = 0; row < FinishSlotMultiplier::kRowCount; ++row) {
    const float z = FinishSlotMultiplier::RowZ(row);
    const float contact = (z - kContact + kLineAhead) / speed;
    const float inReach = (z - kCapsuleHalfDepth - reach - kEmitterAhead + kLineAhead) / speed;
    const float start = std::max(ready, inReach) + interval * 0.5f;  // the first shot falls mid-cycle
    const float hp = float(FinishSlotMultiplier::RowHitPoints(row));
    const float hits = power > 0 ? std::floor((hp - 1) / power) + 1 : 1e9f;
    const float burst = start + (hits - 1) * interval;
    if (burst > contact) {
      const float shots = contact >= start ? std::floor((contact - start) / interval) + 1 : 0;
      return float(row) + std::min(1.0f, shots * power / hp) * 0.99f;
    }
    ready = burst;
  }
  return float(FinishSlotMultiplier::kRowCount - 1);
}

}  // namespace Ravelio::Content
