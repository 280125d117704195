// The command-line game end to end, in-process through its real command line: the game's own levels
// played by the autopilot in the real game scene, progress in a real store file in a temp folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "content/game_scene.hpp"
#include "core/core.hpp"
#include "core/game_data.hpp"
#include "core/level_manager.hpp"
#include "finish/finish_capsule.hpp"
#include "finish/finish_slot_multiplier.hpp"
#include "finish/money.hpp"
#include "level/level_data.hpp"
#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/store.hpp"
#include "ravelio/cli.hpp"
#include "support/level_authoring.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

struct Result {
  int code;
  std::string out, err;
  /// The JSON objects of the output's lines.
  [[nodiscard]] std::vector<nlohmann::json> levels() const {
    std::vector<nlohmann::json> out_levels;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) out_levels.push_back(nlohmann::json::parse(line));
    return out_levels;
  }
};

class Play : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testing_support::temp_dir(std::string("play-") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    data = root / "data";
  }
  void TearDown() override { Ravelio::FinishSlotMultiplier::instance = {}; }

  Result run(std::vector<std::string> args) {
    args.insert(args.begin(), "ravelio");
    std::ostringstream out, err;
    const int code = ravelio::Run(args, out, err);
    return {code, out.str(), err.str()};
  }
  Result play(std::vector<std::string> more = {}, const fs::path& where = {}) {
    std::vector<std::string> args = {"play",         "--json",
                                     "--data-dir",   (where.empty() ? data : where).string(),
                                     "--assets-dir", assets.string()};
    args.insert(args.end(), more.begin(), more.end());
    return run(args);
  }

  engine::log::Capture log;
  fs::path root, data, assets = testing_support::repo_assets_dir();
};

TEST_F(Play, AWonLevelPaysStoresTheBestRowAndTheNextLoadPlaysTheNextLevelWithTheMarkerOnIt) {
  const Result r = play();
  ASSERT_EQ(r.code, 0) << r.err;
  const auto levels = r.levels();
  ASSERT_EQ(levels.size(), 1u);
  const auto& level = levels[0];
  EXPECT_EQ(level["level"], 1);
  EXPECT_EQ(level["result"], "win");
  const int row = level["finishRow"];
  EXPECT_GE(row, 1);
  EXPECT_GT(level["moneyEarned"].get<int>(), 0);
  EXPECT_EQ(level["money"], level["moneyEarned"]);  // a fresh purse
  EXPECT_EQ(level["highScore"], row);
  EXPECT_NEAR(level["seconds"].get<double>(), level["frames"].get<double>() / 60, 5e-4);
  {
    engine::KeyValueStore store(data);
    EXPECT_EQ(store.get_int("HIGH_SCORE", -1), row);
    EXPECT_EQ(store.get_int("Money", -1), level["money"]);
    EXPECT_EQ(store.get_int("LastLevel", -1), 1);
  }

  // The next scene load: level 2, and the marker on the stored row.
  engine::Engine e({data, assets, 1});
  Ravelio::Content::RegisterGame(e);
  e.load_scene_now(Ravelio::Content::kGameScene);
  e.tick(1.0f / 60);
  EXPECT_EQ(Ravelio::Main::CORE::LEVELMANAGER->currentLevel, 1);
  auto* area = Ravelio::FinishSlotMultiplier::instance.get();
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(area->highScoreTable->active_self());
  EXPECT_EQ(area->highScoreTable->local_position().z, Ravelio::FinishSlotMultiplier::RowZ(row));
}

TEST_F(Play, AForcedLossReplaysTheSameLevel) {
  ASSERT_EQ(play().code, 0);
  const auto lost = play({"--result", "lose"}).levels();
  ASSERT_EQ(lost.size(), 1u);
  EXPECT_EQ(lost[0]["level"], 2);
  EXPECT_EQ(lost[0]["result"], "loss");
  EXPECT_EQ(lost[0]["moneyEarned"], 0);  // given up before the finish: nothing paid
  const auto again = play().levels();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0]["level"], 2);
  EXPECT_EQ(again[0]["result"], "win");
}

TEST_F(Play, TwentyLevelsThroughTheLoopRuleRunWithoutAnErrorAndThePurseGrowsOnlyByThePay) {
  const Result r = play({"--levels", "20", "--seed", "7"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("error: "), std::string::npos) << r.err;  // the game's log, passed on
  EXPECT_EQ(r.err.find('\r'), std::string::npos) << "no progress line off a terminal";
  const auto levels = r.levels();
  ASSERT_EQ(levels.size(), 20u);

  // What the rules can pay in a level: the finish money of its number, every capsule of the finish
  // area and every pick-up on its track; the claim adds them again times the wheel's slice (1.5 to 5).
  engine::Engine e({root / "probe", assets, 1});
  Ravelio::Content::RegisterGame(e);
  e.load_scene_now(Ravelio::Content::kGameScene);
  e.tick(1.0f / 60);
  float capsules = 0;
  for (auto* c : e.find_all<Ravelio::FinishCapsule>())
    capsules += c->money->get_component<Ravelio::Money>()->moneyCount;
  const float pickup =
      e.resources().load_template("Templates/Money")->get_component<Ravelio::Money>()->moneyCount;
  const float finish = Ravelio::Main::CORE::DATA->defaultFinishGiveMoney;
  const auto source = Ravelio::Content::ReadLevelSource(e.resources());
  const int files = int(e.resources().list<Ravelio::Tools::LevelEditor::LevelData>("Levels").size());
  auto pay_limit = [&](int n) {  // n: 1-based level number
    const int i = n <= files
                      ? n - 1
                      : source.startIndexAfterLoop + (n - 1 - files) % (files - source.startIndexAfterLoop);
    int pickups = 0;
    for (const auto& o :
         e.resources()
             .load<Ravelio::Tools::LevelEditor::LevelData>("Levels/Level " + std::to_string(i))
             ->levelObjects)
      pickups += o.Object == "Templates/Money";
    return (1 + 5) * (finish * float(n) + capsules + pickup * float(pickups));
  };
  int money = 0, n = 1, wins = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const auto& l = levels[i];
    SCOPED_TRACE(l.dump());
    // A won level is followed by the next one, a lost one is played again.
    EXPECT_EQ(l["level"], n);
    const bool won = l["result"] == "win";
    // A win pays at least the finish money of the level's number, claimed at the wheel's least slice.
    const int earned = l["moneyEarned"];
    EXPECT_GE(earned, won ? int(finish * float(n) * (1 + 1.5f)) : 0);
    EXPECT_LE(float(earned), pay_limit(n));
    if (won) ++n, ++wins;
    const int spent = l["spent"];
    EXPECT_GE(spent, 0);
    EXPECT_EQ(l["money"], money - spent + earned);
    money = l["money"];
  }
  EXPECT_GE(wins, 15);  // most attempts are won (how often the best player loses is the balance check's)
  engine::KeyValueStore store(data);
  EXPECT_EQ(store.get_int("Money", -1), money);
  EXPECT_EQ(store.get_int("LastLevel", -1), wins);
  // The upgrades were bought as the purse allowed: some of each, and not yet all of them.
  EXPECT_GT(store.get_int("Fire Rate_Level", -1), 2);
  EXPECT_GT(store.get_int("Fire Range_Level", -1), 2);
  EXPECT_LT(store.get_int("Fire Rate_Level", -1) + store.get_int("Fire Range_Level", -1), 33);
}

TEST_F(Play, ARecordedRunReplaysToIdenticalOutput) {
  const fs::path recording = root / "run.jsonl";
  const Result recorded = play({"--levels", "3", "--seed", "42", "--record", recording.string()}, root / "a");
  ASSERT_EQ(recorded.code, 0) << recorded.err;
  const Result replayed = play({"--replay", recording.string()}, root / "b");
  ASSERT_EQ(replayed.code, 0) << replayed.err;
  EXPECT_EQ(replayed.out, recorded.out);
  // The autopilot alone, from the same seed, plays the same run too; another seed plays another one.
  EXPECT_EQ(play({"--levels", "3", "--seed", "42"}, root / "c").out, recorded.out);
  EXPECT_NE(play({"--levels", "3", "--seed", "43"}, root / "d").out, recorded.out);

  // A broken recording is bad data, named by file, line and field.
  std::string text = testing_support::read_file_text(recording);
  const auto second_line = text.find('\n') + 1;
  text.replace(second_line, text.find('\n', second_line) - second_line,
               R"({"level":1,"frame":"x","action":"down"})");
  std::ofstream(recording, std::ios::trunc) << text;
  const Result broken = play({"--replay", recording.string()}, root / "e");
  EXPECT_EQ(broken.code, 2);
  EXPECT_NE(broken.err.find(recording.string() + ": line 2: field \"frame\": expected a whole number"),
            std::string::npos)
      << broken.err;
  EXPECT_EQ(broken.out, "");
}

TEST_F(Play, TheGamesErrorsArePrintedAndABadLevelSourceFallsBackToTheLevelsFolder) {
  const fs::path copy = root / "assets";
  fs::copy(assets, copy, fs::copy_options::recursive);
  std::ofstream(copy / "Data" / "LevelManager.json", std::ios::trunc)
      << R"({"type": 3, "startIndexAfterLoop": 99})";
  assets = copy;
  const Result r = play();
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("error: " + (copy / "Data" / "LevelManager.json").string() +
                       ": field \"startIndexAfterLoop\": must lie from 0 to the number of levels"),
            std::string::npos)
      << r.err;
  ASSERT_EQ(r.levels().size(), 1u);
  EXPECT_EQ(r.levels()[0]["result"], "win");
  EXPECT_EQ(r.err.find("warning: "), std::string::npos) << "warnings only with --verbose";
  EXPECT_NE(play({"--verbose", "--result", "lose"}).err.find("warning: "), std::string::npos);
}

TEST_F(Play, LevelSaveWritesATemplateAsTheGamesLevelFile) {
  const fs::path file = root / "out" / "Level 0.json";
  const Result saved =
      run({"level", "save", "LevelTemplates/Level 0", file.string(), "--assets-dir", assets.string()});
  ASSERT_EQ(saved.code, 0) << saved.err;
  EXPECT_NE(saved.out.find("objects from LevelTemplates/Level 0"), std::string::npos);
  EXPECT_EQ(testing_support::read_file_text(file),
            testing_support::read_file_text(assets / "Levels" / "Level 0.json"));

  const Result unknown =
      run({"level", "save", "LevelTemplates/Nope", file.string(), "--assets-dir", assets.string()});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_NE(unknown.err.find("no level template \"LevelTemplates/Nope\""), std::string::npos) << unknown.err;
}

}  // namespace
