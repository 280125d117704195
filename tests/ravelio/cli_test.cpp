// The command-line game through its real command line, in-process: the real game scene, store files
// and level files in temp folders.
#include "ravelio/cli.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log.hpp"
#include "support/level_authoring.hpp"
#include "support/permissions.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

struct Result {
  int code;
  std::string out, err;
};

// Gives each test its own folder tree and runs the command line in-process. The data folder is
// deliberately not created, because several tests check whether a command creates it. Tests
// redirect a run by assigning data or play_assets before calling play().
class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name is part of the folder's name, so tests of this fixture do not share files.
    root = testing_support::temp_dir(std::string("cli-") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    data = root / "data";
    assets = root / "assets";
    fs::create_directories(assets);
    play_assets = testing_support::repo_assets_dir();
  }

  Result run(std::vector<std::string> args) {
    // The command line expects the program's name first, as in argv.
    args.insert(args.begin(), "ravelio");
    std::ostringstream out, err;
    const int code = ravelio::Run(args, out, err);
    return {code, out.str(), err.str()};
  }
  /// `ravelio play` on the test's data folder with the game's own levels (or `play_assets`).
  Result play(std::vector<std::string> more = {}) {
    // Both folders are read at the time of the call, so an assignment made earlier in the test
    // takes effect.
    std::vector<std::string> args = {"play", "--data-dir", data.string(), "--assets-dir",
                                     play_assets.string()};
    args.insert(args.end(), more.begin(), more.end());
    return run(args);
  }

  engine::log::Capture log;     // the game's own log, read where it matters
  fs::path root, data, assets;  // assets: an empty folder of the test's own
  fs::path play_assets;
};

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST_F(Cli, BadNumbersAndArgumentsAreRefusedNamingTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Several of these would pass a laxer reader: "1.9" could be cut to 1, "0x10" read as 16, and
  // "0x1p3" is a hexadecimal float equal to 8, within the range for seconds. 18446744073709551616
  // is 2 to the 64th, one more than the largest 64-bit seed. The last two cases cover an option
  // without its value and an unknown option.
  const Case cases[] = {
      {{"--fps", "nan"}, "--fps: takes a whole number from 1 to 1000, not 'nan'"},
      {{"--fps", "1.9"}, "--fps: takes a whole number from 1 to 1000, not '1.9'"},
      {{"--fps", "0"}, "--fps: takes a whole number"},
      {{"--fps", "0x10"}, "--fps: takes a whole number"},
      {{"--seconds", "nan"}, "--seconds: takes a number from 0 to 86400, not 'nan'"},
      {{"--seconds", "inf"}, "--seconds: takes a number from 0 to 86400, not 'inf'"},
      {{"--seconds", "1e30"}, "--seconds: takes a number"},
      {{"--seconds", "1e10"}, "--seconds: takes a number"},
      {{"--seconds", "4e7"}, "--seconds: takes a number"},
      {{"--seconds", "-1"}, "--seconds: takes a number"},
      {{"--seconds", "0x1p3"}, "--seconds: takes a number"},
      {{"--seed", "1e30"}, "--seed: takes a whole number from 0 to 18446744073709551615, not '1e30'"},
      {{"--seed", "nan"}, "--seed: takes a whole number"},
      {{"--seed", "18446744073709551616"}, "--seed: takes a whole number"},
      {{"--seed", "1.5"}, "--seed: takes a whole number"},
      {{"--seed", "-1"}, "--seed: takes a whole number"},
      {{"--levels", "0"}, "--levels: takes a whole number from 1 to 100000"},
      {{"--result", "maybe"}, "--result: maybe not in {win,lose}"},
      {{"--fps"}, "--fps: 1 required"},
      {{"--frobnicate"}, "The following argument was not expected: --frobnicate"},
  };
  for (const auto& c : cases) {
    // The data folder is named in every case so that its absence can be checked after the loop.
    std::vector<std::string> args = {"play", "--data-dir", data.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = run(args);
    EXPECT_EQ(r.code, 2) << c.args[0];
    EXPECT_TRUE(contains(r.err, "ravelio: " + c.message)) << r.err;
    EXPECT_TRUE(contains(r.err, "(try 'ravelio play --help')")) << r.err;
    // Messages about bad usage go to the error stream alone, leaving the output empty for scripts
    // that read it.
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(fs::exists(data)) << "a refused run touches nothing";
  // Accepted forms read as decimal: leading zeros are not octal, an exponent is a number. (The first
  // level, given up after half a second.)
  const auto decimal = run({"play", "--data-dir", data.string(), "--assets-dir", play_assets.string(),
                            "--fps", "010", "--seconds", "5e-1"});
  // Half a second at 10 frames per second is 5 frames. An octal reading of "010" would give 8
  // frames per second and only 4 frames.
  EXPECT_EQ(decimal.out, "level 1: loss at row -1, earned 0, money 0, best row 0, 0.50 s (5 frames)\n")
      << decimal.err;
  // Naming no subcommand is bad usage, both at the top level and under store.
  EXPECT_EQ(run({}).code, 2);
  EXPECT_EQ(run({"store"}).code, 2);
}

TEST_F(Cli, EverySubcommandHasItsHelp) {
  const std::vector<std::vector<std::string>> cases = {
      {"--help"}, {"play", "--help"}, {"validate", "--help"}, {"store", "--help"}, {"store", "reset", "-h"}};
  for (const auto& args : cases) {
    const auto r = run(args);
    EXPECT_EQ(r.code, 0);
    // The expected usage line is built from the words that are not options: {"store", "reset",
    // "-h"} gives "Usage: ravelio store reset".
    std::string usage = "Usage: ravelio";
    for (const auto& a : args)
      if (a[0] != '-') usage += " " + a;
    EXPECT_TRUE(contains(r.out, usage)) << r.out;
    EXPECT_TRUE(contains(r.out, "Exit codes: 0 success, 1 failure, 2 bad usage or bad data")) << r.out;
  }
  EXPECT_TRUE(contains(run({"play", "--help"}).out, "--seconds"));
}

TEST_F(Cli, PlayKeepsProgressAcrossRunsAndStoreResetStartsAfresh) {
  auto first = play({"--levels", "2"});
  EXPECT_EQ(first.code, 0) << first.err;
  // Searching backwards from position 0 can match only at the start, so this checks what the
  // output begins with.
  EXPECT_EQ(first.out.rfind("level 1: win at row ", 0), 0u) << first.out;
  EXPECT_TRUE(contains(first.out, "\nlevel 2: win at row ")) << first.out;
  // No level is given, so starting at 3 shows that the first run's two wins were read back from
  // the data folder.
  EXPECT_EQ(play().out.rfind("level 3: win", 0), 0u);

  auto shown = run({"store", "show", "--data-dir", data.string()});
  EXPECT_EQ(shown.code, 0);
  EXPECT_TRUE(contains(shown.out, "LastLevel = 3\n")) << shown.out;
  auto reset = run({"store", "reset", "--data-dir", data.string()});
  EXPECT_EQ(reset.code, 0);
  EXPECT_TRUE(contains(reset.out, "removed")) << reset.out;
  // After the reset the same command starts at level 1 again.
  EXPECT_EQ(play().out.rfind("level 1: win", 0), 0u);
}

TEST_F(Cli, ADataFolderThatCannotKeepProgressIsSaidAtStartAndFailsTheRun) {
  fs::create_directories(root / "read-only");
  ::chmod((root / "read-only").c_str(), 0555);
  std::ofstream(root / "a file") << "";
  // Three ways a folder can fail: a plain file in its place, a device, and a directory without
  // write permission.
  for (const fs::path& where : {root / "a file", fs::path("/dev/null"), root / "read-only"}) {
    SCOPED_TRACE(where.string());
    // Lives until the end of the loop's pass, so it covers play(), the call that has to meet the
    // read-only mode.
    testing_support::PermissionsApply as_set;
    data = where;
    const auto r = play();
    EXPECT_EQ(r.code, 1);
    // The notice must be the first thing on the error stream, so the player learns of it before
    // anything else is reported.
    EXPECT_EQ(r.err.rfind("ravelio: progress will not be saved: cannot create " + where.string(), 0), 0u)
        << r.err;
    EXPECT_TRUE(contains(r.err, "ravelio: the progress of this run was lost: ")) << r.err;
    EXPECT_TRUE(contains(r.out, "level 1: win")) << "the game still plays";
  }
  ::chmod((root / "read-only").c_str(), 0755);
}

TEST_F(Cli, AnAssetsFolderThatCannotBeReadIsReported) {
  play_assets = assets;
  ::chmod(assets.c_str(), 0);
  // Declared outside the block so that the result can be checked after the folder's mode is
  // restored.
  Result r;
  {
    // The inner block ends this object's life before the mode is set back and before the checks
    // run.
    testing_support::PermissionsApply as_set;
    r = play();
  }
  ::chmod(assets.c_str(), 0755);
  EXPECT_EQ(r.code, 2);
  // The whole error stream is compared, so no second message may accompany this one.
  EXPECT_EQ(r.err, "ravelio: assets folder '" + assets.string() +
                       "': cannot read it: Permission denied (use --assets-dir)\n");
  // A missing folder gets a different message from an unreadable one.
  play_assets = root / "none";
  EXPECT_TRUE(contains(play().err, "'" + play_assets.string() + "': not found"));
}

TEST_F(Cli, StoreShowLeavesAFreshFolderAloneAndReportsACorruptFile) {
  auto fresh = run({"store", "show", "--data-dir", data.string()});
  EXPECT_EQ(fresh.code, 0);
  EXPECT_TRUE(contains(fresh.out, "nothing saved yet"));
  // Showing the store is a read and must not create the folder.
  EXPECT_FALSE(fs::exists(data));

  fs::create_directories(data);
  // Well-formed JSON, but 1e400 is beyond the range of a double, about 1.8e308, so the number
  // cannot be held.
  std::ofstream(data / "store.json") << R"({"version":1,"ints":{"Money":1e400},"floats":{}})";
  auto corrupt = run({"store", "show", "--data-dir", data.string()});
  EXPECT_EQ(corrupt.code, 1);
  EXPECT_TRUE(contains(corrupt.err, "number overflow")) << corrupt.err;
  // The bad file is kept under a numbered name rather than deleted.
  EXPECT_TRUE(fs::exists(data / "store.json.corrupt-1"));

  // The game starts from defaults on such a file, every time, and keeps what it plays.
  std::ofstream(data / "store.json") << R"({"version":1,"ints":{"Money":1e400},"floats":{}})";
  EXPECT_EQ(play().code, 0);
  // The second bad file takes the next number, so the first one kept is not overwritten.
  EXPECT_TRUE(fs::exists(data / "store.json.corrupt-2"));
  // The level just won is in a new store.json, which can be read normally again.
  EXPECT_TRUE(contains(run({"store", "show", "--data-dir", data.string()}).out, "LastLevel = 1\n"));
}

}  // namespace
