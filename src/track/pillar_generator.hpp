#pragma once
// PillarGenerator: scatters copies of a pillar template under itself when the level begins.
//
// Before the first frame, for each whole z = 0, 1, 2, ... below bounds.z: draw r in [0, 1]; if r is
// greater than `treshold`, a copy of `Pillar` becomes a child of the generator at local
// (x, y, z) with x in [-bounds.x, bounds.x] and y = (a value in [0, 1]) × -5, with no local rotation
// and local scale (s, 1, s), s in [3, 4]. The values come from engine::random, drawn in the order r,
// x, the value for y, s; a step without a pillar draws r only. So `treshold` 1 or more places nothing
// and a negative one places a pillar at every step; bounds.y is not used.
// A missing `Pillar` is a scene error when there is any step to take: the before-first-frame step
// ends with an error naming the object, and nothing is placed.
#include "platform/engine.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace Ravelio {

class PillarGenerator : public engine::Component {
  ENGINE_COMPONENT(PillarGenerator)
 public:
  PillarGenerator() = default;
  PillarGenerator(const PillarGenerator&) = default;

  engine::Ref<engine::Object> Pillar;  ///< the template copied (a registered template or a scene object)
  float treshold = 0.5f;               ///< a step gets a pillar when its draw is greater than this
  engine::Vec3 bounds;                 ///< x: lateral half-range, z: length in world units (local)

  void on_start() override;
  void visit_refs(engine::RefVisitor& v) override { v.all(Pillar); }
};

}  // namespace Ravelio
