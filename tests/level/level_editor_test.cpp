// The level loader: copies under the level parent, parameters before the first frame, placements,
// clearing, and what bad level files and bad parameters do.
#include <gtest/gtest.h>

#include <stdexcept>

#include "level/level_fixture.hpp"
#include "platform/log.hpp"

using namespace level_test;
using engine::Quat;
using engine::Vec3;
using engine::log::Capture;
using engine::log::Level;

namespace {

using LevelEditorTest = LevelFixture;

// The two gates share one template but differ in everything a record can set, so state leaking
// from one copy to the next, or into the template, would show up in the second gate.
TEST_F(LevelEditorTest, BuildsEachRecordInOrderWithItsNameActiveFlagAndPlacements) {
  auto gate = record("Templates/MultiplierGate", {1, 0, 20}, R"({"FireRate": 7})");
  gate.RootTransfrom.LocalRotation = Quat::euler(0, 90, 0);
  gate.RootTransfrom.LocalScale = {2, 2, 2};
  gate.ChildTransfrom = {{0, 3, 0}, Quat::euler(0, 0, 45), {1, 1.2f, 1}};
  auto pillar = record("Templates/Pillar", {-2, 0, 30});
  pillar.ActiveSelf = false;
  pillar.ChildTransfrom.LocalPosition = {9, 9, 9};  // no child: ignored
  auto second_gate = record("Templates/MultiplierGate", {0, 0, 40});
  write_level("Level 0", level_text({gate, pillar, second_gate}));

  build("Level 0");

  ASSERT_EQ(level->child_count(), 3u);
  engine::Object& g = level->child(0);
  engine::Object& p = level->child(1);
  engine::Object& g2 = level->child(2);
  // Exactly the template's name, also for two copies of one template.
  EXPECT_EQ(g.name(), "MultiplierGate");
  EXPECT_EQ(p.name(), "Pillar");
  EXPECT_EQ(g2.name(), "MultiplierGate");
  EXPECT_NE(&g, &g2);

  EXPECT_TRUE(g.active_self());
  EXPECT_FALSE(p.active_self());
  EXPECT_EQ(g.local_position(), (Vec3{1, 0, 20}));
  EXPECT_EQ(g.local_rotation(), Quat::euler(0, 90, 0));
  EXPECT_EQ(g.local_scale(), (Vec3{2, 2, 2}));
  EXPECT_EQ(p.local_position(), (Vec3{-2, 0, 30}));
  // The pillar's record carries a ChildTransfrom, yet no child may be created to receive it.
  EXPECT_EQ(p.child_count(), 0u);

  // ChildTransfrom goes to the first child only; the second keeps the template's placement.
  EXPECT_EQ(g.child(0).name(), "Visual");
  EXPECT_EQ(g.child(0).local_position(), (Vec3{0, 3, 0}));
  EXPECT_EQ(g.child(0).local_rotation(), Quat::euler(0, 0, 45));
  EXPECT_EQ(g.child(0).local_scale(), (Vec3{1, 1.2f, 1}));
  EXPECT_EQ(g.child(1).local_position(), (Vec3{0, 2, 0}));
  // A record's identity ChildTransfrom is applied too (the template had Visual at 0,1,0).
  EXPECT_EQ(g2.child(0).local_position(), (Vec3{0, 0, 0}));

  EXPECT_EQ(gate_of(g).Data.FireRate, 7);
  EXPECT_EQ(gate_of(g2).Data, gate_defaults());  // no parameters: the template's

  // Each copy remembers its template for the saving tool.
  ASSERT_NE(g.get_component<lvl::LevelObjectSource>(), nullptr);
  EXPECT_EQ(g.get_component<lvl::LevelObjectSource>()->templatePath, "Templates/MultiplierGate");
  EXPECT_EQ(p.get_component<lvl::LevelObjectSource>()->templatePath, "Templates/Pillar");
}

TEST_F(LevelEditorTest, ParametersArriveAfterTheCreationStepAndBeforeTheFirstFrame) {
  auto loaded = gate_defaults();
  // Type 0 is FIRERATE while the template holds RANGE, so this also shows that a member given as
  // zero counts as present and is applied.
  loaded.FireRate = 12;
  loaded.Type = PowerType::FIRERATE;
  write_level("Level 0", level_text({record("Templates/MultiplierGate", {}, R"({"Type": 0, "FireRate": 12})")}));

  build("Level 0");
  TestGate& gate = gate_of(level->child(0));
  EXPECT_TRUE(gate.created);
  // The gate copies its Data inside on_create, so this snapshot proves that creation ran first and
  // still saw the template's values; LoadParameters came after it.
  EXPECT_EQ(gate.seenOnCreate, gate_defaults());
  EXPECT_FALSE(gate.started);
  EXPECT_EQ(gate.Data, loaded);

  // build doesn't run a frame. on_start waits for this tick, by which time the loaded values must
  // be in place.
  e.tick(0.02f);
  EXPECT_TRUE(gate.started);
  EXPECT_EQ(gate.seenOnStart, loaded);
}

// The level manager loads in its own before-first-frame step: the copies still get theirs in the same
// frame, before any frame call, with the loaded parameters.
class Loader : public engine::Component {
  ENGINE_COMPONENT(Loader)
 public:
  Loader() = default;
  Loader(const Loader&) = default;
  engine::Ref<lvl::LevelEditor> editor;
  std::shared_ptr<lvl::LevelData> data;
  void on_start() override {
    // The data must be handed over before LoadData, which does nothing while none is set.
    editor->LevelData(data);
    editor->LoadData();
  }
};

TEST_F(LevelEditorTest, LoadingFromABeforeFirstFrameStepSetsTheCopiesUpInTheSameFrame) {
  write_level("Level 0", level_text({record("Templates/MultiplierGate", {}, R"({"Range": 30})")}));
  auto& loader = e.create_object("LevelManager").add_component<Loader>();
  // The fields are filled in before the tick, because on_start uses both of them during it.
  loader.editor = editor;
  loader.data = load("Level 0");

  e.tick(0.02f);
  ASSERT_EQ(level->child_count(), 1u);
  TestGate& gate = gate_of(level->child(0));
  EXPECT_EQ(gate.seenOnCreate.Range, 5);
  EXPECT_TRUE(gate.started);
  EXPECT_EQ(gate.seenOnStart.Range, 30);
  // One tick gives the new copy its start and exactly one update, even though the copy was made
  // halfway through that same frame. A value of 0 would mean that its first frame was put off, 2
  // that it was updated twice.
  EXPECT_EQ(gate.updates, 1);
}

TEST_F(LevelEditorTest, InactiveCopyExistsWithItsParametersLoaded) {
  auto r = record("Templates/MultiplierGate", {0, 0, 5}, R"({"isLock": false, "unlockThreshold": 3})");
  r.ActiveSelf = false;
  write_level("Level 0", level_text({r}));

  build("Level 0");
  e.tick(0.02f);
  ASSERT_EQ(level->child_count(), 1u);
  engine::Object& copy = level->child(0);
  TestGate& gate = gate_of(copy);
  // The tick above ran with the copy inactive, so on_start was held back while placement and
  // parameters were already applied.
  EXPECT_FALSE(copy.active_self());
  EXPECT_EQ(copy.local_position(), (Vec3{0, 0, 5}));
  EXPECT_TRUE(gate.created);  // the template is active: created before it was switched off
  EXPECT_FALSE(gate.started);
  EXPECT_FALSE(gate.Data.isLock);
  EXPECT_EQ(gate.Data.unlockThreshold, 3);

  // Activation alone doesn't start the gate in this check; the next tick does, and on_start then
  // sees the threshold 3 loaded earlier, not the template's 10.
  copy.set_active(true);
  e.tick(0.02f);
  EXPECT_TRUE(gate.started);
  EXPECT_EQ(gate.seenOnStart.unlockThreshold, 3);
}

// The Station's root has no gate. Depth first, "Spare" comes before "Body/Core", but it is
// inactive, so the search passes it by and the gate on "Core" receives the JSON.
TEST_F(LevelEditorTest, ParametersGoToTheFirstActiveLevelObjectDepthFirst) {
  write_level("Level 0", level_text({record("Templates/Station", {}, R"({"FireRate": 9})")}));
  build("Level 0");
  engine::Object& station = level->child(0);
  auto* spare = station.find("Spare")->get_component<TestGate>();
  auto* core = station.find("Body/Core")->get_component<TestGate>();
  ASSERT_NE(spare, nullptr);
  ASSERT_NE(core, nullptr);
  // Neither station gate is given gate_defaults(), so an untouched one holds the plain member
  // default, 0.
  EXPECT_EQ(spare->Data.FireRate, 0);  // stored inactive: skipped
  EXPECT_EQ(core->Data.FireRate, 9);
}

TEST_F(LevelEditorTest, JsonWithSomeMembersKeepsTheOthersAtTheTemplateValues) {
  struct Case {
    const char* json;
    TestGate::ParameterData expected;
  };
  auto only_type = gate_defaults();
  only_type.Type = PowerType::MULTIDAMAGE;
  // Starts from the template's values, so members missing from the JSON, such as FireRate 2 and
  // Range 5, are expected to stay as they are rather than fall to zero.
  auto two = gate_defaults();
  two.unlockThreshold = 4;
  two.Type = PowerType::FIRERATE;
  const Case cases[] = {
      {R"({"Type": 2})", only_type},
      {"{\n\t\"unlockThreshold\" : 4 ,\n  \"Type\":0, \"notAField\": [1, 2]\n}", two},  // any order, spacing
      {"{}", gate_defaults()},
  };
  std::vector<lvl::LevelObject> records;
  // All cases go into one level as one record each, so child i of the level belongs to cases[i].
  for (const auto& c : cases) records.push_back(record("Templates/MultiplierGate", {}, c.json));
  write_level("Level 0", level_text(records));

  Capture capture;
  build("Level 0");
  ASSERT_EQ(level->child_count(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(gate_of(level->child(i)).Data, cases[i].expected) << cases[i].json;
  // Missing members and the unknown "notAField" are accepted silently; neither counts as an error.
  EXPECT_EQ(capture.count(Level::Error), 0u);
}

TEST_F(LevelEditorTest, LoadingAgainReplacesEverythingUnderTheParent) {
  write_level("Level 0", level_text({record("Templates/MultiplierGate"), record("Templates/Pillar")}));
  // A Ref can be asked whether its object is still alive. A plain C++ reference would dangle once
  // the load below destroys the object.
  engine::Ref<engine::Object> foreign(e.create_object("Placed by hand", level));
  build("Level 0");
  EXPECT_FALSE(foreign.alive());
  engine::Ref<engine::Object> first(level->child(0));

  // The editor still holds its level data, so a second load needs no new assignment. It must build
  // fresh copies, not reuse or add to the first ones.
  editor->LoadData();
  EXPECT_FALSE(first.alive());
  ASSERT_EQ(level->child_count(), 2u);
  EXPECT_EQ(level->child(0).name(), "MultiplierGate");
  EXPECT_EQ(level->child(1).name(), "Pillar");
  // The count is checked again after a frame, in case a removal or creation was put off until
  // then.
  e.tick(0.02f);
  EXPECT_EQ(level->child_count(), 2u);
}

TEST_F(LevelEditorTest, WithoutLevelDataNothingHappens) {
  e.create_object("Placed by hand", level);
  // Clear resets this flag, as the next test shows. If it is still set after LoadData, the load
  // returned before it reached the clearing step.
  editor->ClearQuestion();
  editor->LoadData();
  EXPECT_EQ(level->child_count(), 1u);
  EXPECT_TRUE(editor->IsClearSure());  // not even the clear's confirmation is touched
}

TEST_F(LevelEditorTest, ClearDestroysEveryChildAtOnce) {
  auto journal = testing_support::make_journal();
  for (const char* name : {"a", "b", "c"})
    e.create_object(name, level).add_component<testing_support::Recorder>(journal, name);
  // The frame lets the recorders go through their starting steps; emptying the journal afterwards
  // leaves only what Clear causes.
  e.tick(0.02f);
  journal->clear();
  editor->ClearQuestion();
  editor->Clear();
  EXPECT_EQ(level->child_count(), 0u);
  EXPECT_FALSE(editor->IsClearSure());
  // Each object is disabled and destroyed before the next one is touched, in child order. No tick
  // comes between Clear and this check, so the destruction can't be deferred to the end of a
  // frame.
  EXPECT_EQ(*journal, (std::vector<std::string>{"a:disable", "a:destroy", "b:disable", "b:destroy",
                                                 "c:disable", "c:destroy"}));
}

TEST_F(LevelEditorTest, ConfirmationSteps) {
  using Op = void (*)(lvl::LevelEditor&);
  // Lambdas without captures convert to plain function pointers, which lets the table below hold
  // the editor's methods under one type.
  const Op clear_question = [](lvl::LevelEditor& l) { l.ClearQuestion(); };
  const Op save_sure = [](lvl::LevelEditor& l) { l.SaveDataSure(); };
  const Op not_sure = [](lvl::LevelEditor& l) { l.NotSure(); };
  const Op clear_not = [](lvl::LevelEditor& l) { l.ClearNot(); };
  const Op save = [](lvl::LevelEditor& l) { l.SaveData(); };
  struct Step {
    Op op;
    bool save_sure, clear_sure;
  };
  // The steps run on one editor, so each starts from the flags the previous one left. Going from
  // save_sure to clear_question takes the pair from true, false to false, true: asking one
  // question withdraws the other, and the two are never pending together.
  const Step steps[] = {
      {clear_question, false, true}, {save_sure, true, false},      {not_sure, false, false},
      {save_sure, true, false},      {clear_question, false, true}, {clear_not, false, false},
      {save_sure, true, false},      {save, false, false},
  };
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    steps[i].op(*editor);
    EXPECT_EQ(editor->IsSaveSure(), steps[i].save_sure) << "step " << i;
    EXPECT_EQ(editor->IsClearSure(), steps[i].clear_sure) << "step " << i;
  }
}

TEST_F(LevelEditorTest, AMissingLevelParentEndsTheCallingStep) {
  editor->levelParent.reset();
  // An empty level is supplied because LoadData without data simply does nothing, and the
  // exception has to come from the missing parent.
  editor->levelData = std::make_shared<lvl::LevelData>();
  EXPECT_THROW(editor->LoadData(), std::logic_error);
  EXPECT_THROW(editor->Clear(), std::logic_error);
}

// ---- Bad level files -------------------------------------------------------------------------------

TEST_F(LevelEditorTest, ABadFileBuildsTheRecordsBeforeTheFaultAndReportsFileRecordAndField) {
  const std::string good = R"({"Object": "Templates/Pillar"})";
  struct Case {
    const char* name;
    std::string text;
    std::string error;  // after "<file>: "
    std::size_t built;
  };
  // "built" equals the index of the faulty record: a fault in record 2 leaves records 0 and 1
  // standing, and the good record after it is not built. Where the JSON or the list itself can't
  // be read, nothing is built, even if a good record comes first in the text.
  const Case cases[] = {
      {"not JSON", "{\"levelObjects\": [" + good, "not valid JSON", 0},
      {"top level not an object", "[" + good + "]", "expected a JSON object, got an array of 1 elements", 0},
      {"no levelObjects", R"({"objects": []})", "field \"levelObjects\": missing", 0},
      {"levelObjects not a list", R"({"levelObjects": 3})",
       "field \"levelObjects\": expected an array of records, got 3", 0},
      {"record not an object", "{\"levelObjects\": [" + good + ", 5, " + good + "]}",
       "record 1: expected an object, got 5", 1},
      {"record without Object", "{\"levelObjects\": [" + good + ", {\"ActiveSelf\": true}]}",
       "record 1: field \"Object\": missing", 1},
      {"wrong-typed member", "{\"levelObjects\": [" + good + ", " + good +
           R"(, {"Object": "Templates/Pillar", "ActiveSelf": "yes"}, )" + good + "]}",
       "record 2: field \"ActiveSelf\": expected true or false, got \"yes\"", 2},
      {"short vector",
       "{\"levelObjects\": [" + good + R"(, {"Object": "Templates/Pillar", "RootTransfrom": {"LocalPosition": [1, 2]}}]})",
       "record 1: field \"RootTransfrom.LocalPosition\": expected an array of 3 numbers, got an array of 2 elements",
       1},
      {"unknown template", "{\"levelObjects\": [" + good + R"(, {"Object": "Templates/Nope"}, )" + good + "]}",
       "record 1: field \"Object\": unknown template \"Templates/Nope\"", 1},
      {"empty template path", "{\"levelObjects\": [" + good + ", " + good + R"(, {"Object": ""}]})",
       "record 2: field \"Object\": no template given", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = write_level("Level 3", c.text);
    // Every case rewrites the same file, while loaded resources are cached by path. Registering
    // the newly read data under that path makes load() below return this case's content rather
    // than an earlier one's.
    e.resources().add_asset<lvl::LevelData>("Levels/Level 3", lvl::load_level_data_file(file));
    // With an extra object under the parent, the child count below also proves the clearing;
    // without it, a case with built 0 could pass on a parent that was empty anyway.
    e.create_object("Placed by hand", level);

    Capture capture;
    auto data = load("Level 3");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(capture.count(Level::Error), 0u);  // reported when the loader gets there
    editor->levelData = data;
    EXPECT_NO_THROW(editor->LoadData());

    // One error per load, because building stops at the first faulty record. The assertion also
    // guards the front() call on the next line.
    ASSERT_EQ(capture.count(Level::Error), 1u);
    const std::string& text = capture.entries().front().text;
    // rfind with position 0 finds the text only at the very start, so this is a prefix test. It
    // leaves room for whatever follows, such as the parser's own details after "not valid JSON".
    EXPECT_EQ(text.rfind(file.generic_string() + ": " + c.error, 0), 0u) << text;
    ASSERT_EQ(level->child_count(), c.built);  // the old objects were cleared all the same
    for (std::size_t i = 0; i < c.built; ++i) EXPECT_EQ(level->child(i).name(), "Pillar");
    e.tick(0.02f);  // the game goes on
  }
}

TEST_F(LevelEditorTest, BadParametersAreReportedAndTheLoadGoesOn) {
  // One member has the wrong type and the other is fine, which separates skipping a single member
  // from dropping the whole parameter text. The inactive flag and the position show whether the
  // later steps for this record still run.
  auto wrong_type = record("Templates/MultiplierGate", {0, 0, 10}, R"({"FireRate": "fast", "Range": 7})");
  wrong_type.ActiveSelf = false;
  auto not_json = record("Templates/MultiplierGate", {0, 0, 20}, R"({"FireRate": )");
  const auto file = write_level("Level 3", level_text({wrong_type, not_json, record("Templates/Pillar")}));

  Capture capture;
  build("Level 3");
  // Unlike a faulty record, bad parameters don't stop the load: both errors are logged, in record
  // order, and the pillar after them is built.
  ASSERT_EQ(capture.count(Level::Error), 2u);
  EXPECT_EQ(capture.entries()[0].text,
            file.generic_string() +
                ": record 0: field \"ParametersJSON.FireRate\": expected a number, got \"fast\" (object "
                "\"MultiplierGate\")");
  EXPECT_EQ(capture.entries()[1].text.rfind(file.generic_string() + ": record 1: field \"ParametersJSON\": not valid JSON", 0),
            0u)
      << capture.entries()[1].text;

  ASSERT_EQ(level->child_count(), 3u);
  TestGate& first = gate_of(level->child(0));
  EXPECT_EQ(first.Data.FireRate, gate_defaults().FireRate);  // the template's value
  EXPECT_EQ(first.Data.Range, 7);                            // the good member still applies
  EXPECT_FALSE(level->child(0).active_self());               // and the steps after it ran
  EXPECT_EQ(level->child(0).local_position(), (Vec3{0, 0, 10}));
  // Text that isn't JSON at all changes no member, so this gate keeps every template value, while
  // its position is still applied.
  EXPECT_EQ(gate_of(level->child(1)).Data, gate_defaults());
  EXPECT_EQ(level->child(1).local_position(), (Vec3{0, 0, 20}));
  EXPECT_EQ(level->child(2).name(), "Pillar");
}

}  // namespace
