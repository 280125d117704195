#pragma once
// engine::RemoteConfig: the publisher's remote configuration, typed reads by key with a default,
// behind a small provider interface.
//
// Supported:
// - get_bool / get_int / get_float / get_string(key, default): the value under `key` when there is one
//   and it reads as the requested type, else the default. find_string(key): the text, or nothing.
// - The default provider, JsonFileRemoteConfig, reads two JSON objects: the defaults in
//   <assets_dir>/remote_config.json, then <data_dir>/remote_config.json, whose keys replace those of
//   the defaults one by one. A missing file (or folder not configured) is no error. A file that cannot
//   be read or parsed (json::parse, nesting limit included), or whose top level is not an object, is
//   logged once (as it is loaded) and ignored as a whole: the other file's values still apply. Files are read when the service is made and again on reload().
// - How a value reads as each type (anything else, and null, gives the default):
//     bool    a JSON boolean, or a string "true"/"false" (any letter case, surrounding spaces allowed)
//     int     a JSON integer within 32 bits, or a string of one: optional sign and decimal digits
//             (surrounding spaces allowed); 5.0 or "5.0" is not an integer
//     float   a JSON number within float range, or a string holding a JSON number ("0.8", "1e3")
//     string  a JSON string only (a number is not a string)
// - set_provider() puts a real service in its place (null: every read gives its default). A provider
//   that throws is caught and logged, and the read gives its default.
//
// Not supported: fetching over a network, activation of fetched values, nested keys, listeners.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"

namespace engine {

/// A source of remote values. Each read gives the value, or nothing when absent or not of the type.
class RemoteConfigProvider {
 public:
  virtual ~RemoteConfigProvider() = default;
  [[nodiscard]] virtual std::optional<bool> read_bool(std::string_view key) const = 0;
  [[nodiscard]] virtual std::optional<int> read_int(std::string_view key) const = 0;
  [[nodiscard]] virtual std::optional<float> read_float(std::string_view key) const = 0;
  [[nodiscard]] virtual std::optional<std::string> read_string(std::string_view key) const = 0;
  /// Fetches the values again (where the source can).
  virtual void refresh() {}
};

/// Values from a defaults file overridden key by key by a second file (either path may be empty).
class JsonFileRemoteConfig : public RemoteConfigProvider {
 public:
  JsonFileRemoteConfig(std::filesystem::path defaults_file, std::filesystem::path override_file);
  ~JsonFileRemoteConfig() override;

  [[nodiscard]] std::optional<bool> read_bool(std::string_view key) const override;
  [[nodiscard]] std::optional<int> read_int(std::string_view key) const override;
  [[nodiscard]] std::optional<float> read_float(std::string_view key) const override;
  [[nodiscard]] std::optional<std::string> read_string(std::string_view key) const override;
  /// Reads both files again.
  void refresh() override;
  /// Every key, sorted.
  [[nodiscard]] std::vector<std::string> keys() const;

 private:
  struct Values;
  std::filesystem::path files_[2];
  std::string last_error_[2];  // the error logged for each file at its last load
  std::unique_ptr<Values> values_;
};

class RemoteConfig : public Service {
 public:
  static constexpr std::string_view kFileName = "remote_config.json";

  /// Starts with a JsonFileRemoteConfig on <assets_dir>/remote_config.json and
  /// <data_dir>/remote_config.json (a folder that is not configured is skipped).
  explicit RemoteConfig(Engine& engine);

  [[nodiscard]] bool get_bool(std::string_view key, bool default_value) const;
  [[nodiscard]] int get_int(std::string_view key, int default_value) const;
  [[nodiscard]] float get_float(std::string_view key, float default_value) const;
  [[nodiscard]] std::string get_string(std::string_view key, std::string default_value) const;
  /// The string under `key`, or nothing when absent or not a string.
  [[nodiscard]] std::optional<std::string> find_string(std::string_view key) const;

  /// Asks the provider to fetch its values again (the file provider reads its files again).
  void reload();
  /// Replaces the provider (null: every read gives its default). Takes ownership.
  void set_provider(std::unique_ptr<RemoteConfigProvider> provider) { provider_ = std::move(provider); }
  [[nodiscard]] RemoteConfigProvider* provider() const { return provider_.get(); }

 private:
  template <class T, class Read>
  std::optional<T> read(std::string_view key, Read&& r) const;

  std::unique_ptr<RemoteConfigProvider> provider_;
};

}  // namespace engine
