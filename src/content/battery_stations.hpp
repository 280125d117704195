#pragma once
// The battery-station template, its box and piece templates per level, and its hit particle:
//   "Templates/BatteryStation";
//   "Templates/Battery/Box1" .. "Templates/Battery/Box3" (the level-0 box is the station's own child "Box");
//   "Templates/Battery/Piece0" .. "Templates/Battery/Piece3";
//   "Templates/Effects/BatteryHitParticle".
// Layout of the station (root "BatteryStation"): BatteryController and the trigger box that beams meet;
// "Box" (level 0: "Body" with mesh and "Spinner", "SpawnPoint", "Flap"); "Slots" with three slots side
// by side behind the box; "Cells" with a drawn cell per level on the box's front, lit by ChargeCells;
// "Canvas" with the charge bar "ChargeBar".
// A piece: BatterySM on the root, its visual "Visual" (child 0) with blend shape 0.
#include <memory>

#include "platform/engine.hpp"

namespace Ravelio::Content {

inline constexpr const char* kBatteryStationPath = "Templates/BatteryStation";
inline constexpr const char* kBatteryBoxPathPrefix = "Templates/Battery/Box";      ///< + level 1..3
inline constexpr const char* kBatteryPiecePathPrefix = "Templates/Battery/Piece";  ///< + level 0..3
inline constexpr const char* kBatteryHitParticlePath = "Templates/Effects/BatteryHitParticle";

/// Registers the particle, the box and piece templates and then the station that refers to them.
void RegisterBatteryStations(engine::Resources& resources);

}  // namespace Ravelio::Content
