#pragma once
// What a hand's weapon is worth at the finish: the row at which a hand with these values would stop,
// running straight at the base speed into one column of capsules from the finish line. An estimate for
// planning a run (the autopilot weighs its choices by it); it ignores whatever else stands in the
// beams' way and how the shot cycle falls, and is not a rule of the game.
//
// The model: a capsule takes at most one hit per shake interval (0.15 s), so one column takes one hit
// per shot (two with multi-shot, whose beams stay on for 0.2 s), or one per interval in continuous
// fire; a row is shot once the row before it has burst and it lies within the beams' reach, and the
// hand stops at the first row that still stands when the hand reaches it.
namespace Ravelio::Content {

struct HandValues {
  float power = 1;       ///< damage per hit
  float fireRate = 1;    ///< seconds per shot cycle
  float fireRange = 10;  ///< the beams reach 1.5 × this, world units
  bool multiShot = false;
};

/// The row (0..19) the hand would stop at, plus the share (0 to 1) of that row's hit points it would
/// take off before: 3.4 is row 3 with 40 % of its capsule shot away; 19 means every row bursts.
[[nodiscard]] float EstimateFinishRow(const HandValues& hand);

}  // namespace Ravelio::Content
