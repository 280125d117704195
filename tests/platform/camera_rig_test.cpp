// Camera rig: the brain places the main camera at the live virtual camera of highest priority.
#include "platform/camera_rig.hpp"

#include <gtest/gtest.h>

using engine::CameraBrain;
using engine::Engine;
using engine::Object;
using engine::Quat;
using engine::Vec3;
using engine::VirtualCamera;

namespace {
// Virtual cameras compete to place the main camera, and the outcome can be read only after a tick,
// as that is when the brain applies it. The rig starts with the follow camera live and the pick-up
// camera inactive, so each test changes activity, priority or targets, ticks, and then reads the
// main camera. The engine is the first member because the references after it are initialised from
// objects it creates.
struct Rig {
  Engine e;
  Object& main = e.create_object("Main Camera");
  Object& hand = e.create_object("Hand");
  Object& follow_object = e.create_object("Follow Camera");
  VirtualCamera& follow = follow_object.add_component<VirtualCamera>();
  Object& pick_up_object = e.create_object("PickUp Camera");
  VirtualCamera& pick_up = pick_up_object.add_component<VirtualCamera>();
  Rig() {
    e.service<CameraBrain>().set_camera(&main);
    follow.follow = &hand;
    follow.follow_offset = {0, 5, -8};
    pick_up_object.set_position({3, 1, 0});
    pick_up_object.set_active(false);
  }
};
}  // namespace

TEST(CameraRig, TheMainCameraFollowsTheLiveCameraAtTheEndOfTheFrame) {
  Rig r;
  r.follow_object.set_euler_angles({20, 0, 0});
  r.hand.set_position({1, 0, 10});
  r.e.tick(0.02f);
  // Hand (1, 0, 10) plus offset (0, 5, -8) gives (1, 5, 2). The camera's own pitch of 20 degrees
  // does not turn the offset.
  EXPECT_EQ(r.main.position(), (Vec3{1, 5, 2}));
  EXPECT_TRUE(engine::near(r.main.rotation(), Quat::euler(20, 0, 0))) << "without look-at, its own rotation";
  r.hand.set_position({1, 0, 20});
  r.e.tick(0.02f);
  EXPECT_EQ(r.main.position(), (Vec3{1, 5, 12}));
}

TEST(CameraRig, ActivatingACameraOfEqualPriorityTakesOverAndLooksAtItsTarget) {
  Rig r;
  r.e.tick(0.02f);
  r.pick_up_object.set_active(true);  // activated last: wins the tie
  r.pick_up.look_at = &r.hand;
  // The target is straight ahead of the camera at (3, 1, 0), so looking at it means facing along
  // +z.
  r.hand.set_position({3, 1, 5});
  r.e.tick(0.02f);
  EXPECT_EQ(r.e.service<CameraBrain>().live_camera(), &r.pick_up);
  EXPECT_EQ(r.main.position(), (Vec3{3, 1, 0}));
  EXPECT_TRUE(engine::near(r.main.forward(), Vec3::forward()));
  // The point faced is now (3, 6, 5), which is (0, 5, 5) from the camera, hence the direction (0,
  // 1, 1).
  r.pick_up.look_offset = {0, 5, 0};  // faces a point above its target
  r.e.tick(0.02f);
  EXPECT_TRUE(engine::near(r.main.forward(), Vec3{0, 1, 1}.normalized()));
  r.pick_up.look_offset = {};

  // A higher priority beats the later activation that decided the tie before.
  r.follow.priority = 11;
  r.e.tick(0.02f);
  EXPECT_EQ(r.e.service<CameraBrain>().live_camera(), &r.follow);
  r.follow_object.set_active(false);
  r.e.tick(0.02f);
  EXPECT_EQ(r.e.service<CameraBrain>().live_camera(), &r.pick_up);
}

TEST(CameraRig, ADeadTargetLeavesTheVirtualCamerasOwnPlacement) {
  Rig r;
  r.follow_object.set_position({0, 9, 0});
  r.follow.look_at = &r.hand;
  // The hand is both follow and look-at target. The offset lapses with it: the camera stays at (0,
  // 9, 0).
  r.e.destroy(r.hand);
  r.e.tick(0.02f);
  EXPECT_EQ(r.main.position(), (Vec3{0, 9, 0}));
  r.e.destroy(r.follow_object);
  r.e.tick(0.02f);
  EXPECT_EQ(r.e.service<CameraBrain>().live_camera(), nullptr);
  EXPECT_EQ(r.main.position(), (Vec3{0, 9, 0})) << "with no live camera the main camera stays";
}
