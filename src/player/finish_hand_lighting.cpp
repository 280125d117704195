/*
 * Hands its start and each redraw to the shared lightning line functions, passing itself.
 */
#include "player/finish_hand_lighting.hpp"

#include "player/lightning_line.hpp"

void FinishHandLighting::on_start() { Ravelio::PlayerController::StartLightningLine(*this); }

void FinishHandLighting::CalculatePoints() { Ravelio::PlayerController::RedrawLightningLine(*this); }
