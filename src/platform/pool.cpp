#include "platform/pool.hpp"

#include <algorithm>
#include <string>

#include "platform/log.hpp"

namespace engine {

Pool::Pool(Engine& engine) : engine_(engine) { pending_.reserve(64); }

// --- spawning ---------------------------------------------------------------------------------

Object* Pool::take(const Object& original) {
  auto it = waiting_.find(key(original.handle_id()));
  if (it == waiting_.end()) return nullptr;
  auto& list = it->second;
  while (!list.empty()) {
    Ref<Object> ref = list.back();
    list.pop_back();
    if (Object* copy = ref.get()) {
      auto info = copies_.find(key(copy->handle_id()));
      if (info == copies_.end() || !info->second.waiting) continue;  // taken back into use already
      info->second.waiting = false;
      ++info->second.use;
      return copy;
    }
    copies_.erase(key(ref.id()));  // died with its scene or its parent
  }
  return nullptr;
}

Object& Pool::make_copy(const Object& original, Object* parent, const Vec3* position, const Quat* rotation) {
  // Placed before its creation hooks run, as a reused copy is placed before it is activated.
  Object& copy = position ? engine_.instantiate(original, *position, *rotation, parent)
                          : engine_.instantiate(original, parent);
  copies_[key(copy.handle_id())] = CopyInfo{original.handle_id(), 1, false};
  return copy;
}

Object& Pool::spawn(const Object& original, Vec3 position, Quat rotation, Object* parent) {
  if (Object* copy = take(original)) {
    copy->set_parent(parent, false);
    copy->set_local_scale(original.local_scale());
    copy->set_position_and_rotation(position, rotation);
    copy->set_active(original.active_self());
    return *copy;
  }
  return make_copy(original, parent, &position, &rotation);
}

Object& Pool::spawn(const Object& original, Object* parent) {
  if (Object* copy = take(original)) {
    copy->set_parent(parent, false);
    copy->set_local_position(original.local_position());
    copy->set_local_rotation(original.local_rotation());
    copy->set_local_scale(original.local_scale());
    copy->set_active(original.active_self());
    return *copy;
  }
  return make_copy(original, parent);
}

void Pool::prewarm(const Object& original, std::size_t count) {
  const std::size_t have = available(original);
  auto& list = waiting_[key(original.handle_id())];
  list.reserve(count);
  if (pending_.capacity() < pending_.size() + count) pending_.reserve(pending_.size() + count);
  for (std::size_t i = have; i < count; ++i) {
    Object& copy = make_copy(original, nullptr);
    put_away(Ref<Object>(copy));
  }
}

// --- returning --------------------------------------------------------------------------------

void Pool::despawn(Object& copy, float delay) {
  auto it = copies_.find(key(copy.handle_id()));
  if (it == copies_.end()) {
    log::warning("pool: '" + copy.name() + "' was not spawned by the pool; it is destroyed instead");
    engine_.destroy(copy, delay);
    return;
  }
  pending_.push_back({Ref<Object>(copy), it->second.use, engine_.time().time + std::max(0.0f, delay), false});
}

void Pool::put_away(Ref<Object> ref) {
  const std::uint64_t copy_key = key(ref.id());
  // Deactivate first, where the copy still is: its on_disable hooks may run game code, which may even
  // spawn it again or destroy it, so look again afterwards.
  ref->set_active(false);
  Object* copy = ref.get();
  if (!copy) {
    copies_.erase(copy_key);
    return;
  }
  if (copy->active_self()) return;  // taken back into use by a hook
  auto it = copies_.find(copy_key);
  if (it == copies_.end() || it->second.waiting) return;
  copy->set_parent(nullptr, true);
  it->second.waiting = true;
  waiting_[key(it->second.original)].push_back(ref);
}

void Pool::end_of_frame() {
  const double now = engine_.time().time;
  // Count taken first: returns asked for by the hooks that run here wait for the next frame.
  const std::size_t n = pending_.size();
  bool any_done = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (pending_[i].done || pending_[i].due > now + 1e-9) continue;
    pending_[i].done = true;
    any_done = true;
    Ref<Object> ref = pending_[i].copy;
    const std::uint32_t use = pending_[i].use;
    Object* copy = ref.get();
    if (!copy) {
      copies_.erase(key(ref.id()));
      continue;
    }
    auto it = copies_.find(key(copy->handle_id()));
    // A return for an earlier use, or for a copy that is already back, is dropped.
    if (it == copies_.end() || it->second.use != use || it->second.waiting) continue;
    put_away(ref);  // may add to pending_: index again afterwards, hold no reference
  }
  if (any_done)
    pending_.erase(
        std::remove_if(pending_.begin(), pending_.end(), [](const PendingReturn& p) { return p.done; }),
        pending_.end());
}

void Pool::before_scene_unload() {
  // Every copy is a scene object and dies with the scene.
  copies_.clear();
  waiting_.clear();
  pending_.clear();
}

// --- queries ----------------------------------------------------------------------------------

std::size_t Pool::available(const Object& original) const {
  auto it = waiting_.find(key(original.handle_id()));
  if (it == waiting_.end()) return 0;
  std::size_t n = 0;
  for (auto& ref : it->second)
    if (const Object* copy = ref.get(); copy && is_waiting(*copy)) ++n;
  return n;
}

bool Pool::owns(const Object& object) const { return copies_.count(key(object.handle_id())) > 0; }

bool Pool::is_waiting(const Object& object) const {
  auto it = copies_.find(key(object.handle_id()));
  return it != copies_.end() && it->second.waiting;
}

}  // namespace engine
