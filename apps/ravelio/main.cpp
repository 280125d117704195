// The command-line game. Until the game scene exists it runs the engine's self-check.
#include <cstdio>
#include <cstring>

#include "platform/engine.hpp"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      std::puts("usage: ravelio [--help]\n  Runs the engine self-check (the game scene comes next).");
      return 0;
    }
    std::fprintf(stderr, "ravelio: unknown argument '%s' (try --help)\n", argv[i]);
    return 2;
  }
  engine::Engine e;
  auto& o = e.create_object("SelfCheck");
  for (int i = 0; i < 60; ++i) e.tick(1.0f / 60);
  std::printf("engine self-check: %d frames, object '%s' alive\n", static_cast<int>(e.time().frame_count),
              o.name().c_str());
  return 0;
}
