#pragma once
// What the track and the finish area need of the player's hand, of its hand-evolve gates and of the
// finish area, as interfaces: the player controller, the gates and the finish area implement them,
// and each side reaches the other through CORE, so that neither folder includes the other.
#include <cstddef>
#include <string>

#include "platform/engine.hpp"

namespace Ravelio::Main {

/// The player's hand.
class IHand {
 public:
  /// The object layer of the hand's volume: beams and the gates' slide-down leave it out.
  static constexpr int kLayer = 8;

  [[nodiscard]] virtual engine::Object& HandObject() = 0;
  /// Applies a multiplier gate: "Fire RATE", "Fire RANGE" or "MULTIDAMAGE".
  virtual void SetValues(const std::string& Value, float amount, bool isMulti) = 0;
  /// A short shake of the follow camera, `shakeAmaount` degrees.
  virtual void CameraShake(float shakeAmaount) = 0;
  /// Recomputes the hand's power from its stones.
  virtual void CalculatePower() = 0;
  /// In continuous fire while running, lights the beams that a shot would.
  virtual void KeepContinuousFire() = 0;
  /// The templates of the money burst and of the floating money text; null when not set.
  [[nodiscard]] virtual engine::Object* MoneyBurstTemplate() const = 0;
  [[nodiscard]] virtual engine::Object* MoneyTextTemplate() const = 0;

  /// The hand model in use (its index among the models, by hand level).
  [[nodiscard]] virtual int HandIndex() const = 0;
  /// The stone slots of the model in use (entries may be gone).
  [[nodiscard]] virtual const std::vector<engine::Ref<engine::Object>>& StoneSlots() const = 0;
  /// The stones on the hand, in arrival order: their count, the object of stone `i` (null when gone)
  /// and its level.
  [[nodiscard]] virtual std::size_t StoneCount() const = 0;
  [[nodiscard]] virtual engine::Object* StoneObject(std::size_t i) const = 0;
  [[nodiscard]] virtual int StoneLevel(std::size_t i) const = 0;
  /// Makes `stone` a stone of level `level` on the hand (the last in arrival order).
  virtual void AddStone(engine::Object& stone, int level) = 0;
  /// Takes stone `i` off the hand's list (the object stays).
  virtual void RemoveStone(std::size_t i) = 0;
  /// Binds the stone on `stone` to its slot's beam and recolours it by its level.
  virtual void FixStoneColor(engine::Object& stone) = 0;

 protected:
  ~IHand() = default;
};

/// A hand-evolve gate on the track, as the battery stations feeding it see it.
class HandGate : public engine::Component {
 public:
  /// Experience from a battery piece.
  virtual void AddXp(float xp) = 0;
  /// Where arriving battery pieces end; null when not set (the gate itself then).
  [[nodiscard]] virtual engine::Object* PieceTarget() const = 0;
};

/// The finish area as the hand sees it: its rows of capsules and the high-score marker.
class IFinishArea {
 public:
  static constexpr int kRowCount = 20;
  /// World z of the line of row `row` (0..kRowCount - 1).
  [[nodiscard]] virtual float RowWorldZ(int row) const = 0;
  /// The high-score marker; null when not set.
  [[nodiscard]] virtual engine::Object* HighScoreMarker() const = 0;

 protected:
  ~IFinishArea() = default;
};

/// A slot of CORE for the scene's one implementation of an interface: the component behind it and
/// the interface. It reads empty once that component is destroyed. Like CORE's other slots it is
/// kept per engine: set() stores in the owner's engine, reads use the thread's current engine.
template <class I>
class InterfaceSlot {
 public:
  void set(engine::Component& owner, I& face) {
    engine::Engine* e = owner.engine() ? owner.engine() : engine::Engine::current();
    if (e) e->local<Entry, InterfaceSlot>() = {owner, &face};
  }
  [[nodiscard]] I* get() const {
    engine::Engine* e = engine::Engine::current();
    if (!e) return nullptr;
    const Entry& entry = e->local<Entry, InterfaceSlot>();
    return entry.owner ? entry.face : nullptr;
  }
  I* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }

 private:
  struct Entry {
    engine::Ref<engine::Component> owner;
    I* face = nullptr;
  };
};

}  // namespace Ravelio::Main
