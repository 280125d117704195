#pragma once
// ObstacleController: a track obstacle that animates itself from the level's start: a cylinder that
// keeps turning about its local y axis, a saw that spins about its local z axis, a saw that also
// slides from side to side, or a static thorn block.
//
// The volume the hand touches is tagged "Obstacle" and is a direct child of the controller's object
// (usually the moving part itself). The hand's contact handling counts the contacts in `obstacleHit`
// and sinks or removes the touched part; the controller only moves.
//
// Motions (tweens started before the first frame, repeated until the obstacle is gone; they stop with
// it, or when something stops its parts' tweens):
//   SYLINDIR  cylindirTR turns from its local angles to (0, 360, 0) in 2 s, restarting each turn;
//   SAW       sawTR spins to local angles (0, 0, -360) in 2 s, restarting each turn;
//   SAWLINE   sawTR is put at local (-1, -0.31, 0), spins as for SAW and slides to local x 1 in 3 s
//             and back, for ever;
//   THRON, or any other value: nothing moves.
// All with the tweens' default ease. A missing part for the chosen motion is a scene error: the
// before-first-frame step ends with an error naming the object and the field.
#include "platform/engine.hpp"
#include "platform/handle.hpp"

namespace Ravelio {

enum class ObstacleType : int { SYLINDIR = 0, SAW = 1, SAWLINE = 2, THRON = 3 };

/// The obstacle's settings (authored on the template; obstacles take no level parameters).
struct ObstacleData {
  ObstacleType Type = ObstacleType::SYLINDIR;
};

class ObstacleController : public engine::Component {
  ENGINE_COMPONENT(ObstacleController)
 public:
  ObstacleController() = default;
  ObstacleController(const ObstacleController&) = default;

  engine::Ref<engine::Object> sawTR;       ///< the saw part (SAW, SAWLINE)
  engine::Ref<engine::Object> cylindirTR;  ///< the cylinder part (SYLINDIR)
  float obstacleHit = 0;                   ///< contacts with the hand so far, counted by the hand
  ObstacleData Data;

  /// Starts the cylinder's endless turn.
  void Sylindir();
  /// Starts the saw's endless spin.
  void Saw();
  /// Puts the saw at its start, starts its spin and its endless slide.
  void SawLine();

  void on_start() override;
  void visit_refs(engine::RefVisitor& v) override { v.all(sawTR, cylindirTR); }

 private:
  engine::Object& part(const engine::Ref<engine::Object>& ref, const char* field) const;
};

}  // namespace Ravelio
