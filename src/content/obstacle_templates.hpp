#pragma once
// The authored track pieces that move or mark the track by themselves: the four obstacles, the
// speed-modifier strip, the pillars, and the finish line. Each is a template registered under
// "Templates/<Name>" (the paths below), for level files and for tests.
//
// Shapes shared by the templates (world units; the track runs along +z, its floor at y 0, its lane
// about 6 wide):
//   - every volume is a trigger on the default layer, so that it never blocks the hand or a beam
//     that skips triggers;
//   - an obstacle's first child is its moving part, tagged "Obstacle" and carrying the volume the hand
//     touches (the cylinder bar, the saw, the thorn block);
//   - the moving part's own mesh is its hub or plate; drawn children without colliders give it its
//     look (the bar's rod, the saw's blade and teeth, the thorns' spikes);
//   - the speed-modifier strip carries its volume, renderer and SpeedModifier on its root, so the hand
//     finds the modifier on the volume it runs over;
//   - the finish line's root is tagged "Finish" and carries a volume across the whole track.
#include <memory>

#include "platform/engine.hpp"
#include "track/obstacle_controller.hpp"

namespace Ravelio::Content {

inline constexpr const char* kCylinderObstaclePath = "Templates/CylinderObstacle";
inline constexpr const char* kSawObstaclePath = "Templates/SawObstacle";
inline constexpr const char* kSawLineObstaclePath = "Templates/SawLineObstacle";
inline constexpr const char* kThornObstaclePath = "Templates/ThornObstacle";
inline constexpr const char* kSpeedModifierPath = "Templates/SpeedModifier";
inline constexpr const char* kPillarPath = "Templates/Pillar";
inline constexpr const char* kPillarsPath = "Templates/Pillars";
inline constexpr const char* kFinishLinePath = "Templates/FinishLine";

/// An obstacle of `type`: root with an ObstacleController, its moving part as the first child.
[[nodiscard]] std::unique_ptr<engine::Object> BuildObstacle(ObstacleType type);
/// The speed-modifier strip (multiplier 1 until a level file sets it).
[[nodiscard]] std::unique_ptr<engine::Object> BuildSpeedModifier();
/// One pillar (scenery, no volume).
[[nodiscard]] std::unique_ptr<engine::Object> BuildPillar();
/// A pillar generator that scatters copies of `pillar` (which must outlive the template and its copies)
/// over a 4 wide, 80 long strip.
[[nodiscard]] std::unique_ptr<engine::Object> BuildPillars(engine::Object& pillar);
/// The finish line: a "Finish" volume across the track and its stripe.
[[nodiscard]] std::unique_ptr<engine::Object> BuildFinishLine();

/// Registers every template above under its path (replacing earlier ones).
void RegisterObstacleTemplates(engine::Resources& resources);

}  // namespace Ravelio::Content
