#include "platform/data_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "platform/error.hpp"

namespace engine {

namespace {

/// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::string kind_of(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return S_ISREG(mode) ? "" : "not a regular file";
}

/// Writes all of `text` to `fd`; false with errno set on failure.
bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

/// A name for a temporary file beside `file` that no other writer picks: "<name>.<random>.tmp".
std::filesystem::path temporary_beside(const std::filesystem::path& file) {
  // One generator per thread: games on several threads write files at once.
  thread_local std::mt19937_64 pick{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(pick()));
  auto temp = file;
  temp += suffix;
  return temp;
}

}  // namespace

std::string read_data_file(const std::filesystem::path& file) {
  const std::string name = file.generic_string();
  // Something other than a regular file is not even opened (a device may act on its opening); the
  // open itself does not wait for a FIFO's writer and is checked again, should the file change.
  struct stat info {};
  if (::stat(file.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    throw DataError("not a regular file").in_file(name);
  Descriptor in{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (in.fd < 0) throw DataError(std::string("cannot open: ") + std::strerror(errno)).in_file(name);
  if (::fstat(in.fd, &info) != 0) throw DataError("cannot read").in_file(name);
  if (!S_ISREG(info.st_mode)) throw DataError("not a regular file").in_file(name);
  // Read into a text of the file's size; a file that grew meanwhile is read on to its end.
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t got = 0;
  char more[4096];
  for (;;) {
    const bool room = got < text.size();
    const ssize_t n =
        room ? ::read(in.fd, text.data() + got, text.size() - got) : ::read(in.fd, more, sizeof more);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw DataError("cannot read").in_file(name);
    if (n == 0) break;
    if (!room) text.append(more, static_cast<std::size_t>(n));
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  return text;
}

std::string not_a_regular_file(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return {};
  return kind_of(info.st_mode);
}

void write_data_file(const std::filesystem::path& file, std::string_view text) {
  const std::string name = file.generic_string();
  if (auto kind = not_a_regular_file(file); !kind.empty())
    throw DataError("not a regular file (" + kind + "): not replaced").in_file(name);

  std::filesystem::path temp;
  Descriptor out;
  for (int attempt = 0; out.fd < 0; ++attempt) {
    temp = temporary_beside(file);
    out.fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (out.fd < 0 && (errno != EEXIST || attempt == 16))
      throw DataError(std::string("cannot write: ") + std::strerror(errno)).in_file(name);
  }
  bool written = write_all(out.fd, text) && ::fsync(out.fd) == 0;
  int error = errno;
  if (::close(out.fd) != 0 && written) {
    written = false;
    error = errno;
  }
  out.fd = -1;
  if (!written) {
    ::unlink(temp.c_str());
    throw DataError(std::string("cannot write: ") + std::strerror(error)).in_file(name);
  }
  // Checked again just before the rename: something put under the name meanwhile is not replaced.
  if (auto kind = not_a_regular_file(file); !kind.empty()) {
    ::unlink(temp.c_str());
    throw DataError("not a regular file (" + kind + "): not replaced").in_file(name);
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp.c_str());
    throw DataError(std::string("cannot replace the file: ") + std::strerror(error)).in_file(name);
  }
}

}  // namespace engine
