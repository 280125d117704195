/*
 * Makes a uniquely named folder on construction and tries to delete its whole tree on destruction.
 */
#include "platform/scratch_folder.hpp"

#include <cerrno>
#include <cstring>
#include <stdlib.h>
#include <system_error>
#include <vector>

#include "platform/error.hpp"

namespace engine {

ScratchFolder::ScratchFolder(const std::string& prefix) {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
  if (ec) throw DataError("cannot make a scratch folder: no temporary folder: " + ec.message());
  const std::string pattern = (base / (prefix + "XXXXXX")).string();
  // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr)
    throw DataError("cannot make a scratch folder '" + pattern + "': " + std::strerror(errno));
  path_ = name.data();
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace engine
