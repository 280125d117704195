#pragma once
// SinkOncePassed: a track object the hand has left behind sinks into the road, so that what
// has been passed leaves the screen at once instead of standing at its bottom edge. Once the hand,
// having been before the object, is `behind` units past it (along z), the object sinks `depth` units
// over `seconds` and shrinks to a twentieth of its size. It only moves and scales the object; nothing
// else about it changes.
#include "platform/engine.hpp"

namespace Ravelio {

class SinkOncePassed : public engine::Component {
  ENGINE_COMPONENT(SinkOncePassed)
 public:
  float behind = 1.5f;  ///< units along z past the object before it sinks
  float depth = 3;      ///< units it sinks
  float seconds = 0.35f;

  SinkOncePassed() = default;
  SinkOncePassed(const SinkOncePassed&) = default;

  [[nodiscard]] bool sunk() const { return sunk_; }
  void on_update() override;

 private:
  bool ahead_ = false;  // the hand has been before the object
  bool sunk_ = false;
};

}  // namespace Ravelio
