/*
 * Turns records into indented JSON text and back, and checks what happens to each field when the
 * text is partial, oddly laid out or wrong. A record lists its fields through a macro or a
 * hand-written json_fields, and the reader and writer walk that list in order. Sample nests Inner
 * directly and in a list, so errors and partial reads are also checked below the top level. The
 * records have defaulted equality, so one comparison covers every field, including those that
 * should not have changed. Failing reads go through read_error, which hands back the thrown
 * DataError for its parts to be checked.
 */
#include "platform/json_record.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/error.hpp"

namespace {

// The jump to 7 makes a difference between an enumerator's value and its place in the list: Blue
// has to be written as 7, not 2.
enum class Kind { Red, Green, Blue = 7 };

struct Inner {
  float x = 0;
  // Defaults other than zero show whether a read left the array alone or cleared it.
  std::array<float, 3> v{1, 2, 3};
  ENGINE_JSON_FIELDS(Inner, x, v)
  bool operator==(const Inner&) const = default;
};

// One field of every kind.
struct Sample {
  bool flag = false;
  int count = 3;
  std::uint8_t small = 5;
  float ratio = 0.5f;
  double precise = 0.25;
  Kind kind = Kind::Green;
  std::string name = "gate";
  std::vector<int> levels{1, 2};
  std::array<float, 3> position{0, 1, 2};
  Inner inner;
  std::vector<Inner> items;
  ENGINE_JSON_FIELDS(Sample, flag, count, small, ratio, precise, kind, name, levels, position, inner, items)
  bool operator==(const Sample&) const = default;
};

// A type that is not a record, given its JSON form the way the math types get theirs.
struct Point3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Point3&) const = default;
};

}  // namespace

// A specialization has to be declared in a namespace that encloses the template's, so the unnamed
// namespace is closed before it and opened again after. It must also come before the first use of
// Value<Point3>.
template <>
struct engine::json::Value<Point3> {
  static nlohmann::ordered_json write(const Point3& p) { return to_json_value(std::array{p.x, p.y, p.z}); }
  static void read(Point3& p, const nlohmann::json& j) {
    // Reads into a temporary array and assigns at the end. When read_value throws, the point has
    // not been touched, and the error speaks of an array of 3 numbers.
    std::array<float, 3> a{p.x, p.y, p.z};
    read_value(a, j);
    p = {a[0], a[1], a[2]};
  }
};

namespace {

namespace json = engine::json;
using engine::DataError;

struct Placed {
  Point3 where{1, 2, 3};
  std::vector<Point3> path;
  float gateValue = 1;
  // Hand-written list: a JSON name that differs from the member's.
  static constexpr auto json_fields() {
    return std::make_tuple(json::field("where", &Placed::where), json::field("path", &Placed::path),
                           json::field("value", &Placed::gateValue));
  }
  bool operator==(const Placed&) const = default;
};

// Reads `text` and returns the DataError it throws (fails the test when none is thrown).
template <class R>
DataError read_error(R& record, const std::string& text) {
  // The record is passed by reference, so callers can also check which good members were applied
  // before the error.
  try {
    json::read(record, text);
  } catch (const DataError& e) {
    return e;
  }
  ADD_FAILURE() << "no DataError for " << text;
  // A stand-by value that lets the calling test go on after the failure has been noted.
  return DataError("none");
}

TEST(JsonRecord, WritesIndentedMembersInDeclarationOrder) {
  Sample s;
  s.flag = true;
  s.kind = Kind::Blue;
  // The nearest float to 0.1 is slightly larger, yet the text has to say 0.1 and not the digits of
  // its double form.
  s.ratio = 0.1f;
  // An empty list stays on one line as [], while one with elements gets a line for each.
  s.levels = {};
  s.items = {Inner{2.5f, {0, -1, 0.3f}}};
  EXPECT_EQ(json::write(s), R"({
    "flag": true,
    "count": 3,
    "small": 5,
    "ratio": 0.1,
    "precise": 0.25,
    "kind": 7,
    "name": "gate",
    "levels": [],
    "position": [
        0,
        1,
        2
    ],
    "inner": {
        "x": 0,
        "v": [
            1,
            2,
            3
        ]
    },
    "items": [
        {
            "x": 2.5,
            "v": [
                0,
                -1,
                0.3
            ]
        }
    ]
})");
}

TEST(JsonRecord, RoundTripRestoresEveryField) {
  Sample s;
  s.flag = true;
  s.count = -123456;
  s.small = 255;
  // A third, and the sum on the next line, have no short decimal form, so too few digits in the
  // text would change the value read back.
  s.ratio = 1.0f / 3.0f;
  s.precise = 0.1 + 0.2;
  s.kind = static_cast<Kind>(42);  // outside the declared values: still an integer
  s.name = "Level \"3\"\n\xc3\xa9";
  s.levels = {7, -8, 9};
  // A very small value, a negative zero and the largest float: the ends where a text form loses
  // most easily.
  s.position = {1e-7f, -0.0f, FLT_MAX};
  s.inner = {4.25f, {9, 8, 7}};
  s.items = {Inner{1, {1, 1, 1}}, Inner{}, Inner{-2, {0.1f, 0.2f, 0.3f}}};

  Sample back;
  back.items = {Inner{}, Inner{}, Inner{}, Inner{}, Inner{}};  // a longer list is replaced, not merged
  json::read(back, json::write(s));
  EXPECT_EQ(back, s);
  // Negative zero equals zero, so the comparison above would pass even with the sign lost.
  EXPECT_TRUE(std::signbit(back.position[1]));

  Placed p{{0.5f, -1, 2}, {{1, 2, 3}, {4, 5, 6}}, 7.5f};
  Placed p_back;
  json::read(p_back, json::write(p));
  EXPECT_EQ(p_back, p);
}

TEST(JsonRecord, ReadOverwritesOnlyTheMembersPresent) {
  Sample s;
  s.name = "template";
  // Lists three members of ten or so kinds of field; the rest have to keep what they held, as the
  // name "template" shows.
  json::read(s, R"({"count": 9, "inner": {"x": 2}, "position": [4, 5, 6]})");
  Sample expected;
  expected.name = "template";
  expected.count = 9;
  expected.inner.x = 2;  // inner.v keeps its value
  expected.position = {4, 5, 6};
  EXPECT_EQ(s, expected);

  Sample untouched;
  // An empty object is valid and changes nothing.
  json::read(untouched, "{}");
  EXPECT_EQ(untouched, Sample{});
}

TEST(JsonRecord, ReadAcceptsAnyLayoutAndIgnoresUnknownMembers) {
  Sample expected;
  expected.flag = true;
  expected.count = 4;
  expected.name = "x";
  expected.inner = {1.5f, {3, 2, 1}};
  expected.items = {Inner{0.25f, {1, 2, 3}}};

  // The three texts differ in layout only. The first two leave out v in the list element, which
  // then takes the default {1, 2, 3}. Names are matched with their case, so the "Count" member is
  // ignored even though its value is a string.
  const std::vector<std::string> texts = {
      // Compact, one line.
      R"({"flag":true,"count":4,"name":"x","inner":{"x":1.5,"v":[3,2,1]},"items":[{"x":0.25}]})",
      // Reordered, with tabs, CRLF line ends and unknown members (also inside nested records).
      "\r\n\t{ \"items\" : [ { \"x\" : 0.25 , \"extra\": {\"deep\": [1]} } ],\r\n"
      "\t\"unknown\": null, \"inner\":{\"v\":[ 3 ,2, 1],\"x\":1.5},\n"
      "  \"name\"  :\"x\", \"count\": 4, \"Count\": \"not this one\", \"flag\":\ttrue }\n",
      // The indented form the writer produces.
      json::write(expected),
  };
  for (const auto& text : texts) {
    Sample s;
    json::read(s, text);
    EXPECT_EQ(s, expected) << text;
  }
}

TEST(JsonRecord, AcceptsNumbersOfAnotherFormThatFit) {
  Sample s;
  // What counts is the value and not its spelling: 3.0 is whole and fits an int, and 255.0 is the
  // largest value small can take. An enum takes any integer of its range, so -5 is accepted
  // without an enumerator for it.
  json::read(s, R"({"count": 3.0, "ratio": 2, "precise": -1, "small": 255.0, "kind": -5})");
  EXPECT_EQ(s.count, 3);
  EXPECT_EQ(s.ratio, 2.0f);
  EXPECT_EQ(s.precise, -1.0);
  EXPECT_EQ(s.small, 255);
  EXPECT_EQ(s.kind, static_cast<Kind>(-5));
  // The lowest int is still in range; one step beyond either end is refused.
  json::read(s, R"({"count": -2147483648})");
  EXPECT_EQ(s.count, std::numeric_limits<int>::min());
}

TEST(JsonRecord, WrongTypeNamesTheMemberAndLeavesTheField) {
  struct Case {
    const char* text;
    const char* field;
    const char* message;
  };
  // Each text has one bad member. The range in a message follows the field's type: 2147483648 is
  // one past the largest int, and 256 one past an 8-bit value. 1e39 is a valid double but exceeds
  // the largest float, about 3.4e38. Paths use a dot for members and brackets for elements,
  // counted from 0.
  const std::vector<Case> cases = {
      {R"({"flag": 1})", "flag", "expected true or false, got 1"},
      {R"({"count": "3"})", "count", "expected an integer, got \"3\""},
      {R"({"count": 2.5})", "count", "expected an integer, got 2.5"},
      {R"({"count": true})", "count", "expected an integer, got true"},
      {R"({"count": 2147483648})", "count",
       "expected an integer from -2147483648 to 2147483647, got 2147483648"},
      {R"({"small": 256})", "small", "expected an integer from 0 to 255, got 256"},
      {R"({"small": -1})", "small", "expected an integer from 0 to 255, got -1"},
      {R"({"ratio": null})", "ratio", "expected a number, got null"},
      {R"({"ratio": 1e39})", "ratio", "expected a number in the range of a float, got 1e+39"},
      {R"({"precise": [1]})", "precise", "expected a number, got an array of 1 elements"},
      {R"({"kind": "Green"})", "kind", "expected an integer, got \"Green\""},
      {R"({"name": 5})", "name", "expected a string, got 5"},
      {R"({"levels": 3})", "levels", "expected an array, got 3"},
      {R"({"levels": [1, "x", 3]})", "levels[1]", "expected an integer, got \"x\""},
      {R"({"position": [1, 2]})", "position", "expected an array of 3 numbers, got an array of 2 elements"},
      {R"({"position": {"x": 1}})", "position", "expected an array of 3 numbers, got an object"},
      {R"({"inner": []})", "inner", "expected an object, got an array of 0 elements"},
      {R"({"inner": {"v": [1, 2, false]}})", "inner.v[2]", "expected a number, got false"},
      {R"({"items": [{"x": 1}, {"x": "bad"}]})", "items[1].x", "expected a number, got \"bad\""},
      {R"({"items": [{"x": 1}, 7]})", "items[1]", "expected an object, got 7"},
  };
  for (const auto& c : cases) {
    Sample s;
    DataError e = read_error(s, c.text);
    EXPECT_EQ(e.field(), c.field) << c.text;
    EXPECT_EQ(e.message(), c.message) << c.text;
    EXPECT_EQ(std::string(e.what()), "field \"" + std::string(c.field) + "\": " + c.message);
    // This covers the lists too: in [1, "x", 3] the first element is good, yet levels keeps its
    // old content.
    EXPECT_EQ(s, Sample{}) << "the bad member changed the record: " << c.text;
  }
}

TEST(JsonRecord, GoodMembersApplyAndTheFirstBadOneIsNamed) {
  Sample s;
  // The text has name first, but flag is declared before it and so is the one reported. Reading
  // goes on past the errors: count and inner.x are still applied.
  DataError e = read_error(s, R"({"name": 1, "count": 7, "flag": "yes", "inner": {"x": 4, "v": "bad"}})");
  EXPECT_EQ(e.field(), "flag");  // the first bad member in declaration order
  Sample expected;
  expected.count = 7;
  expected.inner.x = 4;  // a nested record applies its good members too
  EXPECT_EQ(s, expected);

  Sample t;
  // With nothing bad before it, the nested error comes through with its path joined to the outer
  // member's name.
  e = read_error(t, R"({"inner": {"x": 4, "v": "bad"}})");
  EXPECT_EQ(e.field(), "inner.v");
  EXPECT_EQ(t.inner.x, 4.0f);
}

TEST(JsonRecord, TextThatIsNotAJsonObjectIsReported) {
  struct Case {
    std::string text;
    const char* message_start;
  };
  // The outer object counts as a level: with 128 brackets the depth is 129, one over the limit.
  // The text with 100000 open brackets is never closed, and still the depth is what gets reported.
  // 1e400 is too large even for a double, so it fails as text and not as a field.
  const std::vector<Case> cases = {
      {"", "not valid JSON: "},
      {"{", "not valid JSON: "},
      {R"({"count": })", "not valid JSON: "},
      {R"({"count": 1,})", "not valid JSON: "},
      {R"({count: 1})", "not valid JSON: "},
      {"{} {}", "not valid JSON: "},
      {R"({"count": 1e400})", "not valid JSON: number overflow"},
      {"{\"count\": " + std::string(128, '[') + std::string(128, ']') + "}",
       "not valid JSON: nested deeper than 128 levels"},
      {"{\"count\": " + std::string(100000, '['), "not valid JSON: nested deeper than 128 levels"},
      {"[1, 2]", "expected a JSON object, got an array of 2 elements"},
      {"5", "expected a JSON object, got 5"},
      {"null", "expected a JSON object, got null"},
  };
  for (const auto& c : cases) {
    Sample s;
    DataError e = read_error(s, c.text);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The rest of a parser message is left open.
    EXPECT_EQ(e.message().rfind(c.message_start, 0), 0u) << c.text << " -> " << e.what();
    EXPECT_EQ(e.field(), "") << c.text;
    EXPECT_EQ(s, Sample{});
  }
  Sample s;
  // The stray word stands on the third line, and the message has to say so.
  EXPECT_NE(read_error(s, "{\n  \"count\": 1,\n  oops\n}").message().find("line 3"), std::string::npos);
  // Nesting up to the limit reads (a wrong type here, not a refused text).
  EXPECT_EQ(read_error(s, "{\"count\": " + std::string(127, '[') + std::string(127, ']') + "}").field(),
            "count");
}

TEST(JsonRecord, FloatsAreWrittenInTheirShortestForm) {
  struct Case {
    float value;
    const char* expected;
  };
  // Whole values are written without a fraction, except negative zero: "-0" would be read as the
  // integer 0 and lose its sign, so it keeps the ".0". The smallest denormal needs just one digit
  // to be told from its neighbours.
  const std::vector<Case> cases = {
      {0.1f, "0.1"},    {1.0f, "1"},
      {-3.0f, "-3"},    {0.3f, "0.3"},
      {1.5f, "1.5"},    {16777216.0f, "16777216"},
      {1e20f, "1e+20"}, {3.4028235e38f, "3.4028235e+38"},
      {1e-7f, "1e-07"}, {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {-0.0f, "-0.0"},
  };
  for (const auto& c : cases) {
    std::string text = json::to_json_value(c.value).dump();
    EXPECT_EQ(text, c.expected);
    // Starts from a value that is in none of the cases, so a read that did nothing would be
    // caught.
    float back = 12345;
    json::read_value(back, nlohmann::json::parse(text));
    // Comparing bytes tells -0.0 from 0.0, which == does not.
    EXPECT_EQ(std::memcmp(&back, &c.value, sizeof back), 0) << text;
  }
  EXPECT_EQ(json::to_json_value(0.1).dump(), "0.1");  // a double keeps its own shortest form
  EXPECT_EQ(json::to_json_value(0.1 + 0.2).dump(), "0.30000000000000004");
}

TEST(JsonRecord, EveryFiniteFloatReadsBackBitForBit) {
  // A fixed pseudo-random sweep of bit patterns (every exponent gets hit), plus the edges.
  std::vector<float> values = {FLT_MAX, -FLT_MAX, FLT_MIN, std::numeric_limits<float>::denorm_min(), 0.0f};
  std::uint32_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    // Unsigned arithmetic wraps at 32 bits by definition, so the sweep gives the same values on
    // every run and platform.
    state = state * 1664525u + 1013904223u;
    float f;
    std::memcpy(&f, &state, sizeof f);
    // Infinities and NaNs are skipped, since JSON has no number for them.
    if (std::isfinite(f)) values.push_back(f);
  }
  int mismatches = 0;
  for (float f : values) {
    float back = 0;
    json::read_value(back, nlohmann::json::parse(json::to_json_value(f).dump()));
    // Every mismatch is counted, but only the first 5 are printed, so a broken conversion does not
    // flood the output with thousands of lines.
    if (std::memcmp(&back, &f, sizeof f) != 0 && ++mismatches <= 5)
      ADD_FAILURE() << "float " << f << " came back as " << back;
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(JsonRecord, AddedTypesAndExplicitNames) {
  Placed p;
  p.path = {{1, 2, 3}};
  // The member gateValue appears under its listed name "value", and each point as a plain array.
  EXPECT_EQ(json::to_json_value(p).dump(), R"({"where":[1,2,3],"path":[[1,2,3]],"value":1})");

  // The members come in another order than the field list, and path is absent and so keeps its one
  // point.
  json::read(p, R"({"value": 4, "where": [0.5, 0, -1]})");
  EXPECT_EQ(p.gateValue, 4.0f);
  EXPECT_EQ(p.where, (Point3{0.5f, 0, -1}));

  // The first point is good and the second is one number short. The error names path[1], and the
  // list keeps its earlier content instead of taking the good point.
  DataError e = read_error(p, R"({"path": [[1, 2, 3], [4, 5]]})");
  EXPECT_EQ(std::string(e.what()),
            "field \"path[1]\": expected an array of 3 numbers, got an array of 2 elements");
  EXPECT_EQ(p.path, (std::vector<Point3>{{1, 2, 3}}));  // a list is all or nothing
}

TEST(JsonRecord, EmbeddedValuesReadBack) {
  Sample s;
  s.count = 11;
  s.items = {Inner{3, {4, 5, 6}}};
  // A record can be one part of a larger document: it is stored as a JSON value and read from that
  // value, without passing through text of its own.
  nlohmann::ordered_json outer = {{"version", 1}, {"sample", json::to_json_value(s)}};
  Sample back;
  json::read_value(back, outer["sample"]);
  EXPECT_EQ(back, s);
}

TEST(DataError, ContextIsAddedOnTheWayUp) {
  Sample s;
  DataError e = read_error(s, R"({"inner": {"v": [1, 2]}})");
  // Each call puts its part in front of the path built so far: inner.v becomes
  // RootTransfrom.inner.v, then [4].RootTransfrom.inner.v, then
  // levelObjects[4].RootTransfrom.inner.v. So the calls have to go from the inside out. Record and
  // file are kept apart from the field path, and the message stays unchanged.
  DataError full = e.in_field("RootTransfrom")
                       .in_index(4)
                       .in_field("levelObjects")
                       .in_record(4)
                       .in_file("assets/Levels/Level 3.json");
  EXPECT_EQ(full.field(), "levelObjects[4].RootTransfrom.inner.v");
  EXPECT_EQ(full.file(), "assets/Levels/Level 3.json");
  EXPECT_EQ(full.record(), "4");
  EXPECT_EQ(full.message(), "expected an array of 3 numbers, got an array of 2 elements");
  EXPECT_EQ(std::string(full.what()),
            "assets/Levels/Level 3.json: record 4: field \"levelObjects[4].RootTransfrom.inner.v\": "
            "expected an array of 3 numbers, got an array of 2 elements");

  // The innermost file and record win; a named record is quoted.
  DataError named =
      DataError("missing template").in_record_named("Gate").in_record(2).in_file("a.json").in_file("b.json");
  // The name was given before the number 2, and a.json before b.json, so the later calls change
  // nothing.
  EXPECT_EQ(std::string(named.what()), "a.json: record \"Gate\": missing template");

  // Rethrown from a loader, the error stays catchable as a runtime_error.
  bool caught = false;
  // The inner handler throws a new error with file and record added. The outer one knows only the
  // base class, yet gets the full text from what().
  try {
    try {
      json::read(s, R"({"flag": 0})");
    } catch (const DataError& inner) {
      throw inner.in_file("f.json").in_record(0);
    }
  } catch (const std::runtime_error& outer) {
    EXPECT_STREQ(outer.what(), "f.json: record 0: field \"flag\": expected true or false, got 0");
    caught = true;
  }
  // Without this flag the test would also pass if nothing were thrown.
  EXPECT_TRUE(caught);
}

}  // namespace
