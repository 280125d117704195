/*
 * Decides which folders a subcommand works on and words what is wrong with them.
 * AssetsFolderProblem returns its finding as text, so the caller picks the exit code.
 */
#include "ravelio/folders.hpp"

#include <ostream>
#include <system_error>

#include "platform/error.hpp"
#include "platform/prefs.hpp"

namespace ravelio {
namespace fs = std::filesystem;

std::string AssetsFolderProblem(const fs::path& dir) {
  std::error_code ec;
  const auto status = fs::status(dir, ec);
  // Any error from status, such as a parent folder that may not be searched, also reads as "not
  // found".
  if (ec || !fs::exists(status)) return "not found";
  if (!fs::is_directory(status)) return "not a folder";
  // status succeeds on a folder whose entries may not be read, so only opening the listing shows
  // that.
  fs::directory_iterator listing(dir, ec);
  if (ec) return "cannot read it: " + ec.message();
  return {};
}

fs::path DataFolder(const Folders& folders) {
  return folders.data_dir.empty() ? engine::default_data_dir() : folders.data_dir;
}

std::string InUseMessage(const fs::path& data_dir, const std::string& holder) {
  return "ravelio: the data folder '" + data_dir.string() + "' is in use by another game" +
         (holder.empty() ? "" : " (" + holder + ")") + "; wait for it to end or use another --data-dir\n";
}

std::unique_ptr<engine::ScratchFolder> MakeScratchFolder(const std::string& prefix, std::ostream& err) {
  try {
    return std::make_unique<engine::ScratchFolder>(prefix);
  } catch (const engine::DataError& e) {
    err << "ravelio: " << e.what() << "\n";
    return nullptr;
  }
}

}  // namespace ravelio
