// The level saving tool: what the loader built, saved unchanged, loads back into the same level and
// the same file text; edits made in the scene are saved; objects with no known template are refused.
#include <gtest/gtest.h>

#include "level/level_fixture.hpp"
#include "level/level_saver.hpp"

using namespace level_test;
using engine::Quat;
using engine::Vec3;

namespace {

using LevelSaver = LevelFixture;

// Compares two levels child by child, in order. Only the transforms of each object and its first
// child are checked, since those are the two a record stores. A failed ASSERT returns from this
// helper alone; the calling test carries on.
void expect_same_level(const engine::Object& a, const engine::Object& b) {
  ASSERT_EQ(a.child_count(), b.child_count());
  for (std::size_t i = 0; i < a.child_count(); ++i) {
    SCOPED_TRACE("object " + std::to_string(i));
    const engine::Object& x = a.child(i);
    const engine::Object& y = b.child(i);
    EXPECT_EQ(x.name(), y.name());
    EXPECT_EQ(x.active_self(), y.active_self());
    EXPECT_EQ(lvl::TransformInfo::of(x), lvl::TransformInfo::of(y));
    ASSERT_EQ(x.child_count(), y.child_count());
    if (x.child_count() > 0) {
      EXPECT_EQ(lvl::TransformInfo::of(x.child(0)), lvl::TransformInfo::of(y.child(0)));
    }
    // Passing true includes inactive objects, so the gates of hidden copies and the station's
    // inactive "Spare" are compared as well.
    auto gx = x.get_components_in_children<TestGate>(true);
    auto gy = y.get_components_in_children<TestGate>(true);
    ASSERT_EQ(gx.size(), gy.size());
    for (std::size_t k = 0; k < gx.size(); ++k) EXPECT_EQ(gx[k]->Data, gy[k]->Data);
  }
}

TEST_F(LevelSaver, AnUnchangedLevelSavesToTheSameTextAndLoadsIntoTheSameObjects) {
  auto params = gate_defaults();
  params.Type = PowerType::FIRERATE;
  // -3.1f and 0.1f are not exact in binary. The saved text can match only if the number is printed
  // the same way each time.
  params.FireRate = -3.1f;
  params.MoveTime = 0.1f;
  auto gate = record("Templates/MultiplierGate", {1.25f, 0, 20.5f}, params_text(params));
  gate.RootTransfrom.LocalRotation = Quat::euler(12.5f, 200, -7);
  gate.ChildTransfrom = {{0, 1.1f, 0}, Quat::euler(5, 0, 0), {1, 1.2f, 1}};
  // The same params object is changed step by step: the first gate was recorded with isLock true,
  // the hidden one gets false, and the station gets false together with Range 44.
  params.isLock = false;
  auto hidden = record("Templates/MultiplierGate", {0, 0, 35}, params_text(params));
  hidden.ActiveSelf = false;  // an inactive copy keeps its parameters through a save
  params.Range = 44;
  // Loading puts these values on "Body/Core", and the saver has to read them from that same gate.
  // Taking them from "Spare" would write zeros and break the text comparison.
  auto station = record("Templates/Station", {-2, 0, 50}, params_text(params));
  station.RootTransfrom.LocalScale = {1.5f, 1.5f, 1.5f};
  auto pillar = record("Templates/Pillar", {3, 0, 60});
  pillar.RootTransfrom.LocalRotation = Quat::euler(0, 0, 90);
  const auto file = write_level("Level 0", level_text({gate, hidden, station, pillar}));
  const std::string text = read_text(file);

  build("Level 0");
  // A frame runs before saving, so starting the objects must not change anything that is saved.
  e.tick(0.02f);
  const auto saved = assets() / "Levels" / "Level 1.json";
  lvl::SaveLevelFile(*level, saved);
  EXPECT_EQ(read_text(saved), text);

  // A second parent with its own editor keeps both levels alive side by side; loading into the
  // first parent would destroy the objects to compare with.
  engine::Object& again = e.create_object("Level again");
  auto& second = e.create_object("Second editor").add_component<lvl::LevelEditor>();
  second.levelParent = &again;
  second.levelData = load("Level 1");
  second.LoadData();
  expect_same_level(*level, again);
  EXPECT_EQ(gate_of(again.child(2).child(1)).Data.Range, 44);  // the station's Body/Core
}

TEST_F(LevelSaver, PartialParametersAreSavedWhole) {
  // A hand-written level that sets one member: the saved level carries the full record and builds
  // the same objects.
  write_level("Level 0", level_text({record("Templates/MultiplierGate", {}, R"({"Type": 2})")}));
  build("Level 0");
  auto saved = lvl::SaveLevel(*level);
  auto expected = gate_defaults();
  expected.Type = PowerType::MULTIDAMAGE;
  ASSERT_EQ(saved.levelObjects.size(), 1u);
  // The record set only Type, but the saver writes the gate's current Data in full, so the other
  // members appear with the template's values.
  EXPECT_EQ(saved.levelObjects[0].ParametersJSON, params_text(expected));

  engine::Object& again = e.create_object("Level again");
  auto& second = e.create_object("Second editor").add_component<lvl::LevelEditor>();
  second.levelParent = &again;
  second.levelData = std::make_shared<lvl::LevelData>(saved);
  second.LoadData();
  expect_same_level(*level, again);
}

TEST_F(LevelSaver, EditsInTheSceneAreSaved) {
  write_level("Level 0", level_text({record("Templates/MultiplierGate"), record("Templates/Pillar")}));
  build("Level 0");
  engine::Object& gate = level->child(0);
  gate_of(gate).Data.FireRate = 8;
  gate.set_local_position({4, 0, 4});
  gate.child(0).set_local_scale({2, 2, 2});
  gate.set_active(false);
  // A designer's duplicate of a placed object remembers the template too.
  engine::Object& duplicate = e.instantiate(gate, level);
  // The duplicate was made after the edits, so it carries FireRate 8 too, and it was added behind
  // the pillar. Moving the pillar to index 2 then gives the order gate, duplicate, pillar that the
  // saved records must follow.
  duplicate.set_local_position({5, 0, 5});
  level->child(1).set_sibling_index(2);  // the pillar goes last

  auto saved = lvl::SaveLevel(*level);
  ASSERT_EQ(saved.levelObjects.size(), 3u);
  EXPECT_EQ(saved.levelObjects[0].Object, "Templates/MultiplierGate");
  EXPECT_FALSE(saved.levelObjects[0].ActiveSelf);
  EXPECT_EQ(saved.levelObjects[0].RootTransfrom.LocalPosition, (Vec3{4, 0, 4}));
  EXPECT_EQ(saved.levelObjects[0].ChildTransfrom.LocalScale, (Vec3{2, 2, 2}));
  EXPECT_EQ(saved.levelObjects[1].Object, "Templates/MultiplierGate");
  EXPECT_EQ(saved.levelObjects[1].RootTransfrom.LocalPosition, (Vec3{5, 0, 5}));
  EXPECT_EQ(saved.levelObjects[2].Object, "Templates/Pillar");
  EXPECT_EQ(saved.levelObjects[2].ParametersJSON, "");

  auto data = std::make_shared<lvl::LevelData>(saved);
  editor->levelData = data;
  // This load destroys everything under the parent, so gate and duplicate must not be used after
  // it; the checks below fetch the children anew.
  editor->LoadData();
  ASSERT_EQ(level->child_count(), 3u);
  EXPECT_EQ(gate_of(level->child(0)).Data.FireRate, 8);
  EXPECT_EQ(gate_of(level->child(1)).Data.FireRate, 8);
  EXPECT_FALSE(level->child(0).active_self());
  EXPECT_EQ(level->child(2).name(), "Pillar");
}

TEST_F(LevelSaver, ObjectsWithoutAKnownTemplateAreRefusedAndTheOldFileStays) {
  const auto file = write_level("Level 0", level_text({record("Templates/Pillar")}));
  build("Level 0");
  // Created directly rather than by the loader, this object has no LevelObjectSource to name a
  // template. It is the second child, hence "record 1" in the message.
  e.create_object("Stray cube", level);

  try {
    lvl::SaveLevelFile(*level, file);
    FAIL() << "no error";
  } catch (const engine::DataError& err) {
    EXPECT_EQ(std::string(err.what()),
              file.generic_string() + ": record 1: field \"Object\": object \"Stray cube\" has no known template");
  }
  // The target is the file the level came from. It must keep its full old text, so the refusal has
  // to come before anything is written.
  EXPECT_EQ(read_text(file), level_text({record("Templates/Pillar")}));

  // Objects placed by other means can be saved with a lookup of their own.
  auto saved = lvl::SaveLevel(*level, [](const engine::Object& o) {
    // The lookup is asked for the loader's own objects as well, so it falls back to
    // SourceTemplatePath for the pillar.
    return o.name() == "Stray cube" ? std::string("Templates/Pillar") : lvl::SourceTemplatePath(o);
  });
  ASSERT_EQ(saved.levelObjects.size(), 2u);
  EXPECT_EQ(saved.levelObjects[1].Object, "Templates/Pillar");
}

}  // namespace
