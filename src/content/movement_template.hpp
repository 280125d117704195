#pragma once
// The generic movement template as authored: a character "Player" with a PlayerMovementController, a
// kinematic body with a trigger capsule, a navigation agent, the animated model "Model" (an animator with
// "Speed", "Die" and "Recover" over a small skeleton) and the hidden "Ragdoll" with the same skeleton,
// each bone with a body and a volume. The joystick lives in the scene's canvas, so it is wired after
// the copy (the test scene does it).
//
// The test scene: a camera, a ground, a canvas with the joystick (shown by the joystick states), and one
// character copied from the template and configured by MovementSceneOptions.
#include <memory>

#include "platform/engine.hpp"
#include "templates/player_movement_controller.hpp"

namespace Ravelio::Content {

inline constexpr const char* kMovementTemplate = "Templates/Player Movement";

/// The character template (outside any scene).
std::unique_ptr<engine::Object> MakeMovementTemplate();
/// Registers it under kMovementTemplate.
void RegisterMovementTemplate(engine::Resources& resources);

struct MovementSceneOptions {
  Tools::Player::MoveTypes moveType = Tools::Player::MoveTypes::Swipe;
  bool moveWithPhsyics = false;
  bool dieWithRagdoll = false;
  bool limitWithNavmesh = false;
  float speed = 1;
};

/// Builds the test scene into `engine` (registering the template when it is not yet) and returns the
/// character's controller.
Tools::Player::PlayerMovementController& BuildMovementTestScene(engine::Engine& engine,
                                                                const MovementSceneOptions& options = {});

}  // namespace Ravelio::Content
