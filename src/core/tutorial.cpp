/*
 * Subscribes to the level-start event so that each start swaps the machine into a new Walk, unless
 * the stored flag was already set when the component started.
 */
#include "core/tutorial.hpp"

#include <functional>
#include <memory>

#include "core/game_data.hpp"
#include "core/level_manager.hpp"
#include "platform/log.hpp"
#include "platform/text_format.hpp"

namespace Ravelio::Tutorial {

void TutorialSM::on_start() {
  // Read once, at start: setting the flag later does not undo the subscription below.
  if (Main::require(Main::CORE::DATA, "DATA").TutorialFinished()) return;
  Main::require(Main::CORE::LEVELMANAGER, "LEVELMANAGER")
      .OnLevelStart.add(*this, std::function<void(TutorialSM&)>(
                                   [](TutorialSM& self) { self.ChangeState(std::make_shared<Walk>(self)); }));
}

void Walk::OnStart() {
  engine::log::warning("Walk Tutorial Started");
  engine::log::warning(
      engine::text::format("Tutorial bybass gecmek icin CORE.Data.TutorialFinished alaninin {0} yapin.", true));
}

}  // namespace Ravelio::Tutorial
