#include "platform/store.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/json_parse.hpp"
#include "platform/log.hpp"

// Sections: helpers (UTF-8, float bits, parsing the file) | construction and loading | values |
// flushing and the atomic write.

namespace engine {
namespace fs = std::filesystem;

namespace {

// ---- helpers -------------------------------------------------------------------------------------

std::string errno_text(int err) { return std::strerror(err); }

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF): the JSON writer refuses
// anything else, so a key that passes here can always be written and read back.
bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07u;
    } else {
      return false;
    }
    if (i + extra >= s.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0u) != 0x80u) return false;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

std::uint32_t bits_of(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

float float_of(std::uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

// Non-finite floats are written as "0x" and 8 lowercase hex digits of their bit pattern.
std::string bits_text(std::uint32_t b) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08x", static_cast<unsigned>(b));
  return buf;
}

bool parse_bits_text(const std::string& s, std::uint32_t& out) {
  if (s.size() != 10 || s[0] != '0' || s[1] != 'x') return false;
  std::uint32_t b = 0;
  for (std::size_t i = 2; i < s.size(); ++i) {
    const char c = s[i];
    std::uint32_t d;
    if (c >= '0' && c <= '9')
      d = static_cast<std::uint32_t>(c - '0');
    else if (c >= 'a' && c <= 'f')
      d = static_cast<std::uint32_t>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'F')
      d = static_cast<std::uint32_t>(c - 'A' + 10);
    else
      return false;
    b = (b << 4) | d;
  }
  out = b;
  return true;
}

// A short readable form of a JSON value for error messages.
std::string describe(const nlohmann::json& v) {
  std::string text = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (text.size() > 40) text = text.substr(0, 37) + "...";
  return text;
}

std::string quoted(const std::string& key) {
  return nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

struct Loaded {
  std::int32_t int_value = 0;
  std::uint32_t float_bits = 0;
  bool is_float = false;
};

// Parses the file's text into `out`. Returns what is wrong, or an empty string when the file is good.
std::string parse_file(const std::string& text, std::map<std::string, Loaded, std::less<>>& out) {
  std::string error;
  std::optional<nlohmann::json> parsed = json::try_parse(text, error);
  if (!parsed) return error;
  const nlohmann::json& doc = *parsed;
  if (!doc.is_object()) return "expected a JSON object, got " + describe(doc);
  for (const auto& [name, member] : doc.items()) {
    (void)member;
    if (name != "version" && name != "ints" && name != "floats") return "unknown member " + quoted(name);
  }
  const auto version = doc.find("version");
  if (version == doc.end()) return "missing member \"version\"";
  if (!version->is_number_integer() || version->get<std::int64_t>() != KeyValueStore::kFormatVersion)
    return "unsupported version " + describe(*version) + " (expected " +
           std::to_string(KeyValueStore::kFormatVersion) + ")";
  const auto ints = doc.find("ints");
  const auto floats = doc.find("floats");
  if (ints == doc.end()) return "missing member \"ints\"";
  if (floats == doc.end()) return "missing member \"floats\"";
  if (!ints->is_object()) return "\"ints\" is not an object: " + describe(*ints);
  if (!floats->is_object()) return "\"floats\" is not an object: " + describe(*floats);

  for (const auto& [key, v] : ints->items()) {
    const std::string where = "ints." + quoted(key) + ": ";
    if (!v.is_number_integer()) return where + "expected an integer, got " + describe(v);
    bool in_range;
    if (v.is_number_unsigned())
      in_range =
          v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
    else
      in_range = v.get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                 v.get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
    if (!in_range) return where + describe(v) + " is out of the 32-bit integer range";
    out[key] = Loaded{static_cast<std::int32_t>(v.get<std::int64_t>()), 0, false};
  }
  for (const auto& [key, v] : floats->items()) {
    const std::string where = "floats." + quoted(key) + ": ";
    std::uint32_t bits = 0;
    if (v.is_number()) {
      const double d = v.get<double>();
      if (!(std::fabs(d) <= static_cast<double>(FLT_MAX)))
        return where + describe(v) + " is out of the 32-bit float range";
      bits = bits_of(static_cast<float>(d));
    } else if (!(v.is_string() && parse_bits_text(v.get<std::string>(), bits))) {
      return where + "expected a number or a bit pattern such as \"0x7f800000\", got " + describe(v);
    }
    if (out.count(key) != 0) return "key " + quoted(key) + " is both an int and a float";
    out[key] = Loaded{0, bits, true};
  }
  return {};
}

// Which file a path names, so that a file replaced under the same name can be told from the one read.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
  bool operator==(const FileId&) const = default;
};

bool file_id(const fs::path& path, FileId& id) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  id = {st.st_dev, st.st_ino};
  return true;
}

// Reads the whole file. Returns false with `missing` set when there is no file, false with `failure`
// set when it cannot be read. `id` is the file that was opened.
bool read_file(const fs::path& path, std::string& text, bool& missing, std::string& failure, FileId& id) {
  missing = false;
  // Non-blocking, so that a FIFO in its place cannot hang the start; it is then refused below.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) {
      missing = true;
    } else {
      failure = "cannot open it: " + errno_text(err);
    }
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))) {
    failure = "cannot read it: not a regular file";
    id = {st.st_dev, st.st_ino};
    ::close(fd);
    return false;
  }
  id = {st.st_dev, st.st_ino};
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      failure = "cannot read it: " + errno_text(errno);
      ::close(fd);
      return false;
    }
    text.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

// Temp files are named "<file>.tmp-<pid>-<n>": unique among the processes that run, and telling which
// process left one behind.
std::atomic<unsigned> next_temp{0};

std::string temp_prefix(const fs::path& file) { return file.filename().string() + ".tmp-"; }

// The process that wrote a temp file of that name, or 0 when the name is not one of ours.
pid_t temp_owner(const std::string& name, const std::string& prefix) {
  if (name.compare(0, prefix.size(), prefix) != 0) return 0;
  long pid = 0;
  std::size_t i = prefix.size();
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9' && pid < 1L << 30; ++i)
    pid = pid * 10 + (name[i] - '0');
  return i < name.size() && name[i] == '-' ? static_cast<pid_t>(pid) : 0;
}

// Creates a temp file of our own beside `file`, exclusively: never an existing file or a link's
// target. Returns the descriptor, or -1 with errno set.
int create_temp(const fs::path& file, fs::path& tmp) {
  for (int attempt = 0;; ++attempt) {
    tmp = file;
    tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(next_temp++);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST || attempt == 100) return fd;
  }
}

// The temp files of this process in messages: the same name for every write, so that a failure
// repeated by the next write is told once.
std::string temp_label(const fs::path& file) {
  return file.string() + ".tmp-" + std::to_string(::getpid()) + "-*";
}

}  // namespace

// ---- construction and loading -----------------------------------------------------------------------

KeyValueStore::KeyValueStore(fs::path data_dir) : dir_(std::move(data_dir)), file_(dir_ / kFileName) {
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (ec) log::error("store: cannot create the data folder " + dir_.string() + ": " + ec.message());
  load();
  remove_stale_temp_files();
#ifndef __EMSCRIPTEN__
  try {
    writer_ = std::thread([this] { writer_loop(); });
  } catch (const std::system_error& e) {
    log::warning(std::string("store: no writer thread (") + e.what() + "); every write waits for the disk");
  }
#endif
}

void KeyValueStore::remove_stale_temp_files() const {
  // A temp file left by a write that was interrupted holds nothing the store needs; one of a process
  // that still runs may be its write in progress.
  const std::string prefix = temp_prefix(file_);
  std::error_code ec;
  for (fs::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const pid_t owner = temp_owner(name, prefix);
    if (owner <= 0 || owner == ::getpid()) continue;
    if (::kill(owner, 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
  }
}

KeyValueStore::~KeyValueStore() {
  try {
    flush();
  } catch (const std::exception& e) {
    try {
      log::error("store: writing " + file_.string() + " at exit failed: " + e.what());
    } catch (...) {
    }
  } catch (...) {
    try {
      log::error("store: writing " + file_.string() + " at exit failed");
    } catch (...) {
    }
  }
  if (writer_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_writer_.notify_one();
    writer_.join();
    try {
      collect();  // the folder's sync of the last write may have failed
    } catch (...) {
    }
  }
}

void KeyValueStore::load() {
  std::string problem;
  for (int attempt = 1;; ++attempt) {
    std::string text;
    bool missing = false;
    FileId read{};
    problem.clear();
    if (!read_file(file_, text, missing, problem, read)) {
      if (missing) return;
    } else {
      std::map<std::string, Loaded, std::less<>> loaded;
      problem = parse_file(text, loaded);
      if (problem.empty()) {
        for (auto& [key, l] : loaded)
          values_.emplace(key, Value{l.is_float, l.int_value, l.is_float ? l.float_bits : 0});
        return;
      }
    }
    // Another process may have renamed a new state into place since the read: that one is read
    // instead, and never kept aside for what the old one held.
    FileId now{};
    if (attempt < 5 && (!file_id(file_, now) || !(now == read))) continue;
    break;
  }
  std::string message = "store: " + file_.string() + ": " + problem + "; ";
  fs::path aside;
  std::string failure;
  if (keep_aside_corrupt(aside, failure)) {
    message += "kept it as " + aside.string();
  } else {
    message += failure + "; it will not be overwritten";
    corrupt_in_place_ = true;
  }
  log::error(message + "; starting from defaults");
}

bool KeyValueStore::keep_aside_corrupt(fs::path& aside, std::string& failure) {
  for (unsigned n = 1;; ++n) {
    aside = file_;
    aside += ".corrupt-" + std::to_string(n);
    std::error_code ec;
    const auto st = fs::symlink_status(aside, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
      failure = "cannot keep it aside as " + aside.string() + ": " + ec.message();
      return false;
    }
    if (fs::exists(st)) continue;
    if (::rename(file_.c_str(), aside.c_str()) != 0) {
      failure = "cannot keep it aside as " + aside.string() + ": " + errno_text(errno);
      return false;
    }
    return true;
  }
}

// ---- values --------------------------------------------------------------------------------------------

int KeyValueStore::get_int(std::string_view key, int default_value) const {
  const auto it = values_.find(key);
  return it != values_.end() && !it->second.is_float ? it->second.int_value : default_value;
}

float KeyValueStore::get_float(std::string_view key, float default_value) const {
  const auto it = values_.find(key);
  return it != values_.end() && it->second.is_float ? float_of(it->second.float_bits) : default_value;
}

void KeyValueStore::set_int(std::string_view key, int value) { put(key, Value{false, value, 0}); }

void KeyValueStore::set_float(std::string_view key, float value) { put(key, Value{true, 0, bits_of(value)}); }

bool KeyValueStore::has_key(std::string_view key) const { return values_.find(key) != values_.end(); }

bool KeyValueStore::holds_float(std::string_view key) const {
  const auto it = values_.find(key);
  return it != values_.end() && it->second.is_float;
}

std::vector<std::string> KeyValueStore::keys() const {
  std::vector<std::string> out;
  out.reserve(values_.size());
  for (const auto& [key, value] : values_) out.push_back(key);
  return out;
}

void KeyValueStore::delete_key(std::string_view key) {
  const auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void KeyValueStore::delete_all() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

void KeyValueStore::put(std::string_view key, Value value) {
  if (!valid_utf8(key)) {
    log::error(
        "store: refused a key that is not valid UTF-8: " +
        nlohmann::json(std::string(key)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    return;
  }
  const auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), value);
  } else if (it->second == value) {
    return;
  } else {
    it->second = value;
  }
  dirty_ = true;
}

// ---- flushing ------------------------------------------------------------------------------------------

void KeyValueStore::flush() {
  collect();
  if (dirty_) hand_over(true);
  {
    // Until the writer is idle: the folder's sync of the last write included.
    std::unique_lock lock(mutex_);
    written_.wait(lock, [&] { return finished_ >= handed_ && !busy_ && !pending_; });
  }
  collect();
}

void KeyValueStore::frame_ended(double frame_seconds) {
  collect();
  const bool save_point = std::exchange(save_point_, false);
  if (!dirty_) return;
  unsaved_seconds_ += frame_seconds;
  // A small allowance, so that fifteen frames of 1/60 s count as a quarter second.
  if (save_point || unsaved_seconds_ >= kMaxUnsavedSeconds - 1e-9) hand_over(save_point);
}

void KeyValueStore::wait_until_written(std::uint64_t state) {
  {
    std::unique_lock lock(mutex_);
    written_.wait(lock, [&] { return finished_ >= state; });
  }
  collect();
}

void KeyValueStore::hand_over(bool save_point) {
  if (corrupt_in_place_) {
    fs::path aside;
    std::string failure;
    if (!keep_aside_corrupt(aside, failure)) {
      report_failure("store: writing " + file_.string() + " failed: the corrupt file there " + failure +
                     "; values kept in memory");
      unsaved_seconds_ = 0;
      return;
    }
    corrupt_in_place_ = false;
    log::info("store: kept the corrupt " + file_.string() + " as " + aside.string());
  }
  Job job{serialize(), ++handed_, save_point};
  dirty_ = false;
  unsaved_seconds_ = 0;
  if (writer_.joinable()) {
    const std::lock_guard lock(mutex_);
    pending_ = std::move(job);
    wake_writer_.notify_one();
    return;
  }
  std::string failure;
  if (write_atomically(job.text, failure) && job.save_point) sync_folder(failure);
  const std::lock_guard lock(mutex_);
  finished_ = job.state;
  outcomes_.push_back({job.state, failure, std::move(job.text)});
}

void KeyValueStore::writer_loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_writer_.wait(lock, [&] { return stopping_ || pending_.has_value(); });
    if (!pending_) return;  // stopping, with nothing left to write
    Job job = std::move(*pending_);
    pending_.reset();
    busy_ = true;
    lock.unlock();
    std::string failure;
    const bool renamed = write_atomically(job.text, failure);
    lock.lock();
    // Once renamed into place the state survives the process: waiters go on while the folder syncs.
    finished_ = job.state;
    outcomes_.push_back({job.state, std::move(failure), std::move(job.text)});
    written_.notify_all();
    if (renamed && job.save_point) {
      lock.unlock();
      std::string sync_failure;
      const bool synced = sync_folder(sync_failure);
      lock.lock();
      if (!synced) outcomes_.push_back({job.state, std::move(sync_failure), {}});
    }
    busy_ = false;
    written_.notify_all();
  }
}

void KeyValueStore::collect() {
  std::vector<Outcome> done;
  {
    const std::lock_guard lock(mutex_);
    done.swap(outcomes_);
  }
  for (auto& outcome : done) {
    if (!outcome.failure.empty()) {
      report_failure("store: writing " + file_.string() + " failed: " + outcome.failure +
                     "; values kept in memory");
      // A newer state handed over since carries these values too; the newest one failing is retried.
      if (outcome.state == handed_) dirty_ = true;
      continue;
    }
    if (!last_failure_.empty()) {
      log::info("store: wrote " + file_.string() + " after earlier failures");
      last_failure_.clear();
    }
    if (on_written && !outcome.text.empty()) on_written(outcome.text);
  }
}

bool KeyValueStore::writable(std::string& why) const {
  if (corrupt_in_place_) {
    why = "the unreadable " + file_.string() + " cannot be kept aside";
    return false;
  }
  fs::path tmp;
  const int fd = create_temp(file_, tmp);
  if (fd < 0) {
    why = "cannot create " + temp_label(file_) + ": " + errno_text(errno);
    return false;
  }
  ::close(fd);
  ::unlink(tmp.c_str());
  return true;
}

void KeyValueStore::report_failure(const std::string& failure) {
  // The engine flushes every frame: a failure that persists is logged once, not once per frame.
  if (failure == last_failure_) return;
  last_failure_ = failure;
  log::error(failure);
}

std::string KeyValueStore::serialize() const {
  // Written as text in one pass over the sorted keys (a JSON document built member by member costs a
  // search per key). The layout is that of an indented dump with 2 spaces.
  const auto quote = [](const std::string& key) {
    return nlohmann::json(key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  };
  std::string ints;
  std::string floats;
  for (const auto& [key, v] : values_) {
    std::string& out = v.is_float ? floats : ints;
    out += out.empty() ? "\n    " : ",\n    ";
    out += quote(key);
    out += ": ";
    if (!v.is_float) {
      out += std::to_string(v.int_value);
      continue;
    }
    const float f = float_of(v.float_bits);
    // A float widened to double is exact, and the writer prints the shortest text that reads back
    // as the same double, so the float comes back bit-exactly.
    if (std::isfinite(f))
      out += nlohmann::json(static_cast<double>(f)).dump();
    else
      out += quote(bits_text(v.float_bits));
  }
  const auto object = [](const std::string& members) {
    return members.empty() ? std::string("{}") : "{" + members + "\n  }";
  };
  return "{\n  \"version\": " + std::to_string(kFormatVersion) + ",\n  \"ints\": " + object(ints) +
         ",\n  \"floats\": " + object(floats) + "\n}\n";
}

bool KeyValueStore::write_atomically(const std::string& text, std::string& failure) const {
  const std::string label = temp_label(file_);
  const auto fail = [&](const std::string& step, int err) {
    failure = step + " " + label + ": " + errno_text(err);
    return false;
  };
  fs::path tmp;
  const int fd = create_temp(file_, tmp);
  if (fd < 0) return fail("cannot create", errno);
  const auto fail_open = [&](const std::string& step, int err) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return fail(step, err);
  };
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail_open("cannot write", errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return fail_open("cannot fsync", errno);
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    return fail("cannot close", err);
  }
  if (::rename(tmp.c_str(), file_.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    failure = "cannot rename " + label + " to " + file_.string() + ": " + errno_text(err);
    return false;
  }
  return true;
}

bool KeyValueStore::sync_folder(std::string& failure) const {
  const auto fail = [&](const std::string& step, int err) {
    failure = step + " " + dir_.string() + ": " + errno_text(err);
    return false;
  };
  const int dir_fd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return fail("cannot open the folder", errno);
  const int synced = ::fsync(dir_fd);
  const int err = errno;
  ::close(dir_fd);
  // Some file systems cannot fsync a folder; the rename is then as durable as they allow.
  if (synced != 0 && err != EINVAL && err != ENOTSUP) return fail("cannot fsync the folder", err);
  return true;
}

}  // namespace engine
