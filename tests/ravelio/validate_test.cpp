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

class Validate : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testing_support::temp_dir(std::string("validate-") +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    levels = root / "assets" / "Levels";
    fs::create_directories(levels);
  }
  void write(const fs::path& file, const std::string& text) {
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
  write(levels / "Level 0.json", R"({"levelObjects": []})");
  write(levels / "Sub" / "Level 1.json", "{\n    \"levelObjects\": []\n}\n");
  write(levels / "notes.txt", "not a level");
  EXPECT_EQ(run({}), 0) << out;
  const std::string l0 = (levels / "Level 0.json").generic_string();
  const std::string l1 = (levels / "Sub" / "Level 1.json").generic_string();
  EXPECT_EQ(out, l0 + ": ok\n" + l1 + ": ok\n2 level files checked, 0 faults\n");
}

TEST_F(Validate, EveryFaultOfEveryFileIsNamedAndTheCheckFails) {
  write(levels / "a.json", R"({"levelObjects": [{"Object": "Templates/Nope"}, {"ActiveSelf": "yes"}]})");
  write(levels / "b.json", std::string(10000, '['));
  fs::create_directories(levels / "c.json");                  // a folder named like a level file
  ASSERT_EQ(::mkfifo((levels / "d.json").c_str(), 0644), 0);  // never opened: it would block
  const std::string dir = levels.generic_string();
  EXPECT_EQ(run({}), 2);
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
  write(root / "good.json", R"({"levelObjects": []})");
  EXPECT_EQ(run({(root / "good.json").string()}), 0);
  EXPECT_EQ(run({(root / "good.json").string(), (root / "missing.json").string(), levels.string()}), 2);
  EXPECT_NE(out.find((root / "missing.json").generic_string() + ": cannot read: No such file or directory"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("1 level file checked, 1 fault"), std::string::npos) << out;
  // A file that cannot be read is a fault, not the end of the check.
  write(levels / "locked.json", R"({"levelObjects": []})");
  ::chmod((levels / "locked.json").c_str(), 0);
  {
    testing_support::PermissionsApply as_set;
    EXPECT_EQ(run({(levels / "locked.json").string(), (root / "good.json").string()}), 2);
  }
  fs::remove(levels / "locked.json");
  EXPECT_NE(out.find("locked.json: cannot read: Permission denied"), std::string::npos) << out;
  EXPECT_NE(out.find("good.json: ok"), std::string::npos) << out;
  // An empty folder holds no level to pass.
  EXPECT_EQ(run({levels.string()}), 2);
  EXPECT_NE(out.find("no level files found"), std::string::npos) << out;
}

}  // namespace
