#pragma once
// SDK and Debugger: holder components that only register themselves in CORE.
#include "core/core.hpp"
#include "platform/component.hpp"

namespace Ravelio::Main {

class SDK : public engine::Component {
  ENGINE_COMPONENT(SDK)
 public:
  void on_create() override { CORE::SDK = this; }
};

/// Registers as CORE.DEBUG only while that slot is empty: the first one its engine ever made wins.
class Debugger : public engine::Component {
  ENGINE_COMPONENT(Debugger)
 public:
  void on_create() override {
    auto& slot = decltype(CORE::DEBUG)::of(*engine());
    if (slot.id().null()) slot = this;
  }
};

}  // namespace Ravelio::Main
