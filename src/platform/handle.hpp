#pragma once
// Non-owning references that know when their target is gone.
//
// Every Object and Component takes a slot in one process-wide table when it is made; a handle is
// (slot index, generation). When the target is destroyed, its slot's generation moves on, so every
// handle to it reads "gone" from then on, without touching freed memory. Index 0 is never used:
// a default handle is null. Single-threaded, like the rest of the engine.
#include <cstdint>
#include <type_traits>
#include <vector>

namespace engine {

class Object;
class Component;

struct HandleId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  constexpr bool operator==(const HandleId&) const = default;
  [[nodiscard]] constexpr bool null() const { return index == 0; }
};

namespace detail {
struct Slot {
  void* target = nullptr;
  std::uint32_t generation = 1;
  std::uint32_t next_free = 0;
};

/// The table of live targets. acquire() on construction, release() when the target dies.
class Slots {
 public:
  static HandleId acquire(void* target);
  static void release(HandleId id);
  [[nodiscard]] static void* get(HandleId id) {
    auto& s = table_;
    return (id.index < s.size() && s[id.index].generation == id.generation) ? s[id.index].target : nullptr;
  }

 private:
  // Slot 0 stays unused: it is the null handle.
  static inline std::vector<Slot> table_ = std::vector<Slot>(1);
  static inline std::uint32_t free_head_ = 0;
};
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
    void* p = detail::Slots::get(id_);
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
