#pragma once
// engine::KeyValueStore: the persistent store of progress and settings.
//
// Supported:
// - 32-bit ints and 32-bit floats keyed by string (valid UTF-8, may be empty). A key holds one kind:
//   setting it with the other kind replaces it, and reading it as the other kind gives the default.
// - All values live in memory: reads never touch the disk. Writes go to disk only in flush() and
//   frame_ended(), and only when something changed since the last successful write (setting a key to
//   the value and kind it already holds, or deleting an absent key, is no change).
// - One file, path() = <data_dir>/store.json, loaded once at construction. Writes are atomic: the text
//   goes to a temp file of its own, created exclusively beside the store's file
//   ("store.json.tmp-<pid>-<n>"; a link or any other file of that name is never written through),
//   then renamed over the old file, so the file always holds one complete state, even if the process
//   dies mid-write or another process writes the same folder. Temp files left by a process that no
//   longer runs are removed at construction.
// - When writes happen. A write with its fsyncs costs as much as thousands of frames on a busy disk,
//   and the game changes the purse at every coin, so:
//   - The engine calls frame_ended() after every frame with the frame's duration. Changes are handed
//     to the disk once they have waited kMaxUnsavedSeconds of play (frames counted, not a wall clock),
//     so a burst of changes costs one write.
//   - save_point() marks a moment that must not be lost (a level finished, a purchase, the wheel's
//     claim): the state is handed to the disk at the end of that frame, without waiting.
//   - The writing itself runs on a writer thread of the store, so the game's frames never wait for
//     the disk: a temp file, fsynced (so that the file renamed into place is complete even after a
//     power loss), renamed over the old file, and for save points and flush() the folder fsynced
//     too, which makes the rename itself survive a power loss. Only the newest state waits to be
//     written: a state handed over while an older one is still waiting replaces it.
//   - flush() (and the destructor, at exit) hands over what changed and waits until it is written;
//     wait_until_written() waits for one state handed over earlier (the command line waits for a
//     level's end before it reports the level). "Written" means renamed into place: from then on
//     the state survives the process being killed, whatever the folder's sync still does.
//   So a killed process loses at most the changes of the last quarter second of play and the one
//   write in progress (milliseconds of wall-clock time); a state that has been waited for is never
//   lost. Without threads (the browser build) every hand-over is written at once.
// - A failed write is logged (path and errno text) on the game's thread at the next frame_ended() or
//   flush(), and keeps the values in memory; the store is dirty again and the next write retries.
//   The same failure repeated by consecutive writes is logged once, and the first successful write
//   after failures is logged as info.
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
// Two processes on one folder never tear the file, but the last writer wins: a game holds the folder
// with DataFolderLock (store_lock.hpp) so that a second one does not start on it.
// A file replaced by another process while this one loads it is read again, never kept aside.
//
// Not supported: other value kinds, calls from more than one thread (the writer thread is the store's
// own), durability beyond what fsync gives on the platform.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

static_assert(sizeof(int) == 4, "the store keeps 32-bit ints");

class KeyValueStore {
 public:
  static constexpr std::string_view kFileName = "store.json";
  static constexpr int kFormatVersion = 1;
  /// The longest a change waits for its write, in seconds of play.
  static constexpr double kMaxUnsavedSeconds = 0.25;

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
  /// Writes the file atomically if dirty and waits until it is on disk (and for any write still in
  /// progress); on failure logs, stays dirty and keeps the values.
  void flush();
  /// The end of a frame that lasted `frame_seconds`: logs the writes that failed since the last call,
  /// and hands the values to the disk when a change has waited kMaxUnsavedSeconds of play or a save
  /// point was marked.
  void frame_ended(double frame_seconds);
  /// Marks a moment whose state must not be lost: handed to the disk at the end of this frame.
  void save_point() { save_point_ = true; }
  /// How many states have been handed to the disk so far.
  [[nodiscard]] std::uint64_t states_handed_over() const { return handed_; }
  /// Waits until the `state`-th state handed over (or a newer one) is written or has failed, and logs
  /// failures as frame_ended() does.
  void wait_until_written(std::uint64_t state);

  /// Whether a write can succeed now: creates and removes a temp file beside the store's file.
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
  // Writes the text through a temp file of its own, fsynced and renamed into place.
  bool write_atomically(const std::string& text, std::string& failure) const;
  // Makes the last rename durable.
  bool sync_folder(std::string& failure) const;
  // Hands the values to the writer (or writes them at once without one).
  void hand_over(bool save_point);
  // Takes the writer's finished writes: logs failures, marks the store dirty again after one.
  void collect();
  void writer_loop();
  void report_failure(const std::string& failure);
  void remove_stale_temp_files() const;

  std::filesystem::path dir_;
  std::filesystem::path file_;
  std::map<std::string, Value, std::less<>> values_;
  bool dirty_ = false;
  bool corrupt_in_place_ = false;  // a corrupt file could not be renamed aside: never overwrite it
  bool save_point_ = false;        // a save point was marked in this frame
  double unsaved_seconds_ = 0;     // seconds of play the oldest unwritten change has waited
  std::uint64_t handed_ = 0;       // states handed to the writer so far

  // Shared with the writer thread, under mutex_.
  struct Job {
    std::string text;
    std::uint64_t state = 0;
    bool save_point = false;  // the folder is fsynced after the rename too
  };
  struct Outcome {
    std::uint64_t state = 0;
    std::string failure;  // empty when written
    std::string text;
  };
  std::mutex mutex_;
  std::condition_variable wake_writer_;
  std::condition_variable written_;
  std::optional<Job> pending_;     // the newest state waiting for the writer
  std::vector<Outcome> outcomes_;  // finished writes the game's thread has not taken yet
  std::uint64_t finished_ = 0;     // the newest state written or failed
  bool busy_ = false;              // the writer is writing or syncing the folder
  bool stopping_ = false;
  std::thread writer_;        // not started without threads: hand_over() writes at once
  std::string last_failure_;  // the last logged write failure, empty after a success
};

}  // namespace engine
