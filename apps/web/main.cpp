// The browser build's entry: binds the game (WebGame) to the page. The page owns the frame loop
// (requestAnimationFrame) and calls tick() once per 1/60 s of play, then buildView(); it reads the view as a
// Float32Array over wasm memory (no copy), the texts and names as strings, and sends pointer events and
// control presses back. The key-value store lives in /data, which the page fills from and mirrors to
// localStorage.
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <exception>
#include <nlohmann/json.hpp>
#include <memory>
#include <string>

#include "apps/web/web_game.hpp"
#include "editing/level_document.hpp"
#include "editing/level_palette.hpp"
#include "editing/level_score.hpp"
#include "platform/prefs.hpp"

// The JavaScript bodies below are not C++.
// clang-format off
// Hands a freshly written store file to the page, which keeps a copy in localStorage.
EM_JS(void, ravelio_store_written, (const char* path, const char* text), {
  if (Module.onStoreWritten) Module.onStoreWritten(UTF8ToString(path), UTF8ToString(text));
});

// Prints a log entry in the page's console (0 info, 1 warning, 2 error).
EM_JS(void, ravelio_log, (int level, const char* text), {
  const message = "ravelio: " + UTF8ToString(text);
  if (Module.onLog) Module.onLog(level, message);
  else [console.info, console.warn, console.error][level](message);
});

// Asks the page to show rewarded ad `id`; the page answers with adFinished(id, earned). A page
// that cannot show one answers at once that nothing was earned.
EM_JS(void, ravelio_show_ad, (int id), {
  if (Module.onShowAd) Module.onShowAd(id);
  else Module.adFinished(id, false);
});

// clang-format on

namespace {

std::unique_ptr<web::WebGame> game;

void forward_log() {
  for (const auto& entry : game->log_entries())
    ravelio_log(static_cast<int>(entry.level), entry.text.c_str());
  game->clear_log();
}

void start(double seed) {
  game = std::make_unique<web::WebGame>("/data", "/assets", static_cast<std::uint64_t>(seed));
  auto& store = engine::prefs(game->engine());
  const std::string path = store.path().string();
  store.on_written = [path](const std::string& text) { ravelio_store_written(path.c_str(), text.c_str()); };
  game->use_page_ads([](int id) { ravelio_show_ad(id); });
  forward_log();
}

void frame(float dt, int steps) {
  // The engine catches what the game's hooks throw; anything else is logged and the next frame runs.
  try {
    game->frame(dt, steps);
  } catch (const std::exception& e) {
    engine::log::error(std::string("frame failed: ") + e.what());
  }
  forward_log();
}

// One frame of 1/60 s without a new view (the page's fixed-step loop runs several per drawn frame).
void tick() {
  try {
    game->tick();
  } catch (const std::exception& e) {
    engine::log::error(std::string("frame failed: ") + e.what());
  }
  forward_log();
}

void build_view() { game->build_view(); }
std::string recording() { return game->recording(); }

emscripten::val view() {
  const auto& data = game->view().data();
  return emscripten::val(emscripten::typed_memory_view(data.size(), data.data()));
}

std::string texts() { return game->view().texts(); }
int texts_version() { return static_cast<int>(game->view().texts_version()); }
std::string names() { return game->view().names(); }
int names_version() { return static_cast<int>(game->view().names_version()); }
bool press(int index) {
  const bool pressed = game->press(index);
  forward_log();
  return pressed;
}
void pointer(int kind, int id, float x, float y) {
  game->pointer(static_cast<web::PointerKind>(kind), id, x, y);
}
void resize(int width, int height) { game->resize(width, height); }
void autopilot(bool on) { game->set_autopilot(on); }
std::string status() { return game->status(); }
std::string layout() { return web::WebGame::Layout(); }
float progress() { return game->progress(); }
int game_state() { return game->game_state(); }
void give_up() { game->give_up(); }
void ad_finished(int id, bool earned) { game->ad_finished(id, earned); }

// ---- the level editor (docs/editor_api.md): every answer is a JSON text ----------------------------

/// Runs an editor service; what it throws becomes {"ok":false,"faults":[...]} naming the problem.
template <class F>
std::string editor_call(F&& f) {
  std::string answer;
  try {
    answer = f();
  } catch (const std::exception& e) {
    nlohmann::ordered_json fault = {{"record", -1}, {"field", ""}, {"message", e.what()}, {"text", e.what()}};
    answer = nlohmann::ordered_json{{"ok", false}, {"faults", nlohmann::ordered_json::array({fault})}}.dump(
        -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  }
  forward_log();
  return answer;
}

std::string editor_palette() {
  return editor_call([] { return Ravelio::Editing::PaletteJson(game->workbench()); });
}
std::string editor_check(std::string text) {
  return editor_call([&] { return Ravelio::Editing::CheckJson(game->workbench(), text); });
}
std::string editor_save(std::string text) {
  return editor_call([&] { return Ravelio::Editing::SaveJson(game->workbench(), text); });
}
std::string editor_score(std::string text, double seed) {
  return editor_call([&] {
    return Ravelio::Editing::ScoreJson(game->workbench(), text, static_cast<std::uint64_t>(seed));
  });
}
std::string editor_play(std::string text, double fromZ, bool autopilot) {
  return editor_call([&] {
    const auto faults = game->play_level(text, static_cast<float>(fromZ), autopilot);
    return nlohmann::ordered_json{{"ok", faults.empty()}, {"faults", Ravelio::Editing::FaultsJson(faults)}}.dump(
        -1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  });
}
std::string editor_stop() {
  return editor_call([] {
    game->stop_play();
    return std::string(R"({"ok":true})");
  });
}

}  // namespace

EMSCRIPTEN_BINDINGS(ravelio) {
  emscripten::function("start", &start);
  emscripten::function("frame", &frame);
  emscripten::function("tick", &tick);
  emscripten::function("buildView", &build_view);
  emscripten::function("recording", &recording);
  emscripten::function("view", &view);
  emscripten::function("texts", &texts);
  emscripten::function("textsVersion", &texts_version);
  emscripten::function("names", &names);
  emscripten::function("namesVersion", &names_version);
  emscripten::function("press", &press);
  emscripten::function("pointer", &pointer);
  emscripten::function("resize", &resize);
  emscripten::function("autopilot", &autopilot);
  emscripten::function("status", &status);
  emscripten::function("layout", &layout);
  emscripten::function("progress", &progress);
  emscripten::function("gameState", &game_state);
  emscripten::function("giveUp", &give_up);
  emscripten::function("adFinished", &ad_finished);
  emscripten::function("editorPalette", &editor_palette);
  emscripten::function("editorCheck", &editor_check);
  emscripten::function("editorSave", &editor_save);
  emscripten::function("editorScore", &editor_score);
  emscripten::function("editorPlay", &editor_play);
  emscripten::function("editorStop", &editor_stop);
}
