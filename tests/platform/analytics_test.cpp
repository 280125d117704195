// Analytics: level events in memory and as JSON lines in the data folder.
#include "platform/analytics.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "support/recorder.hpp"

using engine::Analytics;
using engine::AnalyticsEvent;
using engine::AnalyticsEventKind;
using engine::Engine;
using engine::EngineConfig;
using Level = engine::log::Level;
namespace fs = std::filesystem;

namespace {
// Events are sent through the Analytics service and then looked for in two places, the list in
// memory and analytics.jsonl in the data folder, because a failure to deliver must not lose the
// event in memory. The helper returns no lines when the file cannot be opened, so a missing file
// shows up as a wrong count. Log captures are set up before the events are sent, since failures
// surface only as log entries.
std::vector<std::string> lines_of(const fs::path& file) {
  std::ifstream in(file);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}
}  // namespace

TEST(Analytics, EventsGoToMemoryAndOneJsonLineEach) {
  fs::path dir = fs::path(testing_support::temp_dir("analytics-lines")) / "data";  // made on the first write
  Engine e(EngineConfig{dir, {}, 1});
  auto& analytics = e.service<Analytics>();
  // The ticks place the events: one tick gives frame 1 at 0.25 s, the second gives frame 2 at 0.5
  // s. The last two events are sent with no tick between them and so share frame and time.
  e.tick(0.25f);
  analytics.level_started(5);
  e.tick(0.25f);
  analytics.level_completed(5);
  analytics.level_failed(6);

  using K = AnalyticsEventKind;
  EXPECT_EQ(analytics.events(),
            (std::vector<AnalyticsEvent>{
                {K::LevelStarted, 5, 1, 0.25}, {K::LevelCompleted, 5, 2, 0.5}, {K::LevelFailed, 6, 2, 0.5}}));

  auto lines = lines_of(dir / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 3u);
  // Comparing the raw text pins the order of the keys and the number format, which the parsed
  // check of the last line would let pass.
  EXPECT_EQ(lines[0], R"({"event":"level_started","level":5,"frame":1,"time":0.25})");
  auto last = nlohmann::json::parse(lines[2]);
  EXPECT_EQ(last["event"], "level_failed");
  EXPECT_EQ(last["level"], 6);

  // A second engine on the same folder appends.
  Engine again(EngineConfig{dir, {}, 1});
  // The three lines already there plus this one make four; truncating on open would leave one.
  again.service<Analytics>().level_started(7);
  EXPECT_EQ(lines_of(dir / "analytics.jsonl").size(), 4u);
}

TEST(Analytics, AWriteFailureIsLoggedOnceAndNeverThrown) {
  fs::path dir = testing_support::temp_dir("analytics-fail");
  // A regular file stands where the folder should be, so nothing can be created below it, whatever
  // the user's permissions.
  fs::path not_a_folder = dir / "file";
  std::ofstream(not_a_folder) << "x";
  Engine e(EngineConfig{not_a_folder, {}, 1});
  engine::log::Capture log;
  auto& analytics = e.service<Analytics>();
  EXPECT_NO_THROW(analytics.level_started(1));
  EXPECT_NO_THROW(analytics.level_failed(1));
  // Both events fail to be written, but only the first failure is logged; memory still holds the
  // two.
  EXPECT_EQ(log.count(Level::Error, "analytics: cannot write"), 1u);
  EXPECT_EQ(analytics.events().size(), 2u);
}

TEST(Analytics, AFifoInPlaceOfTheFileIsRefusedWithoutBlocking) {
  fs::path dir = testing_support::temp_dir("analytics-fifo");
  fs::create_directories(dir);
  // Opening a FIFO for writing normally waits for a reader, and there is none here, so a plain
  // open would hang the test.
  ASSERT_EQ(::mkfifo((fs::path(dir) / "analytics.jsonl").c_str(), 0644), 0);
  Engine e(EngineConfig{dir, {}, 1});
  engine::log::Capture log;
  e.service<Analytics>().level_started(1);
  EXPECT_EQ(log.count(Level::Error, "analytics.jsonl: not a regular file"), 1u);
  EXPECT_EQ(e.service<Analytics>().events().size(), 1u);
}

TEST(Analytics, WithoutADataFolderEventsStayInMemory) {
  Engine e;
  auto& analytics = e.service<Analytics>();
  EXPECT_EQ(analytics.provider(), nullptr);
  analytics.level_started(1);
  EXPECT_EQ(analytics.events().size(), 1u);
}

TEST(Analytics, AReplacementProviderGetsEveryEventAndItsFailuresAreLogged) {
  // The level is noted before the throw, so the vector shows that an event arrived even though
  // sending it failed.
  struct Throwing : engine::AnalyticsProvider {
    std::vector<int>* seen;
    explicit Throwing(std::vector<int>* s) : seen(s) {}
    void send(const AnalyticsEvent& ev) override {
      seen->push_back(ev.level);
      throw std::runtime_error("offline");
    }
  };
  Engine e;
  std::vector<int> seen;
  auto& analytics = e.service<Analytics>();
  analytics.set_provider(std::make_unique<Throwing>(&seen));
  engine::log::Capture log;
  analytics.level_started(3);
  analytics.level_completed(3);
  // The second 3 shows that a provider that has thrown is still given the next event.
  EXPECT_EQ(seen, (std::vector<int>{3, 3}));
  EXPECT_TRUE(log.has(Level::Error, "the provider failed on level_completed: offline"));
  EXPECT_EQ(analytics.events().size(), 2u);
}
