#include "ravelio/store_command.hpp"

#include <ostream>
#include <system_error>

#include "platform/log.hpp"
#include "platform/store.hpp"
#include "platform/store_lock.hpp"
#include "platform/text_format.hpp"
#include "ravelio/folders.hpp"

namespace ravelio {
namespace fs = std::filesystem;

namespace {

/// Passes the store's log entries on to `err`; true when there was an error among them.
bool Forward(const engine::log::Capture& log, std::ostream& err) {
  bool failed = false;
  for (const auto& entry : log.entries()) {
    err << "ravelio: " << entry.text << "\n";
    failed = failed || entry.level == engine::log::Level::Error;
  }
  return failed;
}

}  // namespace

int RunStoreShow(const StoreOptions& options, std::ostream& out, std::ostream& err) {
  const fs::path dir = DataFolder(options.folders);
  const fs::path file = dir / std::string(engine::KeyValueStore::kFileName);
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(file, ec))) {
    out << "store: " << file.string() << " (nothing saved yet)\n";
    return kExitOk;
  }
  engine::log::Capture log;
  bool failed = false;
  {
    engine::KeyValueStore store(dir);
    failed = Forward(log, err);
    const auto keys = store.keys();
    out << "store: " << file.string() << " (" << keys.size() << (keys.size() == 1 ? " key" : " keys")
        << ")\n";
    for (const auto& key : keys) {
      if (store.holds_float(key))
        out << key << " = " << engine::text::float_text(store.get_float(key, 0)) << "f\n";
      else
        out << key << " = " << store.get_int(key, 0) << "\n";
    }
    log.clear();
  }  // nothing changed: nothing is written
  return failed || Forward(log, err) ? kExitFailure : kExitOk;
}

int RunStoreReset(const StoreOptions& options, std::ostream& out, std::ostream& err) {
  const fs::path dir = DataFolder(options.folders);
  // A game running on the folder would write its progress back over the reset.
  const engine::DataFolderLock lock(dir);
  if (lock.in_use()) {
    err << InUseMessage(dir, lock.holder());
    return kExitFailure;
  }
  engine::log::Capture log;
  engine::KeyValueStore store(dir);
  const std::size_t count = store.keys().size();
  store.delete_all();
  store.flush();
  Forward(log, err);  // a corrupt file was kept aside: the store is empty all the same
  if (store.dirty()) {
    err << "ravelio: the store in " << dir.string() << " was not reset\n";
    return kExitFailure;
  }
  out << "store: " << store.path().string() << ": removed " << count << (count == 1 ? " key" : " keys")
      << "\n";
  return kExitOk;
}

}  // namespace ravelio
