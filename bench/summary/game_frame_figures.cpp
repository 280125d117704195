// A mid-run frame of the game's densest level (the most components): the tick, and the tick with the
// page's view rebuilt after it. The view is set against the tick it follows; the sum has its own
// goal of 12 us on a native build.
//
// Each frame's tick and view are timed apart, on the same frames, and a round's figure is the
// median frame: a frame that the machine's other work slows down moves neither, and the tick and
// the view see the same conditions (timing them in separate loops let one of them run in a quiet
// moment and the other not). The round with the fastest median frame is printed.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/web/scene_view.hpp"
#include "bench/game_frames.hpp"
#include "figures.hpp"
#include "platform/log.hpp"

using namespace summary;

namespace {

double median(std::vector<double>& v) {
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
  return v[v.size() / 2];
}

RAVELIO_FIGURE(60, "mid-run frame of the densest level") {
  engine::log::Capture quiet;
  const auto data = std::filesystem::temp_directory_path() / "ravelio-summary-frame";
  bench_support::GameFrames game(data, RAVELIO_ASSETS_DIR);
  web::SceneView view(game.engine());
  for (int i = 0; i < 120; ++i) game.tick(), view.build();
  using Clock = std::chrono::steady_clock;
  constexpr int kRounds = 7, kFrames = 300;
  std::vector<double> ticks(kFrames), frames(kFrames);
  double tick = 1e300, frame = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    for (int i = 0; i < kFrames; ++i) {
      const auto t0 = Clock::now();
      game.tick();
      const auto t1 = Clock::now();
      view.build();
      const auto t2 = Clock::now();
      ticks[std::size_t(i)] = std::chrono::duration<double, std::micro>(t1 - t0).count();
      frames[std::size_t(i)] = std::chrono::duration<double, std::micro>(t2 - t0).count();
    }
    const double round_frame = median(frames);
    if (round_frame < frame) frame = round_frame, tick = median(ticks);
  }
  const std::string where = "level " + std::to_string(bench_support::level_number(game.level())) + ", " +
                            std::to_string(game.components()) + " components";
  Result t{tick, 0, "us (tick)", "", 0, where};
  Result f{frame, tick, "us (tick and view)", "of the tick alone", 0,
           "goal: at most 12 us together on a native build"};
  std::filesystem::remove_all(data);
  return {t, f};
}

}  // namespace
