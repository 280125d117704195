#pragma once
// HandContacts: what the hand's beams and its volume meet is handled by the kind of object met. The
// handlers sit in tables keyed by tag, in the order the game asks for them; the game fills them
// where it builds the hand, so that the hand needs to know no track or finish object itself.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.hpp"
#include "platform/math.hpp"

class Electric;

namespace engine {
class Collider;
}

namespace Ravelio::PlayerController {

class Move;
class PlayerControllerSM;

/// An ordered table of handlers by tag.
template <class Context>
class TagTable {
 public:
  /// Returns true when the object is dealt with: no later handler runs.
  using Handler = std::function<bool(Context&)>;

  /// Adds `handler` after those added before, for objects tagged `tag` (every object when `tag` is
  /// empty).
  void Add(std::string tag, Handler handler) { entries_.push_back({std::move(tag), std::move(handler)}); }

  /// Runs the handlers that apply to `object`, in their order, until one has dealt with it; true then.
  bool Dispatch(const engine::Object& object, Context& context) const {
    for (const auto& e : entries_)
      if ((e.tag.empty() || object.compare_tag(e.tag)) && e.handler(context)) return true;
    return false;
  }
  [[nodiscard]] bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    std::string tag;
    Handler handler;
  };
  std::vector<Entry> entries_;
};

/// A beam's ray meeting a collider.
struct BeamHit {
  Electric& beam;
  PlayerControllerSM& hand;
  engine::Collider& other;
  float power = 0;   ///< the hand's power
  float ownZ = 0;    ///< the beam's emitter
  float otherZ = 0;  ///< the object met
  engine::Vec3 at;   ///< where the beam ends
};

/// The running hand's volume meeting a collider.
struct HandContact {
  Move& run;
  PlayerControllerSM& hand;
  engine::Collider& other;
};

struct HandContacts {
  TagTable<BeamHit> beamHits;
  TagTable<HandContact> enter, stay, exit;
};

}  // namespace Ravelio::PlayerController
