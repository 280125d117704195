#pragma once
// CapsulePaint: a finish capsule's colour, which tells how hard it is to break: green on the first
// rows, then yellow, orange and red, purple on the last, by the row its full hit points belong to;
// rows take turns light and deep, so that neighbours stand apart. Its hit
// sparks take the colour too, and when it bursts its pieces fly in it: the pieces are a burst that
// stands in the row beside the capsule, so that they play on after the capsule is gone. It only
// paints and plays its own renderers; the capsule's play is untouched.
#include "finish/finish_capsule.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"

namespace Ravelio {

class CapsulePaint : public engine::Component {
  ENGINE_COMPONENT(CapsulePaint)
 public:
  engine::Ref<FinishCapsule> capsule;
  engine::Ref<engine::MeshRenderer> body;
  engine::Ref<engine::ParticleSystem> pieces;  ///< outside the capsule's object (it is deactivated)

  CapsulePaint() = default;
  CapsulePaint(const CapsulePaint&) = default;

  /// The colour of a capsule with `totalHp` full hit points: that of the last row with no more.
  [[nodiscard]] static engine::Color ColorFor(float totalHp);

  void on_late_update() override;
  void visit_refs(engine::RefVisitor& v) override { v.all(capsule, body, pieces); }

 private:
  float paintedHp_ = -1;  // the hit points the colour was last chosen for
  bool burst_ = false;
};

}  // namespace Ravelio
