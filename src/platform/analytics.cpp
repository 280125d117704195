/*
 * Stamps each event with frame and time, keeps it in memory, then hands it to the provider if
 * there is one. The file provider opens, appends to and closes its file for each event, so no
 * descriptor stays open between events. Failures become text that is compared with the last one to
 * decide what to log, and exceptions from a provider stop in Analytics::send().
 */
#include "platform/analytics.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/log.hpp"

namespace engine {

const char* analytics_event_name(AnalyticsEventKind kind) {
  switch (kind) {
    case AnalyticsEventKind::LevelStarted:
      return "level_started";
    case AnalyticsEventKind::LevelCompleted:
      return "level_completed";
    case AnalyticsEventKind::LevelFailed:
      return "level_failed";
  }
  // Reached only by a value outside the enumerators, such as one made by a cast.
  return "unknown";
}

// --- JsonLinesAnalytics -----------------------------------------------------------------------

std::string JsonLinesAnalytics::line(const AnalyticsEvent& event) {
  // ordered_json keeps the insertion order of the keys; the plain json type would sort them by
  // name.
  nlohmann::ordered_json j;
  j["event"] = analytics_event_name(event.kind);
  j["level"] = event.level;
  j["frame"] = event.frame;
  j["time"] = event.time;
  return j.dump();
}

void JsonLinesAnalytics::send(const AnalyticsEvent& event) {
  std::string text = line(event) + "\n";
  std::string failure;
  std::error_code ec;
  // The error code is not read: if the folder could not be made, the open below fails and supplies
  // the message.
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
  // Only a regular file is opened, and without blocking: a FIFO in its place would hang the game.
  struct stat st {};
  const bool exists = ::stat(file_.c_str(), &st) == 0;
  const int fd = exists && !S_ISREG(st.st_mode)
                     ? -1
                     : ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) {
    failure = exists && !S_ISREG(st.st_mode) ? "not a regular file" : std::strerror(errno);
  } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    failure = "not a regular file";
  } else {
    std::size_t done = 0;
    // write() may take only part of the text: if 40 of 60 bytes went out, the next call sends the
    // last 20. An interrupted call is simply repeated.
    while (done < text.size() && failure.empty()) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n >= 0)
        done += static_cast<std::size_t>(n);
      else if (errno != EINTR)
        failure = std::strerror(errno);
    }
  }
  // A close error counts only when nothing failed earlier, so the first cause is the one reported.
  if (fd >= 0 && ::close(fd) != 0 && failure.empty()) failure = std::strerror(errno);
  if (failure.empty()) {
    if (!last_failure_.empty()) log::info("analytics: writing " + file_.string() + " works again");
    last_failure_.clear();
    return;
  }
  // Only a change of message is logged; a different failure in a row of failures still gets its
  // own line.
  if (failure != last_failure_)
    log::error("analytics: cannot write " + file_.string() + ": " + failure +
               " (the event is kept in memory)");
  last_failure_ = failure;
}

// --- Analytics --------------------------------------------------------------------------------

Analytics::Analytics(Engine& engine) : engine_(engine) {
  const auto& dir = engine.config().data_dir;
  if (!dir.empty()) provider_ = std::make_unique<JsonLinesAnalytics>(dir / std::string(kFileName));
}

void Analytics::send(AnalyticsEventKind kind, int level) {
  const Time& t = engine_.time();
  AnalyticsEvent event{kind, level, t.frame_count, t.time};
  // Stored before the provider is called, so that a failing provider cannot lose it.
  events_.push_back(event);
  if (!provider_) return;
  try {
    provider_->send(event);
  } catch (const std::exception& e) {
    log::error(std::string("analytics: the provider failed on ") + analytics_event_name(kind) + ": " +
               e.what());
  } catch (...) {
    log::error(std::string("analytics: the provider failed on ") + analytics_event_name(kind));
  }
}

}  // namespace engine
