// One game at a time on a data folder: the lock file in the folder, held while the lock lives.
#include "platform/store_lock.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "support/temp_dir.hpp"

using engine::DataFolderLock;
namespace fs = std::filesystem;

TEST(DataFolderLock, ASecondHolderIsToldTheFolderIsInUseUntilTheFirstLetsGo) {
  const fs::path dir = fs::path(testing_support::temp_dir("store-lock")) / "data";
  std::optional<DataFolderLock> first(std::in_place, dir);  // creates the folder
  ASSERT_TRUE(first->held()) << first->failure();
  {
    // A second open of the lock file conflicts like another process would.
    const DataFolderLock second(dir);
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(second.in_use());
    EXPECT_EQ(second.holder(), "process " + std::to_string(::getpid()));
  }
  first.reset();
  const DataFolderLock third(dir);
  EXPECT_TRUE(third.held());
  EXPECT_FALSE(third.in_use());
}

TEST(DataFolderLock, ALinkInPlaceOfTheLockFileIsNotFollowed) {
  const fs::path dir = fs::path(testing_support::temp_dir("store-lock-link"));
  fs::create_directories(dir);
  fs::create_symlink(dir / "elsewhere", dir / "store.lock");
  const DataFolderLock lock(dir);
  EXPECT_FALSE(lock.held());
  EXPECT_FALSE(lock.in_use());
  EXPECT_NE(lock.failure().find("store.lock"), std::string::npos) << lock.failure();
  EXPECT_FALSE(fs::exists(dir / "elsewhere"));
}
