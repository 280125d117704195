#pragma once
// FXManager: the effects registry. On creation it registers every feedback player on its object
// and active descendants (depth first, object first) under the name of the object that carries it.
// Play() is for the feedbacks every game scene has; Cue() is for the small sounds a front end may
// give to moments of play (a beam's hit, a coin): a scene without that player simply stays quiet.
#include <map>
#include <string>
#include <string_view>

#include "core/core.hpp"
#include "platform/feedback.hpp"

namespace Ravelio::Main {

/// The cue names of moments of play (see FXManager::Cue).
namespace Cues {
inline constexpr std::string_view BeamHit = "BeamHit";
inline constexpr std::string_view GateChange = "GateChange";
inline constexpr std::string_view CapsuleBurst = "CapsuleBurst";
inline constexpr std::string_view Coin = "Coin";
inline constexpr std::string_view Purchase = "Purchase";
inline constexpr std::string_view WheelTick = "WheelTick";
}  // namespace Cues

/// Plays the cue `name` when the scene has an effects registry.
void Cue(std::string_view name);

class FXManager : public engine::Component {
  ENGINE_COMPONENT(FXManager)
 public:
  using Registry = std::map<std::string, engine::Ref<engine::FeedbackPlayer>, std::less<>>;

  [[nodiscard]] const Registry& List() const { return list; }
  /// The registry (the running game never rebuilds it).
  const Registry& UpdateList() { return list; }
  /// Plays the player registered under `name`; an unknown name throws, so the calling step ends.
  void Play(std::string_view name);
  /// Plays the player registered under `name` when there is one; nothing otherwise.
  void Cue(std::string_view name);

  /// Registers the players; a second player of one name throws and registration stops there.
  void on_create() override;

 private:
  Registry list;
};

}  // namespace Ravelio::Main
