#pragma once
// Tweens of user-interface and rendering state, built on the generic getter / setter tweens of
// tween.hpp: graphic colours (texts, images), image fill amounts, sprite colours, anchored positions,
// material colours and floats, blend-shape weights.
//
// Supported:
// - Each helper returns the Tween handle, so ease, delay, loops, completion steps and the rest are
//   set on it as on any tween; its target is the component given, so Tweens::stop(component) stops
//   it and it ends silently when the component is destroyed.
// - Fill amounts are clamped to 0..1 by the image on every write.
// - Material tweens work on the renderer's own material (Renderer::material(), copied from the shared
//   one on first use), read and written at every update, so a material replaced meanwhile is the one
//   tweened from then on.
// - Named material properties and blend-shape indices are kept by the helpers with the tween, for as
//   long as it plays (at most until the end of the frame in which it stops).
//
// Not supported: tweens of materials that belong to no renderer, of texture tiling and offset.
#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"
#include "platform/render.hpp"
#include "platform/tween.hpp"
#include "platform/ui.hpp"

namespace engine {

namespace detail {
/// What the named-property and blend-shape tweens read and write, kept while their tween plays.
class TweenTargetContexts final : public Service {
 public:
  static constexpr ServiceOrder kServiceOrder = ServiceOrder::TweenTargetContexts;
 public:
  struct Entry {
    Tween tween;
    Ref<Component> target;
    std::string name;
    int index = 0;
  };
  explicit TweenTargetContexts(Engine&) {}
  Entry& add(Component& target, std::string_view name, int index) {
    entries_.push_back(
        std::make_unique<Entry>(Entry{Tween{}, Ref<Component>(target), std::string(name), index}));
    return *entries_.back();
  }
  void end_of_frame() override {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const std::unique_ptr<Entry>& e) { return !e->tween.is_playing(); }),
                   entries_.end());
  }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }

 private:
  std::vector<std::unique_ptr<Entry>> entries_;
};

template <class C>
C* context_target(void* context) {
  auto* e = static_cast<TweenTargetContexts::Entry*>(context);
  return static_cast<C*>(e->target.get());
}
inline const TweenTargetContexts::Entry& context_entry(void* context) {
  return *static_cast<TweenTargetContexts::Entry*>(context);
}
}  // namespace detail

/// The colour of a text or image (any Graphic) to `to` in `duration` seconds.
inline Tween tween_color(Tweens& tweens, Graphic& graphic, Color to, float duration) {
  return tweens.to(
      graphic, [](Graphic& g) { return g.color(); }, [](Graphic& g, Color c) { g.set_color(c); }, to,
      duration);
}

/// The colour of a sprite renderer.
inline Tween tween_color(Tweens& tweens, SpriteRenderer& sprite, Color to, float duration) {
  return tweens.to(
      sprite, [](SpriteRenderer& s) { return s.color(); }, [](SpriteRenderer& s, Color c) { s.set_color(c); },
      to, duration);
}

/// An image's fill amount (0..1).
inline Tween tween_fill_amount(Tweens& tweens, Image& image, float to, float duration) {
  return tweens.to(
      image, [](Image& i) { return i.fill_amount(); }, [](Image& i, float v) { i.set_fill_amount(v); }, to,
      duration);
}

/// A rectangle's anchored position (canvas units).
inline Tween tween_anchored_position(Tweens& tweens, RectTransform& rect, Vec2 to, float duration) {
  return tweens.to(
      rect, [](RectTransform& r) { return r.anchored_position(); },
      [](RectTransform& r, Vec2 p) { r.set_anchored_position(p); }, to, duration);
}

/// The main colour ("_Color") of the renderer's own material.
inline Tween tween_material_color(Tweens& tweens, Renderer& renderer, Color to, float duration) {
  return tweens.to(
      renderer, [](Renderer& r) { return r.material()->color(); },
      [](Renderer& r, Color c) { r.material()->set_color(c); }, to, duration);
}

/// A named colour property of the renderer's own material.
inline Tween tween_material_color(Tweens& tweens, Renderer& renderer, std::string_view property, Color to,
                                  float duration) {
  auto& entry = renderer.engine()->service<detail::TweenTargetContexts>().add(renderer, property, 0);
  entry.tween = tweens.to<Color>(
      renderer.handle_id(), &entry,
      [](void* c) {
        auto* r = detail::context_target<Renderer>(c);
        return r ? r->material()->get_color(detail::context_entry(c).name) : Color{};
      },
      [](void* c, Color v) {
        if (auto* r = detail::context_target<Renderer>(c))
          r->material()->set_color(detail::context_entry(c).name, v);
      },
      to, duration);
  return entry.tween;
}

/// A named float property of the renderer's own material.
inline Tween tween_material_float(Tweens& tweens, Renderer& renderer, std::string_view property, float to,
                                  float duration) {
  auto& entry = renderer.engine()->service<detail::TweenTargetContexts>().add(renderer, property, 0);
  entry.tween = tweens.to<float>(
      renderer.handle_id(), &entry,
      [](void* c) {
        auto* r = detail::context_target<Renderer>(c);
        return r ? r->material()->get_float(detail::context_entry(c).name) : 0.0f;
      },
      [](void* c, float v) {
        if (auto* r = detail::context_target<Renderer>(c))
          r->material()->set_float(detail::context_entry(c).name, v);
      },
      to, duration);
  return entry.tween;
}

/// The weight of blend shape `index` (an index out of range is logged at every update, like a direct
/// access).
inline Tween tween_blend_shape_weight(Tweens& tweens, SkinnedMeshRenderer& mesh, int index, float to,
                                      float duration) {
  auto& entry = mesh.engine()->service<detail::TweenTargetContexts>().add(mesh, {}, index);
  entry.tween = tweens.to<float>(
      mesh.handle_id(), &entry,
      [](void* c) {
        auto* m = detail::context_target<SkinnedMeshRenderer>(c);
        return m ? m->get_blend_shape_weight(detail::context_entry(c).index) : 0.0f;
      },
      [](void* c, float v) {
        if (auto* m = detail::context_target<SkinnedMeshRenderer>(c))
          m->set_blend_shape_weight(detail::context_entry(c).index, v);
      },
      to, duration);
  return entry.tween;
}

}  // namespace engine
