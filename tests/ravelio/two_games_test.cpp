// Games on several threads of one process share nothing: each session keeps its own registry,
// hand and finish area, so two games of one seed at once play exactly as one alone, level by level
// and key by key in their stores.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ravelio/cli.hpp"
#include "support/level_authoring.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

struct Game {
  int code = -1;
  std::string levels;     // the per-level result lines
  std::string store;      // the store file at the end
  std::string analytics;  // the analytics events written
  std::string err;
};

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// `ravelio play --json` of `levels` levels with `seed`, on a fresh data folder `name`.
Game Play(const std::string& name, int seed, int levels) {
  const fs::path data = testing_support::temp_dir("two-games-" + name);
  std::ostringstream out, err;
  Game g;
  g.code = ravelio::Run({"ravelio", "play", "--json", "--data-dir", data.string(), "--assets-dir",
                         testing_support::repo_assets_dir().string(), "--seed", std::to_string(seed), "--levels",
                         std::to_string(levels)},
                        out, err);
  g.levels = out.str();
  g.err = err.str();
  g.store = ReadText(data / "store.json");
  g.analytics = ReadText(data / "analytics.jsonl");
  return g;
}

void ExpectSame(const Game& got, const Game& alone, const char* which) {
  EXPECT_EQ(got.code, 0) << which << ": " << got.err;
  EXPECT_EQ(got.levels, alone.levels) << which;
  EXPECT_EQ(got.store, alone.store) << which;
  EXPECT_EQ(got.analytics, alone.analytics) << which;
}

TEST(TwoGames, OneSeedOnTwoThreadsAtOncePlaysAsOneGameAlone) {
  constexpr int kLevels = 4;
  const Game alone3 = Play("alone-3", 3, kLevels);
  const Game alone8 = Play("alone-8", 8, kLevels);
  ASSERT_EQ(alone3.code, 0) << alone3.err;
  ASSERT_EQ(alone8.code, 0) << alone8.err;
  ASSERT_EQ(std::count(alone3.levels.begin(), alone3.levels.end(), '\n'), kLevels) << alone3.levels;
  ASSERT_NE(alone3.levels, alone8.levels) << "the seeds must play apart for the comparison to tell";

  Game a, b, c;
  std::thread t1([&] { a = Play("thread-a", 3, kLevels); });
  std::thread t2([&] { b = Play("thread-b", 3, kLevels); });
  std::thread t3([&] { c = Play("thread-c", 8, kLevels); });
  t1.join();
  t2.join();
  t3.join();
  ExpectSame(a, alone3, "first thread, seed 3");
  ExpectSame(b, alone3, "second thread, seed 3");
  ExpectSame(c, alone8, "third thread, seed 8");
}

}  // namespace
