#pragma once
// Internal to the 3D and 2D physics services: the slot allocator of their volumes and the pair
// records that they keep between steps. Not a public facility.
//
// Pair records are keyed by the join serials of their two volumes (the earlier one first) and a
// kind; they stay from step to step while the pair overlaps, so a steady overlap costs a lookup and
// no rebuilt record. Each step: begin(), touch() for every overlap found, then tell() delivers the
// step's exits, enters and stays (in that order, each in key order) and keeps the records that
// some side heard of.
#include <algorithm>
#include <cstdint>
#include <tuple>
#include <vector>

namespace engine::physics_detail {

/// Slots of a world's volumes: reused after removal; each use has a serial that orders it among
/// every volume that ever joined the world.
class VolumeSlots {
 public:
  /// A slot for a volume joining now; `serial(slot)` is its join serial.
  std::uint32_t add() {
    std::uint32_t slot;
    if (!free_.empty()) {
      slot = free_.back();
      free_.pop_back();
    } else {
      slot = static_cast<std::uint32_t>(serials_.size());
      serials_.push_back(0);
    }
    serials_[slot] = ++next_serial_;
    ++live_;
    return slot;
  }
  void remove(std::uint32_t slot) {
    serials_[slot] = 0;
    free_.push_back(slot);
    --live_;
  }
  [[nodiscard]] std::uint64_t serial(std::uint32_t slot) const { return serials_[slot]; }
  [[nodiscard]] std::size_t size() const { return serials_.size(); }  ///< slots, free ones included
  [[nodiscard]] std::size_t live() const { return live_; }

 private:
  std::vector<std::uint64_t> serials_;  // 0: free
  std::vector<std::uint32_t> free_;
  std::uint64_t next_serial_ = 0;
  std::size_t live_ = 0;
};

enum class Phase : std::uint8_t { Enter, Stay, Exit };

template <class Payload>
class PairTracker {
 public:
  struct Record {
    std::uint64_t a = 0, b = 0;  // join serials, a < b
    std::uint8_t kind = 0;
    bool a_told = false, b_told = false;
    bool fresh = false;      // found for the first time in this step
    std::uint32_t seen = 0;  // the last step that found it
    Payload payload;
  };

  void begin() {
    ++step_;
    if (step_ == 0) step_ = 1;
    touched_ = 0;
  }

  /// The record of an overlap found in this step; `fresh` is set for a new one (its payload is a
  /// default one to fill).
  Record& touch(std::uint64_t a, std::uint64_t b, std::uint8_t kind) {
    if (std::uint32_t* at = find(a, b, kind)) {
      Record& r = records_[*at];
      touched_ += r.seen != step_ ? 1 : 0;
      r.seen = step_;
      return r;
    }
    Record& r = records_.emplace_back();
    r.a = a;
    r.b = b;
    r.kind = kind;
    r.fresh = true;
    r.seen = step_;
    ++fresh_;
    return r;
  }

  /// Delivers the step: tell(record, side_a, phase) -> bool (false: the event was dropped), and
  /// may_enter(record) -> bool: whether b is told its enter after a's was dropped.
  template <class Tell, class MayEnter>
  void tell(Tell&& tell, MayEnter&& may_enter) {
    // In a steady step (no pair came or went) only the stays are walked.
    const std::size_t ended = records_.size() - fresh_ - touched_;
    if (fresh_ > 0) {
      // New records into their place by key (they are few; the rest is in order already).
      auto middle = records_.end() - static_cast<std::ptrdiff_t>(fresh_);
      std::sort(middle, records_.end(), less);
      std::inplace_merge(records_.begin(), middle, records_.end(), less);
      dirty_ = true;
    }
    if (ended > 0)
      for (Record& r : records_) {
        if (r.seen == step_) continue;
        if (r.a_told) tell(r, true, Phase::Exit);
        if (r.b_told) tell(r, false, Phase::Exit);
      }
    if (fresh_ > 0)
      for (Record& r : records_) {
        if (!r.fresh) continue;
        r.a_told = tell(r, true, Phase::Enter);
        if (r.a_told || may_enter(r)) r.b_told = tell(r, false, Phase::Enter);
      }
    for (Record& r : records_) {
      if (r.seen != step_ || r.fresh) continue;
      if (r.a_told) tell(r, true, Phase::Stay);
      if (r.b_told) tell(r, false, Phase::Stay);
    }
    // Kept: the records found in this step that some side heard of.
    std::size_t dropped = ended;
    if (fresh_ > 0)
      for (Record& r : records_) {
        if (!r.fresh) continue;
        r.fresh = false;
        if (r.seen == step_ && !r.a_told && !r.b_told) {
          r.seen = 0;
          ++dropped;
        }
      }
    fresh_ = 0;
    if (dropped > 0) {
      std::erase_if(records_, [this](const Record& r) { return r.seen != step_; });
      dirty_ = true;
    }
    if (dirty_) reindex();
  }

  /// Ends every record without telling anyone (a scene that goes as a whole).
  void clear() {
    records_.clear();
    fresh_ = 0;
    touched_ = 0;
    reindex();
  }
  [[nodiscard]] std::size_t size() const { return records_.size(); }

 private:
  static bool less(const Record& x, const Record& y) {
    return std::tie(x.a, x.b, x.kind) < std::tie(y.a, y.b, y.kind);
  }
  static std::uint64_t hash(std::uint64_t a, std::uint64_t b, std::uint8_t kind) {
    std::uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b + 0x632BE59BD9B4E019ull + (h_rot(a) << 1)) ^ kind;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    return h ^ (h >> 32);
  }
  static std::uint64_t h_rot(std::uint64_t x) { return (x << 17) | (x >> 47); }

  // Open addressing over record indices (kEmpty: free), rebuilt when records come or go.
  static constexpr std::uint32_t kEmpty = 0xffffffffu;
  std::uint32_t* find(std::uint64_t a, std::uint64_t b, std::uint8_t kind) {
    if (table_.empty()) return nullptr;
    const std::size_t mask = table_.size() - 1;
    for (std::size_t i = hash(a, b, kind) & mask;; i = (i + 1) & mask) {
      std::uint32_t& at = table_[i];
      if (at == kEmpty) return nullptr;
      const Record& r = records_[at];
      if (r.a == a && r.b == b && r.kind == kind) return &at;
    }
  }
  void reindex() {
    dirty_ = false;
    std::size_t want = 16;
    while (want < records_.size() * 2) want <<= 1;
    table_.assign(want, kEmpty);
    const std::size_t mask = want - 1;
    for (std::uint32_t k = 0; k < records_.size(); ++k) {
      std::size_t i = hash(records_[k].a, records_[k].b, records_[k].kind) & mask;
      while (table_[i] != kEmpty) i = (i + 1) & mask;
      table_[i] = k;
    }
  }

  std::vector<Record> records_;  // by key, then this step's new ones at the end
  std::vector<std::uint32_t> table_;
  std::size_t fresh_ = 0;
  std::size_t touched_ = 0;  // records of earlier steps found again in this one
  std::uint32_t step_ = 0;
  bool dirty_ = false;
};

}  // namespace engine::physics_detail
