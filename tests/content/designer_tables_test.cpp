/*
 * Checks the designer tables at two levels: the strict reader, which throws an error naming file
 * and field, and the forgiving loader, which logs the failure and falls back to built-in tables.
 * Most cases write a small JSON file into a temporary assets folder and read it back.
 */
#include "content/designer_tables.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/error.hpp"
#include "platform/log.hpp"
#include "support/temp_dir.hpp"

namespace {
using Ravelio::Content::DesignerTables;
using Ravelio::Content::LoadDesignerTables;
using Ravelio::Content::ReadDesignerTables;

// Returns the assets root, not the file: the loader takes the root, while the reader needs the
// full path. The unnamed stream closes at the end of its statement, so the text is on disk before
// any test reads it.
std::filesystem::path write_tables(const std::string& name, const std::string& text) {
  const std::filesystem::path dir = testing_support::temp_dir(name);
  std::filesystem::create_directories(dir / "Data");
  const std::filesystem::path file = dir / "Data/GameData.json";
  std::ofstream(file) << text;
  return dir;
}

TEST(DesignerTables, BundledFileIsValidAndRead) {
  const DesignerTables t =
      ReadDesignerTables(std::filesystem::path(RAVELIO_SOURCE_DIR) / "assets/Data/GameData.json");
  EXPECT_EQ(t.lightingMaterial.size(), 6u);
  EXPECT_EQ(t.handEvolveLimit.size(), 6u);
  EXPECT_FLOAT_EQ(t.defaultFinishGiveMoney, 100);
}

TEST(DesignerTables, MembersAbsentFromTheFileKeepTheDefaults) {
  const auto dir = write_tables("tables-partial", R"({"stoneDurability": [1, 2, 3, 4, 5, 6]})");
  const DesignerTables t = ReadDesignerTables(dir / "Data/GameData.json");
  EXPECT_FLOAT_EQ(t.stoneDurability[5], 6);
  EXPECT_EQ(t.handEvolveLimit, Ravelio::Content::DefaultDesignerTables().handEvolveLimit);
}

TEST(DesignerTables, BadTablesNameTheFileAndField) {
  struct Case {
    const char* text;
    const char* field;
  };
  // A wrong length or type is reported under the table's own name, a bad element with its
  // zero-based index: the 0 in third place gives "stoneDurability[2]".
  const Case cases[] = {
      {R"({"handEvolveLimit": [10, 20, 40, 80, 160]})", "handEvolveLimit"},
      {R"({"stoneDurability": [10, 20, 0, 80, 160, 320]})", "stoneDurability[2]"},
      {R"({"handEvolveLimit": [10, 20, -1, 80, 160, 320]})", "handEvolveLimit[2]"},
      {R"({"lightingMaterial": [[1, 1, 1, 1]]})", "lightingMaterial"},
      {R"({"stackHandIcons": []})", "stackHandIcons"},
      {R"({"defaultFinishGiveMoney": "lots"})", "defaultFinishGiveMoney"},
  };
  for (const Case& c : cases) {
    const auto dir = write_tables("tables-bad", c.text);
    try {
      (void)ReadDesignerTables(dir / "Data/GameData.json");
      // Reached only when the reader accepts bad data; the failure is recorded and the remaining
      // cases still run.
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const engine::DataError& e) {
      EXPECT_EQ(e.field(), c.field) << c.text;
      EXPECT_NE(e.file().find("GameData.json"), std::string::npos);
    }
  }
}

TEST(DesignerTables, AFifoInPlaceOfTheFileIsRefusedWithoutBlocking) {
  const std::filesystem::path dir = testing_support::temp_dir("tables-fifo");
  std::filesystem::create_directories(dir / "Data");
  // Opening a FIFO for reading normally waits for a writer, and none exists here, so a loader that
  // opened it before checking its kind would hang the test.
  ASSERT_EQ(::mkfifo((dir / "Data/GameData.json").c_str(), 0600), 0);
  engine::log::Capture log;
  (void)LoadDesignerTables(dir);
  EXPECT_TRUE(log.has(engine::log::Level::Error, "not a regular file"));
}

TEST(DesignerTables, ABadFileIsLoggedAndTheBuiltInTablesAreUsed) {
  const auto dir = write_tables("tables-broken", "{ not json");
  // The capture must exist before the load, or the error would be logged unseen.
  engine::log::Capture log;
  const DesignerTables t = LoadDesignerTables(dir);
  EXPECT_TRUE(log.has(engine::log::Level::Error, "GameData.json"));
  EXPECT_EQ(t.stoneDurability, Ravelio::Content::DefaultDesignerTables().stoneDurability);
}
}  // namespace
