// The frame loop: what a component without frame hooks costs a frame, and how the frame cost per
// object grows with the scene.
#include <algorithm>
#include <memory>
#include <vector>

#include "figures.hpp"
#include "platform/engine.hpp"

using namespace engine;
using namespace summary;

namespace {
constexpr float kFrame = 1.0f / 60;

class Hookless : public Component {
  ENGINE_COMPONENT(Hookless)
 public:
  float value = 0;
};

class Updating : public Component {
  ENGINE_COMPONENT(Updating)
 public:
  float value = 0;
  void on_update() override { value += 1; }
};

class Mover : public Component {
  ENGINE_COMPONENT(Mover)
 public:
  void on_update() override {
    Vec3 p = object().local_position();
    p.z += 0.01f;
    object().set_local_position(p);
  }
};

template <class C>
double tick_ns_per_component(int n) {
  Engine e;
  for (int i = 0; i < n / 10; ++i) {
    Object& o = e.create_object("o");
    for (int k = 0; k < 10; ++k) o.add_component<C>();
  }
  e.tick(kFrame);
  Engine empty;
  empty.tick(kFrame);
  double full = fastest_ns(15, 50, [&] { e.tick(kFrame); });
  double none = fastest_ns(15, 50, [&] { empty.tick(kFrame); });
  return (full - none) / n;
}

RAVELIO_FIGURE(10, "hookless component, per frame") {
  const int n = 10000;
  Result r;
  r.value = tick_ns_per_component<Hookless>(n);
  r.baseline = tick_ns_per_component<Updating>(n);
  r.unit = "ns";
  r.baseline_name = "of one with an update hook";
  return {r};
}

// A scene of `n` objects like a level's: every object has two components without frame hooks (a
// volume, a renderer and such), one in ten a mover that changes its placement each frame, one in
// twenty a child.
std::unique_ptr<Engine> level_like_scene(int n) {
  auto e = std::make_unique<Engine>();
  std::vector<Object*> objects;
  objects.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    Object* o = (i % 20 == 19) ? &objects.back()->create_child("part") : &e->create_object("o");
    o->add_component<Hookless>();
    o->add_component<Hookless>();
    if (i % 10 == 0) o->add_component<Mover>();
    objects.push_back(o);
  }
  e->tick(kFrame);
  return e;
}

RAVELIO_FIGURE(20, "frame cost per object") {
  // The scenes are measured in turns, so that a load that comes and goes weighs on each alike.
  const std::vector<int> sizes{1000, 10000, 100000};
  std::vector<std::unique_ptr<Engine>> scenes;
  for (int n : sizes) scenes.push_back(level_like_scene(n));
  std::vector<double> best(sizes.size(), 1e300);
  for (int r = 0; r < 9; ++r)
    for (std::size_t k = 0; k < sizes.size(); ++k) {
      Engine& e = *scenes[k];
      const int calls = std::max(3, 2000000 / sizes[k]);
      best[k] = std::min(best[k], fastest_ns(1, calls, [&] { e.tick(kFrame); }) / sizes[k]);
    }
  std::vector<Result> out;
  for (std::size_t k = 0; k < sizes.size(); ++k) {
    Result r;
    r.value = best[k];
    r.baseline = best[0];
    r.unit = "ns/object";
    r.baseline_name = "of 1,000";
    r.goal = sizes[k] == 100000 ? 2.0 : 0;
    r.note = std::to_string(sizes[k]) + " objects";
    out.push_back(r);
  }
  return out;
}
}  // namespace
