/*
 * Sets which layers collide and which ones rays skip by default, and checks while compiling that
 * the layer numbers agree with the classes using them.
 */
#include "content/physics_layers.hpp"

#include "finish/finish_capsule.hpp"
#include "platform/physics.hpp"
#include "player/player_controller_sm.hpp"

namespace Ravelio::Content {

static_assert(kBurstCapsuleLayer == FinishCapsule::kBurstLayer, "burst capsules use the layer set up here");
static_assert(kHandLayer == PlayerController::PlayerControllerSM::kLayer,
              "the hand uses the layer set up here");

void ConfigurePhysicsLayers(engine::Engine& engine) {
  auto& physics = engine::Physics::of(engine);
  // The loop includes layer 11 itself, so burst capsules do not meet each other either.
  for (int layer = 0; layer < 32; ++layer) physics.set_layer_collision(kBurstCapsuleLayer, layer, false);
  physics.set_default_ray_mask(engine::kAllLayers & ~engine::layer_bit(kBurstCapsuleLayer) &
                               ~engine::layer_bit(kHandLayer) & ~engine::layer_bit(kTrackTriggerLayer));
}

}  // namespace Ravelio::Content
