// The singleton component base on a real engine.
#include "extensions/singleton.hpp"

#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "platform/log.hpp"

using Ravelio::Tools::Singleton;

namespace {

// Passing the class itself to the base gives each derived type its own Instance.
class Registry : public Singleton<Registry> {
  ENGINE_COMPONENT(Registry)
};

class Other : public Singleton<Other> {
  ENGINE_COMPONENT(Other)
};

TEST(Singleton, SecondInstanceDestroysItselfAndReportsTheError) {
  engine::Engine e;
  EXPECT_FALSE(Registry::Instance.alive());
  auto& first = e.create_object("a").add_component<Registry>();
  EXPECT_EQ(Registry::Instance.get(), &first);

  // Started after the first component exists, so the final count of one error covers just the
  // rejected Registry and the accepted Other.
  engine::log::Capture capture;
  auto& b = e.create_object("b");
  // Held as a Ref, not a C++ reference, because the component is gone after the tick and the test
  // still has to ask whether it is alive.
  engine::Ref<Registry> second = b.add_component<Registry>();
  EXPECT_TRUE(
      capture.has(engine::log::Level::Error,
                  "on_create of Registry on 'b' failed: An instance of this singleton already exists."));
  EXPECT_EQ(Registry::Instance.get(), &first);
  e.tick(0.02f);
  EXPECT_FALSE(second.alive());  // destroyed at the end of the frame; its object stays
  EXPECT_EQ(b.get_component<Registry>(), nullptr);
  EXPECT_EQ(Registry::Instance.get(), &first);

  // Another singleton type has its own instance.
  auto& other = b.add_component<Other>();
  EXPECT_EQ(Other::Instance.get(), &other);
  EXPECT_EQ(capture.count(engine::log::Level::Error), 1u);
}

TEST(Singleton, InstanceEmptiesWhenDestroyedAndIsSetOnCreation) {
  engine::Engine e;
  auto& first = e.create_object("a").add_component<Registry>();
  // Destruction waits for the end of the frame, so the tick has to come before Instance is
  // checked.
  e.destroy(first.object());
  e.tick(0.02f);
  EXPECT_FALSE(Registry::Instance.alive());

  // An inactive object's component is created, and becomes the instance, on first activation.
  auto& later = e.create_object("later");
  // The object must be inactive before the component is added; on an active object the component
  // would become the instance at once.
  later.set_active(false);
  auto& next = later.add_component<Registry>();
  EXPECT_FALSE(Registry::Instance.alive());
  later.set_active(true);
  EXPECT_EQ(Registry::Instance.get(), &next);

  // Deactivating and activating the instance's own object again is no second creation.
  engine::log::Capture capture;
  later.set_active(false);
  later.set_active(true);
  EXPECT_TRUE(capture.entries().empty());
  EXPECT_EQ(Registry::Instance.get(), &next);
}

// The inner scope ends the first engine without destroying its object by hand. Instance must read
// as empty then, and the next engine's component must not count as a second one.
TEST(Singleton, InstanceFromAnEndedEngineIsEmpty) {
  {
    engine::Engine e;
    e.create_object("a").add_component<Registry>();
    EXPECT_TRUE(Registry::Instance.alive());
  }
  EXPECT_FALSE(Registry::Instance.alive());
  engine::Engine e;
  auto& fresh = e.create_object("a").add_component<Registry>();
  EXPECT_EQ(Registry::Instance.get(), &fresh);
}

// Instance answers for the current engine. Constructing b makes b current, so in_a is found again
// only after a.make_current().
TEST(Singleton, EachEngineHasItsOwnInstance) {
  engine::Engine a;
  auto& in_a = a.create_object("a").add_component<Registry>();
  engine::log::Capture capture;
  engine::Engine b;
  auto& in_b = b.create_object("b").add_component<Registry>();
  EXPECT_TRUE(capture.entries().empty()) << "another engine's instance is no second one";
  EXPECT_EQ(Registry::Instance.get(), &in_b);
  a.make_current();
  EXPECT_EQ(Registry::Instance.get(), &in_a);
}

}  // namespace
