/*
 * Checks a level, then plays it twice with the same seed, once per steering model, and reports
 * both results as JSON. The text is parsed once and the level shared by both attempts, while each
 * Attempt has its own scratch data folder and StaticsScope. An exception in either attempt turns
 * the whole answer into a single fault.
 */
#include "editing/level_score.hpp"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "balance/balance_run.hpp"
#include "editing/game_statics.hpp"
#include "editing/level_document.hpp"
#include "editing/workbench.hpp"
#include "level/level_data.hpp"
#include "platform/scratch_folder.hpp"

namespace Ravelio::Editing {

namespace {
using Json = nlohmann::ordered_json;

Json Attempt(const std::string& steering, const std::filesystem::path& assets, std::uint64_t seed,
             const std::shared_ptr<Tools::LevelEditor::LevelData>& level) {
  const auto models = ravelio::balance::MakeModels({steering}, {"buy-claim"});
  engine::ScratchFolder data("ravelio-score-");
  ravelio::balance::RunSpec spec;
  spec.model = models.front();
  spec.seed = seed;
  spec.assets_dir = assets;
  spec.data_dir = data.path();
  spec.level = level;
  // Starts empty, so the caller's engine stays current until the run makes its own; the scope then
  // puts the caller's back, also when the run throws.
  GameStatics own;
  StaticsScope scope(own);
  const auto attempts = ravelio::balance::PlayRun(spec);
  // ScoreJson catches this and reports it as a fault of the whole file, record -1.
  if (attempts.empty()) throw std::runtime_error("the level did not start");
  const auto& a = attempts.front();
  return {{"finishRow", a.finishRow}, {"won", a.won}, {"seconds", a.seconds}};
}
}  // namespace

std::string ScoreJson(Workbench& workbench, std::string_view text, std::uint64_t seed) {
  const auto faults = workbench.Check(text, kEditorLevelName);
  Json out;
  if (!faults.empty()) {
    out = {{"ok", false}, {"faults", FaultsJson(faults)}};
  } else {
    const auto level = Tools::LevelEditor::read_level_data(text, kEditorLevelName);
    const std::filesystem::path assets = workbench.engine().resources().assets_dir();
    try {
      out["strong"] = Attempt("strong", assets, seed, level);
      out["none"] = Attempt("none", assets, seed, level);
      // Rebuilt so that ok comes first, as ordered_json keeps insertion order; the right side
      // copies both results before out is overwritten.
      out = {{"ok", true}, {"strong", out["strong"]}, {"none", out["none"]}};
    } catch (const std::exception& e) {
      out = {{"ok", false},
             {"faults", Json::array({{{"record", -1}, {"field", ""}, {"message", e.what()},
                                      {"text", std::string(kEditorLevelName) + ": " + e.what()}}})}};
    }
  }
  return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace Ravelio::Editing
