#pragma once
// engine::DataFolderLock: one game at a time on a data folder.
//
// Two games writing one store would each overwrite the other's progress (the last writer wins), so a
// game holds an advisory lock (flock) on <data_dir>/store.lock while it runs, and a second one is
// told that the folder is in use. The lock goes with the process: a killed game leaves no stale
// lock, only the file, which the next holder reuses. The holder's process id is written into the file
// for the message that names who holds it.
//
// A folder where the lock file cannot be made (missing, read-only) is not locked; the store then
// reports on its own that it cannot write there. Not supported: folders on file systems without
// flock (some network mounts), where the lock may not be seen by other machines.
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

class DataFolderLock {
 public:
  static constexpr std::string_view kFileName = "store.lock";

  /// Tries to lock `data_dir` (creating the folder if needed); never waits.
  explicit DataFolderLock(const std::filesystem::path& data_dir);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  /// True when another process (or another lock in this one) holds the folder.
  [[nodiscard]] bool in_use() const { return in_use_; }
  /// True while this lock holds the folder.
  [[nodiscard]] bool held() const { return fd_ >= 0; }
  /// Who holds the folder ("process 1234"), or empty when that cannot be told; set when in_use().
  [[nodiscard]] const std::string& holder() const { return holder_; }
  /// Why the folder could not be locked (neither held nor in use), for a note; empty otherwise.
  [[nodiscard]] const std::string& failure() const { return failure_; }

 private:
  int fd_ = -1;
  bool in_use_ = false;
  std::string holder_;
  std::string failure_;
};

}  // namespace engine
