// Float tweens of component values against a plain loop that eases the same values.
#include <vector>

#include "figures.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"

using namespace engine;
using namespace summary;

namespace {
constexpr int kTweens = 10000;
constexpr float kFrame = 0.02f;

class Gauge : public Component {
  ENGINE_COMPONENT(Gauge)
 public:
  float value = 0;
};

RAVELIO_FIGURE(40, "float tween, per frame") {
  Engine e;
  Tweens& tw = tweens(e);
  std::vector<Gauge*> gauges;
  for (int i = 0; i < kTweens / 10; ++i) {
    Object& o = e.create_object("o");
    for (int k = 0; k < 10; ++k) gauges.push_back(&o.add_component<Gauge>());
  }
  for (Gauge* g : gauges)
    tw.to(
          *g, [](Gauge& x) { return x.value; }, [](Gauge& x, float v) { x.value = v; }, 1.0f, 1.5f)
        .set_loops(kEndless, LoopType::Yoyo);
  tw.tween_phase(kFrame);

  // The plain loop: the same gauges, eased from 0 to 1 and back over 1.5 s.
  struct Plain {
    Gauge* gauge;
    float from, to;
    double time;
    float duration;
  };
  std::vector<Plain> plain;
  for (Gauge* g : gauges) plain.push_back({g, 0, 1, 0, 1.5f});
  auto [tween, naive] = fastest_pair_ns(
      25, 20, [&] { tw.tween_phase(kFrame); },
      [&] {
        for (Plain& p : plain) {
          p.time += kFrame;
          double cycle = p.time / p.duration;
          auto pass = static_cast<long>(cycle);
          float t = static_cast<float>(cycle - static_cast<double>(pass));
          if (pass & 1) t = 1 - t;
          p.gauge->value = p.from + (p.to - p.from) * ease_value(kDefaultEase, t);
        }
      });
  tween /= kTweens;
  naive /= kTweens;
  Result r;
  r.value = tween;
  r.baseline = naive;
  r.unit = "ns/tween";
  r.baseline_name = "of a plain loop";
  r.goal = 1.3;
  return {r};
}
}  // namespace
