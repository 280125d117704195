// The browser view read from a real scene: placements mirrored for the page, primitives and fitted
// boxes, what is left out, lines, bursts, labels, the overlay UI and presses of its controls.
#include "apps/web/scene_view.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio.hpp"
#include "platform/camera.hpp"
#include "platform/camera_rig.hpp"
#include "platform/feedback.hpp"
#include "platform/haptics.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

using namespace engine;
using web::Primitive;
using web::SceneView;

namespace {

// The view's sections, read back the way the page reads them.
struct Parsed {
  // One draw group of the view. The three lists run in parallel: entry i of each belongs to the
  // same instance.
  struct Bucket {
    int primitive;
    int look;
    std::vector<std::vector<float>> matrices, colors, offsets;
  };
  std::vector<float> camera;
  std::vector<Bucket> buckets;
  std::vector<std::vector<Vec3>> lines;
  std::vector<std::vector<float>> bursts, labels, ui, controls;
  std::vector<float> effects;
};

// Walks the flat array with one cursor. The header holds the counts (slots 1 to 6 and 8), and the
// sections follow in a fixed order: camera, buckets, lines, bursts, labels, UI, controls, effects.
// A change to the layout in the view has to be repeated here.
Parsed parse(const std::vector<float>& d) {
  Parsed p;
  std::size_t at = SceneView::kHeaderFloats;
  // Copies the next n floats and moves the cursor past them, so the order of the calls is itself
  // the format.
  auto take = [&](std::size_t n) {
    std::vector<float> out(d.begin() + long(at), d.begin() + long(at + n));
    at += n;
    return out;
  };
  p.camera = take(SceneView::kCameraFloats);
  for (int b = 0; b < int(d[1]); ++b) {
    // The head is primitive, look and instance count. All matrices come next, then all colours,
    // then all offsets; they are not interleaved per instance.
    auto head = take(3);
    Parsed::Bucket bucket{int(head[0]), int(head[1]), {}, {}, {}};
    const auto n = std::size_t(head[2]);
    for (std::size_t i = 0; i < n; ++i) bucket.matrices.push_back(take(16));
    for (std::size_t i = 0; i < n; ++i) bucket.colors.push_back(take(4));
    for (std::size_t i = 0; i < n; ++i) bucket.offsets.push_back(take(2));
    p.buckets.push_back(bucket);
  }
  for (int l = 0; l < int(d[2]); ++l) {
    // Only the first of the 11 head floats, the point count, is read; the other ten are skipped so
    // that the cursor lands on the points.
    auto head = take(11);
    std::vector<Vec3> points;
    for (int i = 0; i < int(head[0]); ++i) {
      auto xyz = take(3);
      points.push_back({xyz[0], xyz[1], xyz[2]});
    }
    p.lines.push_back(points);
  }
  for (int i = 0; i < int(d[3]); ++i) p.bursts.push_back(take(SceneView::kBurstFloats));
  for (int i = 0; i < int(d[4]); ++i) p.labels.push_back(take(SceneView::kLabelFloats));
  for (int i = 0; i < int(d[5]); ++i) p.ui.push_back(take(SceneView::kUiFloats));
  for (int i = 0; i < int(d[6]); ++i) p.controls.push_back(take(SceneView::kControlFloats));
  // Slot 8 counts floats, not records, unlike the counts before it.
  p.effects = take(std::size_t(d[8]));
  // Fails when a record size or a count disagrees with what was written, even if the values a test
  // looks at happen to be right.
  EXPECT_EQ(at, d.size());
  return p;
}

// A column-major 4x4 matrix applied to a point.
Vec3 transform(const std::vector<float>& m, Vec3 p) {
  // Elements 12 to 14 are the translation. The bottom row is ignored, which holds as long as the
  // matrices are affine.
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}
// Applying it twice gives the point back, so it serves to go from engine to page space and the
// other way round.
Vec3 mirror(Vec3 p) { return {p.x, p.y, -p.z}; }

void expect_near(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// Each call makes a new material, so recolouring one object leaves the others alone. The material
// is set as the shared one, which lets a test change it later through shared_material().
Object& with_mesh(Engine& e, const char* name, std::string mesh, Color color) {
  Object& o = e.create_object(name);
  auto& r = o.add_component<MeshRenderer>(std::move(mesh));
  auto m = std::make_shared<Material>();
  m->set_color(color);
  r.set_shared_material(m);
  return o;
}

// A component of the game's own built on an engine renderer.
class GlowingMesh : public MeshRenderer {
  // Adds nothing to its base but a default mesh. It exists to have a type that is not MeshRenderer
  // itself and that the view must still recognise as one.
  ENGINE_COMPONENT(GlowingMesh)
 public:
  GlowingMesh() : MeshRenderer("Sphere") {}
  GlowingMesh(const GlowingMesh&) = default;
};

class SceneViewTest : public ::testing::Test {
 protected:
  Engine e;
  // Declared after the engine it refers to: members are built in this order and destroyed in
  // reverse, so the view does not outlive the engine.
  SceneView view{e};
};

TEST(PrimitiveOf, NamesPrimitivesIgnoringCaseAndFitsTheRest) {
  // "GateBox" and "Ground Plane" show that the primitive's name may be just a part of the mesh
  // name; names without one, the empty name included, fall back to the fitted box.
  const std::pair<const char*, Primitive> cases[] = {
      {"Cube", Primitive::Box},          {"GateBox", Primitive::Box},      {"sphere", Primitive::Sphere},
      {"Cylinder", Primitive::Cylinder}, {"CAPSULE", Primitive::Capsule},  {"Ground Plane", Primitive::Plane},
      {"Quad", Primitive::Quad},         {"Hand_3", Primitive::FittedBox}, {"", Primitive::FittedBox}};
  for (auto& [name, p] : cases) EXPECT_EQ(web::primitive_of(name), p) << name;
}

TEST_F(SceneViewTest, PlacementsAreMirroredInZForThePage) {
  Object& cube = with_mesh(e, "Cube", "Cube", {1, 0, 0, 1});
  cube.set_position({1, 2, 3});
  // The quarter turn and the uneven scale make a wrong mirroring visible. Local (0, 0, 1) lands at
  // (2, 2, 3) in the engine, so the page's matrix must take (0, 0, -1) to (2, 2, -3).
  cube.set_rotation(Quat::euler(0, 90, 0));
  cube.set_local_scale({2, 1, 1});
  view.build();
  auto p = parse(view.data());
  ASSERT_EQ(p.buckets.size(), 1u);
  EXPECT_EQ(p.buckets[0].primitive, int(Primitive::Box));
  EXPECT_EQ(p.buckets[0].look, 0);
  EXPECT_EQ(p.buckets[0].colors[0], (std::vector<float>{1, 0, 0, 1}));
  // Any local point lands where the engine puts it, mirrored.
  for (Vec3 local : {Vec3{0, 0, 1}, Vec3{1, 0, 0}, Vec3{0.5f, -1, 2}})
    expect_near(transform(p.buckets[0].matrices[0], mirror(local)), mirror(cube.transform_point(local)));
}

TEST_F(SceneViewTest, UnknownMeshesFillTheirBoundsAndHiddenOnesAreLeftOut) {
  Object& hand = with_mesh(e, "Hand", "Hand_2", {1, 1, 1, 0.5f});
  // The bounds are centre and half extents, so their top corner is (0.5, 2, 0.25), or z 10.25 in
  // the world. In page space that corner has a negative z, hence the -0.5 in the check below.
  hand.get_component<MeshRenderer>()->set_local_bounds({{0, 1, 0}, {0.5f, 1, 0.25f}});
  hand.set_position({0, 0, 10});
  with_mesh(e, "Off", "Cube", Color::white()).set_active(false);
  with_mesh(e, "Disabled", "Cube", Color::white()).get_component<MeshRenderer>()->set_enabled(false);
  view.build();
  auto p = parse(view.data());
  ASSERT_EQ(p.buckets.size(), 1u);
  EXPECT_EQ(p.buckets[0].primitive, int(Primitive::FittedBox));
  EXPECT_EQ(p.buckets[0].look, SceneView::kTranslucent);
  ASSERT_EQ(p.buckets[0].matrices.size(), 1u);
  // The unit box's top corner goes to the bounds' top corner.
  expect_near(transform(p.buckets[0].matrices[0], {0.5f, 0.5f, -0.5f}), mirror({0.5f, 2, 10.25f}));
}

TEST_F(SceneViewTest, ALiveVirtualCameraPlacesTheViewWhenTheRigDrivesNoCamera) {
  Object& cam = e.create_object("Main Camera");
  cam.set_tag("MainCamera");
  cam.add_component<Camera>().field_of_view = 40;
  Object& hand = e.create_object("Hand");
  hand.set_position({2, 0, 30});
  auto& follow = e.create_object("Follow").add_component<VirtualCamera>();
  follow.follow = &hand;
  follow.follow_offset = {0, 6, -8};
  e.tick(0.02f);
  view.build();
  auto p = parse(view.data());
  // The hand at (2, 0, 30) plus the offset (0, 6, -8) gives (2, 6, 22). The camera object itself
  // was never moved, so its own position would not pass.
  expect_near({p.camera[0], p.camera[1], p.camera[2]}, mirror({2, 6, 22}));
  EXPECT_EQ(p.camera[7], 40) << "the lens of the scene's camera";

  e.service<CameraBrain>().set_camera(&cam);  // driven: the camera object is where the rig put it
  // No tick runs between this and the build, so the position set by hand is the one the view must
  // read.
  cam.set_position({0, 1, 0});
  view.build();
  p = parse(view.data());
  expect_near({p.camera[0], p.camera[1], p.camera[2]}, mirror({0, 1, 0}));
}

TEST_F(SceneViewTest, TexturedMaterialsGoApartWithTheirOffsets) {
  Object& belt = with_mesh(e, "Conveyor", "Cube", {0.3f, 0.3f, 0.3f, 1});
  auto& material = *belt.get_component<MeshRenderer>()->material();
  material.set_texture(Material::kMainTex, "belt");
  material.set_main_texture_offset({0, 0.25f});
  with_mesh(e, "Plain", "Cube", Color::white());
  view.build();
  auto p = parse(view.data());
  // Both objects are cubes; it is the look alone that splits them into two buckets.
  ASSERT_EQ(p.buckets.size(), 2u);
  EXPECT_EQ(p.buckets[0].look, SceneView::kTextured);
  EXPECT_EQ(p.buckets[0].offsets[0], (std::vector<float>{0, 0.25f}));
  EXPECT_EQ(p.buckets[1].look, 0);
}

TEST_F(SceneViewTest, ClassesDerivedFromEngineRenderersAreDrawnAsThem) {
  // The cube is created between the two orbs, so the view has to gather the spheres into one
  // bucket rather than start a new one at each change of mesh. Buckets come in the order in which
  // their first member is met.
  e.create_object("Orb").add_component<GlowingMesh>();
  with_mesh(e, "Cube", "Cube", Color::white());
  e.create_object("Orb 2").add_component<GlowingMesh>();
  for (int frame = 0; frame < 2; ++frame) {  // the second build reads the kinds it learnt
    view.build();
    auto p = parse(view.data());
    ASSERT_EQ(p.buckets.size(), 2u);
    EXPECT_EQ(p.buckets[0].primitive, int(Primitive::Sphere));
    EXPECT_EQ(p.buckets[0].matrices.size(), 2u);
    EXPECT_EQ(p.buckets[1].primitive, int(Primitive::Box));
  }
}

TEST_F(SceneViewTest, WhatChangedSinceTheLastBuildIsDrawnAsItIsNow) {
  // Each build carries over what did not change: every change below must still show.
  Object& carrier = e.create_object("Carrier");
  Object& box = with_mesh(e, "Box", "Hand_1", Color::white());
  box.set_parent(&carrier);
  box.set_local_position({0, 1, 0});
  auto& renderer = *box.get_component<MeshRenderer>();
  // ASSERT_EQ needs a function returning void, so a wrong count is only recorded here, and an
  // empty bucket stands in when there is none to index.
  auto only_instance = [&] {
    view.build();
    auto p = parse(view.data());
    EXPECT_EQ(p.buckets.size(), 1u);
    return p.buckets.empty() ? Parsed::Bucket{} : p.buckets[0];
  };
  // The result is dropped: this build only gives the view a previous state, without which the
  // first change would be drawn from scratch.
  only_instance();

  carrier.set_position({5, 0, 0});  // the parent moves the child
  auto b = only_instance();
  expect_near(transform(b.matrices[0], {0, 0, 0}), mirror({5, 1, 0}));
  // The half extent of 2 takes the unit box's 0.5 to 2, and the box stands at x 5, hence 7.
  renderer.set_local_bounds({{0, 0, 0}, {2, 0.5f, 0.5f}});  // the fitted box follows its bounds
  b = only_instance();
  expect_near(transform(b.matrices[0], {0.5f, 0, 0}), mirror({7, 1, 0}));
  renderer.shared_material()->set_color({0, 1, 0, 0.5f});  // a shared material's colour
  b = only_instance();
  EXPECT_EQ(b.colors[0], (std::vector<float>{0, 1, 0, 0.5f}));
  EXPECT_EQ(b.look, SceneView::kTranslucent);
  // A sphere is not fitted, so the wide bounds set above must stop counting: 0.5 stays 0.5 and
  // gives x 5.5.
  renderer.mesh = "Sphere";  // another mesh
  b = only_instance();
  EXPECT_EQ(b.primitive, int(Primitive::Sphere));
  expect_near(transform(b.matrices[0], {0.5f, 0, 0}), mirror({5.5f, 1, 0}));

  renderer.set_enabled(false);
  view.build();
  EXPECT_TRUE(parse(view.data()).buckets.empty());
  // Enabling and reparenting fall into the same build, so the view must not reuse the placement
  // from before the renderer was hidden, which had x 5.
  renderer.set_enabled(true);
  box.set_parent(nullptr, false);  // out from under the carrier: its local placement is its world one
  b = only_instance();
  expect_near(transform(b.matrices[0], {0, 0, 0}), mirror({0, 1, 0}));
}

TEST_F(SceneViewTest, AnObjectMovedUnderAnOverlayCanvasLeavesTheWorld) {
  Object& canvas = e.create_object("Canvas");
  canvas.add_component<RectTransform>();
  canvas.add_component<Canvas>();
  Object& label = e.create_object("Label");
  label.add_component<Text>("hi");
  view.build();
  EXPECT_EQ(parse(view.data()).labels.size(), 1u);
  // The label was already classed as a world text by the first build. Moving it under the canvas
  // has to change that, although its Text component is the same.
  label.set_parent(&canvas);
  label.add_component<RectTransform>();
  view.build();
  auto p = parse(view.data());
  EXPECT_TRUE(p.labels.empty());
  EXPECT_EQ(p.ui.size(), 1u);
  // Only the canvas changes here and the label is not touched, so the view must look at the
  // canvas's mode again on each build.
  canvas.get_component<Canvas>()->render_mode = Canvas::RenderMode::WorldSpace;  // a world canvas now
  view.build();
  p = parse(view.data());
  EXPECT_EQ(p.labels.size(), 1u);
  EXPECT_TRUE(p.ui.empty());
}

TEST_F(SceneViewTest, CameraLinesAndBurstsComeInWorldSpace) {
  Object& cam = e.create_object("Main Camera");
  cam.set_tag("MainCamera");
  cam.set_position({0, 5, -10});
  cam.set_rotation(Quat::euler(0, 90, 0));  // looking along +x
  cam.add_component<Camera>().field_of_view = 50;

  Object& beam = e.create_object("Beam");
  beam.set_position({0, 0, 5});
  auto& line = beam.add_component<LineRenderer>();
  // The points are relative to the beam, which stands at z 5: the last one, (1, 0, 4), must come
  // out as (1, 0, 9) before mirroring.
  line.use_world_space = false;
  line.set_positions({{0, 0, 0}, {0, 0, 2}, {1, 0, 4}});

  Object& fx = e.create_object("Fx");
  fx.set_position({3, 0, 0});
  // The emission of 0.5 s and the particle lifetime of 0.5 s add up to the burst length of 1 s
  // checked below.
  fx.add_component<ParticleSystem>(0.5f).start_lifetime = 0.5f;
  e.tick(0.1f);
  view.build();
  auto p = parse(view.data());

  EXPECT_EQ(view.data()[7], 1.0f);
  expect_near({p.camera[0], p.camera[1], p.camera[2]}, {0, 5, 10});
  // The page's camera looks down its -z: with the mirrored rotation that is the engine's +x.
  Quat q{p.camera[3], p.camera[4], p.camera[5], p.camera[6]};
  expect_near(q * Vec3{0, 0, -1}, {1, 0, 0});
  EXPECT_EQ(p.camera[7], 50);

  ASSERT_EQ(p.lines.size(), 1u);
  ASSERT_EQ(p.lines[0].size(), 3u);
  expect_near(p.lines[0][2], mirror({1, 0, 9}));

  ASSERT_EQ(p.bursts.size(), 1u);
  expect_near({p.bursts[0][0], p.bursts[0][1], p.bursts[0][2]}, {3, 0, 0});
  EXPECT_NEAR(p.bursts[0][3], 0.1f, 1e-4f);  // age
  EXPECT_NEAR(p.bursts[0][4], 1.0f, 1e-4f);  // length
  // One more second brings the age to 1.1 s, past the length of 1 s.
  for (int i = 0; i < 50; ++i) e.tick(0.02f);
  view.build();
  EXPECT_TRUE(parse(view.data()).bursts.empty()) << "an ended burst is not drawn";
}

TEST_F(SceneViewTest, OverlayUiInDrawingOrderWithWorldTextsAsLabels) {
  Screen& screen = e.service<Screen>();
  // Half of the 1080 x 1920 reference in both directions, so each overlay size and font below
  // comes out halved.
  screen.set_size(540, 960);
  Object& canvas = e.create_object("Canvas");
  canvas.add_component<RectTransform>();
  canvas.add_component<Canvas>();
  Object& panel = create_ui_object(canvas, "Panel", {1080, 1920});
  panel.add_component<Image>("panel").set_color({0, 0, 0, 0.5f});
  Object& start = create_ui_object(panel, "StartButton", {400, 200});
  int clicks = 0;
  start.add_component<Button>().on_click.add([&] { ++clicks; });
  Object& label = create_ui_object(start, "Label", {400, 200});
  // A text that takes no presses must not be tied to the button above it, which is checked through
  // slot 14 of its record.
  label.add_component<Text>("Tap to start", 40).raycast_target = false;
  Object& sound = create_ui_object(panel, "SoundToggle", {100, 100});
  auto& toggle = sound.add_component<Toggle>(true);
  sound.add_component<Image>("toggle");
  create_ui_object(canvas, "Hidden", {10, 10}).set_active(false);

  Object& gate = e.create_object("Gate value");
  gate.set_position({0, 2, 20});
  gate.add_component<Text>("x2", 20);
  // A text on a world canvas: a label as wide as its rectangle in the world.
  Object& board = e.create_object("Gate board");
  board.set_position({3, 1, 10});
  // At this scale the 300 x 100 rectangle is 3 x 1 in the world, which gives the width of 3 and
  // the half sizes of 1.5 and 0.5 expected below.
  board.set_local_scale({0.01f, 0.01f, 0.01f});
  board.add_component<RectTransform>().set_size({300, 100});
  board.add_component<Canvas>(Canvas::RenderMode::WorldSpace).world_size = {300, 100};
  create_ui_object(board, "Name", {300, 100}).add_component<Text>("FIRE RATE", 50);
  e.tick(0.02f);
  view.build();
  auto p = parse(view.data());

  ASSERT_EQ(p.labels.size(), 2u);
  expect_near({p.labels[0][0], p.labels[0][1], p.labels[0][2]}, {0, 2, -20});
  EXPECT_FLOAT_EQ(p.labels[0][3], 2.0f);  // 20 points at scale 1
  EXPECT_EQ(p.labels[0][9], 0.0f) << "no rectangle, no width";
  expect_near({p.labels[1][0], p.labels[1][1], p.labels[1][2]}, {3, 1, -10});
  // On a canvas a point counts as one canvas unit: 50 x 0.01 = 0.5. The free text above works out
  // to a tenth of a unit per point instead.
  EXPECT_NEAR(p.labels[1][3], 0.5f, 1e-5f);
  EXPECT_NEAR(p.labels[1][9], 3.0f, 1e-5f);
  // Each label carries the rectangle of the canvas it is on: centre, half width, half height.
  EXPECT_EQ(std::vector<float>(p.labels[0].begin() + 10, p.labels[0].end()), std::vector<float>(9, 0.0f))
      << "on no canvas, no rectangle";
  expect_near({p.labels[1][10], p.labels[1][11], p.labels[1][12]}, {3, 1, -10});
  expect_near({p.labels[1][13], p.labels[1][14], p.labels[1][15]}, {1.5f, 0, 0});
  expect_near({p.labels[1][16], p.labels[1][17], p.labels[1][18]}, {0, 0.5f, 0});

  // The start button has no graphic of its own, so it adds no entry here, yet it is still control
  // 0. The inactive element adds nothing.
  ASSERT_EQ(p.ui.size(), 3u);  // panel, label, toggle image: parents before children
  EXPECT_EQ(p.ui[0][0], float(int(web::UiKind::Image)));
  EXPECT_EQ(p.ui[0][14], -1.0f) << "the panel is under no control";
  // The reference resolution is twice the screen: the full-screen panel covers the 540 x 960 pixels.
  EXPECT_EQ((std::vector<float>{p.ui[0][1], p.ui[0][2], p.ui[0][3], p.ui[0][4]}),
            (std::vector<float>{0, 0, 540, 960}));
  EXPECT_EQ(p.ui[1][0], float(int(web::UiKind::Text)));
  EXPECT_FLOAT_EQ(p.ui[1][13], 20.0f) << "font size in pixels";
  EXPECT_EQ(p.ui[1][14], -1.0f) << "not a raycast target, so it presses nothing";
  EXPECT_EQ(p.ui[2][14], 1.0f) << "the toggle's image presses the toggle";
  EXPECT_FLOAT_EQ(p.ui[2][28], 0.0f);

  // A turned element (a spinning wheel) keeps its size and says its turn.
  sound.set_local_rotation(Quat::euler(0, 0, 30));
  view.build();
  p = parse(view.data());
  // Size and turn travel separately: 100 units at half scale stay 50 pixels. The upright box
  // around the turned square would be about 68 wide.
  EXPECT_NEAR(p.ui[2][3], 50.0f, 1e-3f);
  EXPECT_NEAR(p.ui[2][4], 50.0f, 1e-3f);
  EXPECT_NEAR(p.ui[2][28], 30.0f, 1e-3f);

  // The texts of the world labels come first, then those of the overlay, each group in the order
  // of its records.
  const std::string texts = view.texts();
  EXPECT_EQ(texts, std::string("x2") + SceneView::kTextSeparator + "FIRE RATE" + SceneView::kTextSeparator +
                       "Tap to start");
  ASSERT_EQ(p.controls.size(), 2u);
  // The first float tells a button (1) from a toggle (2). The second is 0 for the button and 1 for
  // the toggle, which was created switched on. The last float is taken from the result itself, so
  // its value is left open.
  EXPECT_EQ(p.controls[0], (std::vector<float>{1, 0, 1, p.controls[0][3]}));
  EXPECT_EQ(p.controls[1][0], 2.0f);
  EXPECT_EQ(p.controls[1][1], 1.0f);

  EXPECT_TRUE(view.press(0));
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(view.press(1));
  EXPECT_FALSE(toggle.is_on());
  // There are two controls, so 7 is out of range and must be refused.
  EXPECT_FALSE(view.press(7));

  const auto version = view.texts_version();
  view.build();
  EXPECT_EQ(view.texts_version(), version) << "unchanged texts are not sent again";
  start.get_component<Button>()->set_interactable(false);
  view.build();
  EXPECT_FALSE(view.press(0));
  // No build follows, so the view still lists the toggle as control 1 and has to notice by itself
  // that the object is gone.
  e.destroy(sound);
  e.tick(0.02f);
  EXPECT_FALSE(view.press(1)) << "a control gone since the last view";
}

TEST_F(SceneViewTest, AnElementKeepsItsIdWhileOthersComeAndGoBeforeIt) {
  // The id is the last float of a UI record, so this index moves along if the record grows.
  constexpr std::size_t kId = SceneView::kUiFloats - 1;
  e.service<Screen>().set_size(540, 960);
  Object& canvas = e.create_object("Canvas");
  canvas.add_component<RectTransform>();
  canvas.add_component<Canvas>();
  Object& first = create_ui_object(canvas, "First", {10, 10});
  first.add_component<Text>("a");
  create_ui_object(canvas, "Last", {10, 10}).add_component<Text>("b");
  e.tick(0.02f);
  view.build();
  auto p = parse(view.data());
  ASSERT_EQ(p.ui.size(), 2u);
  const float a = p.ui[0][kId], b = p.ui[1][kId];
  EXPECT_NE(a, b);

  // A pop-up drawn between them moves the last one along the list, not its id.
  Object& popup = create_ui_object(first, "Popup", {10, 10});
  popup.add_component<Text>("+15$");
  e.tick(0.02f);
  view.build();
  p = parse(view.data());
  ASSERT_EQ(p.ui.size(), 3u);
  EXPECT_EQ(p.ui[0][kId], a);
  EXPECT_EQ(p.ui[2][kId], b);
  EXPECT_NE(p.ui[1][kId], a);
  EXPECT_NE(p.ui[1][kId], b);

  e.destroy(popup);
  e.tick(0.02f);
  view.build();
  p = parse(view.data());
  ASSERT_EQ(p.ui.size(), 2u);
  EXPECT_EQ(p.ui[1][kId], b);
}

TEST_F(SceneViewTest, OverlayCanvasesDrawInSortOrderThenSceneOrder) {
  // The lowest order is drawn first: canvas 3 (-1), then 1 (0). Canvases 0 and 2 tie at 5 and keep
  // the order of their creation.
  const int orders[] = {5, 0, 5, -1};  // created in this order
  for (int i = 0; i < 4; ++i) {
    Object& canvas = e.create_object("Canvas");
    canvas.add_component<RectTransform>();
    canvas.add_component<Canvas>().sort_order = orders[i];
    create_ui_object(canvas, "Item", {10, 10}).add_component<Text>(std::to_string(i));
  }
  e.tick(0.02f);
  view.build();
  const char sep = SceneView::kTextSeparator;
  // Starting from a std::string matters: a plain literal plus a char would be pointer arithmetic,
  // not joined text.
  EXPECT_EQ(view.texts(), std::string("3") + sep + "1" + sep + "0" + sep + "2");
}

TEST_F(SceneViewTest, FeedbackPlaysAreHandedOnOnceWithTheirStepsAndTheSoundSettings) {
  auto& rigid = e.create_object("Rigid").add_component<FeedbackPlayer>(
      std::vector<std::string>{"haptic heavy", "shake camera"});
  // Never played, so it must not appear among the effects.
  e.create_object("Quiet").add_component<FeedbackPlayer>();
  e.service<Audio>().set_master_volume(0.5f);
  e.service<Haptics>().set_enabled(false);
  e.tick(0.02f);
  rigid.play();
  // Two plays between two builds must give two entries, with the steps sent once for each, not
  // merged into one.
  rigid.play();
  view.build();
  auto p = parse(view.data());
  ASSERT_EQ(p.effects.size(), 2u);
  const std::string steps = "haptic heavy\nshake camera";
  EXPECT_EQ(view.texts(), steps + SceneView::kTextSeparator + steps);
  // Slots 9 and 10 of the header carry the master volume and whether vibration is on.
  EXPECT_EQ(view.data()[9], 0.5f);
  EXPECT_EQ(view.data()[10], 0.0f) << "vibration switched off";
  view.build();
  EXPECT_TRUE(parse(view.data()).effects.empty()) << "each play is handed on once";
}

}  // namespace
