// The frame loop: what a component without frame hooks costs a frame, and how the frame cost per
// object grows with the scene.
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
double frame_ns_per_object(int n) {
  Engine e;
  std::vector<Object*> objects;
  objects.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    Object* o = (i % 20 == 19) ? &objects.back()->create_child("part") : &e.create_object("o");
    o->add_component<Hookless>();
    o->add_component<Hookless>();
    if (i % 10 == 0) o->add_component<Mover>();
    objects.push_back(o);
  }
  e.tick(kFrame);
  const int calls = std::max(3, 2000000 / n);
  return fastest_ns(9, calls, [&] { e.tick(kFrame); }) / n;
}

RAVELIO_FIGURE(20, "frame cost per object") {
  double at_1k = frame_ns_per_object(1000);
  std::vector<Result> out;
  for (int n : {1000, 10000, 100000}) {
    Result r;
    r.value = n == 1000 ? at_1k : frame_ns_per_object(n);
    r.baseline = at_1k;
    r.unit = "ns/object";
    r.baseline_name = "of 1,000";
    r.goal = n == 100000 ? 2.0 : 0;
    r.note = std::to_string(n) + " objects";
    out.push_back(r);
  }
  return out;
}
}  // namespace
