// The engine's drawn list: the renderers, graphics, canvases and feedback players that are enabled on
// active objects, in creation order, whatever the order of enables, disables and destructions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine.hpp"
#include "platform/feedback.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

using namespace engine;

namespace {
constexpr float kFrame = 0.02f;

class Plain : public Component {
  ENGINE_COMPONENT(Plain)
};

// The names of the drawn components' objects, in the list's order.
std::vector<std::string> drawn(Engine& e) {
  std::vector<std::string> names;
  for (const auto& entry : e.drawn()) names.push_back(entry.component->object().name());
  return names;
}
using Names = std::vector<std::string>;

TEST(DrawnList, WhatDrawsJoinsInCreationOrderAndLeavesWhenDisabledOrDestroyed) {
  Engine e;
  Object& a = e.create_object("a");
  a.add_component<MeshRenderer>("Cube");
  a.add_component<Plain>();  // draws nothing: never listed
  Object& b = e.create_object("b");
  auto& b_renderer = b.add_component<LineRenderer>();
  Object& c = e.create_object("c");
  c.add_component<Text>("hello");
  Object& d = a.create_child("d");  // made last, under the first
  d.add_component<FeedbackPlayer>();
  d.add_component<Canvas>();
  EXPECT_EQ(drawn(e), (Names{"a", "b", "c", "d", "d"}));

  // A disabled component and an inactive object leave; back, they take their places again.
  b_renderer.set_enabled(false);
  a.set_active(false);
  EXPECT_EQ(drawn(e), (Names{"c"}));
  a.set_active(true);
  EXPECT_EQ(drawn(e), (Names{"a", "c", "d", "d"}));
  b_renderer.set_enabled(true);
  EXPECT_EQ(drawn(e), (Names{"a", "b", "c", "d", "d"}));

  // Inside a frame the same: a destroyed object leaves at the end of the frame, with its subtree.
  e.destroy(a);
  e.tick(kFrame);
  EXPECT_EQ(drawn(e), (Names{"b", "c"}));
  e.destroy_immediate(c);
  EXPECT_EQ(drawn(e), (Names{"b"}));
}

TEST(DrawnList, VersionsTellAReaderWhenToLookAgain) {
  Engine e;
  Object& a = e.create_object("a");
  auto& mesh = a.add_component<MeshRenderer>("Cube");
  Object& b = e.create_object("b");
  e.tick(kFrame);
  const auto drawn_before = e.drawn_version();
  const auto structure_before = e.structure_version();
  a.set_local_position({1, 2, 3});  // placement changes neither
  e.tick(kFrame);
  EXPECT_EQ(e.drawn_version(), drawn_before);
  EXPECT_EQ(e.structure_version(), structure_before);

  mesh.set_enabled(false);
  EXPECT_NE(e.drawn_version(), drawn_before);
  const auto structure = e.structure_version();
  a.set_parent(&b);
  EXPECT_NE(e.structure_version(), structure);
  const auto added = e.structure_version();
  b.add_component<Plain>();
  EXPECT_NE(e.structure_version(), added);
}

}  // namespace
