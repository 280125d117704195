/*
 * Sends each entry to stderr, or to the calling thread's innermost capture, which may also echo
 * it. The captures form a stack through one thread-local pointer that write() reads and that
 * Capture's constructor and destructor move.
 */
#include "platform/log.hpp"

#include <cstdio>

namespace engine::log {
namespace {
// Per thread: an engine on another thread logs into its own thread's capture.
thread_local Capture* g_capture = nullptr;

const char* prefix(Level level) {
  switch (level) {
    case Level::Info: return "";
    case Level::Warning: return "warning: ";
    case Level::Error: return "error: ";
  }
  return "";
}
}  // namespace

void write(Level level, std::string_view text) {
  if (g_capture) {
    g_capture->entries_.push_back({level, std::string(text)});
    if (!g_capture->echo_) return;
  }
  // The precision bounds the read, because a string_view need not end in a null character.
  std::fprintf(stderr, "%s%.*s\n", prefix(level), static_cast<int>(text.size()), text.data());
}

void info(std::string_view text) { write(Level::Info, text); }
void warning(std::string_view text) { write(Level::Warning, text); }
void error(std::string_view text) { write(Level::Error, text); }

Capture::Capture(bool echo_to_stderr) : outer_(g_capture), echo_(echo_to_stderr) { g_capture = this; }
// Captures must end in reverse order of creation, or this restores the wrong one.
Capture::~Capture() { g_capture = outer_; }

std::size_t Capture::count(Level level, std::string_view needle) const {
  std::size_t n = 0;
  for (const auto& e : entries_)
    if (e.level == level && e.text.find(needle) != std::string::npos) ++n;
  return n;
}

}  // namespace engine::log
