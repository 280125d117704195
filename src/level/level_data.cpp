/*
 * Turns the text of a level file into a LevelData and back, and lets the engine's resources load
 * such files. Reading parses the root object first, then converts the records in order and stops
 * at the first that fails. A fault in the content is kept in the returned data beside the records
 * already read, while a file that cannot be read or written ends in an exception.
 */
#include "level/level_data.hpp"

#include <system_error>

#include "platform/data_file.hpp"
#include "platform/object.hpp"

namespace Ravelio::Tools::LevelEditor {

namespace json = engine::json;
using engine::DataError;

TransformInfo TransformInfo::of(const engine::Object& object) {
  return {object.local_position(), object.local_rotation(), object.local_scale()};
}

void TransformInfo::apply_to(engine::Object& object) const {
  object.set_local_position(LocalPosition);
  object.set_local_rotation(LocalRotation);
  object.set_local_scale(LocalScale);
}

std::string LevelData::source() const {
  if (!file.empty()) return file;
  if (!name.empty()) return name;
  return "level data";
}

namespace {

/// One record of "levelObjects"; throws DataError with the field relative to the record.
LevelObject read_record(const nlohmann::json& j) {
  json::detail::require_object(j);
  // Needs its own test because a member the record lacks just keeps its default: without it the
  // record would pass with an empty template path. An "Object" that is present but empty does pass
  // here, and the loader stops at it.
  if (!j.contains("Object")) throw DataError("missing: a record must name its template", "Object");
  LevelObject record;
  json::read_value(record, j);
  return record;
}

}  // namespace

std::shared_ptr<LevelData> read_level_data(std::string_view text, std::string file) {
  auto data = std::make_shared<LevelData>();
  data->file = std::move(file);
  const std::string where = data->source();

  nlohmann::json root;
  try {
    root = json::detail::parse_object(text);
  } catch (const DataError& e) {
    data->error = e.in_file(where);
    return data;
  }
  auto list = root.find("levelObjects");
  if (list == root.end()) {
    data->error = DataError("missing", "levelObjects").in_file(where);
    return data;
  }
  try {
    json::detail::require_array(*list, -1, "an array of records");
  } catch (const DataError& e) {
    data->error = e.in_field("levelObjects").in_file(where);
    return data;
  }
  data->levelObjects.reserve(list->size());
  for (std::size_t i = 0; i < list->size(); ++i) {
    try {
      data->levelObjects.push_back(read_record((*list)[i]));
    } catch (const DataError& e) {
      // Stopping here keeps the error's index equal to levelObjects.size(): if the third record is
      // bad, two are kept and the error names record 2. The loader counts on this when it reports
      // the error after building the kept ones.
      data->error = e.in_file(where).in_record(i);
      break;
    }
  }
  return data;
}

std::string write_level_data(const LevelData& data) {
  return json::detail::dump_indented(json::to_json_value(data)) + "\n";
}

std::shared_ptr<LevelData> load_level_data_file(const std::filesystem::path& file) {
  return read_level_data(engine::read_data_file(file), file.generic_string());
}

void save_level_data_file(const LevelData& data, const std::filesystem::path& file) {
  std::error_code ec;
  // A bare name such as "a.json" has no folder part, so nothing is created and ec stays clear. A
  // folder that already exists is no error either.
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) throw DataError("cannot create its folder: " + ec.message()).in_file(file.generic_string());
  engine::write_data_file(file, write_level_data(data));
}

void register_level_data_loader(engine::Resources& resources) {
  resources.set_loader<LevelData>(
      ".json", [](const std::filesystem::path& file) { return load_level_data_file(file); });
}

}  // namespace Ravelio::Tools::LevelEditor
