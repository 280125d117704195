// Resources by path: templates, in-memory assets and file-backed assets, listed by folder.
#include "platform/resources.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string_view>

#include "platform/log.hpp"
#include "platform/object.hpp"
#include "support/permissions.hpp"
#include "support/recorder.hpp"

using namespace engine;

namespace {
// A minimal asset with one field of its own. The name is inherited, and it is filled in on
// loading, not by the loader below.
struct Note : Asset {
  std::string text;
};
}  // namespace

TEST(Resources, TemplatesByPathAndFolder) {
  Resources r;
  r.add_template("Levels/Level 0", Object::make_template("Level 0"));
  r.add_template("Levels/Level 1", Object::make_template("Level 1"));
  r.add_template("Levels/Extra/Level 9", Object::make_template("Level 9"));
  r.add_template("LevelsOld/Level 0", Object::make_template("old"));
  EXPECT_EQ(r.load_template("Levels/Level 1")->name(), "Level 1");
  // A path without a template gives null and is no failure of the test's set-up.
  EXPECT_EQ(r.load_template("Levels/Level 7"), nullptr);
  // A folder takes in its subfolders, so "Levels/Extra/Level 9" counts. The match ends at a whole
  // path part, and the empty path stands for everything.
  EXPECT_EQ(r.load_all_templates("Levels").size(), 3u);  // not "LevelsOld"
  EXPECT_EQ(r.load_all_templates("").size(), 4u);
}

TEST(Resources, DeferredTemplatesAreMadeOnceWhenTheirFolderIsFirstUsed) {
  // The first use of a fresh Resources, and whether that use must run the deferred maker.
  struct Case {
    const char* use;
    std::function<void(Resources&)> first;
    bool made;
  };
  const Case cases[] = {
      {"a look-up inside", [](Resources& r) { EXPECT_NE(r.load_template("Levels/Level 0"), nullptr); }, true},
      {"a listing of it", [](Resources& r) { EXPECT_EQ(r.template_paths("Levels").size(), 2u); }, true},
      {"a listing of all", [](Resources& r) { EXPECT_EQ(r.load_all_templates("").size(), 3u); }, true},
      {"a listing inside", [](Resources& r) { EXPECT_EQ(r.template_paths("Levels/Sub").size(), 0u); }, true},
      {"an addition inside", [](Resources& r) { r.add_template("Levels/Level 1", Object::make_template("mine")); }, true},
      {"a look-up elsewhere", [](Resources& r) { EXPECT_NE(r.load_template("Tracks/Gate"), nullptr); }, false},
      {"a folder sharing its start", [](Resources& r) { EXPECT_EQ(r.template_paths("Level").size(), 0u); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.use);
    Resources r;
    r.add_template("Tracks/Gate", Object::make_template("Gate"));
    int made = 0;
    // The maker adds below the very folder it was deferred for. These additions must not start it
    // again, which the count of one checks.
    r.defer_templates("Levels", [&made](Resources& res) {
      ++made;
      EXPECT_NE(res.load_template("Tracks/Gate"), nullptr);  // a maker reads the templates made before it
      res.add_template("Levels/Level 0", Object::make_template("Level 0"));
      res.add_template("Levels/Level 1", Object::make_template("Level 1"));
    });
    c.first(r);
    // Only uses at, above or inside "Levels" run the maker. "Tracks/Gate" lies elsewhere, and
    // "Level" is merely the start of the name.
    EXPECT_EQ(made, c.made ? 1 : 0);
    // Made at most once, and before an addition, which then replaces what it made.
    EXPECT_EQ(r.template_paths("Levels").size(), 2u);
    // The listing just above ran the maker for the two rows that had not needed it, and did not
    // repeat it for the others.
    EXPECT_EQ(made, 1);
    // The maker has to run before the addition is stored. Run afterwards, it would put its own
    // "Level 1" over "mine".
    if (std::string_view(c.use) == "an addition inside") {
      EXPECT_EQ(r.load_template("Levels/Level 1")->name(), "mine");
    }
  }
}

TEST(Resources, AssetsFromMemoryAndFiles) {
  auto dir = testing_support::temp_dir("resources");
  std::filesystem::create_directories(dir + "/Notes/Sub");
  std::ofstream(dir + "/Notes/a.txt") << "alpha";
  std::ofstream(dir + "/Notes/Sub/b.txt") << "beta";
  std::ofstream(dir + "/Notes/ignored.json") << "{}";
  // Paths are relative to this folder and leave out the extension: "Notes/a" is Notes/a.txt.
  Resources r(dir);
  int reads = 0;
  // The loader is tied to the type and the extension. The .json file has none, so it is not
  // listed.
  r.set_loader<Note>(".txt", [&](const std::filesystem::path& p) {
    ++reads;
    auto n = std::make_shared<Note>();
    // Reads up to the first blank, which is enough for these one-word files.
    std::ifstream(p) >> n->text;
    return n;
  });
  auto memo = std::make_shared<Note>();
  memo->text = "memory";
  r.add_asset<Note>("Notes/m", memo);
  // Files and in-memory assets come in one sorted list. The order is by character code, so the
  // capital S of "Sub" stands before "a".
  EXPECT_EQ(r.list<Note>("Notes"), (std::vector<std::string>{"Notes/Sub/b", "Notes/a", "Notes/m"}));
  auto a = r.load<Note>("Notes/a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text, "alpha");
  // The loader left the name empty; it is the last part of the path.
  EXPECT_EQ(a->name, "a");
  EXPECT_EQ(r.load<Note>("Notes/a"), a);  // cached
  EXPECT_EQ(reads, 1);
  EXPECT_EQ(r.load<Note>("Notes/m")->text, "memory");
  EXPECT_EQ(r.load<Note>("Notes/none"), nullptr);
  EXPECT_EQ(r.load_all<Note>("Notes/Sub").size(), 1u);
}

TEST(Resources, AnUnreadableFolderIsReportedNotTakenForEmpty) {
  auto dir = testing_support::temp_dir("resources-unreadable");
  std::filesystem::create_directories(dir + "/Notes/Locked");
  std::ofstream(dir + "/Notes/a.txt") << "alpha";
  std::ofstream(dir + "/Notes/Locked/b.txt") << "beta";
  Resources r(dir);
  r.set_loader<Note>(".txt", [](const std::filesystem::path&) { return std::make_shared<Note>(); });
  // Locks first a subfolder met during the listing, then the listed folder itself.
  for (const char* locked : {"/Notes/Locked", "/Notes"}) {
    SCOPED_TRACE(locked);
    std::filesystem::permissions(dir + locked, std::filesystem::perms::none);
    log::Capture log;
    {
      testing_support::PermissionsApply as_set;
      (void)r.list<Note>("Notes");
    }
    // Opened again before the checks and the next pass, so that a failed check leaves no locked
    // folder behind.
    std::filesystem::permissions(dir + locked, std::filesystem::perms::owner_all);
    // One error per listing, naming the folder that was asked for even when a subfolder is the
    // locked one, with the system's reason in it.
    EXPECT_EQ(log.count(log::Level::Error, "resources: cannot list " + dir + "/Notes"), 1u);
    EXPECT_EQ(log.count(log::Level::Error, "Permission denied"), 1u);
  }
}
