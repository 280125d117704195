#pragma once
// engine::Analytics: the publisher's analytics events, behind a small provider interface.
//
// Supported:
// - Three events with a level number: level started, completed, failed. Each is stamped with the
//   frame number and the scaled game time, kept in memory (events(), for tests and debugging) and
//   handed to the provider.
// - The default provider, JsonLinesAnalytics, appends one JSON object per line to
//   <data_dir>/analytics.jsonl (the folder is created when missing):
//     {"event":"level_started","level":5,"frame":120,"time":2.4}
//   A write failure is logged as an error (repeats are logged once until a write succeeds again) and
//   never reaches the game; the event stays in memory. With no data folder configured, events are kept
//   in memory only.
// - set_provider() puts a real service in its place (null: memory only). A provider that throws is
//   caught and logged.
//
// Not supported: other events or parameters, batching, sessions, consent handling, sending over a network.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"

namespace engine {

enum class AnalyticsEventKind { LevelStarted, LevelCompleted, LevelFailed };

/// "level_started", "level_completed" or "level_failed".
[[nodiscard]] const char* analytics_event_name(AnalyticsEventKind kind);

struct AnalyticsEvent {
  AnalyticsEventKind kind = AnalyticsEventKind::LevelStarted;
  int level = 0;
  std::uint64_t frame = 0;  ///< Time::frame_count when sent
  double time = 0;          ///< scaled game time when sent, seconds
  bool operator==(const AnalyticsEvent&) const = default;
};

/// Where events go. Called on the frame thread, once per event, in order.
class AnalyticsProvider {
 public:
  virtual ~AnalyticsProvider() = default;
  virtual void send(const AnalyticsEvent& event) = 0;
};

/// Appends each event as one JSON line to a file; logs write failures instead of throwing.
class JsonLinesAnalytics : public AnalyticsProvider {
 public:
  explicit JsonLinesAnalytics(std::filesystem::path file) : file_(std::move(file)) {}
  void send(const AnalyticsEvent& event) override;
  [[nodiscard]] const std::filesystem::path& path() const { return file_; }
  /// The line written for `event`, without the newline.
  [[nodiscard]] static std::string line(const AnalyticsEvent& event);

 private:
  std::filesystem::path file_;
  std::string last_failure_;  // the failure logged last, empty after a successful write
};

class Analytics : public Service {
 public:
  static constexpr std::string_view kFileName = "analytics.jsonl";

  /// Starts with a JsonLinesAnalytics on <data_dir>/analytics.jsonl, or none without a data folder.
  explicit Analytics(Engine& engine);

  void level_started(int level) { send(AnalyticsEventKind::LevelStarted, level); }
  void level_completed(int level) { send(AnalyticsEventKind::LevelCompleted, level); }
  void level_failed(int level) { send(AnalyticsEventKind::LevelFailed, level); }
  void send(AnalyticsEventKind kind, int level);

  /// Every event sent since the engine started (or since clear_events()), in order.
  [[nodiscard]] const std::vector<AnalyticsEvent>& events() const { return events_; }
  void clear_events() { events_.clear(); }

  /// Replaces the provider (null: events are kept in memory only). Takes ownership.
  void set_provider(std::unique_ptr<AnalyticsProvider> provider) { provider_ = std::move(provider); }
  [[nodiscard]] AnalyticsProvider* provider() const { return provider_.get(); }

 private:
  Engine& engine_;
  std::unique_ptr<AnalyticsProvider> provider_;
  std::vector<AnalyticsEvent> events_;
};

}  // namespace engine
