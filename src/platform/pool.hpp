#pragma once
// engine::Pool: reuse of template copies (effects, pickups) instead of copying and destroying them.
//
// Supported:
// - spawn(original, position, rotation[, parent]) and spawn(original, parent): a copy of `original` (a
//   template or a scene object) placed like Engine::instantiate places it. A returned copy of the same
//   original is reused when one is waiting: it is moved under the requested parent (or to the scene
//   root), given the original's local scale and the requested placement (or, under a parent, the
//   original's local position and rotation), then activated (set to the original's own active flag), so
//   that its on_enable hooks see the new placement. Otherwise a new copy is made ("<name>(Clone)"),
//   placed before its on_create / on_enable hooks run, like a reused one.
// - despawn(copy, delay): returns the copy after `delay` seconds of scaled game time, at the end of the
//   frame in which the delay has passed (a delay of 0: at the end of this frame). A returned copy is
//   deactivated, moved to the scene root (keeping its world placement, so that it outlives its last
//   parent) and kept for the next spawn of its original. Returning is never done on the spot, so hooks
//   that run while the scene iterates may return copies safely.
// - A return that was asked for before the copy was returned and spawned again is dropped: it belonged
//   to the earlier use. Returning a copy that is already waiting in the pool changes nothing.
// - Copies are scene objects: they die with the scene (load_scene), or with a parent that is
//   destroyed while they sit under it. The pool holds only Refs and skips copies that are gone; on
//   scene unload it forgets every copy and every pending return.
// - prewarm(original, n): makes copies up to n waiting ones, so that later spawns find them. Each new
//   copy runs on_create / on_enable, then on_disable as it is put away.
// - Once warmed up, a spawn or return does no allocation of its own (the engine's activation and
//   re-parenting may still take a snapshot of the components and children they walk).
//
// Not supported: resetting a reused copy's inner state (its children and components keep what their
// last use left; the spawner sets what it needs), limits on the pool size, pools shared between engines.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/engine.hpp"

namespace engine {

class Pool : public Service {
 public:
  static constexpr ServiceOrder kServiceOrder = ServiceOrder::Pool;
 public:
  explicit Pool(Engine& engine);

  /// A copy of `original` at a world position and rotation, under `parent` (null: the scene root).
  /// The reference is valid until the copy is destroyed; hold it as a Ref across frames.
  Object& spawn(const Object& original, Vec3 position, Quat rotation, Object* parent = nullptr);
  /// A copy of `original` under `parent` (null: the scene root), with the original's local placement.
  Object& spawn(const Object& original, Object* parent);

  /// Returns `copy` to the pool after `delay` seconds of scaled time (0: at the end of this frame).
  /// An object that the pool did not make is destroyed after the delay instead, with a warning.
  void despawn(Object& copy, float delay = 0);

  /// Makes copies of `original` until `count` of them wait in the pool (deactivated, at the root).
  void prewarm(const Object& original, std::size_t count);

  /// Copies of `original` waiting in the pool (those still alive).
  [[nodiscard]] std::size_t available(const Object& original) const;
  /// True when `object` is a copy made by this pool (in use or waiting).
  [[nodiscard]] bool owns(const Object& object) const;
  /// True when `object` is a copy of this pool that waits to be spawned again.
  [[nodiscard]] bool is_waiting(const Object& object) const;

  void end_of_frame() override;
  void before_scene_unload() override;

 private:
  struct CopyInfo {
    HandleId original;
    std::uint32_t use = 0;  // counts spawns of this copy; a pending return carries the one it is for
    bool waiting = false;
  };
  struct PendingReturn {
    Ref<Object> copy;
    std::uint32_t use = 0;
    double due = 0;
    bool done = false;
  };

  static std::uint64_t key(HandleId id) { return (std::uint64_t{id.index} << 32) | id.generation; }
  /// A waiting copy of `original` taken out of the pool, or null.
  Object* take(const Object& original);
  /// A new copy under `parent`, at the world position and rotation when given (else the local placement).
  Object& make_copy(const Object& original, Object* parent, const Vec3* position = nullptr,
                    const Quat* rotation = nullptr);
  /// Deactivates a copy in use, moves it to the root and lists it as waiting (unless a hook objects).
  void put_away(Ref<Object> ref);

  Engine& engine_;
  std::unordered_map<std::uint64_t, CopyInfo> copies_;                   // by copy
  std::unordered_map<std::uint64_t, std::vector<Ref<Object>>> waiting_;  // by original
  std::vector<PendingReturn> pending_;
};

}  // namespace engine
