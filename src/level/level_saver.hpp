#pragma once
// The level saving tool (editor side): writes the objects under a level parent back into level data
// that LevelEditor::LoadData turns into the same level.
//
// For each child of the level parent, in child order, one record:
//   Object          the template's resource path, from `templatePathOf` (by default the
//                   LevelObjectSource that the loader put on the copy);
//   ActiveSelf      the child's own active flag;
//   ParametersJSON  SaveParameters() of the child's first ILevelObject, "" when it has none; the search
//                   is the loader's (depth first, object first) with the child itself counted as active,
//                   so that an inactive copy keeps its parameters; inactive descendants are skipped;
//   RootTransfrom   the child's local placement;
//   ChildTransfrom  the local placement of its first child; the identity placement when it has none.
// Saving a level that LoadData built from a file, unchanged, gives that file's text again when the file
// was written by this tool (write_level_data): parameters and numbers keep their exact text.
//
// Errors: a child whose template is unknown (`templatePathOf` gives "") throws engine::DataError naming
// the record index and the object; nothing is written then. Files: see save_level_data_file.
// Not supported: objects nested deeper than the level parent's children as records of their own.
#include <filesystem>
#include <functional>
#include <string>

#include "level/level_data.hpp"

namespace engine {
class Object;
}

namespace Ravelio::Tools::LevelEditor {

/// The resource path of the template that `object` is a copy of, or "" when unknown.
using TemplatePathOf = std::function<std::string(const engine::Object& object)>;

/// The path kept in the object's LevelObjectSource, or "" when it has none.
[[nodiscard]] std::string SourceTemplatePath(const engine::Object& object);

/// The level under `levelParent` as level data (see the top). Throws DataError for an unknown template.
[[nodiscard]] LevelData SaveLevel(const engine::Object& levelParent,
                                  const TemplatePathOf& templatePathOf = SourceTemplatePath);

/// SaveLevel, then save_level_data_file(file). Throws DataError; an old file is left intact on failure.
void SaveLevelFile(const engine::Object& levelParent, const std::filesystem::path& file,
                   const TemplatePathOf& templatePathOf = SourceTemplatePath);

}  // namespace Ravelio::Tools::LevelEditor
