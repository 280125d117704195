// A scratch folder is new, private to its owner, never one that stood there before, and goes with
// everything in it.
#include "platform/scratch_folder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/error.hpp"

namespace {

namespace fs = std::filesystem;

TEST(ScratchFolder, IsANewPrivateFolderRemovedWithItsContents) {
  // Declared outside the block, so the path can still be checked after the folder's owner is gone.
  fs::path kept;
  {
    engine::ScratchFolder a("ravelio-scratch-test-");
    engine::ScratchFolder b("ravelio-scratch-test-");
    kept = a.path();
    // The prefix is the same, so the rest of the name has to differ.
    EXPECT_NE(a.path(), b.path());
    EXPECT_EQ(a.path().parent_path(), fs::temp_directory_path());
    EXPECT_EQ(a.path().filename().string().rfind("ravelio-scratch-test-", 0), 0u);
    struct stat st {};
    // lstat does not follow links, so a link to a folder would fail the check below.
    ASSERT_EQ(::lstat(a.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700);
    // A folder with contents cannot be removed by a plain rmdir; the clean-up has to go down into
    // it.
    fs::create_directories(a.path() / "run-0");
    std::ofstream(a.path() / "run-0" / "store.json") << "{}";
  }
  EXPECT_FALSE(fs::exists(kept));
}

TEST(ScratchFolder, AFolderThatCannotBeMadeIsAnErrorNamingIt) {
  const char* old = std::getenv("TMPDIR");
  // Copied because setenv may invalidate the pointer; afterwards old only tells whether the
  // variable was set.
  const std::string saved = old ? old : "";
  ::setenv("TMPDIR", "/proc/ravelio-no-such-folder", 1);
  try {
    engine::ScratchFolder folder("ravelio-scratch-test-");
    ADD_FAILURE() << "made " << folder.path();
  } catch (const engine::DataError& e) {
    EXPECT_NE(std::string(e.what()).find("cannot make a scratch folder"), std::string::npos) << e.what();
  }
  // Later tests in this process need the former setting, and unset differs from empty.
  if (old) ::setenv("TMPDIR", saved.c_str(), 1); else ::unsetenv("TMPDIR");
}

}  // namespace
