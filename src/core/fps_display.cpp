#include "core/fps_display.hpp"

#include <stdexcept>

#include "platform/text_format.hpp"

namespace Ravelio::Tools {

namespace {
constexpr int kTargetFrameRate = 300;
constexpr float kSmoothing = 0.1f;  // the gap to the real frame time shrinks by 0.9 a frame
}  // namespace

void FPSDisplay::on_create() { engine()->time().target_frame_rate = kTargetFrameRate; }

void FPSDisplay::on_update() {
  deltaTime += (time().unscaled_delta_time - deltaTime) * kSmoothing;
  if (!fpsText) throw std::runtime_error("FPSDisplay.fpsText is not set");
  fpsText->set_text(engine::text::fixed(deltaTime * 1000.0f, 0) + "ms\n" + engine::text::fixed(1.0f / deltaTime, 1) +
                    " FPS");
}

}  // namespace Ravelio::Tools
