#pragma once
// Non-owning references that know when their target is gone.
//
// Every Object and Component takes a slot in the slot pool of its world (the engine whose scene it
// is in, or the engine that was current on the thread when its template was made). A handle is
// (world, slot index, generation). When the target is destroyed, its slot's generation moves on,
// so every handle to it reads "gone" from then on, without touching freed memory; when a world
// ends, every handle into it reads "gone". Index 0 is never used: a default handle is null.
//
// Worlds are found through a small process-wide directory that is written only when an engine is
// made or destroyed; each world's slots are used by the thread that runs its engine, so engines on
// different threads never share a table.
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Object;
class Component;
class Engine;

struct HandleId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  std::uint32_t world = 0;  ///< the slot pool the target lives in (see detail::SlotPool)
  constexpr bool operator==(const HandleId&) const = default;
  [[nodiscard]] constexpr bool null() const { return index == 0; }
};

namespace detail {
struct Slot {
  void* target = nullptr;
  std::uint32_t generation = 1;
  std::uint32_t next_free = 0;
};

/// The slots of one world. acquire() when a target is made, release() when it dies.
class SlotPool {
 public:
  /// A pool registered in the directory; `owner` is the engine it belongs to (null for none).
  explicit SlotPool(Engine* owner = nullptr);
  ~SlotPool();
  SlotPool(const SlotPool&) = delete;
  SlotPool& operator=(const SlotPool&) = delete;

  HandleId acquire(void* target);
  void release(HandleId id);
  [[nodiscard]] void* get(HandleId id) const {
    return (id.index < table_.size() && table_[id.index].generation == id.generation) ? table_[id.index].target
                                                                                       : nullptr;
  }
  [[nodiscard]] std::uint32_t world() const { return world_; }
  [[nodiscard]] Engine* owner() const { return owner_; }
  [[nodiscard]] std::size_t live() const { return live_; }

 private:
  std::vector<Slot> table_ = std::vector<Slot>(1);  // slot 0 stays unused: the null handle
  std::uint32_t free_head_ = 0;
  std::uint32_t world_ = 0;
  std::size_t live_ = 0;
  Engine* owner_ = nullptr;
};

// The directory: entry i holds the live pool whose world id has i in its low bits, or null. A
// world id also carries the entry's use count, so the id of a world that ended is never taken by
// a later one sharing its entry (until the count wraps, after 2^20 worlds on one entry).
inline constexpr std::uint32_t kWorldEntryBits = 12;
inline constexpr std::uint32_t kWorldEntries = 1u << kWorldEntryBits;
struct WorldEntry {
  std::atomic<SlotPool*> pool{nullptr};
  std::atomic<std::uint32_t> uses{0};
};
extern WorldEntry g_worlds[kWorldEntries];

[[nodiscard]] inline SlotPool* pool_of(std::uint32_t world) {
  SlotPool* p = g_worlds[world & (kWorldEntries - 1)].pool.load(std::memory_order_acquire);
  return (p && p->world() == world) ? p : nullptr;
}
/// The live target of a handle, or null.
[[nodiscard]] inline void* resolve(HandleId id) {
  if (id.index == 0) return nullptr;
  SlotPool* p = pool_of(id.world);
  return p ? p->get(id) : nullptr;
}
/// Releases a handle's slot, if its world still exists.
inline void release(HandleId id) {
  if (SlotPool* p = pool_of(id.world)) p->release(id);
}

/// The pool that new templates of this thread take their slots from: the current engine's (see
/// Engine), else one of the thread's own.
[[nodiscard]] SlotPool& template_pool();
/// Makes `pool` the thread's template pool (null: the thread's own).
void set_template_pool(SlotPool* pool);
[[nodiscard]] SlotPool* current_template_pool();
}  // namespace detail

/// A reference to an Object, a Component, or a class derived from Component.
/// `get()` is null once the target is destroyed. Copying a template remaps the Refs that a
/// component lists in its `visit_refs` (see component.hpp).
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { if (target) id_ = target->handle_id(); }
  Ref(T& target) : id_(target.handle_id()) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  Ref(const Ref<U>& other) : id_(other.id()) {}

  /// The target, or null when it is gone (or was never set).
  [[nodiscard]] T* get() const {
    void* p = detail::resolve(id_);
    if (!p) return nullptr;
    if constexpr (std::is_same_v<T, Object>) {
      return static_cast<Object*>(p);
    } else {
      return static_cast<T*>(static_cast<Component*>(p));
    }
  }
  [[nodiscard]] bool alive() const { return get() != nullptr; }
  explicit operator bool() const { return alive(); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  void reset() { id_ = {}; }

  [[nodiscard]] HandleId id() const { return id_; }
  HandleId& id() { return id_; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  bool operator==(const T* p) const { return get() == p; }

 private:
  HandleId id_;
};

}  // namespace engine
