// `ravelio play --level FILE`: the file is checked as `ravelio validate` checks it and played in place
// of the level order, from a fresh player's data unless a data folder is given.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/log.hpp"
#include "ravelio/cli.hpp"
#include "support/level_authoring.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

struct Result {
  int code;
  std::string out, err;
};

Result play(std::vector<std::string> args) {
  args.insert(args.begin(), {"ravelio", "play", "--assets-dir", testing_support::repo_assets_dir().string()});
  std::ostringstream o, e;
  engine::log::Capture quiet;
  const int code = ravelio::Run(args, o, e);
  return {code, o.str(), e.str()};
}

TEST(PlayLevel, PlaysTheFileAgainAndAgainAndKeepsTheGivenDataFolder) {
  const fs::path data = testing_support::temp_dir("play-level-data");
  const std::string level = (testing_support::repo_assets_dir() / "Levels/Level 2.json").string();
  const Result r = play({"--level", level, "--levels", "2", "--data-dir", data.string(), "--json"});
  ASSERT_EQ(r.code, 0) << r.err;
  // The same level each time (shown as level 1), the wins counted in the given data folder.
  std::istringstream lines(r.out);
  std::string first, second;
  std::getline(lines, first);
  std::getline(lines, second);
  EXPECT_NE(first.find("{\"level\":1,\"result\":\"win\""), std::string::npos) << r.out;
  EXPECT_NE(second.find("{\"level\":1,\"result\":\"win\""), std::string::npos) << r.out;
  EXPECT_FALSE(fs::is_empty(data));
}

TEST(PlayLevel, RefusesAFileTheCheckRefusesNamingRecordAndField) {
  const fs::path dir = testing_support::temp_dir("play-level-broken");
  const fs::path file = dir / "broken.json";
  std::ofstream(file) << R"({"levelObjects": [{"Object": "Templates/StoneStack", "ParametersJSON": "{\"stoneType\": 7}"}]})";
  const Result r = play({"--level", file.string()});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("broken.json: record 0: field \"ParametersJSON.stoneType\""), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());
  const Result missing = play({"--level", (dir / "none.json").string()});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("none.json: cannot read"), std::string::npos) << missing.err;
}

}  // namespace
