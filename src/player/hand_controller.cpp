#include "player/hand_controller.hpp"

namespace Ravelio {

void HandController::AddXp(float) {}
void HandController::LightingAddXp(float) {}
void HandController::CreateParticle(float, float, float) {}
void HandController::CreateSmoke() {}
std::string HandController::SaveParameters() const { return engine::json::write(Data); }
void HandController::LoadParameters(std::string_view json) { engine::json::read(Data, json); }
void HandController::on_start() {}
void HandController::on_update() {}
void HandController::LevelUpCheck() {}
bool HandController::LimitsUsable(int) const { return true; }
void HandController::visit_refs(engine::RefVisitor& v) {
  v.all(screwTargetMoveTR, particleTR, particle, gatHit, mesh, text_ExtraGearCount, text_currentLvText,
        text_targetLvText, image_CurrentGear, image_FillAmaount);
}

}  // namespace Ravelio
