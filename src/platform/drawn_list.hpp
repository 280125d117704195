#pragma once
// DrawnList: the engine's list of the components a front end draws (see Component::drawn), those
// enabled on active objects, in creation order.
//
// A component joins when it is enabled and leaves when it is disabled or destroyed. Leaving leaves a
// hole, found by creation order (a binary search; nothing is kept in the component), and joins wait
// at the end in arrival order: both are settled by compact(), which the engine runs at the end of
// every frame and members() runs when something is still pending, so a reader always sees the
// members in creation order with no holes.
#include <cstdint>
#include <vector>

namespace engine {

class Component;

class DrawnList {
 public:
  struct Entry {
    std::uint64_t serial;  ///< creation order in the engine
    Component* component;  ///< null: left since the last compact()
  };

  void join(Component& c, std::uint64_t serial);
  void leave(const Component& c, std::uint64_t serial);
  /// Closes the holes and sorts the joins into place.
  void compact();

  /// The members in creation order.
  [[nodiscard]] const std::vector<Entry>& members() {
    if (pending_) compact();
    return entries_;
  }
  /// Changes with every join and leave.
  [[nodiscard]] std::uint64_t version() const { return version_; }

 private:
  std::vector<Entry> entries_;  // by serial; holes until compact()
  std::vector<Entry> joining_;  // in arrival order until compact()
  std::vector<Entry> merged_;   // compact()'s scratch, kept for its capacity
  bool pending_ = false;
  std::uint64_t version_ = 0;
};

}  // namespace engine
