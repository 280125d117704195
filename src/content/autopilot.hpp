#pragma once
// The autopilot: a stand-in for the player's finger that plays the authored game scene as a player
// would, deterministically from its seed. It reads the scene and answers, once per frame before the
// engine's tick, with the input of that frame: finger touches and moves, and presses of the scene's
// buttons. Apply feeds them to the engine; a recorded list of them replays a run exactly.
//
// What it does, by the game's state:
// - before the start: after a short pause it buys upgrades while the purse allows (the cheapest
//   first, one press a frame), then touches the middle of the screen, which starts the level;
// - during the run: it keeps the finger down and steers the hand along the path through the stretch
//   ahead whose hand would reach the furthest finish row (EstimateFinishRow): the gates' numbers on
//   fire rate, range and multi-shot, the stone stacks' stones, collectable hand-evolve gates' models;
//   battery stations and money count a little, obstacles against. Behind the finish line it keeps to
//   the middle of the capsule column it came in at;
// - after a won level it lets the spin wheel turn for a while, then claims; after a lost one it
//   presses the retry button.
// The seed decides the pauses and small offsets of aim, nothing else.
//
// A PilotStyle makes it a weaker or different player, for measuring the game's balance: it may
// never buy, refuse the wheel, or steer otherwise (not at all after the first touch, hold one lane,
// wander at random, react a second late and slowly, or seek out the bad gates and the obstacles).
//
// Not supported: several fingers; the tutorial's own prompts (it plays through them).
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/handle.hpp"
#include "platform/math.hpp"

namespace Ravelio::PlayerController {
class PlayerControllerSM;
}

namespace Ravelio::Content {

/// One input of one frame.
struct PilotAction {
  enum class Kind { TouchDown, TouchMove, TouchUp, Click };
  Kind kind = Kind::TouchDown;
  engine::Vec2 position;  ///< screen pixels (touches)
  std::string target;     ///< path of the pressed button's object, "Root/Child/..." (clicks)
  bool operator==(const PilotAction&) const = default;
};

/// The name of a kind ("down", "move", "up", "click") and back; false for an unknown name.
[[nodiscard]] const char* PilotActionName(PilotAction::Kind kind);
bool PilotActionKind(const std::string& name, PilotAction::Kind& kind);

/// The path of `object` from its scene root ("Canvas/SucsessGame/Spin Wheel/ClaimButton").
[[nodiscard]] std::string ObjectPath(const engine::Object& object);
/// The scene object at `path`, or null.
[[nodiscard]] engine::Object* FindObjectPath(engine::Engine& engine, const std::string& path);

/// Feeds `action` to the engine: touches to its input (finger 1), clicks to the Button on the
/// object at the path. Returns false (and does nothing) for a click on no button, or on one that is
/// not active and interactable.
bool Apply(engine::Engine& engine, const PilotAction& action);

/// How the autopilot plays (see the top); the default is the best player it can be.
struct PilotStyle {
  enum class Steering {
    Best,    ///< towards what makes the hand strongest for the finish
    None,    ///< the first touch only, never a move
    Lane,    ///< holds the hand at `lane` for the whole level
    Random,  ///< a new random aim every half second to second and a half
    Late,    ///< the best aim of a second ago, at half the lateral speed
    Seek,    ///< towards bad gates, locked gates and obstacles
  };
  Steering steering = Steering::Best;
  float lane = 0;      ///< world x held by Lane
  bool buys = true;    ///< buys upgrades before the start
  bool claims = true;  ///< claims the wheel's bonus (false: refuses it)
};

class Autopilot {
 public:
  explicit Autopilot(std::uint64_t seed, PilotStyle style = {});

  /// Appends this frame's input to `out` (often nothing). Call before every tick from the second
  /// frame of a scene on (its level is built in the first); it sees a new scene by its level manager.
  void Decide(engine::Engine& engine, std::vector<PilotAction>& out);

  /// What the pilot found of the scene it last saw, by kind (obstacles: their volumes).
  struct Sight {
    std::size_t gates = 0, stacks = 0, evolves = 0, stations = 0, money = 0, obstacles = 0, capsules = 0;
  };
  [[nodiscard]] Sight Seen() const {
    return {gates_.size(), stacks_.size(),    evolves_.size(), stations_.size(),
            money_.size(), obstacles_.size(), capsules_.size()};
  }

 private:
  void Gather(engine::Engine& engine);
  void BeforeStart(engine::Engine& engine, std::vector<PilotAction>& out);
  void Steer(engine::Engine& engine, std::vector<PilotAction>& out);
  void AfterEnd(engine::Engine& engine, std::vector<PilotAction>& out);
  [[nodiscard]] float TargetX(engine::Engine& engine);
  [[nodiscard]] float BestX(bool seek) const;
  [[nodiscard]] float FinishX();
  [[nodiscard]] float PathX(const PlayerController::PlayerControllerSM& hand, float x0, float minX,
                            float maxX, float speed) const;
  int Pause(int lo, int hi);  // frames, from the seed

  PilotStyle style_;
  std::vector<float> lateAims_;  // Late: the best aims of the last second, oldest first
  float randomAim_ = 0;          // Random: the current aim...
  int randomLeft_ = 0;           // ...and the frames it is kept
  float column_ = 0;             // the capsule column the hand keeps to behind the finish line
  bool inFinish_ = false;

  std::mt19937_64 random_;
  engine::Ref<engine::Component> scene_;  // the level manager of the scene the pilot last saw
  int wait_ = 0;                          // frames left before the next step
  bool down_ = false;                     // the finger touches
  engine::Vec2 finger_;
  float aimOffset_ = 0;  // a small lateral offset of aim, from the seed
  // The level's objects by kind, gathered once per scene: components of the kind named (obstacles:
  // their volumes), with the row of each capsule.
  std::vector<engine::Ref<engine::Component>> gates_, stacks_, evolves_, stations_, money_, obstacles_;
  struct Capsule {
    engine::Ref<engine::Component> capsule;
    int row = 0;
  };
  std::vector<Capsule> capsules_;
  // What lies ahead this frame: lateral extent, distance and worth.
  struct Ahead {
    float lo, hi, dz;
    float worth;  // the seeker's
    enum class Kind { Gate, Stack, Evolve, Station, Money, Obstacle } kind;
    int type;     // a gate's PowerType
    float value;  // a gate's number (multi-shot: 1 open, 0 locked), a stack's stone level, a hand level
  };
  mutable std::vector<Ahead> ahead_;
};

}  // namespace Ravelio::Content
