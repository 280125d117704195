/*
 * Finds out ahead of play which levels a source leads to and what would stop them from loading,
 * and hands the problems back as DataError values. CheckLevelsToPlay and CheckLevelOrder both
 * begin with ReadLevelSource and stop there if it throws, since there is then no folder or count
 * to work from. LevelCount sets the range of indexes. CheckLevelsToPlay then opens each level it
 * can reach through CheckLevelAt, while CheckLevelOrder walks the whole list and asks only whether
 * each entry exists.
 */
#include "content/level_order.hpp"

#include <algorithm>
#include <climits>
#include <set>
#include <stdexcept>
#include <system_error>

#include "core/level_manager.hpp"
#include "level/level_data.hpp"

namespace Ravelio::Content {

namespace fs = std::filesystem;
using engine::DataError;
using Main::LevelListTypes;

namespace {

bool UsesTemplates(const LevelSource& source) {
  return source.type == LevelListTypes::TemplateList || source.type == LevelListTypes::TemplateFromFolder;
}

std::string OrderFile(const engine::Resources& resources) {
  return (resources.assets_dir() / kLevelSourceFile).string();
}

// Expects a source whose LevelCount is 0. The list kinds give 0 whatever their folder holds, so
// for them the fault points at "type"; otherwise it points at "folder".
DataError NoLevels(const engine::Resources& resources, const LevelSource& source) {
  if (source.type == LevelListTypes::TemplateList || source.type == LevelListTypes::LevelDataList)
    return DataError(
               "names no levels: the game has no list of levels of this kind (take 1, level templates "
               "from a folder, or 3, level files from a folder)",
               "type")
        .in_file(OrderFile(resources));
  return DataError(std::string("no ") + (UsesTemplates(source) ? "level templates" : "level files") +
                       " in \"" + source.folder + "\"",
                   "folder")
      .in_file(OrderFile(resources));
}

DataError Missing(const fs::path& file, int index) {
  return DataError("missing: the level order names it as level " + std::to_string(index))
      .in_file(file.generic_string());
}

}  // namespace

// Counts entries without looking at their names, while the checks build names from the index. A
// folder with "Level 0" and "Level 2" counts 2, so indexes 0 and 1 are checked: 1 is reported
// missing and "Level 2" is not looked at.
int LevelCount(const engine::Resources& resources, const LevelSource& source) {
  switch (source.type) {
    case LevelListTypes::TemplateFromFolder:
      return static_cast<int>(resources.load_all_templates(source.folder).size());
    case LevelListTypes::LevelDataFromFolder:
      return static_cast<int>(resources.list<Tools::LevelEditor::LevelData>(source.folder).size());
    default:
      return 0;
  }
}

std::vector<DataError> CheckLevelAt(engine::Resources& resources, const LevelSource& source, int index) {
  const std::string path = Main::LevelPath(source.folder, index);
  const fs::path file = resources.file(path, ".json");
  if (UsesTemplates(source)) {
    if (resources.load_template(path)) return {};
    return {Missing(file, index)};
  }
  const std::string name = file.generic_string();
  std::error_code ec;
  // Follows symbolic links, so a link to a file that is gone counts as missing, as does a path
  // whose status cannot be read.
  const auto status = fs::status(file, ec);
  if (ec || !fs::exists(status)) return {Missing(file, index)};
  if (!fs::is_regular_file(status)) return {DataError("not a regular file").in_file(name)};
  std::shared_ptr<Tools::LevelEditor::LevelData> data;
  try {
    data = resources.load<Tools::LevelEditor::LevelData>(path);
  } catch (const DataError& e) {
    return {e.in_file(name)};
  }
  if (!data) return {Missing(file, index)};
  std::vector<DataError> faults;
  // A level can load and still carry an error. The empty check is then skipped, but the loop below
  // still runs over the objects that were read, so one call can return several faults.
  if (data->error)
    faults.push_back(*data->error);
  else if (data->levelObjects.empty())
    faults.push_back(DataError("empty: a level needs at least one object", "levelObjects").in_file(name));
  for (std::size_t i = 0; i < data->levelObjects.size(); ++i) {
    const std::string& object = data->levelObjects[i].Object;
    if (object.empty())
      faults.push_back(DataError("no template given", "Object").in_file(name).in_record(i));
    else if (!resources.load_template(object))
      faults.push_back(DataError("unknown template \"" + object + "\"", "Object").in_file(name).in_record(i));
  }
  return faults;
}

// Returns one fault at most, because ReadLevelSource reports by throwing and the source it reads
// is not needed here.
std::vector<DataError> CheckLevelSource(engine::Resources& resources) {
  try {
    (void)ReadLevelSource(resources);
  } catch (const DataError& e) {
    return {e};
  }
  return {};
}

std::vector<DataError> CheckLevelsToPlay(engine::Resources& resources, int lastLevel, int levels) {
  LevelSource source;
  try {
    source = ReadLevelSource(resources);
  } catch (const DataError& e) {
    return {e};
  }
  const int n = LevelCount(resources, source);
  if (n == 0) return {NoLevels(resources, source)};

  // A run plays the stored level and, after each win, the next one; a custom level every time.
  const long long first = source.customLevel ? source.customLevelNo : std::max(lastLevel, 0);
  // At least one level is checked, even when `levels` is 0 or negative.
  const long long runs = source.customLevel ? 1 : std::max(levels, 1);
  std::set<int> seen;
  std::vector<DataError> faults;
  // Ends early once all n indexes have been seen: with 5 levels, a run of 1000 needs no more
  // rounds after the fifth distinct index.
  for (long long k = 0; k < runs && static_cast<int>(seen.size()) < n; ++k) {
    // The sum is made in long long and then capped, so a stored level near INT_MAX cannot
    // overflow; further rounds repeat INT_MAX and are dropped as already seen.
    const int level = static_cast<int>(std::min<long long>(first + k, INT_MAX));
    int index = 0;
    try {
      index = Main::LevelIndex(level, n, source.startIndexAfterLoop);
    } catch (const std::out_of_range& e) {
      // This fault belongs to the level order, not to one level, and is returned alone, without
      // the level faults collected so far.
      return {DataError(e.what()).in_file(OrderFile(resources))};
    }
    if (!seen.insert(index).second) continue;
    for (auto& fault : CheckLevelAt(resources, source, index)) faults.push_back(std::move(fault));
  }
  return faults;
}

LevelOrderReport CheckLevelOrder(engine::Resources& resources) {
  LevelOrderReport report;
  LevelSource source;
  try {
    source = ReadLevelSource(resources);
  } catch (const DataError& e) {
    report.faults.push_back(e);
    return report;
  }
  const int n = LevelCount(resources, source);
  if (n == 0) report.faults.push_back(NoLevels(resources, source));
  for (int i = 0; i < n; ++i) {
    const std::string path = Main::LevelPath(source.folder, i);
    const fs::path file = resources.file(path, ".json");
    std::error_code ec;
    // The link itself is tested, not its target, so a dangling link goes into `files` for the
    // caller to examine. An unreadable status counts as missing.
    if (UsesTemplates(source) ? !resources.load_template(path) : !fs::exists(fs::symlink_status(file, ec)))
      report.faults.push_back(Missing(file, i));
    else if (!UsesTemplates(source))
      report.files.push_back(file);
  }
  return report;
}

}  // namespace Ravelio::Content
