#pragma once
// Money: a holder of a money amount. Finish capsules pay it when they burst; loose pick-ups on the
// track pay it when the hand touches them. The amount is authored; the finish area adds to it at set-up.
#include "platform/component.hpp"

namespace Ravelio {

class Money : public engine::Component {
  ENGINE_COMPONENT(Money)
 public:
  Money() = default;
  explicit Money(float amount) : moneyCount(amount) {}
  Money(const Money&) = default;

  float moneyCount = 0;  ///< what the object is worth; paid into the purse truncated towards zero
};

}  // namespace Ravelio
