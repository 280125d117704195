#pragma once
// CrowdController: a reusable crowd runner. Physics-driven members under `players` are pulled towards a
// steerable `center` (velocity = solidity × the distance to it, every frame) and face the controller's
// forward; finger movement steers the centre sideways within ±Clamp, between two walls; Spawn adds a
// member at a random spot inside the crowd and DeSpawn removes the newest one.
//
// Clamp is the fixed `clamp`, or with autoClampWithCrowd half the platform's width minus half the
// crowd's width (the renderers under `players`); it never reads below 0, so a crowd wider than its
// platform is held in the middle. Walls are placed only when Clamp is written.
//
// A crowd without a member template (`crowdPlayer`) is a data fault: the set-up and Spawn fail with a
// DataError naming the object. DeSpawn on an empty crowd writes "GameOver" to the log and does nothing
// else; members destroyed by other code have already left the list.
#include <vector>

#include "platform/engine.hpp"
#include "platform/input.hpp"

namespace Ravelio::Tools::Player {

class CrowdController : public engine::Component {
  ENGINE_COMPONENT(CrowdController)
 public:
  std::vector<engine::Ref<engine::Object>> playerList;  ///< members made by Spawn, oldest first
  engine::Ref<engine::Object> crowdPlayer;              ///< template of one member (with a body)
  float clamp = 0;                                      ///< fixed steering limit (local units of center)
  float sensitivity = 1;                                ///< steering gain
  float solidity = 1;                                   ///< gain of the pull towards center
  bool autoClampWithCrowd = false;
  float platformWidth = 7;
  engine::Ref<engine::Object> center;
  engine::Ref<engine::Object> leftWall;
  engine::Ref<engine::Object> rightWall;
  engine::Ref<engine::Object> players;  ///< parent of every member

  /// The steering limit (see the top), at least 0.
  [[nodiscard]] float Clamp() const;
  /// Sets `clamp` and places the walls at ∓Clamp() (their local y and z kept).
  void Clamp(float value);

  /// Steers the centre by the finger's scaled horizontal delta × sensitivity × frame duration.
  void HandleCrowd(const engine::Finger& finger);
  /// A copy of crowdPlayer under `players` at a random spot inside the crowd (local y 0, no rotation).
  engine::Object& Spawn();
  /// Removes and destroys the newest spawned member; logs "GameOver" when there is none.
  void DeSpawn();

  void on_start() override;
  void on_update() override;
  void visit_refs(engine::RefVisitor& v) override {
    v.all(playerList, crowdPlayer, center, leftWall, rightWall, players);
  }

 private:
  [[nodiscard]] engine::Object& need(const engine::Ref<engine::Object>& ref, const char* field) const;
};

}  // namespace Ravelio::Tools::Player
