#pragma once
// A scene of n drawn objects for measuring the browser's view: meshes of four kinds, a world text
// on every tenth, a line on every 25th, and an overlay interface of 30 elements (a third of them
// buttons) with a label each; ticked once so that canvases and starts have run.
#include <memory>
#include <string>

#include "platform/camera.hpp"
#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/ui.hpp"

namespace bench_support {

inline void build_view_scene(engine::Engine& e, int n) {
  using namespace engine;

  Object& cam = e.create_object("Main Camera");
  cam.set_tag(std::string(engine::Camera::kMainCameraTag));
  cam.add_component<Camera>();
  auto material = std::make_shared<Material>();
  const char* meshes[] = {"Cube", "Cylinder", "Sphere", "Hand_1"};
  for (int i = 0; i < n; ++i) {
    Object& o = e.create_object("Piece");
    o.set_position({float(i % 7), 0, float(i)});
    o.add_component<MeshRenderer>(meshes[i % 4]).set_shared_material(material);
    if (i % 10 == 0) o.create_child("Value").add_component<Text>("x" + std::to_string(i));
    if (i % 25 == 0) o.add_component<LineRenderer>().set_positions({{0, 0, 0}, {0, 0, 3}, {0, 0, 6}});
  }
  Object& canvas = e.create_object("Canvas");
  canvas.add_component<RectTransform>();
  canvas.add_component<Canvas>();
  for (int i = 0; i < 30; ++i) {
    Object& o = create_ui_object(canvas, "Element", {100, 50});
    o.add_component<Image>("panel");
    if (i % 3 == 0) o.add_component<Button>();
    create_ui_object(o, "Label", {100, 50}).add_component<Text>("Label");
  }
  e.tick(0.02f);
}

}  // namespace bench_support
