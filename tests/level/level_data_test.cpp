// Level files: their text form, reading it back, defaults, and loading them as resources by path.
#include <gtest/gtest.h>

#include "level/level_fixture.hpp"

using namespace level_test;
using engine::Quat;
using engine::Vec3;

namespace {

// The whole text is compared at once, so member order, the four-space indent, the closing newline
// and whole floats printed without a decimal point are all part of the format. The numbers have
// exact binary values, which keeps rounding out of the comparison.
TEST(LevelDataFile, WritesRecordsInFieldOrderWithParametersAsAString) {
  lvl::LevelData data;
  lvl::LevelObject r;
  r.Object = "Templates/MultiplierGate";
  r.ActiveSelf = false;
  r.ParametersJSON = "{\n    \"Type\": 1,\n    \"FireRate\": 0.1\n}";
  // The four rotation numbers are written in the order given here. ChildTransfrom is left unset on
  // purpose: it must still be written, as position 0, rotation 0, 0, 0, 1 and scale 1.
  r.RootTransfrom = {{0, -1.5f, 20}, {0, 0.5f, 0, 0.75f}, {1, 1, 1}};
  data.levelObjects.push_back(r);

  EXPECT_EQ(lvl::write_level_data(data), R"({
    "levelObjects": [
        {
            "Object": "Templates/MultiplierGate",
            "ActiveSelf": false,
            "ParametersJSON": "{\n    \"Type\": 1,\n    \"FireRate\": 0.1\n}",
            "RootTransfrom": {
                "LocalPosition": [
                    0,
                    -1.5,
                    20
                ],
                "LocalRotation": [
                    0,
                    0.5,
                    0,
                    0.75
                ],
                "LocalScale": [
                    1,
                    1,
                    1
                ]
            },
            "ChildTransfrom": {
                "LocalPosition": [
                    0,
                    0,
                    0
                ],
                "LocalRotation": [
                    0,
                    0,
                    0,
                    1
                ],
                "LocalScale": [
                    1,
                    1,
                    1
                ]
            }
        }
    ]
}
)");
}

TEST(LevelDataFile, ReadsBackWhatItWritesExactly) {
  lvl::LevelData data;
  lvl::LevelObject a;
  a.Object = "Templates/MultiplierGate";
  // The parameter text already holds JSON escapes (a backslash before a quote, a backslash before
  // t), real line breaks and a non-ASCII letter. Stored as a string inside the level file, it has
  // to be escaped a second time and come back unchanged.
  a.ParametersJSON = "{\n    \"note\": \"quote \\\" tab \\t é\",\n    \"FireRate\": -0.30000001\n}";
  // Values such as 0.1f and 1e-7f have no exact decimal form, so the exact comparison below holds
  // only if the writer prints enough digits to recover the same float.
  a.RootTransfrom = {{0.1f, 1e-7f, 12345.678f}, Quat::euler(10, 20, 30), {0.5f, 2, 3.25f}};
  a.ChildTransfrom = {{0, 1.2f, 0}, Quat::euler(0, -45, 0), {1, 1.2f, 1}};
  lvl::LevelObject b;
  b.Object = "Templates/Pillar";
  b.ActiveSelf = false;
  data.levelObjects = {a, b};

  const std::string text = lvl::write_level_data(data);
  auto back = lvl::read_level_data(text, "x.json");
  EXPECT_FALSE(back->error.has_value());
  EXPECT_EQ(back->levelObjects, data.levelObjects);
  // Writing the result again must give the same text, so loading and saving a file repeatedly
  // never makes it drift.
  EXPECT_EQ(lvl::write_level_data(*back), text);
}

TEST(LevelDataFile, MembersARecordLacksTakeTheirDefaults) {
  auto data = lvl::read_level_data(R"({"levelObjects": [
      {"ChildTransfrom": {"LocalScale": [2, 2, 2]}, "extra": 1, "Object": "Templates/Pillar"}
  ], "comment": "ignored"})");
  // A reading error is kept in the returned data instead of being thrown. The message after << is
  // evaluated only when the assertion fails, which is when the error exists to be dereferenced.
  ASSERT_FALSE(data->error.has_value()) << data->error->what();
  ASSERT_EQ(data->levelObjects.size(), 1u);
  const auto& r = data->levelObjects[0];
  EXPECT_EQ(r.Object, "Templates/Pillar");
  EXPECT_TRUE(r.ActiveSelf);
  EXPECT_EQ(r.ParametersJSON, "");
  EXPECT_EQ(r.RootTransfrom, lvl::TransformInfo{});
  // Defaults also apply member by member inside a transform: a ChildTransfrom with only LocalScale
  // keeps zero position and identity rotation.
  EXPECT_EQ(r.ChildTransfrom.LocalPosition, Vec3::zero());
  EXPECT_EQ(r.ChildTransfrom.LocalRotation, Quat::identity());
  EXPECT_EQ(r.ChildTransfrom.LocalScale, (Vec3{2, 2, 2}));
}

TEST(LevelDataFile, DataMadeInCodeIsNamedByItsAssetName) {
  // No file name is passed, so the error text starts with the general "level data" instead of a
  // path.
  auto data = lvl::read_level_data(R"({"levelObjects": [7]})");
  ASSERT_TRUE(data->error.has_value());
  EXPECT_STREQ(data->error->what(), "level data: record 0: expected an object, got 7");
  data->name = "Level 2";
  EXPECT_EQ(data->source(), "Level 2");
}

using LevelResources = LevelFixture;

TEST_F(LevelResources, LevelFilesLoadByPathAndListByFolder) {
  write_level("Level 0", level_text({record("Templates/Pillar")}));
  const auto file = write_level("Level 3", level_text({record("Templates/MultiplierGate"), record("Templates/Pillar")}));

  // Resource paths are relative to the assets folder and carry no ".json".
  auto data = e.resources().load<lvl::LevelData>("Levels/Level 3");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->name, "Level 3");
  EXPECT_EQ(data->file, file.generic_string());
  EXPECT_EQ(data->levelObjects.size(), 2u);
  EXPECT_EQ(e.resources().load<lvl::LevelData>("Levels/Level 3"), data);  // cached
  EXPECT_EQ(e.resources().load<lvl::LevelData>("Levels/Level 9"), nullptr);
  EXPECT_EQ(e.resources().list<lvl::LevelData>("Levels"),
            (std::vector<std::string>{"Levels/Level 0", "Levels/Level 3"}));
}

TEST_F(LevelResources, SavingReplacesTheFileWholeAndUnreadableFilesNameThemselves) {
  // Nothing here creates the "New" folder, so the save has to do it.
  const auto file = assets() / "New" / "Level 0.json";
  lvl::LevelData data;
  data.levelObjects = {record("Templates/Pillar", {0, 0, 3})};
  lvl::save_level_data_file(data, file);
  EXPECT_EQ(read_text(file), lvl::write_level_data(data));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                          std::filesystem::directory_iterator()),
            1);  // no temporary file left behind

  const auto missing = assets() / "Levels" / "none.json";
  // A file that can't be opened throws, unlike bad content, which is stored in the data.
  try {
    (void)lvl::load_level_data_file(missing);
    FAIL() << "no error";
  } catch (const engine::DataError& err) {
    EXPECT_EQ(err.file(), missing.generic_string());
  }
}

}  // namespace
