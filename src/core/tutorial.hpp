#pragma once
// TutorialSM: the frame of a tutorial. While the stored tutorial flag is unset, the start of a
// level enters Walk, which writes two warnings for developers. Run and Jump are empty placeholders;
// no state moves on, shows anything or sets the flag.
#include "platform/handle.hpp"
#include "states/state_machine.hpp"

namespace Ravelio::Tutorial {

class TutorialSM : public Tools::States::StateMachine {
  ENGINE_COMPONENT(TutorialSM)
 public:
  /// With the tutorial unfinished, listens to the level start to enter a new Walk.
  void on_start() override;
};

class Walk : public Tools::States::State {
  RAVELIO_STATE(Walk)
 public:
  explicit Walk(TutorialSM& machine) : tutorial(machine) {}
  engine::Ref<TutorialSM> tutorial;
  void OnStart() override;
  void OnUpdate() override {}
  void OnStop() override {}
};

class Run : public Tools::States::State {
  RAVELIO_STATE(Run)
 public:
  explicit Run(TutorialSM& machine) : tutorial(machine) {}
  engine::Ref<TutorialSM> tutorial;
  void OnStart() override {}
  void OnUpdate() override {}
  void OnStop() override {}
};

class Jump : public Tools::States::State {
  RAVELIO_STATE(Jump)
 public:
  explicit Jump(TutorialSM& machine) : tutorial(machine) {}
  engine::Ref<TutorialSM> tutorial;
  void OnStart() override {}
  void OnUpdate() override {}
  void OnStop() override {}
};

}  // namespace Ravelio::Tutorial
