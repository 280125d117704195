#pragma once
// Handle: the spin wheel's fixed pointer. It carries a 2D trigger volume; each wheel slice whose volume
// enters it hands over its multiplier, the first number in the slice's object name ("x2" gives 2,
// "1.5x" gives 1.5), matched by the pattern ([-+]?[0-9]*\.?[0-9]+) and read with '.' as the decimal
// point whatever the device's number format.
//
// Only multipliers above 0 are taken: a name without a number, or one whose number is 0 or below
// ("Slice-2" reads -2), leaves the multiplier as it was, so that a claim can never lower the purse.
#include <optional>
#include <string_view>

#include "platform/engine.hpp"
#include "platform/physics2d.hpp"

namespace Ravelio::Tools::SpinWheel {

class Handle : public engine::Component, public engine::Trigger2DListener {
  ENGINE_COMPONENT(Handle)
 public:
  float multiplier = 1;  ///< of the slice that last entered the pointer

  /// The first number in a slice name, or nothing when the name holds none.
  [[nodiscard]] static std::optional<float> NameNumber(std::string_view name);
  /// The multiplier a slice name gives: its number when that is above 0, else nothing.
  [[nodiscard]] static std::optional<float> SliceMultiplier(std::string_view name);

  void on_trigger_enter_2d(engine::Collider2D& other) override;
};

}  // namespace Ravelio::Tools::SpinWheel
