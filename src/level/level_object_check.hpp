#pragma once
// ILevelObjectCheck: an optional second interface of a level object (see level_object.hpp), through
// which the level check (level_check.hpp) asks it for values that break the game's limits: a list
// shorter than the levels it serves, a threshold that is not positive, a multiplier of 0.
//
// The check calls CheckParameters on the copy's first ILevelObject when it also implements this
// interface, after the record's ParametersJSON was loaded (the template's values where it has none).
// The game itself never calls it: out-of-range values are the level designers' to fix.
#include <vector>

#include "platform/error.hpp"

namespace Ravelio::Tools::LevelEditor {

class ILevelObjectCheck {
 public:
  virtual ~ILevelObjectCheck() = default;

  /// Adds one DataError per value outside the limits, with the field set to the member of the
  /// parameter record ("unlockThreshold", "Levels[2]"); the check adds the file and the record.
  virtual void CheckParameters(std::vector<engine::DataError>& faults) const = 0;

 protected:
  ILevelObjectCheck() = default;
  ILevelObjectCheck(const ILevelObjectCheck&) = default;
  ILevelObjectCheck& operator=(const ILevelObjectCheck&) = default;
};

}  // namespace Ravelio::Tools::LevelEditor
