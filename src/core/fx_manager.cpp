/*
 * Finds feedback players by the name of their object. on_create fills the map that the other
 * methods search; Play treats a missing or destroyed player as an error, while both forms of Cue
 * let it pass.
 */
#include "core/fx_manager.hpp"

#include <stdexcept>

namespace Ravelio::Main {

void FXManager::Play(std::string_view name) {
  auto it = list.find(name);
  if (it == list.end() || !it->second)
    throw std::runtime_error("feedback \"" + std::string(name) + "\" is not registered");
  it->second->play();
}

void FXManager::Cue(std::string_view name) {
  auto it = list.find(name);
  if (it != list.end() && it->second) it->second->play();
}

void Cue(std::string_view name) {
  if (CORE::FX) CORE::FX->Cue(name);
}

void FXManager::on_create() {
  CORE::FX = this;
  list.clear();
  for (engine::FeedbackPlayer* player : object().get_components_in_children<engine::FeedbackPlayer>()) {
    const std::string& name = player->object().name();
    // Tested before the insert because emplace alone would keep the first player and drop the
    // second without a word.
    if (list.count(name))
      throw std::runtime_error("two feedback players are named \"" + name + "\"; registration stops there");
    list.emplace(name, engine::Ref<engine::FeedbackPlayer>(*player));
  }
}

}  // namespace Ravelio::Main
