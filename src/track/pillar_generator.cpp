#include "track/pillar_generator.hpp"

#include <stdexcept>

#include "platform/random.hpp"

namespace Ravelio {

namespace {
constexpr float kMaxSink = 5;  // pillars stand up to 5 units deep
constexpr float kMinWidth = 3;
constexpr float kMaxWidth = 4;
}  // namespace

void PillarGenerator::on_start() {
  if (!(bounds.z > 0)) return;
  const engine::Object* pillar = Pillar.get();
  if (!pillar) throw std::runtime_error("PillarGenerator on '" + object().name() + "': Pillar is not set");

  // A whole-number counter: a float z would stop growing (and never end) past 2^24.
  for (long long step = 0; static_cast<float>(step) < bounds.z; ++step) {
    if (!(engine::random::value() > treshold)) continue;
    const float x = engine::random::range(-bounds.x, bounds.x);
    const float y = engine::random::value() * -kMaxSink;
    const float s = engine::random::range(kMinWidth, kMaxWidth);
    engine::Object& copy = engine()->instantiate(*pillar, &object());
    copy.set_local_position({x, y, static_cast<float>(step)});
    copy.set_local_rotation(engine::Quat::identity());
    copy.set_local_scale({s, 1, s});
  }
}

}  // namespace Ravelio
