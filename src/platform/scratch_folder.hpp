#pragma once
// A private folder for a tool's throw-away data (a check's or a save's data folder), removed with
// everything in it when the ScratchFolder goes.
//
// The folder is made by mkdtemp under the system's temporary folder: a new name nobody can guess
// beforehand, created by this call alone and readable by its owner only, so another user can neither
// plant a link or a folder under its name nor read what the tool writes there.
#include <filesystem>
#include <string>

namespace engine {

class ScratchFolder {
 public:
  /// Creates "<temp>/<prefix>XXXXXX". Throws DataError naming the folder when it cannot be made.
  explicit ScratchFolder(const std::string& prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace engine
