#include "level/level_editor.hpp"

#include <exception>
#include <stdexcept>

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/object.hpp"

namespace Ravelio::Tools::LevelEditor {

using engine::DataError;

engine::Object& LevelEditor::parent_or_throw(const char* operation) const {
  engine::Object* parent = levelParent.get();
  if (!parent) {
    throw std::logic_error(std::string("LevelEditor on '") + object().name() + "': " + operation +
                           " needs levelParent, which is not set");
  }
  return *parent;
}

void LevelEditor::Clear() {
  ClearSure = false;
  engine::Object& parent = parent_or_throw("Clear");
  engine::Engine* engine = parent.engine();
  if (!engine) throw std::logic_error("LevelEditor: levelParent is not a scene object");
  // The first child, repeatedly: on_destroy hooks may change the children as we go.
  while (parent.child_count() > 0) {
    const std::size_t before = parent.child_count();
    engine->destroy_immediate(parent.child(0));
    if (parent.child_count() >= before) break;  // a child that was already torn down; nothing to do
  }
}

void LevelEditor::LoadData() {
  if (!levelData) return;
  engine::Object& parent = parent_or_throw("LoadData");
  engine::Engine* engine_ptr = parent.engine();
  if (!engine_ptr) throw std::logic_error("LevelEditor: levelParent is not a scene object");
  engine::Engine& engine = *engine_ptr;
  Clear();

  // The asset stays alive while we build, even if a hook replaces levelData meanwhile.
  const std::shared_ptr<::Ravelio::Tools::LevelEditor::LevelData> data = levelData;
  const std::string source = data->source();
  auto report = [&](const DataError& e, std::size_t record) {
    engine::log::error(e.in_file(source).in_record(record).what());
  };

  for (std::size_t i = 0; i < data->levelObjects.size(); ++i) {
    const LevelObject& record = data->levelObjects[i];
    if (record.Object.empty()) return report(DataError("no template given", "Object"), i);
    const engine::Object* tmpl = engine.resources().load_template(record.Object);
    if (!tmpl) return report(DataError("unknown template \"" + record.Object + "\"", "Object"), i);
    if (!levelParent.alive()) return;  // a creation hook destroyed the level parent

    engine::Object& copy = engine.instantiate(*tmpl, &parent);
    engine::Ref<engine::Object> alive(copy);
    copy.set_name(tmpl->name());
    if (auto* s = copy.get_component<LevelObjectSource>()) s->templatePath = record.Object;
    else copy.add_component<LevelObjectSource>(record.Object);

    if (!record.ParametersJSON.empty()) {
      if (ILevelObject* target = copy.get_component_in_children<ILevelObject>()) {
        const std::string who = " (object \"" + copy.name() + "\")";
        try {
          target->LoadParameters(record.ParametersJSON);
        } catch (const DataError& e) {
          engine::log::error(e.in_field("ParametersJSON").in_file(source).in_record(i).what() + who);
        } catch (const std::exception& e) {
          engine::log::error(DataError(std::string("LoadParameters failed: ") + e.what(), "ParametersJSON")
                                 .in_file(source)
                                 .in_record(i)
                                 .what() +
                             who);
        }
      }
    }
    if (!alive) continue;  // destroyed by its own hooks; nothing left to place

    copy.set_active(record.ActiveSelf);
    record.RootTransfrom.apply_to(copy);
    if (copy.child_count() > 0) record.ChildTransfrom.apply_to(copy.child(0));
  }
  // A fault that reading found stands for the record after the kept ones (or the whole file).
  if (data->error) engine::log::error(data->error->what());
}

}  // namespace Ravelio::Tools::LevelEditor
