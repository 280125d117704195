#include "ravelio/validate.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <ostream>
#include <set>
#include <sstream>
#include <system_error>

#include "content/game_scene.hpp"
#include "content/level_order.hpp"
#include "level/level_check.hpp"
#include "platform/engine.hpp"
#include "platform/error.hpp"
#include "ravelio/folders.hpp"

namespace ravelio {
namespace fs = std::filesystem;
using engine::DataError;

namespace {

/// A level file to check, or the fault that keeps a path from being one.
struct Entry {
  std::string name;
  std::string fault;  // empty: a regular file to read
};

const char* KindOf(fs::file_type type) {
  switch (type) {
    case fs::file_type::directory:
      return "a folder";
    case fs::file_type::fifo:
      return "a FIFO";
    case fs::file_type::socket:
      return "a socket";
    case fs::file_type::block:
    case fs::file_type::character:
      return "a device";
    default:
      return "not a regular file";
  }
}

void Collect(const fs::path& path, std::vector<Entry>& out) {
  const std::string name = path.generic_string();
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (ec || !fs::exists(status)) {
    out.push_back({name, "cannot read: " + (ec ? ec.message() : std::string(std::strerror(ENOENT)))});
    return;
  }
  const bool named_as_level = path.extension() == ".json";
  if (fs::is_regular_file(status)) {
    out.push_back({name, {}});
    return;
  }
  if (!fs::is_directory(status) || named_as_level) {
    out.push_back({name, std::string("not a level file: ") + KindOf(status.type())});
    return;
  }
  // A folder: its level files, sorted, so that the report reads the same on every machine.
  std::vector<fs::path> found;
  fs::recursive_directory_iterator it(path, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().extension() != ".json") continue;
    std::error_code entry_ec;
    const auto type = it->symlink_status(entry_ec).type();
    if (type == fs::file_type::directory) it.disable_recursion_pending();  // a folder named *.json
    found.push_back(it->path());
  }
  if (ec) out.push_back({name, "cannot read the folder: " + ec.message()});
  std::sort(found.begin(), found.end());
  for (const auto& file : found) {
    std::error_code file_ec;
    const auto file_status = fs::status(file, file_ec);
    if (!file_ec && fs::is_regular_file(file_status))
      out.push_back({file.generic_string(), {}});
    else
      out.push_back(
          {file.generic_string(), file_ec ? "cannot read: " + file_ec.message()
                                          : std::string("not a level file: ") + KindOf(file_status.type())});
  }
}

bool ReadText(const fs::path& file, std::string& text, std::string& fault) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) {
    fault = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  // Read in one piece of the file's size: a level file may hold a hundred thousand records.
  const std::streamoff size = in.tellg();
  text.assign(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad() || in.gcount() != static_cast<std::streamsize>(text.size())) {
    fault = "cannot read";
    return false;
  }
  return true;
}

}  // namespace

int RunValidate(const ValidateOptions& options, std::ostream& out, std::ostream& err) {
  const fs::path& assets = options.folders.assets_dir;
  if (auto problem = AssetsFolderProblem(assets); !problem.empty()) {
    err << "ravelio: assets folder '" << assets.string() << "': " << problem << " (use --assets-dir)\n";
    return kExitUsage;
  }
  // A data folder of its own, so that checking touches no player's progress.
  const auto scratch = MakeScratchFolder("ravelio-validate-", err);
  if (!scratch) return kExitFailure;
  engine::Engine e({scratch->path(), assets, 1});
  // The check's host: the game scene with no level of its own, set up by its first frame, so that the
  // copies meet the scene's managers as a level's objects do.
  Ravelio::Content::LevelSource host;
  host.type = Ravelio::Main::LevelListTypes::TemplateList;
  Ravelio::Content::RegisterGame(e, host);

  // No argument: the game's levels, that is the level order, the levels it names and every level file
  // in <assets>/Levels.
  std::vector<Entry> entries;
  std::vector<DataError> order_faults;
  if (options.files.empty()) {
    auto order = Ravelio::Content::CheckLevelOrder(e.resources());
    order_faults = std::move(order.faults);
    Collect(assets / "Levels", entries);
    std::set<std::string> listed;
    for (const auto& entry : entries) listed.insert(entry.name);
    for (const auto& file : order.files)
      if (!listed.count(file.generic_string())) Collect(file, entries);
  } else {
    for (const auto& path : options.files) Collect(path, entries);
  }

  int faults = static_cast<int>(order_faults.size());
  for (const auto& fault : order_faults) out << fault.what() << "\n";
  int files = 0;
  e.load_scene_now(Ravelio::Content::kGameScene);
  e.tick(0);
  engine::Object& parent = e.create_object("LevelCheck");
  for (const auto& entry : entries) {
    std::string text;
    std::string fault = entry.fault;
    if (fault.empty() && ReadText(entry.name, text, fault)) {
      ++files;
      const auto found = Ravelio::Tools::LevelEditor::CheckLevelText(parent, text, entry.name);
      for (const auto& f : found) out << f.what() << "\n";
      faults += static_cast<int>(found.size());
      if (found.empty()) out << entry.name << ": ok\n";
      continue;
    }
    out << DataError(fault).in_file(entry.name).what() << "\n";
    ++faults;
  }
  if (entries.empty()) {
    out << "no level files found\n";
    return kExitUsage;
  }
  out << files << (files == 1 ? " level file" : " level files") << " checked, " << faults
      << (faults == 1 ? " fault" : " faults") << "\n";
  return faults == 0 ? kExitOk : kExitUsage;
}

}  // namespace ravelio
