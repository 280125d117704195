// The command-line game end to end, in-process through its real command line: the game's own levels
// played by the autopilot in the real game scene, progress in a real store file in a temp folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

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

// Runs the command line in-process and checks its exit code, its printed text and what it leaves
// on disk. The fixture gives a test its own folder, run() turns an argument list into a Result,
// play() adds the options of a JSON play, and levels() parses what was printed. Plays that name no
// data folder share the fixture's store, so a later one continues where the earlier stopped; tests
// that compare runs pass a separate folder for each. Two tests also load the game scene in an
// engine of their own, to hold the printed numbers against the scene's objects and the assets.
struct Result {
  int code;
  std::string out, err;
  /// The JSON objects of the output's lines.
  [[nodiscard]] std::vector<nlohmann::json> levels() const {
    // Each line of the output must be one complete JSON value: a stray line of plain text makes
    // parse throw and fails the test. Empty output gives an empty vector, so the tests assert the
    // size before they index.
    std::vector<nlohmann::json> out_levels;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) out_levels.push_back(nlohmann::json::parse(line));
    return out_levels;
  }
};

class Play : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name goes into the folder name, so the tests of this fixture do not ask for the
    // same folder.
    root = testing_support::temp_dir(std::string("play-") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    data = root / "data";
  }

  // The callers pass only what follows the program's name; it is put in front here because Run
  // takes the whole command line. The two streams are local, so a Result holds the text of one run
  // alone.
  Result run(std::vector<std::string> args) {
    args.insert(args.begin(), "ravelio");
    std::ostringstream out, err;
    const int code = ravelio::Run(args, out, err);
    return {code, out.str(), err.str()};
  }
  // An empty `where` stands for the fixture's data folder, which carries progress from one play to
  // the next within a test. The extra options follow the fixed ones.
  Result play(std::vector<std::string> more = {}, const fs::path& where = {}) {
    std::vector<std::string> args = {"play",         "--json",
                                     "--data-dir",   (where.empty() ? data : where).string(),
                                     "--assets-dir", assets.string()};
    args.insert(args.end(), more.begin(), more.end());
    return run(args);
  }

  engine::log::Capture log;
  // `assets` starts as the repository's folder. A test that changes asset files must first point
  // it at a copy, as the bad-level test does.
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
  // The tolerance fits a time rounded to three decimals: 1000 frames are 16.66667 seconds, and
  // 16.667 is only 0.00033 off.
  EXPECT_NEAR(level["seconds"].get<double>(), level["frames"].get<double>() / 60, 5e-4);
  {
    // The default of -1 tells a missing key from a stored 0. LastLevel counts from 0 while the
    // printed level counts from 1, so after level 1 is won the stored 1 means the level printed as
    // 2. The block closes this store before the engine below opens the same folder.
    engine::KeyValueStore store(data);
    EXPECT_EQ(store.get_int("HIGH_SCORE", -1), row);
    EXPECT_EQ(store.get_int("Money", -1), level["money"]);
    EXPECT_EQ(store.get_int("LastLevel", -1), 1);
  }

  // The next scene load: level 2, and the marker on the stored row.
  engine::Engine e({data, assets, 1});
  Ravelio::Content::RegisterGame(e);
  e.load_scene_now(Ravelio::Content::kGameScene);
  // One frame is run so that the scene's components have started before their state is read.
  e.tick(1.0f / 60);
  EXPECT_EQ(Ravelio::Main::CORE::LEVELMANAGER->currentLevel, 1);
  auto* area = Ravelio::FinishSlotMultiplier::instance.get();
  ASSERT_NE(area, nullptr);
  EXPECT_TRUE(area->highScoreTable->active_self());
  EXPECT_EQ(area->highScoreTable->local_position().z, Ravelio::FinishSlotMultiplier::RowZ(row));
}

// The three plays share one store: the first wins level 1, the second gives up level 2, and the
// third must find level 2 still waiting. Were the loss stored as progress, the third would print
// 3.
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
  // The fixed seed makes the run repeatable, so the bounds below judge the same twenty attempts
  // each time.
  const Result r = play({"--levels", "20", "--seed", "7"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("error: "), std::string::npos) << r.err;  // the game's log, passed on
  EXPECT_EQ(r.err.find('\r'), std::string::npos) << "no progress line off a terminal";
  const auto levels = r.levels();
  ASSERT_EQ(levels.size(), 20u);

  // What the rules can pay in a level: the finish money of its number, every capsule of the finish
  // area and every pick-up on its track; the claim adds them again times the wheel's slice (1.5 to 5).
  engine::Engine e({root / "probe", assets, 1});
  // The probe engine has its own data folder, so reading the scene's values leaves the played
  // store alone.
  Ravelio::Content::RegisterGame(e);
  e.load_scene_now(Ravelio::Content::kGameScene);
  e.tick(1.0f / 60);
  float capsules = 0;
  for (auto* c : e.find_all<Ravelio::FinishCapsule>())
    capsules += c->money->get_component<Ravelio::Money>()->moneyCount;
  // The pick-up's worth is read from its template, so the limit follows the assets when the value
  // is changed there.
  const float pickup =
      e.resources().load_template("Templates/Money")->get_component<Ravelio::Money>()->moneyCount;
  const float finish = Ravelio::Main::CORE::DATA->defaultFinishGiveMoney;
  const auto source = Ravelio::Content::ReadLevelSource(e.resources());
  const int files = int(e.resources().list<Ravelio::Tools::LevelEditor::LevelData>("Levels").size());
  // Up to `files` the level number maps straight to a file; after that it cycles from
  // startIndexAfterLoop to the last file. With 10 files and a start of 2, level 10 reads Level 9,
  // level 11 reads Level 2, level 18 reads Level 9 and level 19 reads Level 2 again. The start
  // must be below the number of files, as the modulo divides by their difference.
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
    // The factor is the pay itself plus the claim at the largest slice. With finish money 10,
    // level 3, capsules worth 50 and 4 pick-ups of 5, the limit is 6 * (30 + 50 + 20) = 600.
    return (1 + 5) * (finish * float(n) + capsules + pickup * float(pickups));
  };
  // `money` is the purse after the previous line and `n` the level expected next; both start as an
  // empty store does.
  int money = 0, n = 1, wins = 0;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const auto& l = levels[i];
    SCOPED_TRACE(l.dump());
    // A won level is followed by the next one, a lost one is played again.
    EXPECT_EQ(l["level"], n);
    const bool won = l["result"] == "win";
    // A win pays at least the finish money of the level's number, claimed at the wheel's least slice.
    const int earned = l["moneyEarned"];
    // With finish money 10, a win of level 3 pays at least int(10 * 3 * 2.5) = 75. A loss may pay
    // nothing.
    EXPECT_GE(earned, won ? int(finish * float(n) * (1 + 1.5f)) : 0);
    EXPECT_LE(float(earned), pay_limit(n));
    if (won) ++n, ++wins;
    const int spent = l["spent"];
    EXPECT_GE(spent, 0);
    // The purse must balance from line to line: 100 held, 30 spent and 75 earned leave 145.
    EXPECT_EQ(l["money"], money - spent + earned);
    // The printed purse is carried on rather than the computed one, so one wrong line does not
    // fail all the lines after it.
    money = l["money"];
  }
  EXPECT_GE(wins, 15);  // most attempts are won (how often the best player loses is the balance check's)
  engine::KeyValueStore store(data);
  EXPECT_EQ(store.get_int("Money", -1), money);
  // A win moves the stored level on by one from 0 and a loss leaves it, so it ends at the number
  // of wins.
  EXPECT_EQ(store.get_int("LastLevel", -1), wins);
  // The upgrades were bought as the purse allowed: some of each, and not yet all of them.
  EXPECT_GT(store.get_int("Fire Rate_Level", -1), 2);
  EXPECT_GT(store.get_int("Fire Range_Level", -1), 2);
  // A missing key reads as -1 and would slip under this upper bound; the two lower bounds above
  // rule that out.
  EXPECT_LT(store.get_int("Fire Rate_Level", -1) + store.get_int("Fire Range_Level", -1), 33);
}

TEST_F(Play, ARecordedRunReplaysToIdenticalOutput) {
  const fs::path recording = root / "run.jsonl";
  // The runs of this test use separate folders, so none starts from the progress of another.
  const Result recorded = play({"--levels", "3", "--seed", "42", "--record", recording.string()}, root / "a");
  ASSERT_EQ(recorded.code, 0) << recorded.err;
  const Result replayed = play({"--replay", recording.string()}, root / "b");
  ASSERT_EQ(replayed.code, 0) << replayed.err;
  // The replay is given neither --levels nor --seed, so equal output shows that the recording
  // alone settles the run.
  EXPECT_EQ(replayed.out, recorded.out);
  // The autopilot alone, from the same seed, plays the same run too; another seed plays another one.
  EXPECT_EQ(play({"--levels", "3", "--seed", "42"}, root / "c").out, recorded.out);
  // Without this difference the equal outputs above would prove nothing about the seed.
  EXPECT_NE(play({"--levels", "3", "--seed", "43"}, root / "d").out, recorded.out);

  // A broken recording is bad data, named by file, line and field.
  std::string text = testing_support::read_file_text(recording);
  // Only the text between the first two line breaks is replaced, so the line numbers stay as they
  // were. In "aa\nbbb\ncc" the second line starts at 3 and its break is at 6, which gives a length
  // of 3.
  const auto second_line = text.find('\n') + 1;
  text.replace(second_line, text.find('\n', second_line) - second_line,
               R"({"level":1,"frame":"x","action":"down"})");
  // The stream is a temporary, closed at the end of this statement, so the replay below reads the
  // complete text.
  std::ofstream(recording, std::ios::trunc) << text;
  const Result broken = play({"--replay", recording.string()}, root / "e");
  EXPECT_EQ(broken.code, 2);
  EXPECT_NE(broken.err.find(recording.string() + ": line 2: field \"frame\": expected a whole number"),
            std::string::npos)
      << broken.err;
  EXPECT_EQ(broken.out, "");
}

TEST_F(Play, ABadLevelOrderOrLevelIsRefusedBeforeAnythingIsPlayed) {
  const fs::path copy = root / "assets";
  // The test overwrites and removes level files, so it works on a copy of the assets.
  fs::copy(assets, copy, fs::copy_options::recursive);
  assets = copy;
  const fs::path order = copy / "Data" / "LevelManager.json";
  const std::string good_order = testing_support::read_file_text(order);
  const fs::path level0 = copy / "Levels" / "Level 0.json";
  const std::string good_level = testing_support::read_file_text(level0);
  // A case holds the full text of both files, so that writing it also clears the fault of the case
  // before. `fault` is the message that must follow "ravelio: ".
  struct Case {
    const char* what;
    std::string order, level, fault;
  };
  const std::string level_name = level0.generic_string();
  const Case cases[] = {
      {"start beyond the levels", R"({"type": 3, "startIndexAfterLoop": 99})", good_level,
       order.string() + ": field \"startIndexAfterLoop\": must lie from 0 to the number of levels"},
      {"a folder outside the assets", R"({"type": 3, "folder": "../Levels"})", good_level,
       order.string() + ": field \"folder\": must be a folder inside the assets folder"},
      {"a missing folder", R"({"type": 3, "folder": "Gone"})", good_level,
       order.string() + ": field \"folder\": no level files in \"Gone\""},
      {"broken JSON", good_order, "{\"levelObjects\": [", level_name + ": not valid JSON"},
      {"no objects", good_order, R"({"levelObjects": []})", level_name + ": field \"levelObjects\": empty"},
      {"an unknown template", good_order, R"({"levelObjects": [{"Object": "Templates/Nope"}]})",
       level_name + ": record 0: field \"Object\": unknown template \"Templates/Nope\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(order, std::ios::trunc) << c.order;
    std::ofstream(level0, std::ios::trunc) << c.level;
    const Result r = play();
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("ravelio: " + c.fault), std::string::npos) << r.err;
  }

  // A level that the run does not reach is not its concern; one it reaches after a win is.
  std::ofstream(order, std::ios::trunc) << good_order;
  std::ofstream(level0, std::ios::trunc) << good_level;
  const auto files = std::distance(fs::directory_iterator(copy / "Levels"), fs::directory_iterator());
  fs::remove(copy / "Levels" / "Level 1.json");
  // Level 1 goes and a copy of the last file is added, so the number of files stays the same and
  // only the gap is at fault. With 5 files, Level 4 is copied to Level 5.
  fs::copy_file(copy / "Levels" / ("Level " + std::to_string(files - 1) + ".json"),
                copy / "Levels" / ("Level " + std::to_string(files) + ".json"));  // as many files
  const Result one = play();
  EXPECT_EQ(one.code, 0) << one.err;
  // A fresh folder is needed: the play before won level 1 in the shared store, and this run must
  // start there to reach the missing file after a win.
  const Result two = play({"--levels", "2"}, root / "fresh");
  EXPECT_EQ(two.code, 2);
  EXPECT_NE(two.err.find((copy / "Levels" / "Level 1.json").generic_string() +
                         ": missing: the level order names it as level 1"),
            std::string::npos)
      << two.err;
}

TEST_F(Play, TheGamesErrorsArePrintedAndWarningsOnlyWhenVerbose) {
  const Result r = play({"--result", "lose"});
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("warning: "), std::string::npos) << "warnings only with --verbose";
  // The same forced loss is played again with --verbose, so the option is what brings the warnings
  // out. The check relies on the game logging at least one in such a run.
  EXPECT_NE(play({"--verbose", "--result", "lose"}).err.find("warning: "), std::string::npos);
}

TEST_F(Play, LevelSaveWritesATemplateAsTheGamesLevelFile) {
  // The test does not create the `out` folder, so the command has to make it.
  const fs::path file = root / "out" / "Level 0.json";
  const Result saved =
      run({"level", "save", "LevelTemplates/Level 0", file.string(), "--assets-dir", assets.string()});
  ASSERT_EQ(saved.code, 0) << saved.err;
  EXPECT_NE(saved.out.find("objects from LevelTemplates/Level 0"), std::string::npos);
  // The texts must match exactly, so a level template and its level file have to be changed
  // together.
  EXPECT_EQ(testing_support::read_file_text(file),
            testing_support::read_file_text(assets / "Levels" / "Level 0.json"));

  const Result unknown =
      run({"level", "save", "LevelTemplates/Nope", file.string(), "--assets-dir", assets.string()});
  EXPECT_EQ(unknown.code, 2);
  EXPECT_NE(unknown.err.find("no level template \"LevelTemplates/Nope\""), std::string::npos) << unknown.err;
}

TEST_F(Play, LevelSaveReplacesOnlyARegularFileAndWritesThroughNoLink) {
  const fs::path dir = root / "out";
  fs::create_directories(dir);
  const fs::path target = dir / "elsewhere.txt";
  std::ofstream(target) << "keep me";
  // A write that followed this link would change elsewhere.txt, whose text is checked at the end.
  fs::create_symlink(target, dir / "link.json");
  // Opening a FIFO for writing can block until a reader comes, so the command has to find out the
  // kind of file before it opens it.
  ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0644), 0);
  for (const auto& [name, kind] :
       {std::pair{"link.json", "a symbolic link"}, std::pair{"pipe.json", "a FIFO"}}) {
    SCOPED_TRACE(name);
    const Result r = run(
        {"level", "save", "LevelTemplates/Level 0", (dir / name).string(), "--assets-dir", assets.string()});
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find((dir / name).string() + ": not a regular file (" + kind + "): not replaced"),
              std::string::npos)
        << r.err;
  }
  EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
  EXPECT_TRUE(fs::is_fifo(dir / "pipe.json"));
  // A link under the name of the old fixed temporary file redirects nothing.
  fs::create_symlink(target, dir / "Level 0.json.tmp");
  const Result saved = run({"level", "save", "LevelTemplates/Level 0", (dir / "Level 0.json").string(),
                            "--assets-dir", assets.string()});
  EXPECT_EQ(saved.code, 0) << saved.err;
  EXPECT_EQ(testing_support::read_file_text(target), "keep me");
  EXPECT_EQ(testing_support::read_file_text(dir / "Level 0.json"),
            testing_support::read_file_text(assets / "Levels" / "Level 0.json"));
}

}  // namespace
