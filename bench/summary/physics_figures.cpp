// Overlapping trigger pairs: one moving body whose trigger overlaps 1,000 sensor volumes for the
// whole run, against a plain loop that tests the same boxes and lists the overlaps.
#include <algorithm>
#include <vector>

#include "figures.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"

using namespace engine;
using namespace summary;

namespace {
constexpr int kSensors = 1000;
constexpr float kStep = 1.0f / 60;

struct Box {
  Vec3 lo, hi;
};

RAVELIO_FIGURE(30, "overlapping trigger pair, per step") {
  Engine e;
  Physics& physics = Physics::of(e);
  std::vector<Box> boxes;
  for (int i = 0; i < kSensors; ++i) {
    Object& o = e.create_object("sensor");
    Vec3 at{static_cast<float>(i % 10) - 4.5f, static_cast<float>((i / 10) % 10) - 4.5f,
            static_cast<float>(i / 100) - 4.5f};
    o.set_position(at);
    o.add_component<BoxCollider>(Vec3{0.5f, 0.5f, 0.5f}).set_trigger(true);
    boxes.push_back({at - Vec3{0.25f, 0.25f, 0.25f}, at + Vec3{0.25f, 0.25f, 0.25f}});
  }
  Object& body = e.create_object("body");
  body.add_component<Rigidbody>().set_kinematic(true);
  body.add_component<BoxCollider>(Vec3{12, 12, 12}).set_trigger(true);
  float x = 0, dx = 0.01f;
  auto move = [&] {
    x += dx;
    if (x > 0.5f || x < -0.5f) dx = -dx;
    body.set_position({x, 0, 0});
  };
  for (int i = 0; i < 10; ++i) {
    move();
    physics.physics_step(kStep);
  }
  const double pairs = static_cast<double>(physics.pair_count());

  // The plain loop: the body's box against every sensor box, overlaps listed and matched against
  // the last step's list.
  std::vector<int> previous, current;
  std::size_t stays = 0;
  auto [step, naive] = fastest_pair_ns(
      25, 40,
      [&] {
        move();
        physics.physics_step(kStep);
      },
      [&] {
        move();
        Vec3 lo{x - 6, -6, -6}, hi{x + 6, 6, 6};
        current.clear();
        for (int i = 0; i < kSensors; ++i) {
          const Box& b = boxes[static_cast<std::size_t>(i)];
          if (b.lo.x <= hi.x && b.hi.x >= lo.x && b.lo.y <= hi.y && b.hi.y >= lo.y && b.lo.z <= hi.z &&
              b.hi.z >= lo.z)
            current.push_back(i);
        }
        stays += static_cast<std::size_t>(std::count_if(current.begin(), current.end(), [&](int i) {
          return std::binary_search(previous.begin(), previous.end(), i);
        }));
        std::swap(previous, current);
      });
  keep(stays);
  Result r;
  r.value = step / pairs;
  r.baseline = naive / kSensors;
  r.unit = "ns/pair";
  r.baseline_name = "of a plain loop";
  r.note = "goal <= 25 ns";
  return {r};
}
}  // namespace
