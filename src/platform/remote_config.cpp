/*
 * Loads configuration values from two JSON files into one merged object and answers typed reads
 * from it. JsonFileRemoteConfig does the loading and the conversion: a read looks the key up,
 * checks the JSON type, and for text falls back to the parsers at the top. RemoteConfig wraps
 * whichever provider is set, and turns an empty result or an exception into the caller's default.
 * Values change only in refresh(), which the constructor runs once and reload() runs again.
 */
#include "platform/remote_config.hpp"

#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "platform/json_parse.hpp"
#include "platform/log.hpp"

// Sections: reading text as a type | the file provider | the service.

namespace engine {
namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

// ---- reading text as a type ------------------------------------------------------------------

std::string_view trim(std::string_view s) {
  // A fixed list of characters, so the C locale has no influence on what is trimmed.
  auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

std::optional<int> int_from_text(std::string_view text) {
  std::string_view s = trim(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  // Blank text and a lone sign end here; without this check they would read as 0.
  if (s.empty()) return std::nullopt;
  std::int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
    // Checked after each digit, so v stays small enough that the next v * 10 cannot overflow 64
    // bits. The extra 1 lets the digits of "-2147483648" through; the sign is applied later, and
    // the range check below then refuses a positive 2147483648.
    if (v > std::int64_t{std::numeric_limits<int>::max()} + 1) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
  return static_cast<int>(v);
}

std::optional<float> float_from_number(const Json& j) {
  if (!j.is_number()) return std::nullopt;
  const double d = j.get<double>();
  // Converting a double beyond float range is undefined behaviour, so 1e39 is refused here rather
  // than cast.
  if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(FLT_MAX)) return std::nullopt;
  return static_cast<float>(d);
}

std::optional<float> float_from_text(std::string_view text) {
  // A JSON number: one syntax, independent of the C locale's decimal separator.
  Json j = Json::parse(trim(text), nullptr, /*allow_exceptions=*/false);
  // Text that fails to parse gives a discarded value, which is not a number and so reads as
  // nothing.
  return float_from_number(j);
}

std::optional<bool> bool_from_text(std::string_view text) {
  std::string_view s = trim(text);
  // Only the text is lowered, so the word passed in must already be lower case. The cast to
  // unsigned char matters because std::tolower is undefined for negative char values.
  auto equals = [s](std::string_view word) {
    if (s.size() != word.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(s[i])) != word[i]) return false;
    return true;
  };
  if (equals("true")) return true;
  if (equals("false")) return false;
  return std::nullopt;
}

}  // namespace

// ---- the file provider -----------------------------------------------------------------------

struct JsonFileRemoteConfig::Values {
  Json object = Json::object();
  // A null counts as absent. As the merge lets an override's null replace a default, a null in the
  // second file hides the first file's value and the caller's default applies. The pointer is good
  // only until the next refresh().
  [[nodiscard]] const Json* find(std::string_view key) const {
    auto it = object.find(std::string(key));
    if (it == object.end() || it->is_null()) return nullptr;
    return &*it;
  }
};

JsonFileRemoteConfig::JsonFileRemoteConfig(fs::path defaults_file, fs::path override_file)
    : files_{std::move(defaults_file), std::move(override_file)}, values_(std::make_unique<Values>()) {
  // Needs values_ to exist already, because refresh() stores its result there.
  refresh();
}

// Defined here because the unique_ptr can only delete Values where that type is complete.
JsonFileRemoteConfig::~JsonFileRemoteConfig() = default;

void JsonFileRemoteConfig::refresh() {
  // Built aside and moved into values_ at the end, so an exception on the way leaves the previous
  // values in place.
  Json merged = Json::object();
  // The order sets the precedence: the override file comes second, so its keys overwrite those of
  // the defaults.
  for (int i = 0; i < 2; ++i) {
    const fs::path& file = files_[i];
    std::string error;
    std::error_code ec;
    // A lookup that fails with an error counts as a missing file too. Clearing the remembered
    // error means that a file which later comes back broken is logged again.
    if (file.empty() || !fs::exists(file, ec)) {
      last_error_[i].clear();
      continue;
    }
    if (!fs::is_regular_file(file, ec)) {
      error = "not a regular file";  // never opened: a FIFO would block the start
    } else if (std::ifstream in(file, std::ios::binary); !in) {
      error = std::strerror(errno);
    } else {
      std::stringstream buffer;
      buffer << in.rdbuf();
      std::optional<Json> j = json::try_parse(buffer.str(), error);
      if (j && !j->is_object())
        error = "expected a JSON object of keys and values";
      else if (j)
        for (auto& [key, value] : j->items()) merged[key] = std::move(value);
    }
    // The same error on repeated reloads is logged once; a different error, or the same one after
    // a good load, is logged anew.
    if (!error.empty() && error != last_error_[i])
      log::error("remote config: " + file.string() + ": " + error + "; the file is ignored");
    last_error_[i] = error;
  }
  values_->object = std::move(merged);
}

std::optional<bool> JsonFileRemoteConfig::read_bool(std::string_view key) const {
  const Json* j = values_->find(key);
  if (!j) return std::nullopt;
  if (j->is_boolean()) return j->get<bool>();
  if (j->is_string()) return bool_from_text(j->get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<int> JsonFileRemoteConfig::read_int(std::string_view key) const {
  const Json* j = values_->find(key);
  if (!j) return std::nullopt;
  // Unsigned must be tested first, because is_number_integer() is also true for unsigned values.
  // Read as int64, 18446744073709551615 would turn into -1 and pass the range check.
  if (j->is_number_unsigned()) {
    auto v = j->get<std::uint64_t>();
    if (v <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return static_cast<int>(v);
    return std::nullopt;
  }
  if (j->is_number_integer()) {
    auto v = j->get<std::int64_t>();
    if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
      return static_cast<int>(v);
    return std::nullopt;
  }
  if (j->is_string()) return int_from_text(j->get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<float> JsonFileRemoteConfig::read_float(std::string_view key) const {
  const Json* j = values_->find(key);
  if (!j) return std::nullopt;
  // Integers are numbers as well, so a JSON 5 reads as 5.0f.
  if (j->is_number()) return float_from_number(*j);
  if (j->is_string()) return float_from_text(j->get_ref<const std::string&>());
  return std::nullopt;
}

std::optional<std::string> JsonFileRemoteConfig::read_string(std::string_view key) const {
  const Json* j = values_->find(key);
  if (!j || !j->is_string()) return std::nullopt;
  return j->get<std::string>();
}

// Lists keys whose value is null too, although reads treat those as absent. The sorted order comes
// from the JSON object's map.
std::vector<std::string> JsonFileRemoteConfig::keys() const {
  std::vector<std::string> out;
  for (auto& [key, value] : values_->object.items()) out.push_back(key);
  return out;
}

// ---- the service -----------------------------------------------------------------------------

RemoteConfig::RemoteConfig(Engine& engine) {
  const auto& config = engine.config();
  // An unset folder must give an empty path, which refresh() skips; joining the file name to it
  // would name a file in the working directory.
  fs::path defaults = config.assets_dir.empty() ? fs::path() : config.assets_dir / std::string(kFileName);
  fs::path overrides = config.data_dir.empty() ? fs::path() : config.data_dir / std::string(kFileName);
  provider_ = std::make_unique<JsonFileRemoteConfig>(std::move(defaults), std::move(overrides));
}

// Runs one provider read and turns each failure, whether no provider, an exception or no usable
// value, into an empty optional, so the getters need only value_or().
template <class T, class Read>
std::optional<T> RemoteConfig::read(std::string_view key, Read&& r) const {
  if (!provider_) return std::nullopt;
  try {
    return r(*provider_);
  } catch (const std::exception& e) {
    log::error("remote config: reading '" + std::string(key) + "' failed: " + e.what());
  } catch (...) {
    log::error("remote config: reading '" + std::string(key) + "' failed");
  }
  return std::nullopt;
}

bool RemoteConfig::get_bool(std::string_view key, bool default_value) const {
  return read<bool>(key, [key](const RemoteConfigProvider& p) { return p.read_bool(key); })
      .value_or(default_value);
}

int RemoteConfig::get_int(std::string_view key, int default_value) const {
  return read<int>(key, [key](const RemoteConfigProvider& p) { return p.read_int(key); })
      .value_or(default_value);
}

float RemoteConfig::get_float(std::string_view key, float default_value) const {
  return read<float>(key, [key](const RemoteConfigProvider& p) { return p.read_float(key); })
      .value_or(default_value);
}

std::string RemoteConfig::get_string(std::string_view key, std::string default_value) const {
  auto v = find_string(key);
  return v ? std::move(*v) : std::move(default_value);
}

std::optional<std::string> RemoteConfig::find_string(std::string_view key) const {
  return read<std::string>(key, [key](const RemoteConfigProvider& p) { return p.read_string(key); });
}

// An exception from the provider is logged and not passed on; the file provider then still holds
// its earlier values, as it swaps them in last.
void RemoteConfig::reload() {
  if (!provider_) return;
  try {
    provider_->refresh();
  } catch (const std::exception& e) {
    log::error(std::string("remote config: reload failed: ") + e.what());
  }
}

}  // namespace engine
