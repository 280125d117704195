#pragma once
// The crowd templates as authored: "Crowd Member" (a runner: a one-unit mesh, a body without gravity and
// a capsule) and "Crowd" (a CrowdController with its centre, two walls and the members' parent, steered
// within a platform 7 units wide; its member template is "Crowd Member").
//
// The test scene: a camera, a platform, one crowd copied from the template with its finger input bound
// to HandleCrowd, and a number of members spawned into it.
#include <memory>

#include "platform/engine.hpp"
#include "templates/crowd_controller.hpp"

namespace Ravelio::Content {

inline constexpr const char* kCrowdMemberTemplate = "Templates/Crowd Member";
inline constexpr const char* kCrowdTemplate = "Templates/Crowd";

/// One member (outside any scene).
std::unique_ptr<engine::Object> MakeCrowdMemberTemplate();
/// The crowd, whose member template is `member` (which must outlive its copies).
std::unique_ptr<engine::Object> MakeCrowdTemplate(const engine::Object& member);
/// Registers both under kCrowdMemberTemplate and kCrowdTemplate.
void RegisterCrowdTemplates(engine::Resources& resources);

/// Sends every frame's finger events to the crowd's HandleCrowd (for as long as the crowd lives).
void BindCrowdInput(Tools::Player::CrowdController& crowd);

/// Builds the test scene into `engine` (registering the templates when they are not yet), spawns
/// `members` members and returns the crowd.
Tools::Player::CrowdController& BuildCrowdTestScene(engine::Engine& engine, int members = 3);

}  // namespace Ravelio::Content
