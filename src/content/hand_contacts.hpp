#pragma once
// What the hand's beams and its volume do to the track and the finish objects they meet: the hand's
// contact tables, filled in the game's order (see HandContacts).
#include "player/hand_contacts.hpp"

namespace Ravelio::Content {

/// Fills `contacts` (emptied first) with the game's handlers: beams hit multiplier gates, hand-evolve
/// gates, finish capsules, stone stacks and battery stations; the running hand meets obstacles, the
/// finish line, capsules, money, collectable hand-evolve gates and speed strips.
void FillHandContacts(PlayerController::HandContacts& contacts);

}  // namespace Ravelio::Content
