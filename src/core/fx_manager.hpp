#pragma once
// FXManager: the effects registry. On creation it registers every feedback player on its object
// and active descendants (depth first, object first) under the name of the object that carries it.
#include <map>
#include <string>
#include <string_view>

#include "core/core.hpp"
#include "platform/feedback.hpp"

namespace Ravelio::Main {

class FXManager : public engine::Component {
  ENGINE_COMPONENT(FXManager)
 public:
  using Registry = std::map<std::string, engine::Ref<engine::FeedbackPlayer>, std::less<>>;

  [[nodiscard]] const Registry& List() const { return list; }
  /// The registry (the running game never rebuilds it).
  const Registry& UpdateList() { return list; }
  /// Plays the player registered under `name`; an unknown name throws, so the calling step ends.
  void Play(std::string_view name);

  /// Registers the players; a second player of one name throws and registration stops there.
  void on_create() override;

 private:
  Registry list;
};

}  // namespace Ravelio::Main
