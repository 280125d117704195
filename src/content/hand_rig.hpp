#pragma once
// The hand rig: the player's hand with its six hand models, the follow and finish cameras, the
// ground strip that the hand stretches along the level (drawn as the road's left kerb), and "Road":
// the drawn road, 7 units wide along the track's middle, with its right kerb. Registered as a template and
// copied into the game scene.
//
// Layout of every hand model "Hand_<level>" (the hand controller relies on it):
//   child 0 "Emitters": one beam emitter per slot ("Laser_<i>", or "KingSlot" for the last one of
//     the two top models), each with a LineRenderer, an Electric and its end points "PointA" and
//     "PointB"; emitters start switched off;
//   child 1 "Slots": slot holders "SlotHolder_<i>", each with its slot as first child;
//   child 2 "Wrist": its first child "Attach" is where the slot group is moved on a model change;
//   then "Shape" with the drawn cuff, fingers and thumb (the model's own mesh draws the palm), and a
//   drawn "Socket" after the slot in each holder. Drawn shapes have no colliders.
// Every model has an Animator with "fireSpeed", "isIdle", "isShoot", "isRotate" and a HandAC; the
// shooting clip calls ShootEnable and ShootDisable. Model 0 starts in use; the others start hidden
// at scale 0. The models' parent "HandParent" has an Animator with "isRotate".
#include <memory>
#include <vector>

#include "platform/animation.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"

namespace Ravelio::Content {

inline constexpr const char* kHandRigPath = "Templates/HandRig";
inline constexpr const char* kDollarBlastPath = "Effects/DollarBlast";
inline constexpr const char* kMoneyTextPath = "UI/MoneyText";
inline constexpr const char* kBeamHitPath = "Effects/BeamHit";
inline constexpr int kHandModelCount = 6;
/// Slots (and emitters) of each hand model; never fewer than the model below it has.
inline constexpr int kHandSlotCounts[kHandModelCount] = {3, 3, 4, 4, 5, 5};

/// The animation controller of a hand model: "Idle" (default) and "Shoot" (speed × "fireSpeed").
std::shared_ptr<const engine::AnimatorController> HandModelController();
/// The controller of the models' parent: "Idle" and a one-off "Rotate" on "isRotate".
std::shared_ptr<const engine::AnimatorController> HandParentController();

/// The money burst at a pick-up, the floating money text (its first child an image) and the beam's
/// stone-hit effect: templates the rig refers to.
std::unique_ptr<engine::Object> MakeDollarBlast();
std::unique_ptr<engine::Object> MakeMoneyText();
std::unique_ptr<engine::Object> MakeBeamHit();
/// Builds the hand rig template: root "HandRig" with "Player", "Cameras" and "LevelGround"; the
/// effect templates must outlive it and its copies.
std::unique_ptr<engine::Object> MakeHandRig(engine::Object& dollar_blast, engine::Object& money_text,
                                            engine::Object& beam_hit);
/// Registers the effect templates and the rig under the paths above.
void RegisterHandRig(engine::Resources& resources);
/// Copies the registered rig into the scene and lets the camera brain drive `main_camera`.
engine::Object& PlaceHandRig(engine::Engine& engine, engine::Object* main_camera);

}  // namespace Ravelio::Content
