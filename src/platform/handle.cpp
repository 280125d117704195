#include "platform/handle.hpp"

#include <mutex>

namespace engine::detail {

WorldEntry g_worlds[kWorldEntries];

namespace {
// Registration only: lookups read the directory without it. Constant-initialised, so it is usable
// by an engine that is torn down at exit.
std::mutex g_directory_mutex;
thread_local SlotPool* t_template_pool = nullptr;
}  // namespace

SlotPool::SlotPool(Engine* owner) : owner_(owner) {
  std::lock_guard lock(g_directory_mutex);
  for (std::uint32_t i = 0; i < kWorldEntries; ++i) {
    WorldEntry& e = g_worlds[i];
    if (e.pool.load(std::memory_order_relaxed)) continue;
    std::uint32_t uses = e.uses.load(std::memory_order_relaxed) + 1;
    if (uses >= (1u << (32 - kWorldEntryBits))) uses = 1;
    e.uses.store(uses, std::memory_order_relaxed);
    world_ = (uses << kWorldEntryBits) | i;
    e.pool.store(this, std::memory_order_release);
    return;
  }
  // More live worlds than entries: handles of this pool read as gone; nothing dangles.
  world_ = 0;
}

SlotPool::~SlotPool() {
  if (t_template_pool == this) t_template_pool = nullptr;
  if (world_ == 0) return;
  std::lock_guard lock(g_directory_mutex);
  g_worlds[world_ & (kWorldEntries - 1)].pool.store(nullptr, std::memory_order_release);
}

HandleId SlotPool::acquire(void* target) {
  std::uint32_t index;
  if (free_head_ != 0) {
    index = free_head_;
    free_head_ = table_[index].next_free;
  } else {
    index = static_cast<std::uint32_t>(table_.size());
    table_.emplace_back();
  }
  table_[index].target = target;
  ++live_;
  return {index, table_[index].generation, world_};
}

void SlotPool::release(HandleId id) {
  if (id.index == 0 || id.index >= table_.size() || table_[id.index].generation != id.generation) return;
  Slot& slot = table_[id.index];
  slot.target = nullptr;
  if (++slot.generation == 0) slot.generation = 1;
  slot.next_free = free_head_;
  free_head_ = id.index;
  --live_;
}

SlotPool& template_pool() {
  if (t_template_pool) return *t_template_pool;
  thread_local SlotPool own;
  return own;
}

void set_template_pool(SlotPool* pool) { t_template_pool = pool; }
SlotPool* current_template_pool() { return t_template_pool; }

}  // namespace engine::detail
