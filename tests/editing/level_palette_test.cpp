// The editor's palette: every level object the game registers, each with a record that the check
// accepts, and limits that are the check's own.
#include "editing/level_palette.hpp"

#include <map>
#include <set>

#include "editor_fixture.hpp"
#include "platform/json_parse.hpp"

namespace {

using nlohmann::json;

class Palette : public testing_support::EditorTest {
 protected:
  static json palette() { return engine::json::parse(Ravelio::Editing::PaletteJson(bench())); }

  /// A level of the one record `record`, its parameters `parameters` (a JSON object's text, or none).
  static std::string level_of(json record, const json& parameters = nullptr) {
    if (!parameters.is_null()) record["ParametersJSON"] = parameters.dump(4);
    return json{{"levelObjects", json::array({record})}}.dump(4);
  }
};

TEST_F(Palette, OffersEveryRegisteredLevelObject) {
  const json p = palette();
  std::set<std::string> offered;
  for (const auto& item : p["items"]) offered.insert(item["template"].get<std::string>());
  const auto templates = bench().Use([](engine::Engine& e, engine::Object&) {
    std::vector<std::string> paths;
    for (const auto& path : e.resources().template_paths("Templates")) paths.push_back(path);
    return paths;
  });
  ASSERT_FALSE(templates.empty());
  for (const auto& path : templates) {
    if (!Ravelio::Editing::IsPartTemplate(path)) {
      EXPECT_TRUE(offered.count(path)) << path << " is not offered";
    }
  }
  // Every template a shipped level places is offered too.
  for (const auto& entry : std::filesystem::directory_iterator(testing_support::repo_assets_dir() / "Levels"))
    for (const auto& record : engine::json::parse(read(entry.path()))["levelObjects"])
      EXPECT_TRUE(offered.count(record["Object"].get<std::string>())) << record["Object"];
  // Each stone type and each kind of gate has its own item.
  std::set<std::string> groups;
  int stacks = 0;
  for (const auto& item : p["items"]) {
    groups.insert(item["group"].get<std::string>());
    stacks += item["group"] == "Stacks";
  }
  EXPECT_EQ(stacks, 5);
  EXPECT_EQ(groups, (std::set<std::string>{"Gates", "Stations", "Stacks", "Obstacles", "Track", "Money",
                                           "Finish", "Hand"}));
  EXPECT_EQ(p["version"], 1);
  EXPECT_EQ(p["grid"], 0.5);
  EXPECT_GT(p["track"]["width"].get<double>(), 0);
}

TEST_F(Palette, FreshRecordsPassTheCheckAtTheOrigin) {
  const json p = palette();
  for (const auto& item : p["items"]) {
    const json& record = item["record"];
    EXPECT_EQ(record["Object"], item["template"]);
    EXPECT_EQ(record["RootTransfrom"]["LocalPosition"][0], 0);
    EXPECT_EQ(record["RootTransfrom"]["LocalPosition"][2], 0);
    const auto faults = bench().Check(level_of(record), "palette.json");
    EXPECT_TRUE(faults.empty()) << item["label"] << ": " << (faults.empty() ? "" : faults.front().what());
    EXPECT_EQ(item["size"].size(), 2u);
  }
}

TEST_F(Palette, ParameterKindsAreTheRecordsNotTheTextsLooks) {
  // A float member whose default is whole is still a float; enums come with their names.
  std::map<std::string, std::string> kinds;
  const json all = palette();
  for (const auto& item : all["items"])
    for (const auto& p : item["parameters"]) kinds[p["name"]] = p["type"];
  const std::map<std::string, std::string> expected = {
      {"Multiplier", "float"}, {"FireRate", "float"},  {"MoveTime", "float"},       {"canMove", "bool"},
      {"Type", "enum"},        {"stoneType", "enum"},  {"stoneLockLimit", "int"},   {"batterySpawnRate", "list"},
      {"machineID", "int"},    {"stoneFallThresHold", "float"}};
  for (const auto& [name, kind] : expected) EXPECT_EQ(kinds[name], kind) << name;
}

// Each limit the palette gives is where the check draws the line: the value on the limit passes,
// the one beyond it is refused naming the member.
TEST_F(Palette, LimitsAreTheChecks) {
  int limits = 0;
  const json all = palette();
  for (const auto& item : all["items"]) {
    for (const auto& p : item["parameters"]) {
      const std::string name = p["name"];
      auto params = engine::json::parse(item["record"]["ParametersJSON"].get<std::string>());
      // A conditional limit holds when its condition does.
      if (p.contains("when")) {
        const std::string when = p["when"];
        const auto eq = when.find(" == ");
        if (eq == std::string::npos) params[when] = true;
        else params[when.substr(0, eq)] = std::stoi(when.substr(eq + 4));
      }
      auto refused = [&](const json& value) {
        json given = params;
        given[name] = p["type"] == "list" ? json(std::vector<json>(p["length"].get<std::size_t>(), value)) : value;
        for (const auto& fault : bench().Check(level_of(item["record"], given), "limits.json"))
          if (fault.field().find("ParametersJSON." + name) == 0) return true;
        return false;
      };
      if (p.contains("max")) {
        ++limits;
        EXPECT_FALSE(refused(p["max"])) << name;
        EXPECT_TRUE(refused(p["max"].get<double>() + 1)) << name;
      }
      if (p.contains("min")) {
        ++limits;
        EXPECT_FALSE(refused(p["min"])) << name;
        EXPECT_TRUE(refused(p["min"].get<double>() - 1)) << name;
      }
      if (p.contains("above")) {
        ++limits;
        EXPECT_TRUE(refused(p["above"])) << name;
        EXPECT_FALSE(refused(p["above"].get<double>() + 0.5)) << name;
      }
      if (p.contains("notZero")) {
        ++limits;
        EXPECT_TRUE(refused(0)) << name;
      }
      if (p.contains("choices")) {
        ++limits;
        EXPECT_EQ(p["type"], "enum");
        EXPECT_FALSE(refused(p["choices"].size() - 1)) << name;
        EXPECT_TRUE(refused(p["choices"].size())) << name;
      }
    }
  }
  EXPECT_GE(limits, 8);  // the gates', stacks', station's and strip's
}

}  // namespace
