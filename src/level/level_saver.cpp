/*
 * Builds level records from the direct children of a level parent, in child order, and writes them
 * as a level file. Each child's template path comes from the caller's function and the rest from
 * the live object. One child without a path fails the whole save before the file is written.
 */
#include "level/level_saver.hpp"

#include "level/level_editor.hpp"
#include "level/level_object.hpp"
#include "platform/object.hpp"

namespace Ravelio::Tools::LevelEditor {

namespace {

/// The loader's search for the parameter-bearing component, with `root` counted as active whatever
/// its own flag and its parents say: the loader searched it while it was active.
const ILevelObject* find_parameters(const engine::Object& root) {
  // A generic lambda cannot name itself, so it is passed in as `self` to recurse. Only children
  // have their active flag tested, so a copy saved as inactive still yields its parameters, while
  // an inactive child is skipped with everything below it.
  auto visit = [](auto& self, const engine::Object& o) -> const ILevelObject* {
    if (const ILevelObject* p = o.get_component<ILevelObject>()) return p;
    for (const auto& child : o.children())
      if (child->active_self())
        if (const ILevelObject* p = self(self, *child)) return p;
    return nullptr;
  };
  return visit(visit, root);
}

}  // namespace

std::string SourceTemplatePath(const engine::Object& object) {
  const auto* source = object.get_component<LevelObjectSource>();
  return source ? source->templatePath : std::string();
}

LevelData SaveLevel(const engine::Object& levelParent, const TemplatePathOf& templatePathOf) {
  LevelData data;
  data.levelObjects.reserve(levelParent.child_count());
  for (std::size_t i = 0; i < levelParent.child_count(); ++i) {
    const engine::Object& object = levelParent.child(i);
    LevelObject record;
    record.Object = templatePathOf ? templatePathOf(object) : std::string();
    if (record.Object.empty()) {
      // Every earlier child added one record, so i is both the child's index and the record's.
      throw engine::DataError("object \"" + object.name() + "\" has no known template", "Object").in_record(i);
    }
    record.ActiveSelf = object.active_self();
    // Without such a component the text stays empty, which the loader takes as keeping the
    // template's parameters.
    if (const ILevelObject* parameters = find_parameters(object)) record.ParametersJSON = parameters->SaveParameters();
    record.RootTransfrom = TransformInfo::of(object);
    if (object.child_count() > 0) record.ChildTransfrom = TransformInfo::of(object.child(0));
    data.levelObjects.push_back(std::move(record));
  }
  return data;
}

void SaveLevelFile(const engine::Object& levelParent, const std::filesystem::path& file,
                   const TemplatePathOf& templatePathOf) {
  LevelData data;
  try {
    data = SaveLevel(levelParent, templatePathOf);
  } catch (const engine::DataError& e) {
    throw e.in_file(file.generic_string());
  }
  save_level_data_file(data, file);
}

}  // namespace Ravelio::Tools::LevelEditor
