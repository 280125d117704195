// Physics figures: one step of a level laid out along a straight track (one moving body, the rest
// static, some static volumes overlapping each other), and ray casts along the track.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/tags.hpp"
#include "platform/engine.hpp"
#include "platform/physics.hpp"

namespace {

using engine::BoxCollider;
using engine::CapsuleCollider;
using engine::Engine;
using engine::Object;
using engine::Physics;
using engine::Rigidbody;
using engine::SphereCollider;
using engine::Vec3;

/// A level of about `volumes` volumes along +z: gates (a trigger with an overlapping hit box below
/// it), coins, obstacles, stations, a ground strip and two side walls; and the hand, a kinematic
/// body with a trigger sphere.
struct Level {
  Engine engine;
  Physics& physics = Physics::of(engine);
  Object* hand = nullptr;
  float length = 0;

  explicit Level(int volumes) {
    const float spacing = 0.8f;
    int made = 0;
    auto add = [&](const std::string& name, Vec3 at) -> Object& {
      Object& o = engine.create_object(name);
      o.set_position(at);
      return o;
    };
    Object& ground = add("ground", {0, -0.5f, volumes * spacing * 0.5f});
    ground.add_component<BoxCollider>(Vec3{8, 1, volumes * spacing + 20});
    Object& left = add("wall-l", {-4, 1, volumes * spacing * 0.5f});
    left.add_component<BoxCollider>(Vec3{0.2f, 2, volumes * spacing + 20});
    Object& right = add("wall-r", {4, 1, volumes * spacing * 0.5f});
    right.add_component<BoxCollider>(Vec3{0.2f, 2, volumes * spacing + 20});
    made = 3;
    for (int i = 0; made < volumes - 1; ++i) {
      float z = 5 + i * spacing;
      float x = static_cast<float>((i * 7) % 5) - 2;
      switch (i % 8) {
        case 0: {  // a gate: trigger volume and an overlapping hit volume two levels below
          Object& gate = add("gate", {x, 1, z});
          gate.add_component<BoxCollider>(Vec3{2, 2, 0.3f}).set_trigger(true);
          Object& hit = gate.create_child("visual").create_child("hit");
          hit.add_component<BoxCollider>(Vec3{1.8f, 1.8f, 0.2f}).set_trigger(true);
          hit.set_tag(Ravelio::Main::Tags::kMultiplier);
          made += 2;
          break;
        }
        case 1:
        case 4: {
          Object& coin = add("coin", {x, 0.5f, z});
          coin.add_component<SphereCollider>(0.3f).set_trigger(true);
          ++made;
          break;
        }
        case 2: {
          Object& saw = add("obstacle", {x, 0.5f, z});
          saw.add_component<CapsuleCollider>(0.3f, 2.0f, 0).set_trigger(true);
          saw.set_tag(Ravelio::Main::Tags::kObstacle);
          ++made;
          break;
        }
        case 5: {
          Object& station = add("station", {x, 0.75f, z});
          station.add_component<BoxCollider>(Vec3{1.2f, 1.5f, 1.2f});
          ++made;
          break;
        }
        default: {
          Object& stone = add("stone", {x, 0.5f, z});
          stone.add_component<SphereCollider>(0.5f);
          stone.set_tag(Ravelio::Main::Tags::kStone);
          ++made;
          break;
        }
      }
      length = z;
    }
    hand = &add("hand", {0, 0.5f, 0});
    hand->add_component<Rigidbody>().set_kinematic(true);
    hand->add_component<SphereCollider>(0.4f).set_trigger(true);
    hand->set_tag(Ravelio::Main::Tags::kPlayer);
    physics.sync_transforms();
  }

  void move_hand(float dz) {
    Vec3 p = hand->position();
    p.z += dz;
    if (p.z > length) p.z = 0;
    hand->set_position(p);
  }
};

void BM_PhysicsStep(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  for (int i = 0; i < 50; ++i) {  // warm up: lists grown, first pairs made
    level.move_hand(0.2f);
    level.physics.physics_step(0.02f);
  }
  for (auto _ : state) {
    level.move_hand(0.2f);
    level.physics.physics_step(0.02f);
  }
  state.counters["volumes"] = static_cast<double>(level.physics.volume_count());
  state.counters["pairs"] = static_cast<double>(level.physics.pair_count());
}
BENCHMARK(BM_PhysicsStep)->Arg(500)->Arg(1000)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_Raycast40(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  float z = 0;
  int hits = 0;
  (void)level.physics.raycast({0, 0.5f, 0}, {0, 0, 1}, 40);  // this frame's refresh
  for (auto _ : state) {
    float x = static_cast<float>(static_cast<int>(z * 3) % 5) - 2;
    auto hit = level.physics.raycast({x, 0.5f, z}, {0, 0, 1}, 40);
    hits += hit ? 1 : 0;
    benchmark::DoNotOptimize(hit);
    z += 0.37f;
    if (z > level.length) z = 0;
  }
  state.counters["hit_ratio"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Raycast40)->Arg(500)->Arg(1000)->Unit(benchmark::kNanosecond);

void BM_OverlapSphere3(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  std::vector<engine::Collider*> out;
  float z = 0;
  for (auto _ : state) {
    level.physics.overlap_sphere({0, 0.5f, z}, 3, out);
    benchmark::DoNotOptimize(out.data());
    z += 0.37f;
    if (z > level.length) z = 0;
  }
}
BENCHMARK(BM_OverlapSphere3)->Arg(500)->Unit(benchmark::kNanosecond);

/// The refresh that the first query of a frame makes (every volume's placement looked at).
void BM_QueryRefresh(benchmark::State& state) {
  Level level(static_cast<int>(state.range(0)));
  for (auto _ : state) level.physics.sync_transforms();
}
BENCHMARK(BM_QueryRefresh)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
