// The game as the page drives it: the real game scene, pointer input reaching the engine's fingers,
// a control press changing a stored setting, and the store's copy handed on after each write.
#include "apps/web/web_game.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "core/game_data.hpp"
#include "platform/input.hpp"
#include "platform/prefs.hpp"
#include "ravelio/cli.hpp"
#include "support/temp_dir.hpp"

namespace {

std::string read(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int control_named(const web::SceneView& view, const std::string& name) {
  const auto& d = view.data();
  // The controls come just before the effects; their last float is the object's name id.
  std::vector<std::string> names;
  std::stringstream s(view.names());
  for (std::string line; std::getline(s, line);) names.push_back(line);
  const int count = int(d[6]);
  const std::size_t first =
      d.size() - std::size_t(d[8]) - std::size_t(count) * web::SceneView::kControlFloats;
  for (int i = 0; i < count; ++i) {
    const int id = int(d[first + std::size_t(i) * web::SceneView::kControlFloats + 3]);
    if (names.at(std::size_t(id)) == name) return i;
  }
  return -1;
}

TEST(WebGame, DragsBecomeFingersAndPressesReachTheStore) {
  const auto data = testing_support::temp_dir("web-game-data");
  std::filesystem::path assets = RAVELIO_ASSETS_DIR;
  engine::log::Capture quiet;
  web::WebGame game(data, assets, 1);
  game.resize(390, 844);
  std::vector<std::string> copies;
  engine::prefs(game.engine()).on_written = [&](const std::string& text) { copies.push_back(text); };
  game.frame(1.0f / 60);

  game.pointer(web::PointerKind::Down, 7, 200, 300);
  game.frame(1.0f / 60);
  game.pointer(web::PointerKind::Move, 7, 260, 300);
  game.frame(1.0f / 60);
  const auto& fingers = game.engine().service<engine::Input>().fingers();
  ASSERT_EQ(fingers.size(), 1u);
  EXPECT_EQ(fingers[0].screen_delta().x, 60.0f);
  game.pointer(web::PointerKind::Up, 7, 260, 300);
  game.frame(1.0f / 60);
  EXPECT_TRUE(game.engine().service<engine::Input>().fingers().empty());

  auto status = nlohmann::json::parse(game.status());
  EXPECT_EQ(status["mostFingers"], 1);
  EXPECT_EQ(status["state"], 1);  // the first touch started the level (its tutorial runs)
  EXPECT_EQ(status["level"], 1);
  EXPECT_TRUE(status["playerX"].is_number()) << "the hand is in the scene";
  EXPECT_EQ(status["success"], false);
  EXPECT_EQ(status["panels"], nlohmann::json::array({"PanelGame", "Settings"}));

  const int sound = control_named(game.view(), "SoundToggle");
  ASSERT_GE(sound, 0);
  const bool was_on = Ravelio::Main::CORE::DATA->Sound();
  auto& store = engine::prefs(game.engine());
  for (int i = 0; i < 15; ++i) game.frame(1.0f / 60);  // the start's own changes reach the disk first
  store.wait_until_written(store.states_handed_over());
  copies.clear();
  EXPECT_TRUE(game.press(sound));
  game.frame(1.0f / 60);  // a changed setting is handed over at the end of its frame
  EXPECT_EQ(Ravelio::Main::CORE::DATA->Sound(), !was_on);
  store.wait_until_written(store.states_handed_over());
  ASSERT_EQ(copies.size(), 1u) << "one copy for the change";
  EXPECT_EQ(copies[0], read(engine::prefs(game.engine()).path()));
  game.frame(1.0f / 60);
  EXPECT_EQ(copies.size(), 1u) << "no copy without a change";

  // Frames too long are cut: a tab back from the background does not leap ahead.
  const double before = game.engine().time().time;
  game.frame(5.0f);
  EXPECT_NEAR(game.engine().time().time - before, web::WebGame::kMaxFrame, 1e-6);
}

TEST(WebGame, TheAutopilotPlaysALevelThroughItsCamerasToTheSpinWheel) {
  const auto data = testing_support::temp_dir("web-game-pilot");
  engine::log::Capture quiet;
  web::WebGame game(data, RAVELIO_ASSETS_DIR, 1);
  game.resize(390, 844);
  game.set_autopilot(true);
  std::vector<std::string> cameras;
  nlohmann::json status;
  for (int i = 0; i < 60 * 120; ++i) {
    game.frame(1.0f / 60);
    status = nlohmann::json::parse(game.status());
    const std::string camera = status["camera"].is_string() ? status["camera"].get<std::string>() : "none";
    if (cameras.empty() || cameras.back() != camera) cameras.push_back(camera);
    if (status["success"] == true) break;
  }
  EXPECT_EQ(status["success"], true) << status.dump();
  EXPECT_EQ(status["autopilot"], true);
  EXPECT_EQ(cameras, (std::vector<std::string>{"FollowCamera", "FinishCamera"}))
      << "the follow camera until the finish line, then the finish camera";

  game.set_autopilot(false);
  game.frame(1.0f / 60);
  EXPECT_TRUE(game.engine().service<engine::Input>().fingers().empty()) << "its finger is lifted";
  EXPECT_FALSE(game.autopilot());
}

// The page's own path: its autopilot, switched on once, plays on from level to level. Each new scene
// is built by its first frame before the pilot looks at it, so it sees the gates, stone stacks and
// capsules of every level (and not only of the first one).
TEST(WebGame, TheAutopilotSeesTheTrackOfEveryLevelItReaches) {
  const auto data = testing_support::temp_dir("web-game-levels");
  engine::log::Capture quiet;
  web::WebGame game(data, RAVELIO_ASSETS_DIR, 1);
  game.resize(390, 844);
  game.set_autopilot(true);
  std::vector<int> levels;  // each level reached, with what the pilot saw of it once running
  for (int i = 0; i < 60 * 60 * 8 && levels.size() < 3; ++i) {
    game.frame(1.0f / 60);
    const auto status = nlohmann::json::parse(game.status());
    const int state = status["state"];  // 1: the tutorial's run, 2: a run
    if ((state != 1 && state != 2) || (!levels.empty() && levels.back() == status["level"])) continue;
    levels.push_back(status["level"]);  // the run has begun: the pilot has looked at the level
    const auto seen = game.session().autopilot()->Seen();
    SCOPED_TRACE("level " + std::to_string(levels.back()));
    if (levels.back() > 1) {
      EXPECT_GT(seen.gates, 0u);  // the first level, a warm-up, has none
    }
    EXPECT_GT(seen.stacks, 0u);
    EXPECT_GT(seen.capsules, 0u);
  }
  EXPECT_EQ(levels, (std::vector<int>{1, 2, 3}));
}

TEST(WebGame, ARunPlayedInThePageReplaysIdenticallyOnTheCommandLine) {
  const std::filesystem::path root = testing_support::temp_dir("web-game-replay");
  engine::log::Capture quiet;
  web::WebGame game(root / "page", RAVELIO_ASSETS_DIR, 5);
  game.resize(390, 844);
  game.tick();
  // A player's touch and drag, then the autopilot to the wheel's claim and the next level.
  game.pointer(web::PointerKind::Down, 3, 195, 400);
  game.tick();
  for (int i = 1; i <= 10; ++i) {
    game.pointer(web::PointerKind::Move, 3, 195 + 10.0f * float(i), 400);
    game.pointer(web::PointerKind::Move, 9, 10, 10);  // a second finger is no part of the game
    game.tick();
  }
  game.pointer(web::PointerKind::Up, 3, 295, 400);
  game.set_autopilot(true);
  nlohmann::json status;
  for (int i = 0; i < 60 * 150; ++i) {
    game.tick();
    status = nlohmann::json::parse(game.status());
    if (status["level"] == 2) break;
  }
  ASSERT_EQ(status["level"], 2) << status.dump();
  game.set_autopilot(false);
  for (int i = 0; i < 30; ++i) game.tick();  // the next level waits for its touch: not in the run

  const std::string recording = game.recording();
  EXPECT_EQ(
      recording.substr(0, recording.find('\n')),
      R"({"ravelio":"record","version":1,"seed":5,"fps":60,"levels":1,"result":"win","screen":[390,844]})");
  const auto file = root / "run.jsonl";
  std::ofstream(file) << recording;
  std::ostringstream out, err;
  const int code = ravelio::Run({"ravelio", "play", "--json", "--replay", file.string(), "--data-dir",
                                 (root / "cli").string(), "--assets-dir", RAVELIO_ASSETS_DIR},
                                out, err);
  ASSERT_EQ(code, 0) << err.str();
  const auto line = nlohmann::json::parse(out.str());
  EXPECT_EQ(line["money"], status["money"]);
  // The same progress, key for key (the page has gone on to set up the next level, which adds some).
  const auto cli = nlohmann::json::parse(read(root / "cli" / "store.json"));
  const auto page = nlohmann::json::parse(read(root / "page" / "store.json"));
  for (const char* kind : {"ints", "floats"})
    for (const auto& [key, value] : cli[kind].items())
      EXPECT_EQ(page[kind][key], value) << kind << " " << key;
  EXPECT_EQ(cli["ints"]["LastLevel"], 1);
}

}  // namespace
