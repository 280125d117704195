#pragma once
// The floating "+N$" text that a payment shows: a copy of the hand's money-text template on the game
// panel, below the point that the main camera gives for the hand's position, rising and fading to a
// transparent green, destroyed after 1.75 s. Money pick-ups and burst finish capsules show it.
#include "platform/engine.hpp"
#include "platform/math.hpp"

namespace Ravelio::Main {

/// Where the text goes from the computed point: 200 to the right, 50 to the left, or either with
/// equal chance (a random integer 0..100 drawn after the drop, up to 50 meaning right).
enum class MoneyTextSide { Right, Left, Random };

/// Shows "+<amount rounded>$" for a payment; does nothing without a game panel. The random drop
/// (90..149), the side (for Random) and the rise (40..79) are drawn in this order.
void ShowMoneyText(engine::Engine& e, const engine::Object& textTemplate, engine::Vec3 handPosition,
                   float amount, MoneyTextSide side);

}  // namespace Ravelio::Main
