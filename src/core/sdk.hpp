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

/// Registers as CORE.DEBUG only while that slot is empty: the first one ever created wins.
class Debugger : public engine::Component {
  ENGINE_COMPONENT(Debugger)
 public:
  void on_create() override {
    if (!CORE::DEBUG.id().null()) return;
    CORE::DEBUG = this;
  }
};

}  // namespace Ravelio::Main
