/*
 * Plays the game without a person and measures what a player model earns and wins. MakeModels
 * pairs ways of steering with ways of spending; one such model goes into a RunSpec, and PlayRun
 * ticks an engine with an Autopilot acting as the player, returning its Attempts for AttemptJson
 * to write out. The game is observed through shared state: the CORE globals, the hand and finish
 * area instances, and the shop's buttons. What happened in a frame is worked out by comparing that
 * state before and after a tick, so the order of reads around the tick matters.
 */
#include "balance/balance_run.hpp"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "content/game_flow.hpp"
#include "content/game_scene.hpp"
#include "content/play_test_level.hpp"
#include "core/core.hpp"
#include "core/game_data.hpp"
#include "core/level_manager.hpp"
#include "finish/finish_slot_multiplier.hpp"
#include "platform/engine.hpp"
#include "platform/json_parse.hpp"
#include "platform/log.hpp"
#include "platform/prefs.hpp"
#include "platform/ui.hpp"
#include "player/player_controller_sm.hpp"
#include "progression/upgrade_button.hpp"

namespace ravelio::balance {

using Ravelio::Content::PilotAction;
using Ravelio::Content::PilotStyle;
using Ravelio::Main::CORE;
using Ravelio::Main::GameStates;

namespace {

constexpr double kSecondsAroundALevel = 120;  // from the scene load to the start, and after the end
constexpr float kFinishLineAhead = 2;         // the finish line stands this far before the area

bool Running(GameStates s) { return s == GameStates::Tutorial || s == GameStates::OnGame; }

// The three lists run in parallel, one entry per upgrade button; nextPrice stays 0 when no button
// shows a price above zero.
struct Shop {
  std::vector<std::string> names;
  std::vector<int> levels;
  std::vector<bool> maxed;
  int nextPrice = 0;
};

Shop ReadShop(engine::Engine& e) {
  Shop shop;
  // The shop's buttons, also while the shop is hidden (during the run, and in the tutorial level).
  auto* flow = e.find_first<Ravelio::Content::GameFlow>();
  if (!flow || !flow->shop) return shop;
  for (auto* b : flow->shop->get_components_in_children<Ravelio::Tools::UpgradeSystem::UpgradeButton>(true)) {
    shop.names.push_back(b->UpgradeData ? b->UpgradeData->UpgradeName : "");
    shop.levels.push_back(b->Level());
    // The area's own flag is asked, not its state in the hierarchy, because a hidden shop would
    // make a maxed upgrade look open.
    const bool maxed = b->maxArea && b->maxArea->active_self();
    shop.maxed.push_back(maxed);
    // Skipped only after the three pushes, so the lists keep equal lengths.
    if (maxed || !b->moneyText) continue;
    const int price = static_cast<int>(std::strtol(b->moneyText->text().c_str(), nullptr, 10));
    // Text without a leading number parses as 0 and is passed over. Prices 120 and 80 give 80.
    if (price > 0 && (shop.nextPrice == 0 || price < shop.nextPrice)) shop.nextPrice = price;
  }
  return shop;
}

int Sum(const std::vector<int>& v) {
  int s = 0;
  for (int x : v) s += x;
  return s;
}

}  // namespace

// Crosses the two lists with the economies outermost: strong and none with buy-claim and
// nobuy-claim give strong, none, strong/nobuy, none/nobuy. An empty list on either side gives no
// models.
std::vector<Model> MakeModels(const std::vector<std::string>& steerings, const std::vector<std::string>& economies) {
  using Steering = PilotStyle::Steering;
  std::vector<Model> base;
  for (const auto& s : steerings) {
    if (s == "strong") {
      base.push_back({"strong", {Steering::Best}});
    } else if (s == "none") {
      base.push_back({"none", {Steering::None}});
    } else if (s == "lanes") {
      for (int i = -6; i <= 6; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "lane%+.1f", i * 0.5);
        // The sign flag would print the middle lane as "lane+0.0".
        if (i == 0) std::snprintf(name, sizeof name, "lane0.0");
        base.push_back({name, {Steering::Lane, static_cast<float>(i) * 0.5f}});
      }
    } else if (s == "random") {
      base.push_back({"random", {Steering::Random}});
    } else if (s == "late") {
      base.push_back({"late", {Steering::Late}});
    } else if (s == "seeker") {
      base.push_back({"seeker", {Steering::Seek}});
    } else {
      throw std::invalid_argument("unknown model '" + s + "' (strong, none, lanes, random, late, seeker)");
    }
  }
  std::vector<Model> models;
  for (const auto& economy : economies) {
    bool buys = true, claims = true;
    std::string suffix;
    if (economy == "buy-claim") {
    } else if (economy == "nobuy-claim") {
      buys = false, suffix = "/nobuy";
    } else if (economy == "buy-refuse") {
      claims = false, suffix = "/refuse";
    } else if (economy == "nobuy-refuse") {
      buys = claims = false, suffix = "/nobuy/refuse";
    } else {
      throw std::invalid_argument("unknown economy '" + economy +
                                  "' (buy-claim, nobuy-claim, buy-refuse, nobuy-refuse)");
    }
    for (Model m : base) {
      m.name += suffix;
      m.style.buys = buys;
      m.style.claims = claims;
      models.push_back(std::move(m));
    }
  }
  return models;
}

// The outer loop makes one attempt per pass, the inner one a frame per pass. An attempt closes
// when the level manager is replaced, which is how a scene reload shows itself. spec.fps must be
// above zero, as it divides.
std::vector<Attempt> PlayRun(const RunSpec& spec) {
  // Declared before the engine, so it is destroyed after it and still catches messages from the
  // engine's teardown.
  engine::log::Capture log;  // the game's own messages stay out of the tool's output
  engine::Engine e({spec.data_dir, spec.assets_dir, spec.seed});
  if (spec.level)
    Ravelio::Content::RegisterPlayTest(e, spec.level);
  else
    Ravelio::Content::RegisterGame(e);
  Ravelio::Content::Autopilot pilot(spec.seed, spec.model.style);
  const float dt = 1.0f / static_cast<float>(spec.fps);
  // Limits are counted in frames, not wall time: 120 seconds at 60 fps is 7200 frames.
  const auto playCap = static_cast<long long>(spec.maxSeconds * spec.fps);
  const auto aroundCap = static_cast<long long>(kSecondsAroundALevel * spec.fps);
  std::vector<PilotAction> actions;
  std::vector<Attempt> attempts;

  e.load_scene_now(Ravelio::Content::kGameScene);
  int tries = 0, lastLevel = 0;
  for (;;) {
    e.tick(dt);  // the first frame builds the level
    log.clear();
    if (!CORE::LEVELMANAGER || !CORE::DATA) throw std::runtime_error("the game scene did not start");
    // Kept for comparing addresses only; it must not be dereferenced once a new scene may have
    // replaced the manager.
    const engine::Component* scene = CORE::LEVELMANAGER.get();
    Attempt a;
    a.model = spec.model.name;
    a.seed = spec.seed;
    a.level = CORE::LEVELMANAGER->currentLevel + 1;
    if (a.level > spec.levels) break;
    // Scenes loading levels 3, 3, 4 get attempt numbers 1, 2, 1.
    tries = a.level == lastLevel ? tries + 1 : 1;
    lastLevel = a.level;
    a.attempt = tries;
    // The shop hides when the level starts: it is read in the last frame before.
    Shop shop = ReadShop(e);
    // The baseline for purchases: upgrade levels summing to 5 here and 7 at the start mean 2
    // bought.
    const std::vector<int> levelsAtLoad = shop.levels;

    bool started = false, ended = false, stopped = false;
    long long startFrame = 0, endFrame = 0;
    int money = CORE::DATA->Money(), endPurse = 0;
    for (long long frame = 1;; ++frame) {
      actions.clear();
      pilot.Decide(e, actions);
      for (const auto& act : actions) Ravelio::Content::Apply(e, act);
      const GameStates before = CORE::DATA->GameState();
      // Read after the clicks are applied, so a purchase made in this frame is included, and
      // before the tick that may start the level and hide the shop.
      if (before == GameStates::PreGame) shop = ReadShop(e);
      // The forced loss is not recorded here; the state check after the tick picks it up like any
      // other end.
      if (started && !ended && Running(before) && frame - startFrame >= playCap) CORE::LEVELMANAGER->GameOver();
      // A level lost too often: the retry button then plays the next one.
      if (ended && !a.won && tries >= spec.maxAttempts && !a.skipped) {
        // Set first so that the stored level is written once per attempt. Levels are stored from
        // 0, so after losing level 4 (index 3) the value 4 stands for level 5.
        a.skipped = true;
        CORE::DATA->LastLevel(a.level);
      }
      e.tick(dt);
      log.clear();
      // Checked before the new scene's state is read, which would otherwise be booked to the old
      // attempt.
      if (CORE::LEVELMANAGER.get() != scene) {  // the next scene came
        if (ended && CORE::DATA) a.wheel = CORE::DATA->Money() - endPurse;
        break;
      }
      auto& data = *CORE::DATA;
      const GameStates state = data.GameState();
      if (!started && Running(state)) {
        started = true;
        startFrame = frame;
        a.upgradeNames = shop.names;
        a.upgrades = shop.levels;
        a.maxed = shop.maxed;
        a.nextPrice = shop.nextPrice;
        a.purchases = Sum(shop.levels) - Sum(levelsAtLoad);
        a.purse = data.Money();
        // The purse at the start becomes the base, so spending in the shop never shows up as
        // negative earnings.
        money = a.purse;
      }
      if (started && !ended) {
        const int delta = data.Money() - money;
        money = data.Money();
        auto* hand = Ravelio::PlayerController::PlayerControllerSM::instance.get();
        const bool nowStopped = hand && hand->CurrentStateName() == "Stop";
        auto* area = Ravelio::FinishSlotMultiplier::instance.get();
        const bool behindLine =
            hand && area && hand->object().position().z >= area->object().position().z - kFinishLineAhead;
        if (delta != 0) {
          // Only the first stopped frame counts as finish pay; a change in a later stopped frame
          // is sorted by the hand's position. With the area at z 100, behind the line begins at z
          // 98.
          if (nowStopped && !stopped)
            a.finishPay += delta;
          else if (behindLine)
            a.capsules += delta;
          else
            a.pickups += delta;
        }
        stopped = nowStopped;
        // Comes after the money split so that the last frame's earnings are still counted.
        if (!Running(state)) {
          ended = true;
          endFrame = frame;
          a.seconds = static_cast<double>(frame - startFrame) / spec.fps;
          a.won = state == GameStates::Win;
          auto* flow = e.find_first<Ravelio::Content::GameFlow>();
          a.finishRow = flow && flow->finishRow > 0 ? flow->finishRow : 0;
          // The base for the wheel: what the purse holds above this when the next scene appears.
          endPurse = data.Money();
          if (hand) a.power = hand->power, a.fireRate = hand->fireRate, a.fireRange = hand->fireRange;
          if (spec.level) break;  // one attempt: what comes after the end is no part of it
        }
      }
      // A running level counts as no wait, since playCap bounds it; the waits before the start and
      // after the end each have the full limit.
      const long long waited = ended ? frame - endFrame : started ? 0 : frame;
      if (waited > aroundCap)
        throw std::runtime_error("level " + std::to_string(a.level) + " did not go on to its next scene");
    }
    attempts.push_back(std::move(a));
    if (spec.level) break;
  }
  return attempts;
}

// The ordered type keeps the keys in the order written here. The total is not stored; it is the
// sum of capsules, finishPay, pickups and wheel.
nlohmann::ordered_json AttemptJson(const Attempt& a) {
  nlohmann::ordered_json j;
  j["model"] = a.model;
  j["seed"] = a.seed;
  j["level"] = a.level;
  j["attempt"] = a.attempt;
  j["won"] = a.won;
  j["skipped"] = a.skipped;
  j["finishRow"] = a.finishRow;
  j["capsules"] = a.capsules;
  j["finishPay"] = a.finishPay;
  j["pickups"] = a.pickups;
  j["wheel"] = a.wheel;
  j["purse"] = a.purse;
  j["nextPrice"] = a.nextPrice;
  j["purchases"] = a.purchases;
  j["upgradeNames"] = a.upgradeNames;
  j["upgrades"] = a.upgrades;
  j["maxed"] = a.maxed;
  j["seconds"] = a.seconds;
  j["power"] = a.power;
  j["fireRate"] = a.fireRate;
  j["fireRange"] = a.fireRange;
  return j;
}

}  // namespace ravelio::balance
