/*
 * Supplies a component that appends "label:hook" to a journal for the hooks it overrides. Several
 * recorders can share one journal, so the order of its entries shows the order of calls across
 * objects.
 */
#pragma once
// Test helpers: a component that records which hooks ran, in order, into a shared journal.
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "support/temp_dir.hpp"

namespace testing_support {

using Journal = std::shared_ptr<std::vector<std::string>>;
inline Journal make_journal() { return std::make_shared<std::vector<std::string>>(); }

class Recorder : public engine::Component {
  ENGINE_COMPONENT(Recorder)
 public:
  Recorder(Journal journal, std::string label) : label_(std::move(label)), journal_(std::move(journal)) {}
  void on_create() override { note("create"); }
  void on_enable() override { note("enable"); }
  void on_disable() override { note("disable"); }
  void on_start() override { note("start"); }
  void on_update() override { note("update"); }
  void on_physics_step() override { note("physics"); }
  void on_late_update() override { note("late"); }
  void on_destroy() override { note("destroy"); }

  std::string label_;

 private:
  // A recorder labelled "a" adds "a:start" when it starts.
  void note(const char* hook) { journal_->push_back(label_ + ":" + hook); }
  // Shared ownership keeps the list alive for a late "destroy" entry.
  Journal journal_;
};

}  // namespace testing_support
