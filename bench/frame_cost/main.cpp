// ravelio_frame_cost: the cost of a frame of the game in play, built natively and for the browser's
// engine (run by node), so that the two can be compared on the same frames of the same level (the
// densest bundled level mid-run, see bench/game_frames.hpp; levels numbered from 1). Prints the engine's frame and the
// view's rebuild apart, in microseconds per frame (the better of three rounds), and the rebuild of
// the view of a scene of 1000 drawn objects (a heavier load of the same code):
//   frame cost: <engine> us engine + <view> us view = <sum> us over <frames> frames of level <n>, ...
//   view of 1000 objects: <view> us per build (<build>)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "apps/web/scene_view.hpp"
#include "bench/game_frames.hpp"
#include "bench/view_scene.hpp"
#include "platform/log.hpp"

int main(int argc, char** argv) {
  const char* assets = argc > 1 ? argv[1] : "assets";
  const int frames = std::max(argc > 2 ? std::atoi(argv[2]) : 1000, 1);
  const auto data = std::filesystem::temp_directory_path() / "ravelio-frame-cost";
  std::filesystem::remove_all(data);
  engine::log::Capture quiet;  // the tutorial's warnings are not the figure
  bench_support::GameFrames game(data, assets);
  web::SceneView view(game.engine());
  view.build();
  // Timed as whole runs, not per frame: reading the clock costs as much as a frame in the browser.
  using Clock = std::chrono::steady_clock;
  using Micros = std::chrono::duration<double, std::micro>;
  double ticking = 1e300, viewing = 1e300;
  for (int round = 0; round < 3; ++round) {
    auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) game.tick();
    const Micros tick = Clock::now() - t0;
    t0 = Clock::now();
    for (int i = 0; i < frames; ++i) {
      game.tick();
      view.build();
    }
    const Micros both = Clock::now() - t0;
    ticking = std::min(ticking, tick.count());
    viewing = std::min(viewing, std::max(both.count() - tick.count(), 0.0));
  }
#ifdef __EMSCRIPTEN__
  const char* build = "wasm";
#else
  const char* build = "native";
#endif
  std::printf("frame cost: %.3f us engine + %.3f us view = %.3f us over %d frames of level %d, %zu objects, %zu "
              "components (%s)\n",
              ticking / frames, viewing / frames, (ticking + viewing) / frames, frames,
              bench_support::level_number(game.level()), game.objects(), game.components(), build);

  engine::Engine crowd;
  bench_support::build_view_scene(crowd, 1000);
  web::SceneView crowd_view(crowd);
  crowd_view.build();
  const int builds = std::max(frames / 20, 10);
  const auto t0 = Clock::now();
  for (int i = 0; i < builds; ++i) crowd_view.build();
  const Micros building = Clock::now() - t0;
  std::printf("view of 1000 objects: %.2f us per build (%s)\n", building.count() / builds, build);
  return 0;
}
