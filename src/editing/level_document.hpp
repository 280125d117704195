#pragma once
// The level editor's file operations on the text of a level file, as JSON for the page:
//   CheckJson: {"ok":bool,"faults":[{"record":i,"field":"...","message":"...","text":"..."}]}
//     every fault of the designers' check (`ravelio validate`): record is the record's index, -1 for
//     the file as a whole; field the member's path ("" for none); message the fault alone; text the
//     whole line as `ravelio validate` prints it.
//   SaveJson:  {"ok":true,"text":"..."}, the exact text `ravelio level save` writes for that level:
//     its records made in a scene by the level loader and written back by the level saving tool; or
//     {"ok":false,"faults":[...]} when the check finds any fault (nothing is written then).
// The file name `file` only names the level in the messages.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/error.hpp"

namespace Ravelio::Editing {

class Workbench;

/// The name the editor's messages give a level that came without one.
inline constexpr const char* kEditorLevelName = "level.json";

/// The faults as the page's list (see the top).
[[nodiscard]] nlohmann::ordered_json FaultsJson(const std::vector<engine::DataError>& faults);

/// The check's answer (see the top).
[[nodiscard]] std::string CheckJson(Workbench& workbench, std::string_view text,
                                    const std::string& file = kEditorLevelName);

/// What saving a level text gives: the file's text, or the faults that keep it from being saved.
struct SavedLevel {
  bool ok = false;
  std::string text;
  std::vector<engine::DataError> faults;
};

/// The level file text of `text` as the level saving tool writes it (see the top).
[[nodiscard]] SavedLevel SaveLevelText(Workbench& workbench, std::string_view text,
                                       const std::string& file = kEditorLevelName);

/// SaveLevelText as the page's JSON (see the top).
[[nodiscard]] std::string SaveJson(Workbench& workbench, std::string_view text,
                                   const std::string& file = kEditorLevelName);

}  // namespace Ravelio::Editing
