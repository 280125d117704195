#pragma once
// engine::KeyValueStore: the persistent store of progress and settings.
//
// Supported:
// - 32-bit ints and 32-bit floats keyed by string (valid UTF-8, may be empty). A key holds one kind:
//   setting it with the other kind replaces it, and reading it as the other kind gives the default.
// - All values live in memory: reads never touch the disk. Writes go to disk only in flush(), and only
//   when something changed since the last successful write (setting a key to the value and kind it
//   already holds, or deleting an absent key, is no change).
// - One file, path() = <data_dir>/store.json, loaded once at construction. Writes are atomic: a temp
//   file in the same folder is written and fsynced, renamed over the old file, then the folder is
//   fsynced, so the file always holds one complete state, even if the process dies mid-write.
// - A failed write is logged (path and errno text) and keeps the values in memory; the store stays
//   dirty and the next flush() retries. The same failure repeated by consecutive flushes is logged
//   once, and the first successful write after failures is logged as info.
// - A corrupt or unreadable file (bad JSON, wrong shape or version, a value of the wrong type or out
//   of range) is logged with its path and what is wrong, renamed aside to "store.json.corrupt-<N>"
//   (first unused N, an earlier kept file is never overwritten), and the store starts empty. If it
//   cannot be renamed aside, flush() does not overwrite it (it retries the rename first).
//   A missing file is a fresh start, without any log entry.
// - The destructor flushes; it never throws (failures are logged).
//
// File format (indented JSON, keys sorted):
//   {"version": 1, "ints": {"Money": 150}, "floats": {"Fire Rate": 0.5}}
// Finite floats are written with enough digits to read back bit-exactly; non-finite floats (inf, NaN
// with its payload) are written as a string of their bit pattern, "0x7f800000".
//
// Not supported: other value kinds, several processes or instances sharing one data folder, use from
// more than one thread, durability beyond what fsync gives on the platform.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

static_assert(sizeof(int) == 4, "the store keeps 32-bit ints");

class KeyValueStore {
 public:
  static constexpr std::string_view kFileName = "store.json";
  static constexpr int kFormatVersion = 1;

  /// Creates `data_dir` if needed and loads <data_dir>/store.json (see above for a corrupt file).
  explicit KeyValueStore(std::filesystem::path data_dir);
  /// Flushes; logs instead of throwing.
  ~KeyValueStore();
  KeyValueStore(const KeyValueStore&) = delete;
  KeyValueStore& operator=(const KeyValueStore&) = delete;

  /// The int under `key`, or `default_value` when the key is absent or holds a float.
  [[nodiscard]] int get_int(std::string_view key, int default_value) const;
  /// The float under `key`, or `default_value` when the key is absent or holds an int.
  [[nodiscard]] float get_float(std::string_view key, float default_value) const;
  /// Stores an int under `key`, replacing any value of either kind. A key that is not valid UTF-8 is
  /// refused with a logged error.
  void set_int(std::string_view key, int value);
  /// Stores a float under `key` (any bit pattern), replacing any value of either kind.
  void set_float(std::string_view key, float value);
  /// True when `key` holds a value of either kind.
  [[nodiscard]] bool has_key(std::string_view key) const;
  /// True when `key` holds a float (false when it holds an int or nothing).
  [[nodiscard]] bool holds_float(std::string_view key) const;
  /// Every key, sorted by its bytes.
  [[nodiscard]] std::vector<std::string> keys() const;
  /// Removes `key` (no change when absent).
  void delete_key(std::string_view key);
  /// Removes every key.
  void delete_all();

  /// True when the values in memory differ from the last write (or the file as loaded).
  [[nodiscard]] bool dirty() const { return dirty_; }
  /// Writes the file atomically if dirty; on failure logs, stays dirty and keeps the values.
  void flush();

  /// Whether a write can succeed now: creates and removes the temp file beside the store's file.
  /// False with `why` set when it cannot (no folder, not a folder, not writable, a corrupt file
  /// that cannot be kept aside). For telling the player at start that progress will not be kept.
  [[nodiscard]] bool writable(std::string& why) const;
  /// The last write failure as logged; empty before any failure and after a successful write.
  [[nodiscard]] const std::string& last_failure() const { return last_failure_; }

  /// The store's file: <data_dir>/store.json.
  [[nodiscard]] std::filesystem::path path() const { return file_; }

  /// Called after every successful write with the file's new text, for a second copy kept where the
  /// platform keeps data (the browser's storage). May be empty.
  std::function<void(const std::string& text)> on_written;

 private:
  struct Value {
    bool is_float = false;
    std::int32_t int_value = 0;
    std::uint32_t float_bits = 0;  // the float's bit pattern, so that equality is bit-exact
    bool operator==(const Value&) const = default;
  };

  void load();
  void put(std::string_view key, Value value);
  // Renames file_ to the first unused <file>.corrupt-<N>; false with `failure` set when it cannot.
  bool keep_aside_corrupt(std::filesystem::path& aside, std::string& failure);
  std::string serialize() const;
  bool write_atomically(const std::string& text, std::string& failure) const;
  void report_failure(const std::string& failure);

  std::filesystem::path dir_;
  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
  bool corrupt_in_place_ = false;  // a corrupt file could not be renamed aside: never overwrite it
  std::string last_failure_;       // the last logged write failure, empty after a success
};

}  // namespace engine
