/*
 * Keeps components sorted by serial without moving entries on each change: join() appends or
 * queues, leave() blanks an entry, and compact() settles both in one merge.
 */
#include "platform/drawn_list.hpp"

#include <algorithm>

namespace engine {

void DrawnList::join(Component& c, std::uint64_t serial) {
  ++version_;
  // The newest component, with nothing pending, goes straight to the end.
  if (!pending_ && (entries_.empty() || entries_.back().serial < serial)) {
    entries_.push_back({serial, &c});
    return;
  }
  joining_.push_back({serial, &c});
  pending_ = true;
}

void DrawnList::leave(const Component& c, std::uint64_t serial) {
  ++version_;
  // Searched first: a component that left and joined again has its hole in entries_ and its live
  // entry here.
  for (auto it = joining_.begin(); it != joining_.end(); ++it) {
    if (it->component != &c) continue;
    joining_.erase(it);
    return;
  }
  // A hole keeps its serial, so entries_ stays sorted for this search.
  auto at = std::lower_bound(entries_.begin(), entries_.end(), serial,
                             [](const Entry& e, std::uint64_t s) { return e.serial < s; });
  if (at == entries_.end() || at->serial != serial || at->component != &c) return;
  at->component = nullptr;
  pending_ = true;
}

void DrawnList::compact() {
  if (!pending_) return;
  pending_ = false;
  std::sort(joining_.begin(), joining_.end(),
            [](const Entry& a, const Entry& b) { return a.serial < b.serial; });
  merged_.clear();
  merged_.reserve(entries_.size() + joining_.size());
  auto j = joining_.begin();
  // Entries 1, a hole at 3, and 5 with joins 4 and 2 give 1, 2, 4, 5.
  for (const Entry& e : entries_) {
    if (!e.component) continue;
    for (; j != joining_.end() && j->serial < e.serial; ++j) merged_.push_back(*j);
    merged_.push_back(e);
  }
  merged_.insert(merged_.end(), j, joining_.end());
  joining_.clear();
  std::swap(entries_, merged_);
}

}  // namespace engine
