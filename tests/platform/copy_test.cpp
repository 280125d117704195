// Copies of templates: deep copy, remapped references, lifecycle of the copy.
#include <gtest/gtest.h>

#include "platform/engine.hpp"
#include "support/recorder.hpp"

using namespace engine;
using testing_support::make_journal;
using testing_support::Recorder;

namespace {
// Copying is tested through references, because a copied object must point at its own parts and
// not at those of its source. Linker holds references to objects and to a component, singly and in
// a vector, and hands them to visit_refs(), while its plain value has to come across without being
// visited. The tests then follow the copy into the scene, checking its placement, its lifecycle
// hooks and how handles behave once their target is destroyed.
class Linker : public Component {
  ENGINE_COMPONENT(Linker)
 public:
  Ref<Object> inside;
  Ref<Object> outside;
  Ref<Linker> peer;
  std::vector<Ref<Object>> many;
  int value = 0;
  void visit_refs(RefVisitor& v) override { v.all(inside, outside, peer, many); }
};
}  // namespace

TEST(Copy, DeepCopyRemapsInsideReferencesAndKeepsOutsideOnes) {
  Engine e;
  auto& world_thing = e.create_object("world thing");
  auto tpl = Object::make_template("Gate");
  auto& part = tpl->create_child("Part");
  part.set_local_position({0, 1, 0});
  part.set_tag("Multiplier");
  part.set_layer(3);
  auto& l1 = tpl->add_component<Linker>();
  auto& l2 = part.add_component<Linker>();
  l1.inside = &part;
  l1.outside = &world_thing;
  l1.peer = &l2;
  // One vector holds all three cases: a child of the template, an object outside it and the
  // template root itself.
  l1.many = {Ref<Object>(part), Ref<Object>(world_thing), Ref<Object>(*tpl)};
  l1.value = 7;

  Object& copy = e.instantiate(*tpl, Vec3{0, 0, 10}, Quat::identity());
  EXPECT_EQ(copy.name(), "Gate(Clone)");
  ASSERT_EQ(copy.child_count(), 1u);
  Object& copied_part = copy.child(0);
  EXPECT_EQ(copied_part.tag(), "Multiplier");
  EXPECT_EQ(copied_part.layer(), 3);
  // The part sits at (0, 1, 0) under a copy placed at (0, 0, 10), which gives (0, 1, 10) in the
  // world.
  EXPECT_TRUE(near(copied_part.position(), {0, 1, 10}));
  auto* c1 = copy.get_component<Linker>();
  ASSERT_NE(c1, nullptr);
  EXPECT_NE(c1, &l1);
  EXPECT_EQ(c1->value, 7);
  EXPECT_EQ(c1->inside.get(), &copied_part);
  EXPECT_EQ(c1->outside.get(), &world_thing);
  // A reference to a component is mapped as well, to the matching component on the copied part.
  EXPECT_EQ(c1->peer.get(), copied_part.get_component<Linker>());
  EXPECT_EQ(c1->many[0].get(), &copied_part);
  EXPECT_EQ(c1->many[1].get(), &world_thing);
  EXPECT_EQ(c1->many[2].get(), &copy);
  // The template itself is untouched and outside the scene.
  EXPECT_EQ(l1.inside.get(), &part);
  EXPECT_TRUE(tpl->is_template());
  // The two roots are the world thing and the copy; the template is not counted.
  EXPECT_EQ(e.roots().size(), 2u);
}

TEST(Copy, CopyRunsLifecycleOnlyInTheScene) {
  Engine e;
  auto j = make_journal();
  auto tpl = Object::make_template("T");
  tpl->add_component<Recorder>(j, "tpl");
  auto& off = tpl->create_child("off");
  off.set_active(false);
  off.add_component<Recorder>(j, "off");
  EXPECT_TRUE(j->empty());  // templates get no hooks

  auto& parent = e.create_object("parent");
  parent.set_position({0, 0, 5});
  tpl->set_local_position({1, 0, 0});
  Object& copy = e.instantiate(*tpl, &parent);
  EXPECT_EQ(copy.parent(), &parent);
  EXPECT_TRUE(near(copy.position(), {1, 0, 5}));  // template's local placement under the parent
  // The inactive child has a Recorder too, but no entry of its own: neither create nor enable runs
  // for it. Start is also absent, as it waits for the first tick.
  EXPECT_EQ(*j, (std::vector<std::string>{"tpl:create", "tpl:enable"}));
  EXPECT_FALSE(copy.child(0).active_self());
  j->clear();
  e.tick(0.02f);
  EXPECT_EQ((*j)[0], "tpl:start");
}

TEST(Copy, CopyOfASceneObject) {
  Engine e;
  auto& src = e.create_object("src");
  src.set_position({3, 0, 0});
  src.add_component<Linker>().inside = &src;
  Object& copy = e.instantiate(src);
  // The source is a scene object this time, and its reference to itself still turns into one to
  // the copy.
  EXPECT_EQ(copy.get_component<Linker>()->inside.get(), &copy);
  EXPECT_TRUE(near(copy.position(), {3, 0, 0}));
}

TEST(Handles, ReadGoneOnceTargetIsDestroyedAndSlotsAreReused) {
  Engine e;
  auto& a = e.create_object("a");
  Ref<Object> ra(a);
  auto& lk = a.add_component<Linker>();
  Ref<Linker> rl(lk);
  // The handle to the base type follows the same component, so it must expire together with the
  // typed one.
  Ref<Component> rc = rl;
  EXPECT_TRUE(ra && rl && rc);
  EXPECT_EQ(rc.get(), &lk);
  e.destroy(a);
  e.tick(0.02f);
  EXPECT_FALSE(ra);
  EXPECT_FALSE(rl);
  EXPECT_FALSE(rc);
  auto& b = e.create_object("b");  // likely reuses the slot: generation tells them apart
  EXPECT_FALSE(ra);
  EXPECT_TRUE(Ref<Object>(b));
  // A handle that never had a target reads the same as one whose target is gone.
  EXPECT_FALSE(Ref<Object>());
}

TEST(Copy, CopyUnderTheOriginalOrItsDescendantCopiesTheOriginalAsItWas) {
  // A row copied under its own parent chain, or a box copied under itself, must not copy itself.
  Engine e;
  auto& src = e.create_object("src");
  auto& a = src.create_child("a");
  a.create_child("a1");
  src.create_child("b");
  Object& under_self = e.instantiate(src, &src);
  // The source had children a and b, and the copy became the third. The copy itself has only two,
  // so it was taken from the children present before it was attached.
  ASSERT_EQ(src.child_count(), 3u);
  EXPECT_EQ(&src.child(2), &under_self);
  EXPECT_EQ(under_self.child_count(), 2u);
  EXPECT_EQ(under_self.child(0).child_count(), 1u);
  // The new parent is a1, which lies inside the object being copied. By now the source has three
  // children, the earlier copy among them.
  Object& under_grandchild = e.instantiate(src, &a.child(0));
  EXPECT_EQ(under_grandchild.child_count(), 3u);  // a, b and the first copy, nothing more
  // The copied a1 is empty, although the original a1 now holds the new copy.
  EXPECT_EQ(under_grandchild.child(0).child(0).child_count(), 0u);
  EXPECT_EQ(under_grandchild.child(2).name(), "src(Clone)");
}
