// Float tweens of component values against a plain loop that eases the same values.
#include <vector>

#include "bench/float_tweens.hpp"
#include "figures.hpp"
#include "platform/engine.hpp"
#include "platform/tween.hpp"

using namespace engine;
using namespace summary;

namespace {
constexpr int kTweens = 10000;
constexpr float kFrame = 0.02f;

using bench_scenes::Gauge;

RAVELIO_FIGURE(40, "float tween, per frame") {
  Engine e;
  Tweens& tw = tweens(e);
  const std::vector<Gauge*> gauges = bench_scenes::endless_float_tweens(e, kTweens);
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
