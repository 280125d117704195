// Data files read and written whole: only regular files are read or replaced, a write never goes
// through a link, and a failed write leaves the old file and no temporary file behind.
#include "platform/data_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/error.hpp"
#include "support/permissions.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;

// Whole-file writes and reads are checked from outside the functions under test: contents through
// plain streams, leftovers through a listing of the folder, and refusals through the exact text of
// the DataError. This helper opens in binary mode so that the bytes are compared as stored, and it
// does not rely on read_data_file() to judge a write.
std::string text_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The order of directory_iterator is unspecified, so the names are sorted before they are
// compared. A temporary file left behind would appear as an extra name.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The folder carries the name of the running test, which keeps the tests of this fixture from
// seeing each other's files.
class DataFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testing_support::temp_dir(std::string("data-file-") +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  fs::path dir;
};

TEST_F(DataFile, AWriteReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  const fs::path file = dir / "level.json";
  engine::write_data_file(file, "first");
  engine::write_data_file(file, "second, longer");
  EXPECT_EQ(text_of(file), "second, longer");
  EXPECT_EQ(engine::read_data_file(file), "second, longer");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"level.json"});
  // Writing an empty text is a real replacement: the old contents must go, and reading an empty
  // file gives an empty string, not an error.
  engine::write_data_file(file, "");
  EXPECT_EQ(engine::read_data_file(file), "");
}

TEST_F(DataFile, OnlyARegularFileIsReplacedAndNothingIsWrittenThroughALink) {
  const fs::path target = dir / "elsewhere.txt";
  std::ofstream(target) << "keep me";
  // The link leads to a regular file, so a check that followed it would find nothing to refuse.
  // The kind must be read from the link itself.
  fs::create_symlink(target, dir / "link.json");
  ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0644), 0);
  fs::create_directory(dir / "folder.json");
  struct Case {
    const char* name;
    const char* kind;
  };
  for (const Case& c :
       {Case{"link.json", "a symbolic link"}, Case{"pipe.json", "a FIFO"}, Case{"folder.json", "a folder"}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(engine::not_a_regular_file(dir / c.name), c.kind);
    try {
      engine::write_data_file(dir / c.name, "new text");
      // Reached only if the write did not throw. The failure is recorded and the loop goes on to
      // the other kinds.
      ADD_FAILURE() << "replaced";
    } catch (const engine::DataError& e) {
      EXPECT_EQ(std::string(e.what()),
                (dir / c.name).generic_string() + ": not a regular file (" + c.kind + "): not replaced");
    }
  }
  // A refused write must also leave the entry itself alone, so the link and the FIFO are still
  // what they were.
  EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
  EXPECT_TRUE(fs::is_fifo(dir / "pipe.json"));
  EXPECT_EQ(text_of(target), "keep me");
  EXPECT_EQ(names_in(dir),
            (std::vector<std::string>{"elsewhere.txt", "folder.json", "link.json", "pipe.json"}));

  // A link waiting under the name a fixed temporary file would have is not followed either.
  fs::create_symlink(target, dir / "level.json.tmp");
  // Had the write gone through the waiting link, the target would now read "the level" and not
  // "keep me".
  engine::write_data_file(dir / "level.json", "the level");
  EXPECT_EQ(text_of(dir / "level.json"), "the level");
  EXPECT_EQ(text_of(target), "keep me");
  EXPECT_TRUE(fs::is_symlink(dir / "level.json.tmp"));
}

TEST_F(DataFile, AWriteThatCannotBeMadeKeepsTheOldFile) {
  const fs::path file = dir / "level.json";
  engine::write_data_file(file, "old");
  ::chmod(dir.c_str(), 0500);  // no new file can be made beside it
  {
    testing_support::PermissionsApply as_set;
    try {
      // Mode 0500 forbids new entries in the folder but not writing to the existing file. The
      // expected error therefore shows that the text goes to a new file first and is not written
      // over the old one.
      engine::write_data_file(file, "new");
      ADD_FAILURE() << "written";
    } catch (const engine::DataError& e) {
      EXPECT_EQ(std::string(e.what()), file.generic_string() + ": cannot write: Permission denied");
    }
  }
  ::chmod(dir.c_str(), 0755);
  EXPECT_EQ(text_of(file), "old");
  EXPECT_EQ(names_in(dir), std::vector<std::string>{"level.json"});
}

TEST_F(DataFile, OnlyARegularFileIsRead) {
  ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0644), 0);  // never opened: it would block
  fs::create_directory(dir / "folder.json");
  for (const char* name : {"pipe.json", "folder.json"}) {
    SCOPED_TRACE(name);
    try {
      (void)engine::read_data_file(dir / name);
      ADD_FAILURE() << "read";
    } catch (const engine::DataError& e) {
      // Unlike the refusal to write, this message does not name the kind of entry found.
      EXPECT_EQ(std::string(e.what()), (dir / name).generic_string() + ": not a regular file");
    }
  }
  // An absent file gets a different error from one of the wrong kind: it says that opening failed
  // and adds the system's reason.
  try {
    (void)engine::read_data_file(dir / "absent.json");
    ADD_FAILURE() << "read";
  } catch (const engine::DataError& e) {
    EXPECT_EQ(std::string(e.what()),
              (dir / "absent.json").generic_string() + ": cannot open: No such file or directory");
  }
}

}  // namespace
