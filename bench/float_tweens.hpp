#pragma once
// The float-tween scene that the tween benchmark and the summary's tween figure both time: `count`
// gauges, ten to an object, each with an endless yoyo tween of its value from 0 to 1 over 1.5 s.
#include <vector>

#include "platform/engine.hpp"
#include "platform/tween.hpp"

namespace bench_scenes {

class Gauge : public engine::Component {
  ENGINE_COMPONENT(Gauge)
 public:
  float value = 0;
};

inline std::vector<Gauge*> endless_float_tweens(engine::Engine& e, int count) {
  engine::Tweens& tw = engine::tweens(e);
  std::vector<Gauge*> gauges;
  for (int i = 0; i < count / 10; ++i) {
    engine::Object& o = e.create_object("o");
    for (int k = 0; k < 10; ++k) gauges.push_back(&o.add_component<Gauge>());
  }
  for (Gauge* g : gauges)
    tw.to(
          *g, [](Gauge& x) { return x.value; }, [](Gauge& x, float v) { x.value = v; }, 1.0f, 1.5f)
        .set_loops(engine::kEndless, engine::LoopType::Yoyo);
  return gauges;
}

}  // namespace bench_scenes
