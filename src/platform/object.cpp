/*
 * Maintains the object tree: ownership, active state, child order, re-parenting and world
 * placement. A parent owns its children, scene roots sit in the engine's list, and an object
 * without an engine belongs to a template tree. Placement is lazy: setters mark the subtree stale,
 * and the next read of world_matrix() recomputes through the parent chain. Activity is eager: a
 * change is pushed down the subtree at once, and in a scene the engine refreshes the components on
 * the way.
 */
#include "platform/object.hpp"

#include <algorithm>

#include "platform/assert.hpp"
#include "platform/engine.hpp"

namespace engine {

// Scene objects live in their engine's world, template children in their root's, template roots
// in the world of the thread's current engine.
detail::SlotPool& Object::world_for(Engine* engine, const Object* parent) {
  if (engine) return engine->slots_;
  if (parent)
    if (detail::SlotPool* p = detail::pool_of(parent->handle_id().world)) return *p;
  return detail::template_pool();
}

// world_for gets the parameters because id_ is initialised before engine_ and parent_. The
// constructor does not enter the object in any child list; that is left to the caller.
Object::Object(std::string name, Engine* engine, Object* parent)
    : name_(std::move(name)), id_(world_for(engine, parent).acquire(this)), engine_(engine), parent_(parent) {
  active_in_hierarchy_ = parent ? parent->active_in_hierarchy_ : true;
}

Object::~Object() {
  // Children and components go first, while this object still exists for them.
  children_.clear();
  components_.clear();
  // The id is given back last, so it is still held while the children and components are
  // destroyed.
  detail::release(id_);
}

std::unique_ptr<Object> Object::make_template(std::string name) {
  return std::unique_ptr<Object>(new Object(std::move(name), nullptr, nullptr));
}

void Object::set_layer(int layer) {
  ENGINE_ASSERT(layer >= 0 && layer < 32, "layers are 0..31");
  layer_ = layer;
}

// --- activity ---------------------------------------------------------------------------------

void Object::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  refresh_active_in_hierarchy();
}

void Object::refresh_active_in_hierarchy() {
  bool now = active_self_ && (parent_ ? parent_->active_in_hierarchy_ : true);
  // An unchanged result ends the walk: below an object that is switched off itself, nothing
  // depends on what its ancestors do.
  if (now == active_in_hierarchy_) return;
  active_in_hierarchy_ = now;
  // Hooks may change the hierarchy, so walk snapshots and re-check what is still here. In a scene
  // the snapshots share the engine's two stacks (nested calls push above the caller's range and pop
  // back), so that a steady game's activations allocate nothing.
  std::vector<Ref<Object>> template_children;
  auto& child_stack = engine_ ? engine_->activation_children_ : template_children;
  // A torn-down object skips its components, yet its children are still visited.
  if (engine_ && !torn_down_) {
    auto& component_stack = engine_->activation_components_;
    const std::size_t base = component_stack.size();
    for (auto& c : components_) component_stack.emplace_back(c.get());
    const std::size_t end = component_stack.size();
    // The loop uses indices because a nested call may grow the shared stack and move its storage.
    // An entry counts only if its component still exists and still belongs to this object.
    for (std::size_t i = base; i < end; ++i)
      if (auto* p = component_stack[i].get(); p && &p->object() == this) engine_->refresh(*p);
    component_stack.resize(base);
  }
  // Children follow after this object's components, so a parent is refreshed before its
  // descendants.
  const std::size_t base = child_stack.size();
  for (auto& ch : children_) child_stack.emplace_back(ch.get());
  const std::size_t end = child_stack.size();
  for (std::size_t i = base; i < end; ++i)
    if (auto* ch = child_stack[i].get(); ch && ch->parent_ == this) ch->refresh_active_in_hierarchy();
  child_stack.resize(base);
}

// --- hierarchy --------------------------------------------------------------------------------

Object& Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

// Takes one name per round: "a/b" finds child a, then looks for b in it. The first match is final,
// so a second child named a is not tried when the first has no b. An empty path yields this
// object.
Object* Object::find(std::string_view path) const {
  const Object* at = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Object* next = nullptr;
    for (auto& ch : at->children_)
      if (ch->name_ == part) {
        next = ch.get();
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Object*>(at);
}

bool Object::is_child_of(const Object& other) const {
  for (const Object* o = this; o; o = o->parent_)
    if (o == &other) return true;
  return false;
}

std::size_t Object::sibling_index() const {
  const auto& list = parent_ ? parent_->children_ : engine_->roots_;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) return i;
  return 0;
}

void Object::set_sibling_index(std::size_t index) {
  auto& list = parent_ ? parent_->children_ : engine_->roots_;
  std::size_t from = sibling_index();
  // The list holds at least this object, so size() - 1 cannot wrap. The index is the final
  // position: moving A to 2 in A, B, C, D leaves B, C, D after the erase and gives B, C, A, D.
  index = std::min(index, list.size() - 1);
  auto self = std::move(list[from]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(self));
}

Object& Object::create_child(std::string name) {
  auto child = std::unique_ptr<Object>(new Object(std::move(name), engine_, this));
  // The reference outlives later growth of the vector, since only the owning pointers move.
  Object& ref = *child;
  children_.push_back(std::move(child));
  return ref;
}

void Object::set_parent(Object* parent, bool keep_world) {
  if (parent == parent_) return;
  // is_child_of also accepts the object itself, so this rules out self-parenting as well as
  // cycles.
  ENGINE_ASSERT(!parent || !parent->is_child_of(*this), "an object cannot become its own descendant");
  ENGINE_ASSERT(!parent || parent->engine_ == engine_, "re-parenting between a template and a scene");
  ENGINE_ASSERT(parent || engine_, "a template object needs a parent");
  // World values must be read before the move, while parent_ still names the old parent.
  Vec3 world_pos = position();
  Quat world_rot = rotation();
  Vec3 world_scale = lossy_scale();

  auto& from = parent_ ? parent_->children_ : engine_->roots_;
  auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
  ENGINE_ASSERT(it != from.end(), "object missing from its parent's children");
  auto self = std::move(*it);
  from.erase(it);
  auto& to = parent ? parent->children_ : engine_->roots_;
  to.push_back(std::move(self));
  parent_ = parent;
  if (engine_) ++engine_->structure_version_;

  if (keep_world) {
    if (parent) {
      local_position_ = parent->inverse_transform_point(world_pos);
      local_rotation_ = (parent->rotation().inverse() * world_rot).normalized();
      Vec3 ps = parent->lossy_scale();
      // A parent scale of zero has no inverse; the local scale becomes 0 instead of infinite.
      auto div = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
      local_scale_ = {div(world_scale.x, ps.x), div(world_scale.y, ps.y), div(world_scale.z, ps.z)};
    } else {
      local_position_ = world_pos;
      local_rotation_ = world_rot;
      local_scale_ = world_scale;
    }
  }
  // Needed even when the local values stay, because the same values under another parent give
  // another world placement.
  mark_dirty();
  // Comes last so that whatever the refresh triggers sees the finished hierarchy and placement.
  refresh_active_in_hierarchy();
}

// --- placement --------------------------------------------------------------------------------

void Object::mark_dirty() {
  // A stale object's descendants are stale too, so the walk stops at the first stale one.
  if (dirty_) return;
  dirty_ = true;
  // Rises only when a fresh object turns stale: two writes with no read of the world matrix
  // between them count once.
  ++placement_version_;
  for (auto& ch : children_) ch->mark_dirty();
}

void Object::set_local_position(Vec3 p) {
  local_position_ = p;
  mark_dirty();
}
void Object::set_local_rotation(Quat q) {
  local_rotation_ = q;
  mark_dirty();
}
void Object::set_local_scale(Vec3 s) {
  local_scale_ = s;
  mark_dirty();
}

const Affine& Object::world_matrix() const {
  if (dirty_) {
    Affine local = Affine::trs(local_position_, local_rotation_, local_scale_);
    if (parent_) {
      // Reading the parent's matrix refreshes the parent first, so a fresh object has fresh
      // ancestors. mark_dirty() relies on this when it stops early.
      world_ = parent_->world_matrix() * local;
      // Rotation is carried separately because the matrix mixes it with scale; normalising stops
      // rounding errors from building up along the chain.
      world_rotation_ = (parent_->rotation() * local_rotation_).normalized();
    } else {
      world_ = local;
      world_rotation_ = local_rotation_;
    }
    dirty_ = false;
    // The inverse is computed only when asked for, so objects that never need it do not pay for
    // it.
    inverse_stale_ = true;
  }
  return world_;
}

const Affine& Object::inverse_world_matrix() const {
  const Affine& m = world_matrix();
  if (inverse_stale_) {
    inverse_world_ = m.inverse();
    inverse_stale_ = false;
  }
  return inverse_world_;
}

Vec3 Object::position() const {
  const Affine& m = world_matrix();
  return {m.m[0][3], m.m[1][3], m.m[2][3]};
}

Quat Object::rotation() const {
  (void)world_matrix();
  return world_rotation_;
}

Vec3 Object::lossy_scale() const {
  Vec3 s = local_scale_;
  // Multiplies axis by axis and ignores rotations between the levels: a scale of 2 under a parent
  // of 3 gives 6.
  for (const Object* p = parent_; p; p = p->parent_) s = scale(s, p->local_scale_);
  return s;
}

void Object::set_position(Vec3 world) {
  set_local_position(parent_ ? parent_->inverse_transform_point(world) : world);
}

void Object::set_rotation(Quat world) {
  // World rotation is parent * local, so the parent's inverse goes on the left.
  set_local_rotation(parent_ ? (parent_->rotation().inverse() * world).normalized() : world);
}

void Object::set_position_and_rotation(Vec3 world_position, Quat world_rotation) {
  set_position(world_position);
  set_rotation(world_rotation);
}

// --- components -------------------------------------------------------------------------------

void Object::attach(std::unique_ptr<Component> c) {
  c->object_ = this;
  // A component that already has an id keeps it, so handles to it stay valid.
  if (c->id_.null()) c->id_ = world_for(engine_, this).acquire(c.get());
  c->volume_hooks_ = c->declared_volume_hooks();
  volume_hooks_ |= c->volume_hooks_;
  Component& ref = *c;
  components_.push_back(std::move(c));
  // Registration comes last, when the component has its owner, id and hook flags and is in the
  // list. Template components skip it.
  if (engine_) engine_->register_component(ref);
}

}  // namespace engine
