#pragma once
// SpinWheel: the bonus wheel shown at the end of a level. The wheel turns half a turn per second about
// its own z axis under the fixed pointer (Handle), which takes over the multiplier of each slice passing
// into it. The screen shows "Claim {multiplier}x" and "+{bonus}", the bonus being the level's earnings
// times the multiplier, truncated towards zero.
//
// Claiming (ButtonHandler) stops the wheel and stores the purse plus the bonus; refusing (RefuseOffer)
// stores the purse as it is. Either loads the game scene anew, which reads the stored purse back. The
// first choice counts: a second press before the scene is replaced does nothing, so a refusal cannot
// overwrite a claimed bonus.
//
// The bonus is never negative: earnings below 0 (money spent in the shop after the level's start) and
// multipliers of 0 or below count as no bonus, and the stored purse stays within the 32-bit range. The
// bonus shown and the bonus stored come from the same product.
//
// Slices are the children of `wheel` that carry a 2D volume; before the first frame each one whose name
// gives no multiplier above 0 is logged as an error naming it (the wheel still turns).
#include "platform/engine.hpp"
#include "platform/ui.hpp"
#include "progression/handle.hpp"

namespace Ravelio::Tools::SpinWheel {

class SpinWheel : public engine::Component {
  ENGINE_COMPONENT(SpinWheel)
 public:
  static constexpr float kDegreesPerSecond = 180;
  static constexpr int kGameScene = 1;

  engine::Ref<engine::RectTransform> wheel;  ///< the turning wheel; its slices are children with 2D volumes
  engine::Ref<Handle> handle;                ///< the pointer
  engine::Ref<engine::Text> infoText;        ///< "Claim 2x"
  engine::Ref<engine::Text> moneyText;       ///< "+120"

  /// The bonus a claim adds now: max(0, earnings) × multiplier (0 unless above 0), truncated, within 32 bits.
  [[nodiscard]] int Bonus() const;

  /// The claim button: stops the wheel, stores the purse plus the bonus, loads the game scene.
  void ButtonHandler();
  /// The refuse button: stores the purse, loads the game scene.
  void RefuseOffer();

  void on_start() override;
  void on_update() override;
  void visit_refs(engine::RefVisitor& v) override { v.all(wheel, handle, infoText, moneyText); }

 private:
  [[nodiscard]] float Multiplier() const;

  bool chosen_ = false;  // a claim or refusal was made; the scene load that follows ends the wheel
};

}  // namespace Ravelio::Tools::SpinWheel
