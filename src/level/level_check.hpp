#pragma once
// CheckLevelText: every fault of a level file, for the level designers' check (`ravelio validate`).
//
// Where the loader stops at the first bad record (see level_data.hpp), the check goes on and reports
// all of them, each as a DataError with the file, the record index and the field:
//   - text that is not valid JSON, no "levelObjects" array, an empty one (a level with no objects);
//   - a record that is not an object or lacks "Object"; each member of a record (and of its two
//     placements) of the wrong type, one error per member; members the record does not have;
//   - a template that is not registered;
//   - the record's ParametersJSON given to the copy's ILevelObject: text that is not a JSON object,
//     members that the object's parameter record does not have (those that its SaveParameters does
//     not write), then the whole text through LoadParameters, as the loader gives it; when that
//     throws, each member on its own, so that every bad member is named (and anything else
//     LoadParameters throws);
//   - values that the object itself finds outside the game's limits (level_object_check.hpp);
//   - errors logged while the copy is made and given its parameters (its creation hooks).
// The copies are made under `parent` in `parent`'s engine, one at a time, and destroyed at once; the
// log entries of the check are collected, not printed. Every 256 records the check runs a frame of
// zero length (when called outside a frame), in which the engine frees the destroyed copies and
// drops their tweens: the time and memory of a check grow with the file's size alone. The scene
// should have had its first frame already, or that frame starts it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.hpp"

namespace engine {
class Object;
}

namespace Ravelio::Tools::LevelEditor {

/// Every fault of the level file text `text` (named `file` in the errors); empty when it is sound.
/// `parent` must be a scene object; it has no children of the check's making afterwards.
[[nodiscard]] std::vector<engine::DataError> CheckLevelText(engine::Object& parent, std::string_view text,
                                                            const std::string& file);

}  // namespace Ravelio::Tools::LevelEditor
