#pragma once
// The engine log: messages, warnings and errors.
// Entries go to stderr unless a Capture is active; a Capture collects them so that tests can read
// and assert them instead of printing. Captures nest; the innermost one receives the entries. A
// capture collects what its own thread logs.
// An engine runs on one frame thread; engines on different threads log through their own captures.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine::log {

enum class Level { Info, Warning, Error };

struct Entry {
  Level level;
  std::string text;
};

void info(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(Level level, std::string_view text);

/// Collects every entry written while it lives (innermost capture wins).
class Capture {
 public:
  explicit Capture(bool echo_to_stderr = false);
  ~Capture();
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  [[nodiscard]] const std::vector<Entry>& entries() const { return entries_; }
  /// Number of entries of `level` whose text contains `needle` (all entries of the level when empty).
  [[nodiscard]] std::size_t count(Level level, std::string_view needle = {}) const;
  [[nodiscard]] bool has(Level level, std::string_view needle) const { return count(level, needle) > 0; }
  void clear() { entries_.clear(); }

 private:
  friend void write(Level, std::string_view);
  std::vector<Entry> entries_;
  Capture* outer_;
  bool echo_;
};

}  // namespace engine::log
