// The level check: every fault of a level file, each named by file, record and field.
#include "level/level_check.hpp"

#include "level/level_fixture.hpp"
#include "level/level_object_check.hpp"

namespace {

using namespace level_test;

// Passes level texts to CheckLevelText, with an object of the fixture as the parent for its trial
// copies, and compares the messages that come back. check() turns each fault into its text, and
// most tests compare the whole list, so a missing, extra or misplaced fault fails as much as a
// wrong word. Components made here stand in for level objects that throw, log errors or have
// limits, and their templates must be registered before the text is checked. Several tests also
// require that no copy is left under the parent.
class LevelCheck : public LevelFixture {
 protected:
  std::vector<std::string> check(const std::string& text) {
    std::vector<std::string> out;
    for (const auto& e : lvl::CheckLevelText(*level, text, "Level 1.json")) out.push_back(e.what());
    return out;
  }
};

TEST_F(LevelCheck, ASoundLevelHasNoFaultsAndLeavesNothingBehind) {
  auto good = params_text(gate_defaults());
  EXPECT_EQ(check(level_text({record("Templates/MultiplierGate", {0, 0, 5}, good), record("Templates/Pillar"),
                              record("Templates/Station", {}, R"({"FireRate": 3})")})),
            std::vector<std::string>{});
  // Looks again only after a frame has passed, so copies that are freed with the frame do not
  // count as left behind.
  e.tick(0.02f);
  EXPECT_EQ(level->child_count(), 0u);
}

TEST_F(LevelCheck, ReportsEveryFaultOfEveryRecord) {
  // One text with a fault of each kind. The 1e400 stands inside a string, so the outer text still
  // parses and only the parameters of record 5 fail.
  const std::string text = R"({"levelObjects": [
    {"Object": "Templates/Nope"},
    {"Object": "Templates/MultiplierGate", "ActiveSelf": 1, "ActivSelf": true,
     "RootTransfrom": {"LocalPosition": [0, 0], "LocalScale": "big"},
     "ParametersJSON": "{\"FireRate\": \"fast\", \"Range\": 2, \"isLock\": 0, \"Rnage\": 1}"},
    {"ActiveSelf": true},
    5,
    {"Object": "Templates/Pillar", "ParametersJSON": "not json"},
    {"Object": "Templates/Station", "ParametersJSON": "{\"FireRate\": 1e400}"}
  ]})";
  // Faults follow the order of the records, and a faulty record does not stop the check of the
  // next. Names sort with capitals before small letters, so ActivSelf comes before ActiveSelf and
  // Rnage before isLock. The parameters of a record come after its other members, although
  // ParametersJSON sorts before RootTransfrom.
  const std::vector<std::string> expected = {
      R"(Level 1.json: record 0: field "Object": unknown template "Templates/Nope")",
      R"(Level 1.json: record 1: field "ActivSelf": not a member of the record (its members: Object, ActiveSelf, ParametersJSON, RootTransfrom, ChildTransfrom))",
      R"(Level 1.json: record 1: field "ActiveSelf": expected true or false, got 1)",
      R"(Level 1.json: record 1: field "RootTransfrom.LocalPosition": expected an array of 3 numbers, got an array of 2 elements)",
      R"(Level 1.json: record 1: field "RootTransfrom.LocalScale": expected an array of 3 numbers, got "big")",
      R"(Level 1.json: record 1: field "ParametersJSON.FireRate": expected a number, got "fast")",
      R"(Level 1.json: record 1: field "ParametersJSON.Rnage": not a parameter of this object (its parameters: FireRate, MoveAmount, MoveTime, Range, Type, canMove, currentHitValue, isLock, unlockThreshold))",
      R"(Level 1.json: record 1: field "ParametersJSON.isLock": expected true or false, got 0)",
      R"(Level 1.json: record 2: field "Object": missing: a record must name its template)",
      R"(Level 1.json: record 3: expected a record (an object), got 5)",
      // A template without a level object ignores its parameters, as the loader does.
      R"(Level 1.json: record 5: field "ParametersJSON": not valid JSON: number overflow parsing '1e400')",
  };
  // Members are checked in the order of their names.
  EXPECT_EQ(check(text), expected);
  EXPECT_EQ(level->child_count(), 0u);
}

TEST_F(LevelCheck, AFileOfManyRecordsIsCheckedToItsEndAcrossTheFramesThatFreeTheCopies) {
  e.tick(0.02f);
  std::vector<lvl::LevelObject> records(700,
                                        record("Templates/MultiplierGate", {0, 0, 5}, R"({"FireRate": 3})"));
  // Close to the end of the 700 records, so a check that gave up early would return no fault and
  // fail here.
  records[650].ParametersJSON = R"({"FireRate": "fast"})";
  EXPECT_EQ(
      check(level_text(records)),
      std::vector<std::string>{
          R"(Level 1.json: record 650: field "ParametersJSON.FireRate": expected a number, got "fast")"});
  EXPECT_EQ(level->child_count(), 0u);
}

TEST_F(LevelCheck, TextThatIsNoLevelFileIsOneFault) {
  // Every bracket is closed, so the depth of 200 is the only thing wrong with this text.
  const std::string deep = std::string(200, '[') + std::string(200, ']');
  struct Case {
    std::string text, fault;
  };
  const Case cases[] = {
      {"", "Level 1.json: not valid JSON: "},
      {deep, "Level 1.json: not valid JSON: nested deeper than 128 levels"},
      {"[]", R"(Level 1.json: expected a JSON object with "levelObjects")"},
      {"{}", R"(Level 1.json: field "levelObjects": missing)"},
      {R"({"levelObjects": {}})", R"(Level 1.json: field "levelObjects": expected an array of records)"},
      {R"({"levelObjects": []})",
       R"(Level 1.json: field "levelObjects": empty: a level needs at least one object)"},
  };
  for (const auto& c : cases) {
    auto faults = check(c.text);
    // Stops the test before faults[0] is read when the list is empty. More than one fault is wrong
    // too, since nothing after the first can be judged.
    ASSERT_EQ(faults.size(), 1u) << c.text;
    // rfind from position 0 matches only at the very start, so this compares the beginning alone.
    // The parser's own words after "not valid JSON: " are left open.
    EXPECT_EQ(faults[0].rfind(c.fault, 0), 0u) << faults[0];
  }
}

// A level object whose parameter reading throws something other than a data error, and whose
// creation hook logs an error.
class Brittle : public engine::Component, public lvl::ILevelObject {
  ENGINE_COMPONENT(Brittle)
 public:
  Brittle() = default;
  Brittle(const Brittle&) = default;
  // Speed is also the member the record below sets, so the fault can be tied to that parameter by
  // name.
  std::string SaveParameters() const override { return "{\"Speed\": 1}"; }
  void LoadParameters(std::string_view) override { throw std::out_of_range("speed table has no row 9"); }
  void on_create() override { engine::log::error("Brittle: no conveyor in the scene"); }
};

TEST_F(LevelCheck, WhateverLoadParametersThrowsAndCreationErrorsAreFaults) {
  auto t = engine::Object::make_template("Brittle");
  t->add_component<Brittle>();
  e.resources().add_template("Templates/Brittle", std::move(t));
  // Neither fault hides the other: the exception is caught and put down to its parameter, and the
  // error logged during creation becomes a fault of the same record.
  EXPECT_EQ(
      check(level_text({record("Templates/Brittle", {}, R"({"Speed": 9})")})),
      (std::vector<std::string>{
          R"(Level 1.json: record 0: field "ParametersJSON.Speed": LoadParameters failed: speed table has no row 9)",
          R"(Level 1.json: record 0: while making a copy of "Templates/Brittle": Brittle: no conveyor in the scene)",
      }));
}

// A level object that knows its limits: a positive threshold.
class Limited : public engine::Component, public lvl::ILevelObject, public lvl::ILevelObjectCheck {
  ENGINE_COMPONENT(Limited)
 public:
  struct ParameterData {
    float unlockThreshold = 10;
    ENGINE_JSON_FIELDS(ParameterData, unlockThreshold)
  };
  Limited() = default;
  Limited(const Limited&) = default;
  ParameterData Data;
  std::string SaveParameters() const override { return engine::json::write(Data); }
  void LoadParameters(std::string_view json) override { engine::json::read(Data, json); }
  // Gives only the bare name of the parameter. The checker puts the file, the record and the
  // ParametersJSON prefix in front, as the expected text below shows.
  void CheckParameters(std::vector<engine::DataError>& faults) const override {
    // Written as a negation so that NaN is a fault too: NaN > 0 is false, but so is NaN <= 0.
    if (!(Data.unlockThreshold > 0)) faults.emplace_back("must be above 0", "unlockThreshold");
  }
};

TEST_F(LevelCheck, ValuesOutsideTheObjectsLimitsAreFaults) {
  auto t = engine::Object::make_template("Limited");
  t->add_component<Limited>();
  e.resources().add_template("Templates/Limited", std::move(t));
  // The first record sets nothing, keeps the default of 10 and passes. The second sets 0, which
  // reads without error but is not above the limit, so the one fault names record 1.
  EXPECT_EQ(check(level_text(
                {record("Templates/Limited"), record("Templates/Limited", {}, R"({"unlockThreshold": 0})")})),
            std::vector<std::string>{
                R"(Level 1.json: record 1: field "ParametersJSON.unlockThreshold": must be above 0)"});
}

}  // namespace
