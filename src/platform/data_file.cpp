#include "platform/data_file.hpp"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/error.hpp"

namespace engine {

std::string read_data_file(const std::filesystem::path& file) {
  const std::string name = file.generic_string();
  std::error_code ec;
  if (std::filesystem::exists(file, ec) && !std::filesystem::is_regular_file(file, ec))
    throw DataError("not a regular file").in_file(name);
  std::ifstream in(file, std::ios::binary);
  if (!in) throw DataError(std::string("cannot open: ") + std::strerror(errno)).in_file(name);
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) throw DataError("cannot read").in_file(name);
  return text.str();
}

}  // namespace engine
