#pragma once
// engine::NavMeshAgent: a navigation-mesh agent, a component.
//
// Supported: switching the agent on and off (Component::set_enabled / enabled()) and a destination that
// a front end or a later path finder may read.
// Not supported: navigation meshes, path finding, steering, obstacle avoidance: the agent moves nothing.
#include "platform/engine.hpp"

namespace engine {

class NavMeshAgent : public Component {
  ENGINE_COMPONENT(NavMeshAgent)
 public:
  Vec3 destination;  ///< world position the agent is asked to reach

  void set_destination(Vec3 world_position) { destination = world_position; }
};

}  // namespace engine
