#pragma once
// Scene objects: name, tag, layer, active flags, placement and ordered children, plus the
// components they own.
//
// Sections: identity | activity | hierarchy | placement | components.
//
// An object belongs either to the engine's scene (engine() is set) or to a template tree kept
// outside any scene (engine() is null): template components never receive lifecycle hooks; copies
// of templates are made with Engine::instantiate. Objects are created and destroyed through the
// engine or create_child; an Object is never copied or moved by value.
//
// Placement: local position, rotation and scale relative to the parent; world values are derived
// through the parent chain and cached (a write marks the subtree's caches stale).
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/component.hpp"
#include "platform/math.hpp"

namespace engine {

class Object {
 public:
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// A new template root, outside any scene.
  static std::unique_ptr<Object> make_template(std::string name);

  // --- identity ---------------------------------------------------------------------------
  [[nodiscard]] const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  [[nodiscard]] const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  [[nodiscard]] bool compare_tag(std::string_view tag) const { return tag_ == tag; }
  [[nodiscard]] int layer() const { return layer_; }  ///< 0..31
  void set_layer(int layer);
  [[nodiscard]] HandleId handle_id() const { return id_; }
  [[nodiscard]] Engine* engine() const { return engine_; }
  [[nodiscard]] bool is_template() const { return engine_ == nullptr; }

  // --- activity ---------------------------------------------------------------------------
  [[nodiscard]] bool active_self() const { return active_self_; }
  /// Active itself and every ancestor active (also kept for template trees, without hooks).
  [[nodiscard]] bool active_in_hierarchy() const { return active_in_hierarchy_; }
  /// Fires on_create / on_enable / on_disable on the subtree's components as it changes.
  void set_active(bool active);

  // --- hierarchy --------------------------------------------------------------------------
  [[nodiscard]] Object* parent() const { return parent_; }
  [[nodiscard]] Object& root();
  [[nodiscard]] std::size_t child_count() const { return children_.size(); }
  [[nodiscard]] Object& child(std::size_t index) const { return *children_.at(index); }
  /// Children in order. Do not hold on to the vector across calls that change the hierarchy.
  [[nodiscard]] const std::vector<std::unique_ptr<Object>>& children() const { return children_; }
  /// First direct child with this name, or a path "a/b/c" of names; null when absent.
  [[nodiscard]] Object* find(std::string_view path) const;
  /// True if `other` is this object or one of its ancestors.
  [[nodiscard]] bool is_child_of(const Object& other) const;
  [[nodiscard]] std::size_t sibling_index() const;
  void set_sibling_index(std::size_t index);
  /// A new child (active, identity placement) at the end of the children.
  Object& create_child(std::string name);
  /// Moves this object under `parent` (null: to the scene root) at the end of its children.
  /// keep_world keeps the world placement (local values are recomputed); else the local values stay.
  void set_parent(Object* parent, bool keep_world = true);

  // --- placement --------------------------------------------------------------------------
  [[nodiscard]] Vec3 local_position() const { return local_position_; }
  [[nodiscard]] Quat local_rotation() const { return local_rotation_; }
  [[nodiscard]] Vec3 local_scale() const { return local_scale_; }
  void set_local_position(Vec3 p);
  void set_local_rotation(Quat q);
  void set_local_scale(Vec3 s);
  [[nodiscard]] Vec3 local_euler_angles() const { return local_rotation_.euler_angles(); }
  void set_local_euler_angles(Vec3 degrees) { set_local_rotation(Quat::euler(degrees)); }

  [[nodiscard]] Vec3 position() const;
  [[nodiscard]] Quat rotation() const;
  /// World scale as seen along the object's own axes (exact without skewed parents).
  [[nodiscard]] Vec3 lossy_scale() const;
  void set_position(Vec3 world);
  void set_rotation(Quat world);
  [[nodiscard]] Vec3 euler_angles() const { return rotation().euler_angles(); }
  void set_euler_angles(Vec3 degrees) { set_rotation(Quat::euler(degrees)); }
  void set_position_and_rotation(Vec3 world_position, Quat world_rotation);

  [[nodiscard]] Vec3 right() const { return rotation() * Vec3::right(); }
  [[nodiscard]] Vec3 up() const { return rotation() * Vec3::up(); }
  [[nodiscard]] Vec3 forward() const { return rotation() * Vec3::forward(); }

  /// Local point -> world point (position, rotation and scale applied).
  [[nodiscard]] Vec3 transform_point(Vec3 p) const { return world_matrix().point(p); }
  [[nodiscard]] Vec3 inverse_transform_point(Vec3 p) const { return inverse_world_matrix().point(p); }
  /// Local direction -> world direction (rotation only; length kept).
  [[nodiscard]] Vec3 transform_direction(Vec3 d) const { return rotation() * d; }
  [[nodiscard]] Vec3 inverse_transform_direction(Vec3 d) const { return rotation().inverse() * d; }
  /// Local vector -> world vector (rotation and scale).
  [[nodiscard]] Vec3 transform_vector(Vec3 v) const { return world_matrix().vector(v); }
  [[nodiscard]] const Affine& world_matrix() const;
  /// World -> local matrix (cached with the world matrix).
  [[nodiscard]] const Affine& inverse_world_matrix() const;
  /// Changes whenever the world placement may have changed since world_matrix() was last read
  /// (a cheap test for caches of derived values, such as physics shapes).
  [[nodiscard]] std::uint32_t placement_version() const { return placement_version_; }

  // --- components -------------------------------------------------------------------------
  /// Adds a component. On a scene object that is active, its on_create and on_enable run now
  /// (or when the current scene build or copy finishes).
  template <class T, class... Args>
  T& add_component(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// The volume and contact hooks that some component of the object declares (see Component).
  [[nodiscard]] std::uint8_t volume_hooks() const { return volume_hooks_; }

  /// First component of type T (a class or any interface) on this object, or null.
  template <class T>
  [[nodiscard]] T* get_component() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  [[nodiscard]] std::vector<T*> get_components() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  /// This object first, then each ancestor.
  template <class T>
  [[nodiscard]] T* get_component_in_parent() const {
    for (const Object* o = this; o; o = o->parent_)
      if (auto* t = o->get_component<T>()) return t;
    return nullptr;
  }
  /// Depth first, this object first, children in order; inactive objects are skipped unless asked.
  template <class T>
  [[nodiscard]] T* get_component_in_children(bool include_inactive = false) const {
    if (!include_inactive && !active_in_hierarchy_) return nullptr;
    if (auto* t = get_component<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->get_component_in_children<T>(include_inactive)) return t;
    return nullptr;
  }
  template <class T>
  [[nodiscard]] std::vector<T*> get_components_in_children(bool include_inactive = false) const {
    std::vector<T*> out;
    collect_in_children<T>(out, include_inactive);
    return out;
  }

 private:
  friend class Engine;
  friend class Component;
  Object(std::string name, Engine* engine, Object* parent);

  void attach(std::unique_ptr<Component> c);
  static detail::SlotPool& world_for(Engine* engine, const Object* parent);
  void mark_dirty();
  void refresh_active_in_hierarchy();
  template <class T>
  void collect_in_children(std::vector<T*>& out, bool include_inactive) const {
    if (!include_inactive && !active_in_hierarchy_) return;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : children_) ch->collect_in_children<T>(out, include_inactive);
  }

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  HandleId id_;
  Engine* engine_ = nullptr;
  Object* parent_ = nullptr;
  std::vector<std::unique_ptr<Object>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool active_self_ = true;
  bool active_in_hierarchy_ = true;
  bool torn_down_ = false;
  std::uint8_t volume_hooks_ = 0;

  Vec3 local_position_;
  Quat local_rotation_;
  Vec3 local_scale_ = Vec3::one();
  mutable Affine world_;
  mutable Quat world_rotation_;
  mutable Affine inverse_world_;
  mutable bool dirty_ = true;
  mutable bool inverse_stale_ = true;
  std::uint32_t placement_version_ = 0;
};

}  // namespace engine
