// Remote configuration: typed reads with defaults from the assets file and the data-folder override.
#include "platform/remote_config.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "support/recorder.hpp"

using engine::Engine;
using engine::EngineConfig;
using engine::RemoteConfig;
using Level = engine::log::Level;
namespace fs = std::filesystem;

namespace {
/// An assets folder and a data folder in a fresh temp folder.
struct Folders {
  fs::path assets, data;
  // Makes both folders but no files, so each test decides which of the two configuration files
  // exist.
  explicit Folders(const std::string& name) {
    fs::path root = testing_support::temp_dir(name);
    assets = root / "assets";
    data = root / "data";
    fs::create_directories(assets);
    fs::create_directories(data);
  }
  // EngineConfig takes the data folder first and the assets folder second, the reverse of the
  // members above. Both are paths, so a swap would still compile, and the defaults would then
  // override the overrides.
  EngineConfig config() const { return EngineConfig{data, assets, 1}; }
};

// The temporary stream closes at the end of the statement, so the text is in the file before an
// engine reads it. An existing file is replaced, which the reload tests rely on.
void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
}  // namespace

TEST(RemoteConfig, ValuesReadAsTheRequestedTypeOrGiveTheDefault) {
  Folders f("remote-types");
  write(f.assets / "remote_config.json", R"({
    "Debugger": true, "BoolText": " TRUE ", "BoolNumber": 1, "BoolWord": "yes",
    "Int": 42, "IntText": "-17", "IntFloat": 5.0, "IntFloatText": "5.5", "IntHuge": 3000000000,
    "IntTextHuge": "99999999999", "IntBool": true,
    "Float": 0.8, "FloatInt": 3, "FloatText": "1e3", "FloatBad": "0.8x", "FloatHuge": 1e300,
    "String": "1*2*3*3*4", "StringNumber": 12, "Null": null
  })");
  Engine e(f.config());
  const auto& rc = e.service<RemoteConfig>();

  // One key with what each of the four typed reads must give for it. A read that cannot convert
  // the value gives the caller's default, not zero or a clamped number.
  struct Case {
    const char* key;
    bool b;
    int i;
    float f;
    const char* s;
  };
  // Expected reads with the defaults false, -1, -1.5f and "def" (a string value reads as its text).
  const Case cases[] = {
      {"Debugger", true, -1, -1.5f, "def"},      {"BoolText", true, -1, -1.5f, " TRUE "},
      {"BoolNumber", false, 1, 1.0f, "def"},     {"BoolWord", false, -1, -1.5f, "yes"},
      {"Int", false, 42, 42.0f, "def"},          {"IntText", false, -17, -17.0f, "-17"},
      {"IntFloat", false, -1, 5.0f, "def"},      {"IntFloatText", false, -1, 5.5f, "5.5"},
      {"IntHuge", false, -1, 3e9f, "def"},       {"IntTextHuge", false, -1, 99999999999.0f, "99999999999"},
      {"IntBool", true, -1, -1.5f, "def"},       {"Float", false, -1, 0.8f, "def"},
      {"FloatInt", false, 3, 3.0f, "def"},       {"FloatText", false, -1, 1000.0f, "1e3"},
      {"FloatBad", false, -1, -1.5f, "0.8x"},    {"FloatHuge", false, -1, -1.5f, "def"},
      {"String", false, -1, -1.5f, "1*2*3*3*4"}, {"StringNumber", false, 12, 12.0f, "def"},
      {"Null", false, -1, -1.5f, "def"},         {"Absent", false, -1, -1.5f, "def"},
  };
  // Booleans accept true or its text in any case with blanks around it, but not 1 or "yes".
  // Integers accept whole numbers and their text within 32 bits, so 5.0, "5.5" and 3000000000 give
  // -1. Floats also take exponents, "1e3" being 1000, but refuse trailing characters and 1e300,
  // which no float can hold. Strings come only from JSON strings, blanks kept.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(rc.get_bool(c.key, false), c.b);
    EXPECT_EQ(rc.get_int(c.key, -1), c.i);
    EXPECT_FLOAT_EQ(rc.get_float(c.key, -1.5f), c.f);
    EXPECT_EQ(rc.get_string(c.key, "def"), c.s);
  }
  // The other default shows that a missing key gives what the caller passed, not a fixed false.
  EXPECT_EQ(rc.get_bool("Absent", true), true);
  // find_string tells a missing key apart from any text, which get_string with a default cannot
  // do.
  EXPECT_EQ(rc.find_string("Absent"), std::nullopt);
  EXPECT_EQ(rc.find_string("String"), "1*2*3*3*4");
}

TEST(RemoteConfig, TheDataFolderFileOverridesKeyByKey) {
  Folders f("remote-override");
  write(f.assets / "remote_config.json", R"({"Debugger": false, "REMOTE_PRICE": "100*250*500"})");
  write(f.data / "remote_config.json", R"({"Debugger": true})");
  Engine e(f.config());
  auto& rc = e.service<RemoteConfig>();
  EXPECT_TRUE(rc.get_bool("Debugger", false));
  // The override file does not have this key, so the value from the assets stays.
  EXPECT_EQ(rc.get_string("REMOTE_PRICE", ""), "100*250*500");

  write(f.data / "remote_config.json", R"({"REMOTE_PRICE": "10*20*30"})");
  rc.reload();
  // The new override no longer has "Debugger", so the false from the assets shows again. Had
  // reload() merged into the old values, the earlier true would remain; the default true proves
  // that the false comes from a file.
  EXPECT_FALSE(rc.get_bool("Debugger", true));
  EXPECT_EQ(rc.get_string("REMOTE_PRICE", ""), "10*20*30");
}

TEST(RemoteConfig, AnUnparsableFileIsLoggedOnceAndIgnored) {
  Folders f("remote-bad");
  write(f.assets / "remote_config.json", R"({"Debugger": true, "Level": 3})");
  write(f.data / "remote_config.json", R"({"Debugger": false,)");
  // The capture starts before the engine, so that errors logged while the files load are counted.
  engine::log::Capture log;
  Engine e(f.config());
  auto& rc = e.service<RemoteConfig>();
  EXPECT_TRUE(rc.get_bool("Debugger", false)) << "the broken override must not count";
  EXPECT_EQ(rc.get_int("Level", 0), 3);
  EXPECT_FALSE(rc.get_bool("Missing", false));
  rc.reload();  // same broken file: not logged again
  // Still one after two loads of the same broken file.
  EXPECT_EQ(log.count(Level::Error), 1u);
  EXPECT_TRUE(log.has(Level::Error, "remote_config.json: not valid JSON: parse error"));
  EXPECT_TRUE(log.has(Level::Error, "; the file is ignored"));

  // Valid JSON, but an array at the top. The override is still broken, so neither file gives
  // values and "Level" falls from 3 to the caller's 0.
  write(f.assets / "remote_config.json", R"([1, 2])");
  rc.reload();
  EXPECT_TRUE(log.has(Level::Error, "expected a JSON object"));
  EXPECT_EQ(rc.get_int("Level", 0), 0);
}

TEST(RemoteConfig, DeeplyNestedOrOverflowingFilesAreRefusedAndTheOtherFileStillApplies) {
  // 100,000 levels once overflowed the stack on every start, in the merge of the two files.
  const std::string deep = R"({"Deep": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
  struct Case {
    const char* name;
    std::string defaults, overrides, problem;
    int level;  // what "Level" reads afterwards
  };
  // Each row breaks one file and leaves the other good, so "Level" must come from the good one: 4
  // from the override when the defaults are refused, 3 from the defaults when the override is.
  const Case cases[] = {
      {"deep defaults", deep, R"({"Level": 4})", "nested deeper than 128 levels", 4},
      {"deep override", R"({"Level": 3})", deep, "nested deeper than 128 levels", 3},
      {"number overflow", R"({"Level": 3})", R"({"Level": 1e400})", "number overflow", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Folders f(std::string("remote-") + c.name);
    write(f.assets / "remote_config.json", c.defaults);
    write(f.data / "remote_config.json", c.overrides);
    engine::log::Capture log;
    Engine e(f.config());
    auto& rc = e.service<RemoteConfig>();
    EXPECT_EQ(rc.get_int("Level", 0), c.level);
    // Nothing of a refused file is kept, so "Deep" gives the caller's 7. In the overflow row
    // neither file has the key.
    EXPECT_EQ(rc.get_int("Deep", 7), 7);
    EXPECT_EQ(log.count(Level::Error), 1u);
    EXPECT_TRUE(log.has(Level::Error, c.problem));
  }
}

TEST(RemoteConfig, AFifoInPlaceOfAFileIsRefusedWithoutBlocking) {
  Folders f("remote-fifo");
  write(f.assets / "remote_config.json", R"({"Level": 3})");
  // A plain open of a FIFO for reading waits until someone opens it for writing, and nobody does
  // here. The kind of file has to be checked without such an open, or the test would hang.
  ASSERT_EQ(::mkfifo((f.data / "remote_config.json").c_str(), 0644), 0);
  engine::log::Capture log;
  Engine e(f.config());
  EXPECT_EQ(e.service<RemoteConfig>().get_int("Level", 0), 3);
  EXPECT_TRUE(log.has(Level::Error, "remote_config.json: not a regular file; the file is ignored"));
}

TEST(RemoteConfig, WithoutFilesEveryReadGivesItsDefault) {
  Folders f("remote-none");
  engine::log::Capture log;
  Engine e(f.config());
  auto& rc = e.service<RemoteConfig>();
  EXPECT_TRUE(rc.get_bool("IsLightingHandCensor", true));
  EXPECT_EQ(rc.get_string("RemoteStringExample", "Text from remote"), "Text from remote");
  // Having no file is a normal state, unlike a broken one, and logs nothing.
  EXPECT_TRUE(log.entries().empty());
}
