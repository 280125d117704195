// The editor's check and save: the check's faults as `ravelio validate` prints them, and the saving
// tool's exact bytes, so that opening a file and saving it unchanged changes nothing.
#include "editing/level_document.hpp"

#include <sstream>

#include "editor_fixture.hpp"
#include "platform/json_parse.hpp"
#include "ravelio/cli.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class Document : public testing_support::EditorTest {
 protected:
  void SetUp() override { dir = testing_support::temp_dir("editor-document"); }

  int ravelio(std::vector<std::string> args, std::string* out = nullptr) {
    args.insert(args.begin(), "ravelio");
    std::ostringstream o, e;
    const int code = ravelio::Run(args, o, e);
    if (out) *out = o.str() + e.str();
    return code;
  }
  void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

  fs::path dir;
};

// A file with a fault of every kind the check knows: bad JSON member types, an unknown template, a
// parameter out of its limits, an unknown parameter and a bad placement.
constexpr const char* kBroken = R"({"levelObjects": [
  {"Object": 5},
  {"Object": "Templates/NoSuchThing"},
  {"Object": "Templates/StoneStack", "ParametersJSON": "{\"stoneLockLimit\": 9, \"colour\": 1}"},
  {"Object": "Templates/SpeedModifier", "ParametersJSON": "{\"Multiplier\": 0}"},
  {"Object": "Templates/RangeGate", "ActiveSelf": "yes", "RootTransfrom": {"LocalScale": [1, 1]}}
]})";

TEST_F(Document, CheckGivesTheFaultsValidatePrints) {
  const fs::path file = dir / "broken.json";
  write(file, kBroken);
  std::string printed;
  EXPECT_EQ(ravelio({"validate", "--assets-dir", testing_support::repo_assets_dir().string(), file.string()}, &printed), 2);

  const json answer = engine::json::parse(Ravelio::Editing::CheckJson(bench(), kBroken, file.generic_string()));
  EXPECT_FALSE(answer["ok"].get<bool>());
  std::string lines;
  std::set<int> records;
  for (const auto& f : answer["faults"]) {
    lines += f["text"].get<std::string>() + "\n";
    records.insert(f["record"].get<int>());
    EXPECT_NE(f["message"], "");
  }
  EXPECT_EQ(lines + "1 level file checked, " + std::to_string(answer["faults"].size()) + " faults\n", printed);
  EXPECT_EQ(records, (std::set<int>{0, 1, 2, 3, 4}));
  // The fields name the members: the page puts each message beside its field.
  EXPECT_NE(lines.find("field \"ParametersJSON.stoneLockLimit\""), std::string::npos) << lines;

  // Text that is no level at all is a fault of the file (record -1).
  const json bad = engine::json::parse(Ravelio::Editing::CheckJson(bench(), "{\"levelObjects\": 3"));
  ASSERT_EQ(bad["faults"].size(), 1u);
  EXPECT_EQ(bad["faults"][0]["record"], -1);
  EXPECT_TRUE(engine::json::parse(Ravelio::Editing::CheckJson(bench(), read(testing_support::repo_assets_dir() /
                                                                              "Levels/Level 1.json")))["ok"]
                  .get<bool>());
}

TEST_F(Document, SavingAShippedLevelUnchangedGivesItsBytes) {
  int files = 0;
  for (const auto& entry : fs::directory_iterator(testing_support::repo_assets_dir() / "Levels")) {
    const std::string text = read(entry.path());
    const auto saved = Ravelio::Editing::SaveLevelText(bench(), text);
    ASSERT_TRUE(saved.ok) << entry.path() << ": " << (saved.faults.empty() ? "" : saved.faults[0].what());
    EXPECT_EQ(saved.text, text) << entry.path();
    ++files;
  }
  EXPECT_GT(files, 0);
}

TEST_F(Document, SavingWhatTheLevelToolWroteGivesItsBytes) {
  const std::string assets = testing_support::repo_assets_dir().string();
  for (const auto& entry : fs::directory_iterator(testing_support::repo_assets_dir() / "LevelTemplates")) {
    const fs::path file = dir / entry.path().filename();
    ASSERT_EQ(ravelio({"level", "save", "--assets-dir", assets, "LevelTemplates/" + entry.path().stem().string(),
                       file.string()}),
              0);
    const std::string written = read(file);
    const auto saved = Ravelio::Editing::SaveLevelText(bench(), written);
    ASSERT_TRUE(saved.ok) << file;
    EXPECT_EQ(saved.text, written) << file;
  }
}

TEST_F(Document, SavedLevelValidatesAndAnEditShows) {
  // A level from nothing: a gate moved and retuned, a stack, a finish. The saved text is the saving
  // tool's form, which the command line checks and plays.
  json level = {{"levelObjects", json::array()}};
  auto record = [](const char* tmpl, double x, double z, const std::string& params) {
    return json{{"Object", tmpl},
                {"ParametersJSON", params},
                {"RootTransfrom", {{"LocalPosition", {x, 0, z}}}}};
  };
  level["levelObjects"].push_back(record("Templates/RangeGate", -1.5, 10, "{\"Type\": 1, \"Range\": 25}"));
  level["levelObjects"].push_back(record("Templates/StoneStack", 1.5, 14, "{\"stoneType\": 2}"));
  level["levelObjects"].push_back(record("Templates/FinishLine", 0, 30, ""));
  level["levelObjects"].push_back(record("Templates/FinishArea", 0, 32, ""));
  const json answer = engine::json::parse(Ravelio::Editing::SaveJson(bench(), level.dump()));
  ASSERT_TRUE(answer["ok"].get<bool>()) << answer.dump();
  const std::string text = answer["text"];
  EXPECT_NE(text.find(R"(\"Range\": 25)"), std::string::npos) << text;
  EXPECT_EQ(Ravelio::Editing::SaveLevelText(bench(), text).text, text);  // and it stays so
  const fs::path file = dir / "edited.json";
  write(file, text);
  std::string printed;
  EXPECT_EQ(ravelio({"validate", "--assets-dir", testing_support::repo_assets_dir().string(), file.string()}, &printed), 0)
      << printed;

  // A refused level is not saved: its faults come back instead.
  level["levelObjects"][1]["ParametersJSON"] = "{\"stoneType\": 9}";
  const json refused = engine::json::parse(Ravelio::Editing::SaveJson(bench(), level.dump()));
  EXPECT_FALSE(refused["ok"].get<bool>());
  ASSERT_FALSE(refused["faults"].empty());
  EXPECT_EQ(refused["faults"][0]["record"], 1);
  EXPECT_EQ(refused["faults"][0]["field"], "ParametersJSON.stoneType");
  EXPECT_FALSE(refused.contains("text"));
}

}  // namespace
