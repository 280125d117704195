// The balancing tool: its player models in the real game scene, the table's sums, and targets that
// the data misses, through the real command line on the shipped levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/autopilot.hpp"
#include "content/game_scene.hpp"
#include "core/core.hpp"
#include "core/game_data.hpp"
#include "finish/finish_slot_multiplier.hpp"
#include "platform/engine.hpp"
#include "platform/error.hpp"
#include "platform/log.hpp"
#include "player/player_controller_sm.hpp"
#include "ravelio/balance_check.hpp"
#include "balance/balance_run.hpp"
#include "ravelio/balance_table.hpp"
#include "ravelio/cli.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace ravelio::balance;
using Ravelio::Content::PilotStyle;

const fs::path kAssets = fs::path(RAVELIO_SOURCE_DIR) / "assets";
// The loop below also counts 60 frames to a second, so the two must change together.
constexpr float kFrame = 1.0f / 60;

/// Where the hand is laterally after `seconds` of play of the first level with `style`.
float HandXAfter(PilotStyle style, float seconds, const std::string& name) {
  engine::log::Capture log;
  engine::Engine e({testing_support::temp_dir(name), kAssets, 1});
  Ravelio::Content::RegisterGame(e);
  Ravelio::Content::Autopilot pilot(1, style);
  e.load_scene_now(Ravelio::Content::kGameScene);
  e.tick(kFrame);
  std::vector<Ravelio::Content::PilotAction> actions;
  int played = 0;
  // Ends once enough frames of play have passed, 240 for 4 seconds. The cap of 3600 frames, a
  // minute of game time, turns a game that never starts playing into a wrong position instead of a
  // hang.
  for (int frame = 0; frame < 60 * 60 && played < seconds * 60; ++frame) {
    // The vector is reused from frame to frame. Emptying it keeps an earlier frame's actions from
    // being applied again.
    actions.clear();
    pilot.Decide(e, actions);
    for (const auto& a : actions) Ravelio::Content::Apply(e, a);
    e.tick(kFrame);
    // Frames in other states are still simulated and steered but not counted, so the caller's
    // seconds measure play and not menus or loading.
    if (Ravelio::Main::CORE::DATA->GameState() == Ravelio::Main::GameStates::OnGame ||
        Ravelio::Main::CORE::DATA->GameState() == Ravelio::Main::GameStates::Tutorial)
      ++played;
  }
  // The controller is reached through a global pointer, so its position is copied while the engine
  // that runs the scene still exists.
  const float x = Ravelio::PlayerController::PlayerControllerSM::instance->object().position().x;
  return x;
}

// Builds an attempt whose amounts follow from the row, so sums can be worked by hand. A win at row
// 4 has 40 from capsules, 100 finish pay, 5 from pickups and 290 from the wheel, and lasts 24
// seconds. A loss at row 0 keeps just the 5 from pickups and lasts 20 seconds.
Attempt Made(const char* model, std::uint64_t seed, int level, int attempt, bool won, int row) {
  Attempt a;
  a.model = model;
  a.seed = seed;
  a.level = level;
  a.attempt = attempt;
  a.won = won;
  a.finishRow = row;
  a.capsules = 10 * row;
  a.finishPay = won ? 100 : 0;
  a.pickups = 5;
  // Twice the sum of the three amounts set above, so they must be assigned first.
  a.wheel = won ? 2 * (a.capsules + a.finishPay + a.pickups) : 0;
  a.upgradeNames = {"Fire Rate", "Fire Range"};
  a.upgrades = {level, 1};
  a.maxed = {false, false};
  a.seconds = 20 + row;
  return a;
}

struct Outcome {
  int code;
  std::string out, err;
};
// Runs the command in-process with two workers. The test's own arguments follow the fixed ones,
// and both output streams are captured apart so that each can be checked alone.
Outcome Balance(std::vector<std::string> args) {
  args.insert(args.begin(), {"ravelio", "balance", "--jobs", "2"});
  std::ostringstream out, err;
  const int code = ravelio::Run(args, out, err);
  return {code, out.str(), err.str()};
}

}  // namespace

TEST(BalanceModels, ALaneHeldKeepsTheHandThereAndNoInputLeavesItWhereItStarted) {
  PilotStyle lane{PilotStyle::Steering::Lane, -3};
  // The tolerance allows for a hand that settles near the lane rather than exactly on it.
  EXPECT_NEAR(HandXAfter(lane, 4, "lane-left"), -3, 0.05f);
  lane.lane = 1.5f;
  EXPECT_NEAR(HandXAfter(lane, 4, "lane-right"), 1.5f, 0.05f);
  // Compared exactly: without input there must be no sideways drift at all.
  EXPECT_EQ(HandXAfter({PilotStyle::Steering::None}, 4, "no-input"), 0);
}

TEST(BalanceModels, ModelNamesCombineSteeringAndEconomy) {
  const auto models = MakeModels({"strong", "lanes"}, {"buy-claim", "nobuy-refuse"});
  // One steering model plus 13 lanes from -3.0 to +3.0 makes 14, repeated for each of the two
  // economies.
  ASSERT_EQ(models.size(), 2u * 14u);
  EXPECT_EQ(models[0].name, "strong");
  EXPECT_EQ(models[1].name, "lane-3.0");
  EXPECT_EQ(models[13].name, "lane+3.0");
  // The economy is the outer loop, so index 14 starts the second group. buy-claim leaves the name
  // bare, while another economy adds its parts after slashes.
  EXPECT_EQ(models[14].name, "strong/nobuy/refuse");
  EXPECT_FALSE(models[14].style.buys);
  EXPECT_FALSE(models[14].style.claims);
  // An unknown word in either list throws instead of being skipped, so a misspelt model cannot
  // quietly shrink the table.
  EXPECT_THROW((void)MakeModels({"reckless"}, {"buy-claim"}), std::invalid_argument);
  EXPECT_THROW((void)MakeModels({"strong"}, {"borrow"}), std::invalid_argument);
}

TEST(BalanceRun, TheStrongPlayerWinsTheFirstLevelAndItsEarningsAddUpToThePurse) {
  RunSpec spec;
  spec.model = MakeModels({"strong"}, {"buy-claim"}).front();
  spec.levels = 2;
  spec.assets_dir = kAssets;
  spec.data_dir = testing_support::temp_dir("balance-run");
  const auto attempts = PlayRun(spec);
  // The first level needs one attempt and the second at least one more. The lines below index the
  // first entry, so a shorter list ends the test.
  ASSERT_GE(attempts.size(), 2u);
  EXPECT_EQ(attempts[0].level, 1);
  EXPECT_TRUE(attempts[0].won);
  EXPECT_GE(attempts[0].finishRow, 1);
  EXPECT_GT(attempts[0].capsules, 0);
  EXPECT_GT(attempts[0].wheel, 0);  // claimed
  // The next level starts with what the first earned, less what the shop took.
  int spent = 0;
  // On the first attempt at level 2 the purse is what level 1 earned minus the purchases in
  // between. With 300 earned and a purse of 120, 180 was spent. A negative result would mean money
  // from nowhere.
  for (const auto& a : attempts)
    if (a.level == 2 && a.attempt == 1) spent = attempts[0].earned() - a.purse;
  EXPECT_GE(spent, 0);
  EXPECT_EQ(attempts.back().level, 2);
}

TEST(BalanceTable, RowsSumTheirAttempts) {
  // Seed 1 loses level 1 twice before winning at row 4; seed 2 wins at once at row 6.
  const std::vector<Attempt> attempts = {Made("strong", 1, 1, 1, false, 0), Made("strong", 1, 1, 2, false, 0),
                                         Made("strong", 1, 1, 3, true, 4), Made("strong", 2, 1, 1, true, 6),
                                         Made("none", 1, 1, 1, true, 2), Made("strong", 1, 2, 1, true, 8)};
  const auto rows = Summarise(attempts);
  ASSERT_EQ(rows.size(), 3u);
  const Row* r = Find(rows, 1, "strong");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->runs, 2);
  EXPECT_EQ(r->attempts, 4);
  EXPECT_EQ(r->wins, 2);
  EXPECT_EQ(r->losses, 2);
  EXPECT_DOUBLE_EQ(r->lossRate, 0.5);
  EXPECT_DOUBLE_EQ(r->attemptsToWin, 2);  // 3 and 1
  // Lost attempts count in the mean too: (0 + 0 + 4 + 6) / 4 = 2.5.
  EXPECT_DOUBLE_EQ(r->rowMean, 2.5);
  EXPECT_EQ(r->rowMin, 0);
  EXPECT_EQ(r->rowMax, 6);
  // The money columns are means per attempt: 25 from capsules, 50 finish pay, 5 from pickups and
  // 155 from the wheel add up to 235.
  EXPECT_DOUBLE_EQ(r->earned, r->capsules + r->finishPay + r->pickups + r->wheel);
  double earned = 0;
  // The first four entries are exactly the attempts behind this row. They earned 5, 5, 435 and
  // 495, which is 940 in total and 235 on average.
  for (int i = 0; i < 4; ++i) earned += attempts[static_cast<std::size_t>(i)].earned();
  EXPECT_DOUBLE_EQ(r->earned, earned / 4);
  EXPECT_EQ(rows[0].model, "strong");  // models keep the order they came in
  EXPECT_EQ(rows[1].model, "none");
  EXPECT_EQ(rows[2].level, 2);

  std::ostringstream text;
  PrintTable(rows, text);
  // The level is right-aligned to five characters, the width of its heading.
  EXPECT_NE(text.str().find("    1 strong"), std::string::npos) << text.str();
}

TEST(BalanceCheck, EveryMissedTargetIsListedAndUnplayedLevelsAreNotChecked) {
  std::vector<Attempt> attempts;
  for (int level = 1; level <= 6; ++level) {
    // The strong player wins levels 1 to 5 at a row equal to the level, then loses level 6 once at
    // row 0 before winning it at row 3. The other model wins each level at row 4.
    attempts.push_back(Made("strong", 1, level, 1, level != 6, level == 6 ? 0 : level));
    if (level == 6) attempts.push_back(Made("strong", 1, 6, 2, true, 3));
    attempts.push_back(Made("none", 1, level, 1, true, 4));
  }
  // The limits are chosen so that some targets are missed, one is met and one cannot be judged. A
  // model name may end in a star to match several models.
  const auto targets = nlohmann::json::parse(R"({
    "warmUp": {"levels": [1, 3]},
    "challenge": {"fromLevel": 5, "minLossRate": {"none*": 0.4}, "maxLossRate": {"strong": 0.05}},
    "steeringPays": {"fromLevel": 3, "model": "strong", "than": ["none"]},
    "pace": {"model": "strong", "minSeconds": 22, "maxSeconds": 45},
    "risingStakes": {"model": "strong", "levels": [1, 30]}
  })");
  const CheckResult result = Check(targets, Summarise(attempts), attempts);
  EXPECT_FALSE(result.passed());
  const auto has = [&](const std::string& text) {
    for (const auto& m : result.missed)
      if (m.find(text) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has("challenge: none loses 0% of the attempts from level 5 on (at least 40%)"));
  // From level 5 on, strong has three attempts, of which the first at level 6 is lost: 1 / 3 is
  // shown as 33%.
  EXPECT_TRUE(has("challenge: strong loses 33% of the attempts from level 5 on (at most 5%)"));
  EXPECT_TRUE(has("steering pays: level 3: strong reaches row 3.0, none 4.0"));
  // An equal row is still a miss: steering has to reach further, not just as far. At level 5
  // strong reaches row 5 against 4, so that level is not listed.
  EXPECT_TRUE(has("steering pays: level 4: strong reaches row 4.0, none 4.0"));
  EXPECT_FALSE(has("steering pays: level 5"));
  // A win at row 1 lasts 20 + 1 = 21 seconds, below the minimum of 22. Level 2 lasts exactly 22
  // and meets it.
  EXPECT_TRUE(has("pace: level 1 lasts 21.0 s"));
  EXPECT_FALSE(has("warm-up"));
  // This target spans levels 1 to 30 but play ended at level 6, so it is set aside with its reason
  // rather than counted as missed.
  ASSERT_EQ(result.unchecked.size(), 1u);
  EXPECT_NE(result.unchecked[0].find("rising stakes: needs level 30"), std::string::npos);
}

TEST(BalanceCheck, TheShippedTargetsReadAndABadFileNamesItsField) {
  EXPECT_NO_THROW((void)ReadTargets(kAssets / "Data/Balance.json"));
  const fs::path dir = testing_support::temp_dir("balance-targets");
  std::ofstream(dir / "Balance.json") << R"({"pace": {"maxSeconds": "long"}})";
  try {
    (void)Check(ReadTargets(dir / "Balance.json"), {}, {});
    ADD_FAILURE();
  } catch (const engine::DataError& e) {
    EXPECT_EQ(e.field(), "maxSeconds");
  }
}

TEST(BalanceCommand, PrintsTheTableAndFailsOnAMissedTarget) {
  const fs::path assets = testing_support::temp_dir("balance-assets");
  // The command reads its targets from the assets folder, so the test replaces that file in a copy
  // and leaves the repository's own alone.
  fs::copy(kAssets, assets, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // One level, one seed, two models and one economy give two runs. The pace target asks for at
  // least 100 seconds, far longer than the level takes, so it must be missed while the warm-up
  // target is met.
  std::ofstream(assets / "Data/Balance.json") << R"({
    "run": {"levels": 1, "seeds": 1, "models": ["strong", "none"], "economies": ["buy-claim"]},
    "warmUp": {"levels": [1, 1]},
    "pace": {"model": "strong", "minSeconds": 100, "maxSeconds": 200}
  })";
  const Outcome run = Balance({"--check", "--assets-dir", assets.string()});
  EXPECT_EQ(run.code, 1) << run.out << run.err;
  EXPECT_NE(run.out.find("level model"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("    1 strong"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("    1 none"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("missed: pace: level 1 lasts"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("missed: warm-up"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("balance check: 2 targets, 1 missed (2 runs"), std::string::npos) << run.out;

  const Outcome usage = Balance({"--models", "reckless", "--assets-dir", assets.string()});
  // Bad usage exits with 2, which keeps it apart from the 1 of a missed target.
  EXPECT_EQ(usage.code, 2);
  EXPECT_NE(usage.err.find("unknown model 'reckless'"), std::string::npos) << usage.err;
}

TEST(BalanceCommand, RunsOnSeveralThreadsGiveWhatOneWorkerGives) {
  const fs::path dir = testing_support::temp_dir("balance-jobs");
  // Returns the printed table followed by the JSON file, so a difference in either one shows up in
  // the comparison.
  const auto run = [&](const std::string& jobs) {
    std::ostringstream out, err;
    const fs::path json = dir / ("jobs-" + jobs + ".json");
    const int code = ravelio::Run({"ravelio", "balance", "--jobs", jobs, "--levels", "2", "--seeds", "2", "--models",
                                   "strong", "random", "--economies", "buy-claim", "--assets-dir", kAssets.string(),
                                   "--json", json.string()},
                                  out, err);
    EXPECT_EQ(code, 0) << err.str();
    std::ifstream in(json, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return out.str() + text.str();
  };
  const std::string one = run("1");
  EXPECT_NE(one.find("    2 random"), std::string::npos) << one;
  // Two seeds and two models make four runs for three workers, which may finish in another order
  // than they started. The output must keep a fixed order, and it may mention neither the worker
  // count nor the JSON file's name, since both differ between the calls.
  EXPECT_EQ(run("3"), one);
}
