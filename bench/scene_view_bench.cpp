// Rebuilding the browser's view of a scene of N drawn objects (meshes, lines, world texts and an
// overlay interface): the cost per build and per object, and allocations per build once warm.
#include <benchmark/benchmark.h>

#include <string>

#include "alloc_counter.hpp"
#include "apps/web/scene_view.hpp"
#include "platform/camera.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

namespace {
using namespace engine;

void build_scene(Engine& e, int n) {
  Object& cam = e.create_object("Main Camera");
  cam.set_tag("MainCamera");
  cam.add_component<Camera>();
  auto material = std::make_shared<Material>();
  const char* meshes[] = {"Cube", "Cylinder", "Sphere", "Hand_1"};
  for (int i = 0; i < n; ++i) {
    Object& o = e.create_object("Piece");
    o.set_position({float(i % 7), 0, float(i)});
    o.add_component<MeshRenderer>(meshes[i % 4]).set_shared_material(material);
    if (i % 10 == 0) o.create_child("Value").add_component<Text>("x" + std::to_string(i));
    if (i % 25 == 0) o.add_component<LineRenderer>().set_positions({{0, 0, 0}, {0, 0, 3}, {0, 0, 6}});
  }
  Object& canvas = e.create_object("Canvas");
  canvas.add_component<RectTransform>();
  canvas.add_component<Canvas>();
  for (int i = 0; i < 30; ++i) {
    Object& o = create_ui_object(canvas, "Element", {100, 50});
    o.add_component<Image>("panel");
    if (i % 3 == 0) o.add_component<Button>();
    create_ui_object(o, "Label", {100, 50}).add_component<Text>("Label");
  }
  e.tick(0.02f);
}

void BM_SceneViewBuild(benchmark::State& state) {
  Engine e;
  const int n = int(state.range(0));
  build_scene(e, n);
  web::SceneView view(e);
  view.build();
  view.build();
  const std::size_t before = bench_support::allocations();
  for (auto _ : state) view.build();
  state.counters["allocs_per_build"] =
      double(bench_support::allocations() - before) / double(state.iterations());
  state.counters["ns_per_object"] = benchmark::Counter(
      double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SceneViewBuild)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
