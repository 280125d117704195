// The key-value store against real files in a temp folder: defaults, kinds, round trips across
// instances, dirty tracking, corrupt files, failing writes, and a writer killed mid-flush.
#include "platform/store.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/log.hpp"
#include "support/permissions.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using engine::KeyValueStore;
using engine::log::Capture;
using engine::log::Level;

// Gives the whole file byte for byte. A missing file gives an empty string instead of an error, so
// callers that compare contents first need to know that the file is there.
std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces whatever the file held. Binary mode keeps the bytes exactly as given, which the
// corrupt-file test relies on when it compares the kept copy with its input.
void write_text(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// Floats are compared by representation here, because == calls 0.0f and -0.0f equal and calls a
// NaN unequal to itself. Either would hide or fake a round trip error.
std::uint32_t bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Gives each test a data folder of its own, named after the test, and removes it afterwards. The
// folder path is handed to every store a test opens, so a second store on dir_ sees what the first
// one wrote.
class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = testing_support::temp_dir("store-" + std::string(info->name()));
  }
  void TearDown() override {
    // The error_code overload keeps a failed removal from throwing out of TearDown. Tests may
    // already have removed the folder or put a file in its place.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Temp files of writes ("store.json.tmp-<pid>-<n>") in `dir`.
  static int temp_files(const fs::path& dir) {
    int n = 0;
    std::error_code ec;
    // Stepping with increment(ec) instead of a range-for keeps errors from throwing. A path that
    // is missing or is no folder sets ec at once and the count is 0, which the writable test needs
    // for its odd data paths.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      n += it->path().filename().string().find(".tmp") != std::string::npos ? 1 : 0;
    return n;
  }
  int temp_files() const { return temp_files(dir_); }

  fs::path dir_;
};

// Neither "nested" nor "data" exists beforehand, so the constructor has to create the whole chain
// of folders.
TEST_F(StoreTest, FreshStartGivesDefaultsAndWritesNothing) {
  Capture cap;
  const fs::path data = dir_ / "nested" / "data";
  {
    KeyValueStore s(data);
    EXPECT_TRUE(fs::is_directory(data));
    EXPECT_EQ(s.path(), data / "store.json");
    EXPECT_EQ(s.get_int("Money", 7), 7);
    EXPECT_EQ(s.get_float("Fire Rate", 1.5f), 1.5f);
    EXPECT_FALSE(s.has_key("Money"));
    EXPECT_FALSE(s.dirty());
    s.flush();
  }
  // Checked after the block so that the destructor's write is covered too: reading defaults must
  // not count as a change, and an unchanged store leaves no file behind.
  EXPECT_FALSE(fs::exists(data / "store.json"));
  EXPECT_TRUE(cap.entries().empty());
}

TEST_F(StoreTest, KeyHoldsOneKind) {
  KeyValueStore s(dir_);
  s.set_int("k", 3);
  EXPECT_EQ(s.get_int("k", -1), 3);
  EXPECT_EQ(s.get_float("k", 9.0f), 9.0f);  // an int read as float gives the default
  s.set_float("k", 2.5f);                   // the other kind replaces it
  EXPECT_EQ(s.get_int("k", -1), -1);
  EXPECT_EQ(s.get_float("k", 9.0f), 2.5f);
  EXPECT_TRUE(s.has_key("k"));
  s.set_int("other", 1);
  // Deleting takes the key away whichever kind it holds, here a float, and leaves "other" alone.
  s.delete_key("k");
  EXPECT_FALSE(s.has_key("k"));
  EXPECT_EQ(s.get_float("k", 4.0f), 4.0f);
  EXPECT_TRUE(s.has_key("other"));
  s.delete_all();
  EXPECT_FALSE(s.has_key("other"));
}

TEST_F(StoreTest, ValuesRoundTripAcrossInstancesBitExactly) {
  const std::vector<std::pair<std::string, int>> ints = {
      {"Money", 150}, {"neg", -1}, {"zero", 0}, {"min", INT_MIN}, {"max", INT_MAX}};
  const std::vector<std::pair<std::string, float>> floats = {
      {"Fire Rate", 0.1f},
      {"third", 1.0f / 3.0f},
      {"negative", -123.456f},
      {"negative zero", -0.0f},
      {"positive zero", 0.0f},
      {"smallest subnormal", std::numeric_limits<float>::denorm_min()},
      {"smallest normal", -FLT_MIN},
      {"largest", -FLT_MAX},
      {"integral", 16777216.0f},
      {"inf", std::numeric_limits<float>::infinity()},
      {"-inf", -std::numeric_limits<float>::infinity()},
      {"nan", std::numeric_limits<float>::quiet_NaN()},
      {"nan with payload", std::bit_cast<float>(0xffc12345u)},
  };
  // The last key is built with an explicit length of 10. From a plain literal the string would end
  // at the NUL and hold only "nul", so the embedded zero byte would go untested.
  const std::vector<std::string> odd_keys = {"", "ключ ✓", "quote\" back\\slash", "tab\tnew\nline",
                                             std::string("nul\0inside", 10)};
  std::string first_file;
  {
    KeyValueStore s(dir_);
    for (const auto& [k, v] : ints) s.set_int(k, v);
    for (const auto& [k, v] : floats) s.set_float(k, v);
    // The values run from -2 to 2, one for each key, so two odd keys that collapsed into one or
    // swapped places would show up as a wrong number.
    for (std::size_t i = 0; i < odd_keys.size(); ++i) s.set_int(odd_keys[i], static_cast<int>(i) - 2);
    // The key changes kind in both directions before the write. Only the last kind may reach the
    // file, since a key found under both "ints" and "floats" makes the file count as corrupt.
    s.set_int("int then float", 5);
    s.set_float("int then float", 6.5f);
    s.set_float("float then int", 6.5f);
    s.set_int("float then int", 5);
    s.set_int("deleted", 1);
    s.delete_key("deleted");
  }  // the destructor writes the file
  first_file = read_text(dir_ / "store.json");
  // Without this, two unreadable files would compare equal at the end of the test.
  ASSERT_FALSE(first_file.empty());

  Capture cap;
  KeyValueStore s(dir_);
  EXPECT_TRUE(cap.entries().empty());
  EXPECT_FALSE(s.dirty());
  for (const auto& [k, v] : ints) EXPECT_EQ(s.get_int(k, 42), v) << k;
  for (const auto& [k, v] : floats) {
    EXPECT_EQ(bits(s.get_float(k, 42.0f)), bits(v)) << k;
    // A stored float read as an int gives the default, so loading must have kept the kind and not
    // just the number, even for integral values such as 16777216.0f.
    EXPECT_EQ(s.get_int(k, 42), 42) << k;
  }
  for (std::size_t i = 0; i < odd_keys.size(); ++i)
    EXPECT_EQ(s.get_int(odd_keys[i], 42), static_cast<int>(i) - 2) << i;
  EXPECT_EQ(s.get_float("int then float", 0.0f), 6.5f);
  EXPECT_EQ(s.get_int("int then float", 0), 0);
  EXPECT_EQ(s.get_int("float then int", 0), 5);
  EXPECT_EQ(s.get_float("float then int", 0.0f), 0.0f);
  EXPECT_FALSE(s.has_key("deleted"));

  // Writing the loaded values again gives the same bytes.
  s.set_int("scratch", 1);
  // Adding a key and deleting it brings back the loaded values but leaves the store changed.
  // Without a change the flush would write nothing, and the comparison below would just read the
  // first file again.
  s.delete_key("scratch");
  s.flush();
  EXPECT_EQ(read_text(dir_ / "store.json"), first_file);
}

// Pins the exact file text, so any change of layout, key order or number form shows up here.
TEST_F(StoreTest, FileIsIndentedJsonWithSortedKeys) {
  {
    KeyValueStore s(dir_);
    s.set_int("b", 2);
    s.set_int("a \"quoted\"", -1);
    s.set_float("x", 0.1f);
    // JSON has no number for infinity, so the value is stored as a string with its bit pattern,
    // 0x7f800000.
    s.set_float("inf", std::numeric_limits<float>::infinity());
  }
  // The key starting with a was set after b but comes first, as keys are sorted. 0.1f is written
  // as the double it widens to, 0.10000000149011612, which reads back as the same float.
  EXPECT_EQ(read_text(dir_ / "store.json"),
            "{\n  \"version\": 1,\n  \"ints\": {\n    \"a \\\"quoted\\\"\": -1,\n    \"b\": 2\n  },\n"
            "  \"floats\": {\n    \"inf\": \"0x7f800000\",\n    \"x\": 0.10000000149011612\n  }\n}\n");
  {
    KeyValueStore s(dir_);
    // Deleting everything is a change as well, so the destructor rewrites the file. The empty
    // "ints" and "floats" stay in it because a file without them is refused on load.
    s.delete_all();
  }
  EXPECT_EQ(read_text(dir_ / "store.json"), "{\n  \"version\": 1,\n  \"ints\": {},\n  \"floats\": {}\n}\n");
}

// What the reader allows beyond the writer's own form: members in another order, an integer among
// the floats, a short decimal such as 0.1, and upper case digits in a bit pattern.
TEST_F(StoreTest, AcceptsHandWrittenNumbers) {
  fs::create_directories(dir_);
  write_text(
      dir_ / "store.json",
      R"({ "floats": {"one": 1, "tenth": 0.1, "inf": "0x7F800000"}, "version": 1, "ints": {"a": -5} })");
  Capture cap;
  KeyValueStore s(dir_);
  EXPECT_TRUE(cap.entries().empty());
  EXPECT_EQ(s.get_int("a", 0), -5);
  EXPECT_EQ(s.get_float("one", 0.0f), 1.0f);
  EXPECT_EQ(s.get_float("tenth", 0.0f), 0.1f);
  EXPECT_EQ(s.get_float("inf", 0.0f), std::numeric_limits<float>::infinity());
}

TEST_F(StoreTest, FlushWritesOnlyAfterAChange) {
  const fs::path file = dir_ / "store.json";
  KeyValueStore s(dir_);
  s.set_int("a", 1);
  s.set_float("f", 0.0f);
  // A NaN is stored so that the steps below can show that changes are found by bits: with == a NaN
  // would differ from itself and each repeated set would cause a write.
  s.set_float("nan", std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(s.dirty());
  s.flush();
  EXPECT_FALSE(s.dirty());
  ASSERT_TRUE(fs::exists(file));

  // With the file removed, a flush that writes would show up as a new file.
  fs::remove(file);
  s.flush();
  EXPECT_FALSE(fs::exists(file));

  // Each step leaves the store as it was. The file stays removed through the whole loop, so a
  // needless write by any step would bring it back.
  const std::vector<std::pair<const char*, void (*)(KeyValueStore&)>> no_change = {
      {"same int", [](KeyValueStore& st) { st.set_int("a", 1); }},
      {"same float", [](KeyValueStore& st) { st.set_float("f", 0.0f); }},
      {"same NaN bits",
       [](KeyValueStore& st) { st.set_float("nan", std::numeric_limits<float>::quiet_NaN()); }},
      {"delete absent", [](KeyValueStore& st) { st.delete_key("missing"); }},
  };
  for (const auto& [name, op] : no_change) {
    op(s);
    EXPECT_FALSE(s.dirty()) << name;
    s.flush();
    EXPECT_FALSE(fs::exists(file)) << name;
  }

  // The steps run in order on one store and build on each other: "a" must still be an int when it
  // turns into a float, "nan" must still be there to be deleted, and something must be left for
  // the final delete. Going from 0.0f to -0.0f counts as a change although the two compare equal.
  const std::vector<std::pair<const char*, void (*)(KeyValueStore&)>> changes = {
      {"new int", [](KeyValueStore& st) { st.set_int("a", 2); }},
      {"zero to negative zero", [](KeyValueStore& st) { st.set_float("f", -0.0f); }},
      {"same number, other kind", [](KeyValueStore& st) { st.set_float("a", 2.0f); }},
      {"delete present", [](KeyValueStore& st) { st.delete_key("nan"); }},
      {"delete all", [](KeyValueStore& st) { st.delete_all(); }},
  };
  for (const auto& [name, op] : changes) {
    op(s);
    EXPECT_TRUE(s.dirty()) << name;
    s.flush();
    EXPECT_FALSE(s.dirty()) << name;
    EXPECT_TRUE(fs::exists(file)) << name;
    // Removed again after each step, so that the next check for the file proves a new write and
    // does not find the old one.
    fs::remove(file);
  }
  s.delete_all();  // already empty
  EXPECT_FALSE(s.dirty());
}

// Each case goes through two starts. The first must report the file, move it aside and begin
// empty; the second must load what the first one saved, without a word in the log.
TEST_F(StoreTest, CorruptFileIsReportedKeptAsideAndNeverOverwritten) {
  struct Case {
    const char* name;
    std::string content;
    const char* problem;
  };
  // The problem is a piece of text that the log entry must contain. The range cases sit just past
  // the limits: 2147483648 is INT_MAX + 1, 1e39 fits a double but not a float, and 1e400 does not
  // even fit a double.
  const std::vector<Case> cases = {
      {"empty", "", "not valid JSON"},
      {"truncated", R"({"version": 1, "ints": {"a": 1)", "not valid JSON"},
      {"not an object", "[1, 2]", "expected a JSON object"},
      {"no version", R"({"ints": {}, "floats": {}})", "missing member \"version\""},
      {"newer version", R"({"version": 2, "ints": {}, "floats": {}})", "unsupported version 2"},
      {"no floats", R"({"version": 1, "ints": {}})", "missing member \"floats\""},
      {"ints not an object", R"({"version": 1, "ints": [], "floats": {}})", "\"ints\" is not an object"},
      {"unknown member", R"({"version": 1, "ints": {}, "floats": {}, "extra": 0})",
       "unknown member \"extra\""},
      {"string int", R"({"version": 1, "ints": {"a": "5"}, "floats": {}})",
       "ints.\"a\": expected an integer"},
      {"fractional int", R"({"version": 1, "ints": {"a": 1.5}, "floats": {}})",
       "ints.\"a\": expected an integer"},
      {"int too large", R"({"version": 1, "ints": {"a": 2147483648}, "floats": {}})",
       "out of the 32-bit integer"},
      {"int too small", R"({"version": 1, "ints": {"a": -2147483649}, "floats": {}})",
       "out of the 32-bit integer"},
      {"bool float", R"({"version": 1, "ints": {}, "floats": {"a": true}})",
       "floats.\"a\": expected a number"},
      {"bad bit pattern", R"({"version": 1, "ints": {}, "floats": {"a": "0x7f80"}})", "expected a number"},
      {"float too large", R"({"version": 1, "ints": {}, "floats": {"a": 1e39}})", "out of the 32-bit float"},
      {"both kinds", R"({"version": 1, "ints": {"a": 1}, "floats": {"a": 1.0}})",
       "\"a\" is both an int and a float"},
      // Numbers beyond a double and deep nesting once escaped the reader and aborted every start.
      {"int beyond a double", R"({"version":1,"ints":{"Money":1e400},"floats":{}})", "number overflow"},
      {"float beyond a double", R"({"version":1,"ints":{},"floats":{"a":-1e400}})", "number overflow"},
      {"deeply nested",
       R"({"version":1,"ints":{"a":)" + std::string(90000, '[') + std::string(90000, ']') + "}}",
       "nested deeper than 128 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case has its own folder, so every kept file gets the number 1 and no case sees
    // another's files.
    const fs::path data = dir_ / c.name;
    const fs::path file = data / "store.json";
    const fs::path aside = data / "store.json.corrupt-1";
    fs::create_directories(data);
    write_text(file, c.content);
    {
      Capture cap;
      KeyValueStore s(data);
      // An assertion and not an expectation, because the lines below index the first entry. A
      // second entry would mean that one broken file was reported twice.
      ASSERT_EQ(cap.entries().size(), 1u);
      const std::string& text = cap.entries()[0].text;
      EXPECT_EQ(cap.entries()[0].level, Level::Error);
      EXPECT_NE(text.find(file.string()), std::string::npos) << text;
      EXPECT_NE(text.find(c.problem), std::string::npos) << text;
      EXPECT_NE(text.find(aside.string()), std::string::npos) << text;
      EXPECT_FALSE(s.has_key("a"));
      EXPECT_EQ(s.get_int("a", 9), 9);
      // Starting empty after a corrupt file is not a change in itself. The moved file is replaced
      // only once a value is set.
      EXPECT_FALSE(s.dirty());
      EXPECT_FALSE(fs::exists(file));
      // Makes the destructor write a new store.json at the end of the block, which must leave the
      // kept copy as it was.
      s.set_int("a", 1);
    }
    EXPECT_EQ(read_text(aside), c.content);
    Capture cap;
    KeyValueStore s(data);
    EXPECT_TRUE(cap.entries().empty());
    EXPECT_EQ(s.get_int("a", 9), 1);
  }
}

// Kept files are numbered upwards: with corrupt-1 taken by the first start, the second start has
// to use corrupt-2. Nothing is set in either round, so the stores write no file of their own.
TEST_F(StoreTest, EarlierKeptFileIsNotOverwritten) {
  fs::create_directories(dir_);
  const fs::path file = dir_ / "store.json";
  for (const std::string content : {"first {", "second {"}) {
    write_text(file, content);
    Capture cap;
    KeyValueStore s(dir_);
    EXPECT_EQ(cap.count(Level::Error, "not valid JSON"), 1u);
  }
  EXPECT_EQ(read_text(dir_ / "store.json.corrupt-1"), "first {");
  EXPECT_EQ(read_text(dir_ / "store.json.corrupt-2"), "second {");
}

TEST_F(StoreTest, UnreadableFileIsKeptAside) {
  // A folder in place of the file cannot be read, even by root.
  fs::create_directories(dir_ / "store.json");
  Capture cap;
  KeyValueStore s(dir_);
  EXPECT_EQ(cap.count(Level::Error, (dir_ / "store.json").string() + ": cannot read it: Is a directory"), 1u);
  // The folder itself was moved aside, which frees the name. That is why the flush below can put a
  // regular file there.
  EXPECT_TRUE(fs::is_directory(dir_ / "store.json.corrupt-1"));
  s.set_int("a", 1);
  s.flush();
  EXPECT_FALSE(s.dirty());
  EXPECT_TRUE(fs::is_regular_file(dir_ / "store.json"));
}

// Opening a FIFO for reading normally waits until a writer opens it, and here none ever does. A
// store that simply opened the path would hang this test instead of failing it.
TEST_F(StoreTest, FifoInPlaceOfTheFileIsKeptAsideWithoutBlocking) {
  fs::create_directories(dir_);
  ASSERT_EQ(::mkfifo((dir_ / "store.json").c_str(), 0644), 0);
  Capture cap;
  KeyValueStore s(dir_);
  EXPECT_EQ(cap.count(Level::Error, "cannot read it: not a regular file"), 1u);
  EXPECT_EQ(fs::status(dir_ / "store.json.corrupt-1").type(), fs::file_type::fifo);
}

// Walks one store through a good write, two failing ones and a recovery. The values in memory stay
// the truth throughout, and the dirty flag is what makes the later flush try again.
TEST_F(StoreTest, FailedWriteKeepsValuesAndRetries) {
  const fs::path file = dir_ / "store.json";
  KeyValueStore s(dir_);
  s.set_int("Money", 10);
  s.flush();
  s.set_int("Money", 20);
  // A folder in place of the file makes the write fail, even for root.
  fs::rename(file, dir_ / "kept.json");
  // The folder is given content so that it cannot be replaced like an empty one. A file renamed
  // onto it fails with "Is a directory".
  fs::create_directories(file / "inside");

  Capture cap;
  s.flush();
  ASSERT_EQ(cap.count(Level::Error), 1u);
  const std::string& text = cap.entries()[0].text;
  EXPECT_NE(text.find("cannot rename"), std::string::npos) << text;
  EXPECT_NE(text.find(file.string() + ": Is a directory"), std::string::npos) << text;
  EXPECT_TRUE(s.dirty());
  EXPECT_EQ(s.get_int("Money", 0), 20);
  EXPECT_EQ(temp_files(), 0) << "a failed write leaves no temp file";

  // A game that flushes often would otherwise fill its log with one lasting failure.
  s.flush();  // the same failure again is not logged again
  EXPECT_EQ(cap.count(Level::Error), 1u);
  EXPECT_TRUE(s.dirty());

  fs::remove_all(file);
  s.flush();
  EXPECT_FALSE(s.dirty());
  EXPECT_TRUE(cap.has(Level::Info, "after earlier failures"));
  // A second store on the same folder reads from disk, so this shows that 20 reached the file and
  // is not just the value that s holds in memory.
  EXPECT_EQ(KeyValueStore(dir_).get_int("Money", 0), 20);
  EXPECT_EQ(cap.count(Level::Error), 1u);
}

TEST_F(StoreTest, DataFolderReplacedByAFile) {
  Capture cap;
  {
    KeyValueStore s(dir_);
    s.set_int("Money", 5);
    fs::remove_all(dir_);
    // The data folder's path now names a regular file, so any path below it fails with "Not a
    // directory".
    write_text(dir_, "a file now");
  }  // the destructor's flush fails: logged, not thrown
  ASSERT_EQ(cap.count(Level::Error), 1u);
  EXPECT_TRUE(cap.has(Level::Error, (dir_ / "store.json").string()));
  EXPECT_TRUE(cap.has(Level::Error, "Not a directory"));

  // A data folder that cannot be made is reported; the store still works in memory.
  cap.clear();
  // The parent is the file written above, so creating "sub" must fail. The constructor logs that
  // and returns a usable store instead of throwing.
  KeyValueStore s(dir_ / "sub");
  EXPECT_TRUE(cap.has(Level::Error, "cannot create the data folder " + (dir_ / "sub").string()));
  s.set_int("a", 3);
  EXPECT_EQ(s.get_int("a", 0), 3);
}

// Compares what writable() says up front with what a real flush then does: the two must agree, and
// both must name the same reason.
TEST_F(StoreTest, TellsWhetherItCanWriteBeforeProgressIsLost) {
  fs::create_directories(dir_);
  write_text(dir_ / "a file", "");
  fs::create_directories(dir_ / "read-only");
  fs::permissions(dir_ / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
  struct Case {
    fs::path data;
    const char* why;
  };
  // A case with an empty reason is one where writing has to work; the others give a piece of the
  // system's error text.
  const Case cases[] = {
      {dir_ / "fine", ""},
      {dir_ / "a file", "Not a directory"},
      {"/dev/null", "Not a directory"},
      {dir_ / "read-only", "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data.string());
    // Declared before the store so that it outlives it: the store's destructor, which may write
    // too, still runs while this object is in place.
    testing_support::PermissionsApply as_set;
    Capture cap;
    KeyValueStore s(c.data);
    std::string why;
    EXPECT_EQ(s.writable(why), std::string(c.why).empty());
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    s.set_int("Money", 1);
    s.flush();
    // The store stays dirty exactly when the write failed, so the value set above is not taken for
    // saved.
    EXPECT_EQ(s.dirty(), !std::string(c.why).empty());
    EXPECT_NE(s.last_failure().find(c.why), std::string::npos) << s.last_failure();
    s.delete_all();  // nothing left to write at the end
    // Counts in the case's own data path, not in dir_: neither the probe of writable() nor the
    // flush may leave a temp file there.
    EXPECT_EQ(temp_files(c.data), 0);
  }
  fs::permissions(dir_ / "read-only", fs::perms::owner_all);
}

TEST_F(StoreTest, InvalidUtf8KeyIsRefused) {
  Capture cap;
  KeyValueStore s(dir_);
  // The byte 0xff never occurs in UTF-8, and JSON text has to be valid UTF-8. Refusing the key
  // when it is set keeps one bad key from spoiling a later write of all the others.
  s.set_int("bad\xff", 1);
  EXPECT_TRUE(cap.has(Level::Error, "not valid UTF-8"));
  EXPECT_FALSE(s.has_key("bad\xff"));
  EXPECT_FALSE(s.dirty());
}

// ---- several processes on one folder ----------------------------------------------------------------

TEST_F(StoreTest, TwoWritersAndAReaderOnOneFolderNeverTearTheFile) {
  // Writes per process. The value also serves as the final count that the check at the end looks
  // for.
  constexpr int kWrites = 150;
  fs::create_directories(dir_);
  pid_t writers[2];
  for (int w = 0; w < 2; ++w) {
    // Two child processes write while this one keeps opening new stores. Each child counts in a
    // key of its own, "writer0" or "writer1".
    writers[w] = ::fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      Capture cap;
      {
        KeyValueStore s(dir_);
        for (int i = 1; i <= kWrites; ++i) {
          s.set_int("writer" + std::to_string(w), i);
          s.flush();
          // The children leave through _exit so that they never run the rest of the test program.
          // Their exit codes tell what went wrong: 3 for a failed flush, 5 for a logged error.
          if (s.dirty()) ::_exit(3);
        }
      }
      ::_exit(cap.count(Level::Error) == 0 ? 0 : 5);
    }
  }
  // Starts that race the writers read one whole state or another, never a torn one.
  int reads = 0, errors = 0, running = 2;
  // -1 marks a child that has not been collected yet. Once waitpid fills in the status, the child
  // is not waited for again.
  int status[2] = {-1, -1};
  // Keeps reading for as long as a writer runs. The wait does not block, so each turn opens one
  // more store in the middle of the writing.
  while (running > 0) {
    Capture cap;
    { KeyValueStore reader(dir_); }
    ++reads;
    errors += static_cast<int>(cap.count(Level::Error));
    for (int w = 0; w < 2; ++w)
      if (status[w] == -1 && ::waitpid(writers[w], &status[w], WNOHANG) == writers[w]) --running;
  }
  EXPECT_EQ(errors, 0) << "over " << reads << " reads";
  for (int w = 0; w < 2; ++w) EXPECT_TRUE(WIFEXITED(status[w]) && WEXITSTATUS(status[w]) == 0) << status[w];
  KeyValueStore last(dir_);
  // A write replaces the whole file with one process's values, so the other's count may be old or
  // absent. The last write of all is some writer's final one, hence at least one key must read
  // 150.
  EXPECT_TRUE(last.get_int("writer0", 0) == kWrites || last.get_int("writer1", 0) == kWrites);
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos) << entry.path();
  EXPECT_EQ(temp_files(), 0);
}

// Temp file names carry the id of the process that wrote them. Opening a store removes those whose
// process has ended and must leave the ones whose process still runs.
TEST_F(StoreTest, TempFilesLeftByEndedProcessesAreRemovedAndLiveOnesKept) {
  fs::create_directories(dir_);
  // A child that exits at once and is collected yields a process id that was real but no longer
  // belongs to a running process.
  const pid_t ended = ::fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) ::_exit(0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const fs::path dead = dir_ / ("store.json.tmp-" + std::to_string(ended) + "-0");
  // The parent of the test program is another process that is surely running, so its id stands for
  // a second game in the middle of a write.
  const fs::path live = dir_ / ("store.json.tmp-" + std::to_string(::getppid()) + "-0");
  write_text(dead, "{");
  write_text(live, "{");
  KeyValueStore s(dir_);
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live)) << "it may be a write in progress";
}

// ---- a writer killed at random moments ------------------------------------------------------------

constexpr int kCrashKeys = 100;

// Key 0 is even and so holds the generation as an int. Writer and test both read the current
// generation from it.
std::string crash_key(int k) { return "key" + std::to_string(k); }

// The child: reports the generation it loaded on `report_fd`, then writes ever newer complete states
// and reports each one done. Even keys hold the generation as an int, odd keys as a float plus one half.
[[noreturn]] void run_writer(const fs::path& dir, int report_fd) {
  // On the first round the folder holds no file, so key 0 gives 0 and the first state written is
  // generation 1.
  KeyValueStore s(dir);
  int gen = s.get_int(crash_key(0), 0);
  // This first report also tells the test that loading is done, and the test starts its random
  // delay only then.
  if (::write(report_fd, &gen, sizeof gen) != sizeof gen) ::_exit(4);
  for (int i = 0; i < 1000000; ++i) {
    ++gen;
    for (int k = 0; k < kCrashKeys; ++k) {
      if (k % 2 == 0)
        s.set_int(crash_key(k), gen);
      else
        s.set_float(crash_key(k), static_cast<float>(gen) + 0.5f);
    }
    // Flushed only after all 100 keys have been set, so a file on disk should hold a single
    // generation. Keys from two generations in one file would mean a torn write.
    s.flush();
    if (s.dirty()) ::_exit(3);
    // Reported only after the flush has succeeded, so every reported generation is already on
    // disk. A kill between the two leaves the file one generation ahead of the reports.
    if (::write(report_fd, &gen, sizeof gen) != sizeof gen) ::_exit(4);
  }
  ::_exit(0);
}

TEST_F(StoreTest, KilledWriterAlwaysLeavesOneCompleteState) {
  constexpr int kKills = 200;
  // The fixed seed repeats the same delays on every run, though where in the write each kill lands
  // still depends on the machine.
  std::mt19937 rng(12345);
  // The real delay only picks the moment of the kill; no engine time is involved.
  std::uniform_int_distribution<int> delay_us(0, 5000);
  fs::create_directories(dir_);
  int on_disk = 0;  // the generation the file held before this round
  int killed_mid_write = 0;
  for (int round = 0; round < kKills; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      // Never returns, so the child cannot go on into the parent's half of the loop.
      run_writer(dir_, fds[1]);
    }
    ::close(fds[1]);
    // Once the writer has loaded its state, let it run for a random while: the kill lands in the
    // middle of setting, serializing, writing, syncing or renaming.
    int loaded = -1;
    // Blocks until the writer has loaded. Killing it earlier would only test the start of a
    // process, not its writes.
    ASSERT_EQ(::read(fds[0], &loaded, sizeof loaded), static_cast<ssize_t>(sizeof loaded));
    EXPECT_EQ(loaded, on_disk);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(rng)));
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A writer that ended by itself had a failed flush (3) or a failed report (4), and the round
    // would prove nothing about kills.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended by itself, status " << status;
    // Starts from the state before the round, for a writer killed before it finished any write.
    int reported = on_disk;
    // Drains the reports still in the pipe and keeps the newest. The loop ends because both write
    // ends are closed: the child is dead and the parent closed its own above. If 41 and 42 were
    // reported, the file may hold 42 or, when 43 was written but not yet reported, 43.
    for (int g = 0; ::read(fds[0], &g, sizeof g) == sizeof g;) reported = g;
    ::close(fds[0]);
    // Counted before the store below is opened, because opening it removes the temp files of ended
    // processes.
    if (temp_files() > 0) ++killed_mid_write;

    Capture cap;
    KeyValueStore s(dir_);
    EXPECT_EQ(cap.count(Level::Error), 0u);
    const int gen = s.get_int(crash_key(0), 0);
    // Done states survive; the one being written may or may not have landed.
    EXPECT_TRUE(gen == reported || gen == reported + 1) << "read " << gen << ", reported " << reported;
    int mismatched = 0;
    for (int k = 0; k < kCrashKeys; ++k) {
      // Generation 0 means that no write has landed yet, so not a single key may exist.
      if (gen == 0) {
        mismatched += s.has_key(crash_key(k)) ? 1 : 0;
      } else if (k % 2 == 0) {
        mismatched += s.get_int(crash_key(k), -1) != gen ? 1 : 0;
      } else {
        mismatched += s.get_float(crash_key(k), -1.0f) != static_cast<float>(gen) + 0.5f ? 1 : 0;
      }
    }
    EXPECT_EQ(mismatched, 0) << "generation " << gen;
    for (const auto& entry : fs::directory_iterator(dir_))
      EXPECT_EQ(entry.path().filename().string().find(".corrupt"), std::string::npos) << entry.path();
    // Stops at the first bad round, since later rounds would build on its state and repeat the
    // failure.
    if (HasFailure()) return;
    // Taken from the file and not from the reports, as the next writer will load what is really
    // there.
    on_disk = gen;
  }
  // If no write had ever landed, every round would pass on an empty folder, so at least one must
  // have.
  EXPECT_GT(on_disk, 0);
  RecordProperty("generations", on_disk);
  // Only recorded, not checked: how many kills leave a temp file behind is a matter of chance.
  RecordProperty("killed_mid_write", killed_mid_write);
}

}  // namespace
