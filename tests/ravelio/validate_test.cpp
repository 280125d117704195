// `ravelio validate`: every fault of the level files named, in a real game scene.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/log.hpp"
#include "ravelio/cli.hpp"
#include "support/permissions.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Builds a small assets folder in a temp directory, runs the validate command on it in-process and
// compares the exit code and the report. Without file arguments the command checks the assets' own
// levels; with arguments it checks the files and folders named. The expected code is 0 when there
// is no fault and 2 otherwise. `out` and `err` hold the text of the latest run alone, so a test
// must check them before it runs the command again.
class Validate : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testing_support::temp_dir(std::string("validate-") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    levels = root / "assets" / "Levels";
    // Only the level folder is made; there is no level order file until a test writes one.
    fs::create_directories(levels);
  }
  void write(const fs::path& file, const std::string& text) {
    // The parent folders are made on demand, so a test can write into a folder that does not exist
    // yet, such as Data. The temporary stream is closed at the end of its statement, so the file
    // is complete when write returns.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  int run(std::vector<std::string> files) {
    std::vector<std::string> args = {"ravelio", "validate", "--assets-dir", (root / "assets").string()};
    args.insert(args.end(), files.begin(), files.end());
    std::ostringstream o, e;
    const int code = ravelio::Run(args, o, e);
    out = o.str();
    err = e.str();
    return code;
  }

  engine::log::Capture log;
  fs::path root, levels;
  std::string out, err;
};

TEST_F(Validate, SoundFilesPass) {
  write(levels / "Level 0.json", R"({"levelObjects": [{"Object": "Templates/Pillars"}]})");
  // The second file is spread over several lines, to show that the layout of the JSON does not
  // matter.
  write(levels / "Level 1.json", "{\n    \"levelObjects\": [{\"Object\": \"Templates/Pillars\"}]\n}\n");
  write(levels / "notes.txt", "not a level");
  EXPECT_EQ(run({}), 0) << out;
  const std::string l0 = (levels / "Level 0.json").generic_string();
  const std::string l1 = (levels / "Level 1.json").generic_string();
  // The whole report is compared: notes.txt must have no line in it and must not be counted.
  EXPECT_EQ(out, l0 + ": ok\n" + l1 + ": ok\n2 level files checked, 0 faults\n");
}

TEST_F(Validate, TheGamesLevelsAreCheckedThroughTheLevelOrder) {
  const std::string order = (root / "assets" / "Data" / "LevelManager.json").string();
  write(order, R"({"type": 3, "folder": "Levels", "startIndexAfterLoop": 1})");
  // Gate kinds outside FIRERATE, RANGE, MULTIDAMAGE: the game would play them as gates that do nothing.
  write(levels / "Level 0.json", R"({"levelObjects": [
    {"Object": "Templates/FireRateGate", "ParametersJSON": "{\"Type\": -1}"},
    {"Object": "Templates/FireRateGate", "ParametersJSON": "{\"Type\": 3}"},
    {"Object": "Templates/RangeGate", "ParametersJSON": "{\"Type\": 99}"},
    {"Object": "Templates/RangeGate", "ParametersJSON": "{\"Type\": 2, \"unlockThreshold\": 5}"}]})");
  write(levels / "Level 1.json", R"({"levelObjects": []})");
  write(levels / "Level 3.json", R"({"levelObjects": [{"Object": "Templates/Pillars"}]})");  // no Level 2
  // The five faults are the three gate types out of range, the empty Level 1 and the missing Level
  // 2. The missing file counts as a fault but not as a file checked, and the gate with type 2 adds
  // nothing.
  EXPECT_EQ(run({}), 2);
  const std::string dir = levels.generic_string();
  // The lines are looked up one by one, so the test does not fix their order.
  for (
      const std::string& line :
      {dir + "/Level 2.json: missing: the level order names it as level 2\n",
       dir +
           R"(/Level 0.json: record 0: field "ParametersJSON.Type": expected a type from 0 to 2 (FIRERATE, RANGE, MULTIDAMAGE), got -1)"
           "\n",
       dir +
           R"(/Level 0.json: record 1: field "ParametersJSON.Type": expected a type from 0 to 2 (FIRERATE, RANGE, MULTIDAMAGE), got 3)"
           "\n",
       dir +
           R"(/Level 0.json: record 2: field "ParametersJSON.Type": expected a type from 0 to 2 (FIRERATE, RANGE, MULTIDAMAGE), got 99)"
           "\n",
       dir + R"(/Level 1.json: field "levelObjects": empty: a level needs at least one object)"
             "\n",
       dir + "/Level 3.json: ok\n", std::string("3 level files checked, 5 faults\n")})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\nin:\n" << out;

  // The level order itself: each fault names the file and the field, and the check fails.
  write(levels / "Level 1.json", R"({"levelObjects": [{"Object": "Templates/Pillars"}]})");
  write(levels / "Level 2.json", R"({"levelObjects": [{"Object": "Templates/Pillars"}]})");
  write(levels / "Level 0.json", R"({"levelObjects": [{"Object": "Templates/Pillars"}]})");
  // The levels must pass first, so that a failure below can only come from the level order.
  ASSERT_EQ(run({}), 0) << out;
  struct Case {
    std::string text, fault;
  };
  // A folder that climbs out of the assets is refused even where it leads back in:
  // "../assets/Levels" names the real level folder. "Levels/../../x" starts inside and ends beside
  // the assets folder.
  const Case cases[] = {
      {R"({"folder": "../assets/Levels"})", R"(field "folder": must be a folder inside the assets folder)"},
      {R"({"folder": "/etc"})", R"(field "folder": must be a folder inside the assets folder)"},
      {R"({"folder": "Levels/../../x"})", R"(field "folder": must be a folder inside the assets folder)"},
      {R"({"folder": "Nope"})", R"(field "folder": no level files in "Nope")"},
      {R"({"type": 2})", R"(field "type": names no levels)"},
      {R"({"type": 7})", R"(field "type": takes 0 to 3)"},
      {R"({"warmUpLevels": -1})", R"(field "warmUpLevels": must be 0 or more, not -1)"},
      {"not json", "not valid JSON"},
  };
  for (const auto& c : cases) {
    write(order, c.text);
    EXPECT_EQ(run({}), 2) << c.text;
    EXPECT_NE(out.find(order + ": " + c.fault), std::string::npos) << c.text << "\n" << out;
  }
}

TEST_F(Validate, EveryFaultOfEveryFileIsNamedAndTheCheckFails) {
  write(levels / "a.json", R"({"levelObjects": [{"Object": "Templates/Nope"}, {"ActiveSelf": "yes"}]})");
  // Ten thousand open brackets go far past the depth limit of 128, so the report must name the
  // depth and not merely a missing end.
  write(levels / "b.json", std::string(10000, '['));
  fs::create_directories(levels / "c.json");                  // a folder named like a level file
  ASSERT_EQ(::mkfifo((levels / "d.json").c_str(), 0644), 0);  // never opened: it would block
  const std::string dir = levels.generic_string();
  EXPECT_EQ(run({levels.string()}), 2);
  // The whole report is compared, so the files must come in name order and the records in index
  // order. a.json has three faults, two of them in record 1, and the other three entries have one
  // each, which makes six. The folder and the FIFO are not counted as files checked, which leaves
  // two.
  EXPECT_EQ(out, dir +
                     R"(/a.json: record 0: field "Object": unknown template "Templates/Nope")"
                     "\n" +
                     dir +
                     R"(/a.json: record 1: field "ActiveSelf": expected true or false, got "yes")"
                     "\n" +
                     dir +
                     R"(/a.json: record 1: field "Object": missing: a record must name its template)"
                     "\n" +
                     dir + "/b.json: not valid JSON: nested deeper than 128 levels\n" + dir +
                     "/c.json: not a level file: a folder\n" + dir + "/d.json: not a level file: a FIFO\n" +
                     "2 level files checked, 6 faults\n");
}

TEST_F(Validate, NamedFilesAreCheckedAsGiven) {
  write(root / "good.json", R"({"levelObjects": [{"Object": "Templates/Pillars"}]})");
  EXPECT_EQ(run({(root / "good.json").string()}), 0);
  // good.json is the one file checked and missing.json the one fault; the level folder is still
  // empty here and adds to neither count, as a good file was found elsewhere.
  EXPECT_EQ(run({(root / "good.json").string(), (root / "missing.json").string(), levels.string()}), 2);
  EXPECT_NE(out.find((root / "missing.json").generic_string() + ": cannot read: No such file or directory"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("1 level file checked, 1 fault"), std::string::npos) << out;
  // A file that cannot be read is a fault, not the end of the check.
  write(levels / "locked.json", R"({"levelObjects": [{"Object": "Templates/Pillars"}]})");
  ::chmod((levels / "locked.json").c_str(), 0);
  {
    // This object lives for the block alone: it covers the run on the locked file and is gone
    // before that file is removed.
    testing_support::PermissionsApply as_set;
    EXPECT_EQ(run({(levels / "locked.json").string(), (root / "good.json").string()}), 2);
  }
  // Removing the file leaves the level folder empty for the last run. `out` still holds the report
  // of the run in the block above.
  fs::remove(levels / "locked.json");
  EXPECT_NE(out.find("locked.json: cannot read: Permission denied"), std::string::npos) << out;
  EXPECT_NE(out.find("good.json: ok"), std::string::npos) << out;
  // An empty folder holds no level to pass.
  EXPECT_EQ(run({levels.string()}), 2);
  EXPECT_NE(out.find("no level files found"), std::string::npos) << out;
}

}  // namespace
