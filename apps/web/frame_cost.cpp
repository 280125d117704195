// ravelio_frame_cost: the cost of a frame of the game in play, built natively and for the browser's
// engine (run by node), so that the two can be compared on the same frames of the same level.
// Prints one line: "frame cost: <microseconds> us over <frames> frames (<build>)".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/game_frames.hpp"
#include "platform/log.hpp"

int main(int argc, char** argv) {
  const char* assets = argc > 1 ? argv[1] : "assets";
  const int frames = argc > 2 ? std::atoi(argv[2]) : 3000;
  const auto data = std::filesystem::temp_directory_path() / "ravelio-frame-cost";
  std::filesystem::remove_all(data);
  engine::log::Capture quiet;  // the tutorial's warnings are not the figure
  bench_support::GameFrames game(data, assets);
  for (int i = 0; i < 120; ++i) game.tick();
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) game.tick();
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
#ifdef __EMSCRIPTEN__
  const char* build = "wasm";
#else
  const char* build = "native";
#endif
  std::printf("frame cost: %.3f us over %d frames (%s)\n", spent.count() / frames, frames, build);
  return 0;
}
