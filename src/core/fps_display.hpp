#pragma once
// FPSDisplay: a smoothed frame-time and frame-rate readout ("17ms\n59.9 FPS"). Asks for 300 frames
// per second on creation.
#include "platform/engine.hpp"
#include "platform/ui.hpp"

namespace Ravelio::Tools {

class FPSDisplay : public engine::Component {
  ENGINE_COMPONENT(FPSDisplay)
 public:
  engine::Ref<engine::Text> fpsText;
  float deltaTime = 0;  ///< smoothed unscaled frame time, seconds

  void on_create() override;
  void on_update() override;
  void visit_refs(engine::RefVisitor& v) override { v.all(fpsText); }
};

/// InfoBox: a note for the level designers.
class InfoBox : public engine::Component {
  ENGINE_COMPONENT(InfoBox)
 public:
  std::string Info;
  bool editMode = false;
  /// The designers' "Toggle Edit" entry.
  void ToggleEditMode() { editMode = !editMode; }
};

}  // namespace Ravelio::Tools
