// Upgrade files: the shop's shipped tables, and faults named by file and field.
#include "progression/upgrade_data.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "content/upgrade_shop.hpp"
#include "platform/engine.hpp"
#include "platform/error.hpp"
#include "support/temp_dir.hpp"

using Ravelio::Tools::UpgradeSystem::ParseRemotePrices;
using Ravelio::Tools::UpgradeSystem::ParseRemoteValues;
using Ravelio::Tools::UpgradeSystem::ReadUpgradeData;

namespace {
// The repository's assets folder, found from this file's place in the tree.
std::filesystem::path repo_assets() {
  // Three steps up from tests/progression/upgrade_data_test.cpp pass progression and tests and
  // reach the repository's root. A relative __FILE__ is looked up from the working directory the
  // test runs in.
  return std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets";
}
}  // namespace

TEST(UpgradeFiles, TheShopsTablesLoadUnderTheNamesTheHandReads) {
  engine::Resources resources(repo_assets());
  Ravelio::Content::RegisterUpgradeShop(resources);
  auto upgrades = Ravelio::Content::LoadShopUpgrades(resources);
  // Stops the test here on a wrong count, since the lines below index the first two entries
  // directly.
  ASSERT_EQ(upgrades.size(), 2u);
  EXPECT_EQ(upgrades[0]->UpgradeName, "Fire Rate");
  EXPECT_EQ(upgrades[1]->UpgradeName, "Fire Range");
  for (auto& u : upgrades) {
    EXPECT_GE(u->LevelCount(), 1);
    // Together with the check after the loop, this keeps one remote list from being read as two
    // different tables: prices against values within an upgrade, prices against prices between the
    // two.
    EXPECT_NE(u->pricesRemoteKey, u->valuesRemoteKey);
  }
  EXPECT_NE(upgrades[0]->pricesRemoteKey, upgrades[1]->pricesRemoteKey);
}

TEST(UpgradeFiles, FaultsNameTheFileAndTheField) {
  auto dir = std::filesystem::path(testing_support::temp_dir("upgrade-files"));
  // Rows that are valid in themselves, so the cases using them can fail on UpgradeName alone.
  const std::string good_rows = R"([{"Price": 100, "Value": 1}, {"Price": 250, "Value": 0.8}])";
  struct Case {
    std::string json;
    std::string names;  // in the error's text
  };
  // The first two cases fault the document as a whole, the others one field. Row numbers in a
  // field's path count from 0, so a second row without its price is reported as
  // defaultUpgradeData[1].Price. The last case pins the path and leaves the wording open.
  const Case cases[] = {
      {"{", "not valid JSON"},
      {"[1]", "not a JSON object"},
      {R"({"defaultUpgradeData": )" + good_rows + "}", "field \"UpgradeName\": missing"},
      {R"({"UpgradeName": "Fire Rate"})", "field \"defaultUpgradeData\": missing"},
      {R"({"UpgradeName": "", "defaultUpgradeData": )" + good_rows + "}", "field \"UpgradeName\""},
      {R"({"UpgradeName": "Fire Rate", "defaultUpgradeData": [{"Price": 100, "Value": 1}, {"Value": 2}]})",
       "field \"defaultUpgradeData[1].Price\": missing"},
      {R"({"UpgradeName": "Fire Rate", "defaultUpgradeData": [{"Price": 100, "Value": 1}, {"Price": -5, "Value": 2}]})",
       "field \"defaultUpgradeData[1].Price\": a price must be above 0, got -5"},
      {R"({"UpgradeName": "Fire Range", "defaultUpgradeData": [{"Price": 100, "Value": 0}]})",
       "field \"defaultUpgradeData[0].Value\": a value must be above 0, got 0"},
      {R"({"UpgradeName": "Fire Rate", "defaultUpgradeData": [{"Price": "abc", "Value": 1}]})",
       "defaultUpgradeData[0].Price"},
  };
  for (const Case& c : cases) {
    auto file = dir / "Bad.json";
    // The temporary stream truncates the previous case's file and closes at the semicolon, so the
    // text is on disk before the reader opens it.
    std::ofstream(file) << c.json;
    try {
      (void)ReadUpgradeData(file);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const engine::DataError& e) {
      // The error carries the path with forward slashes, hence generic_string().
      EXPECT_EQ(e.file(), file.generic_string()) << c.json;
      EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW((void)ReadUpgradeData(dir / "Absent.json"), engine::DataError);
  // A FIFO under the table's name is refused without being opened (opening it would block).
  ASSERT_EQ(::mkfifo((dir / "Fifo.json").c_str(), 0600), 0);
  EXPECT_THROW((void)ReadUpgradeData(dir / "Fifo.json"), engine::DataError);
  // A table nested beyond the JSON reader's limit is refused, not parsed into a deep tree.
  std::ofstream(dir / "Deep.json") << std::string(100000, '[');
  EXPECT_THROW((void)ReadUpgradeData(dir / "Deep.json"), engine::DataError);
}

TEST(UpgradeFiles, TheShopRefusesAFileUnderAnotherName) {
  auto dir = std::filesystem::path(testing_support::temp_dir("upgrade-names"));
  std::filesystem::create_directories(dir / "Upgrades");
  // Continues an object that the writer has opened with its UpgradeName, so the two files below
  // differ in that name alone.
  const char* row = R"(, "defaultUpgradeData": [{"Price": 100, "Value": 1}]})";
  std::ofstream(dir / "Upgrades" / "Fire Rate.json") << R"({"UpgradeName": "Fire Rate")" << row;
  engine::Resources resources(dir);
  Ravelio::Content::RegisterUpgradeShop(resources);
  try {
    (void)Ravelio::Content::LoadShopUpgrades(resources);  // "Fire Range" is missing
    ADD_FAILURE();
  } catch (const engine::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("Fire Range.json: the shop's upgrade file is missing"),
              std::string::npos)
        << e.what();
  }
  // Now the file exists under the expected file name, but the name inside it is "Range", which
  // must be refused as well.
  std::ofstream(dir / "Upgrades" / "Fire Range.json") << R"({"UpgradeName": "Range")" << row;
  // A second Resources, so nothing the first one may have kept from the failed load can affect
  // this one.
  engine::Resources again(dir);
  Ravelio::Content::RegisterUpgradeShop(again);
  try {
    (void)Ravelio::Content::LoadShopUpgrades(again);
    ADD_FAILURE();
  } catch (const engine::DataError& e) {
    EXPECT_EQ(e.field(), "UpgradeName");
  }
}

TEST(RemoteUpgradeLists, EveryPieceMustBeANumberAboveZero) {
  EXPECT_EQ(ParseRemotePrices("100*250*500"), (std::vector<int>{100, 250, 500}));
  // A piece may start at its decimal point. The floats are compared exactly, so parsing must give
  // the same value as the literal.
  EXPECT_EQ(ParseRemoteValues("1*0.8*.5"), (std::vector<float>{1.0f, 0.8f, 0.5f}));
  // One bad piece refuses the whole list. "100*" and "1**2" contain an empty piece, "2.5" is no
  // whole number, and 99999999999 does not fit a 32-bit int.
  for (const char* bad : {"", "100*", "1**2", "100*abc", "0*1", "-1*2", "2.5", "99999999999"})
    EXPECT_EQ(ParseRemotePrices(bad), std::nullopt) << bad;
  // "1,5" shows that a comma is no decimal point, and 1e39 lies beyond the largest float, about
  // 3.4e38.
  for (const char* bad : {"", "1*", "0", "-0.5", "1,5", "NaN", "1e39"})
    EXPECT_EQ(ParseRemoteValues(bad), std::nullopt) << bad;
}
