// A mid-run frame of the game's densest level (the most components): the tick, and the tick with the
// page's view rebuilt after it. The view is set against the tick it follows; the sum has its own
// goal of 12 us on a native build.
#include <filesystem>
#include <string>

#include "apps/web/scene_view.hpp"
#include "bench/game_frames.hpp"
#include "figures.hpp"
#include "platform/log.hpp"

using namespace summary;

namespace {

RAVELIO_FIGURE(60, "mid-run frame of the densest level") {
  engine::log::Capture quiet;
  const auto data = std::filesystem::temp_directory_path() / "ravelio-summary-frame";
  bench_support::GameFrames game(data, RAVELIO_ASSETS_DIR);
  web::SceneView view(game.engine());
  for (int i = 0; i < 120; ++i) game.tick(), view.build();
  const double tick = fastest_ns(7, 200, [&] { game.tick(); }) / 1000;
  const double frame = fastest_ns(7, 200, [&] {
                         game.tick();
                         view.build();
                       }) /
                       1000;
  const std::string where = "level " + std::to_string(bench_support::level_number(game.level())) + ", " +
                            std::to_string(game.components()) + " components";
  Result t{tick, 0, "us (tick)", "", 0, where};
  Result f{frame, tick, "us (tick and view)", "of the tick alone", 0,
           "goal: at most 12 us together on a native build"};
  std::filesystem::remove_all(data);
  return {t, f};
}

}  // namespace
