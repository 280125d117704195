#include "platform/handle.hpp"

namespace engine::detail {

HandleId Slots::acquire(void* target) {
  auto& s = table_;
  auto& head = free_head_;
  std::uint32_t index;
  if (head != 0) {
    index = head;
    head = s[index].next_free;
  } else {
    index = static_cast<std::uint32_t>(s.size());
    s.emplace_back();
  }
  s[index].target = target;
  return {index, s[index].generation};
}

void Slots::release(HandleId id) {
  auto& s = table_;
  if (id.index == 0 || id.index >= s.size() || s[id.index].generation != id.generation) return;
  Slot& slot = s[id.index];
  slot.target = nullptr;
  if (++slot.generation == 0) slot.generation = 1;
  slot.next_free = free_head_;
  free_head_ = id.index;
}

}  // namespace engine::detail
