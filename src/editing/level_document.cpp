/*
 * Answers the page's check and save requests on a level text as JSON. Both paths run the
 * workbench's check first; saving then parses the text, has the loader build its objects under the
 * workbench's parent, writes them back out as text and clears them away.
 */
#include "editing/level_document.hpp"

#include <cstdlib>

#include "editing/workbench.hpp"
#include "level/level_data.hpp"
#include "level/level_editor.hpp"
#include "level/level_saver.hpp"
#include "platform/log.hpp"

namespace Ravelio::Editing {

namespace {
using Json = nlohmann::ordered_json;

/// The record's index, -1 for a fault of the whole file (or one named by an object's name).
int RecordIndex(const engine::DataError& e) {
  // Only a string of digits counts as an index: "12" gives 12, while "" and "Gate" give -1.
  const std::string& r = e.record();
  if (r.empty() || r.find_first_not_of("0123456789") != std::string::npos) return -1;
  return static_cast<int>(std::strtol(r.c_str(), nullptr, 10));
}

// Replaces invalid UTF-8 instead of throwing, since file names and messages may carry such bytes.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }
}  // namespace

Json FaultsJson(const std::vector<engine::DataError>& faults) {
  Json list = Json::array();
  for (const auto& f : faults)
    list.push_back({{"record", RecordIndex(f)}, {"field", f.field()}, {"message", f.message()}, {"text", f.what()}});
  return list;
}

std::string CheckJson(Workbench& workbench, std::string_view text, const std::string& file) {
  const auto faults = workbench.Check(text, file);
  return Dump({{"ok", faults.empty()}, {"faults", FaultsJson(faults)}});
}

SavedLevel SaveLevelText(Workbench& workbench, std::string_view text, const std::string& file) {
  SavedLevel saved;
  saved.faults = workbench.Check(text, file);
  if (!saved.faults.empty()) return saved;
  const auto data = Tools::LevelEditor::read_level_data(text, file);
  return workbench.Use([&](engine::Engine& e, engine::Object& parent) {
    engine::log::Capture quiet;  // the loader's messages: the check above has reported every fault
    engine::Object& holder = e.create_object("LevelSave");
    auto& loader = holder.add_component<Tools::LevelEditor::LevelEditor>();
    loader.levelParent = parent;
    loader.levelData = data;
    loader.LoadData();
    // A DataError from writing is kept as a fault with ok left false, so the clean-up below still
    // runs.
    try {
      saved.text = Tools::LevelEditor::write_level_data(Tools::LevelEditor::SaveLevel(parent));
      saved.ok = true;
    } catch (const engine::DataError& error) {
      saved.faults.push_back(error.in_file(file));
    }
    // The parent is shared with later uses of the workbench, and SaveLevel works on the whole
    // parent, so objects left here could end up in the next saved level.
    loader.Clear();
    e.destroy_immediate(holder);
    return saved;
  });
}

std::string SaveJson(Workbench& workbench, std::string_view text, const std::string& file) {
  const SavedLevel saved = SaveLevelText(workbench, text, file);
  if (saved.ok) return Dump({{"ok", true}, {"text", saved.text}});
  return Dump({{"ok", false}, {"faults", FaultsJson(saved.faults)}});
}

}  // namespace Ravelio::Editing
