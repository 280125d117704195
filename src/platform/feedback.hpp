#pragma once
// Feedback players: pre-authored effect sequences (a shake, a sound, a haptic pulse) played by name.
//
// Supported:
// - FeedbackPlayer, a component. Its feedback name is the name of its object. It holds `steps`, the
//   authored sequence as plain descriptions ("haptic light", "sound coin"), and `duration`, how long one
//   play lasts in seconds of scaled game time.
// - play(): starts the sequence from its beginning (a play during a play restarts it) and adds an entry
//   (name, frame number, game time) to the engine's FeedbackRecord. A player that is disabled, on an
//   inactive object or on a template does not play and records nothing.
// - is_playing(): true from a play until `duration` seconds of scaled time have passed.
// - FeedbackRecord, a per-engine service: every play in order, readable by tests and by a front end that
//   renders the effects. It keeps the latest kCapacity entries; total() counts every play.
//
// Not supported: running the steps (a front end interprets them), pausing, stopping, reversing, or
// chaining players.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"

namespace engine {

/// One play of a feedback player.
struct FeedbackPlay {
  std::string name;         ///< the player's feedback name (its object's name)
  std::uint64_t frame = 0;  ///< Time::frame_count when it was played
  double time = 0;          ///< scaled game time when it was played, seconds
};

/// The plays a FeedbackRecord keeps, oldest first: a read-only view, valid until the record's next
/// add() or clear().
class FeedbackPlays {
 public:
  class iterator {
   public:
    iterator(const FeedbackPlays* plays, std::size_t index) : plays_(plays), index_(index) {}
    const FeedbackPlay& operator*() const { return (*plays_)[index_]; }
    const FeedbackPlay* operator->() const { return &(*plays_)[index_]; }
    iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const iterator& other) const { return index_ == other.index_; }
    bool operator!=(const iterator& other) const { return index_ != other.index_; }

   private:
    const FeedbackPlays* plays_;
    std::size_t index_;
  };

  FeedbackPlays(const std::vector<FeedbackPlay>& ring, std::size_t oldest) : ring_(&ring), oldest_(oldest) {}
  [[nodiscard]] std::size_t size() const { return ring_->size(); }
  [[nodiscard]] bool empty() const { return ring_->empty(); }
  /// The i-th kept play, 0 the oldest (i < size()).
  [[nodiscard]] const FeedbackPlay& operator[](std::size_t i) const {
    return (*ring_)[(oldest_ + i) % ring_->size()];
  }
  [[nodiscard]] iterator begin() const { return {this, 0}; }
  [[nodiscard]] iterator end() const { return {this, size()}; }

 private:
  const std::vector<FeedbackPlay>* ring_;
  std::size_t oldest_;
};

class FeedbackRecord : public Service {
 public:
  static constexpr std::size_t kCapacity = 4096;

  explicit FeedbackRecord(Engine& /*engine*/) { plays_.reserve(kCapacity); }  // no allocation per play

  /// The latest plays, oldest first (at most kCapacity).
  [[nodiscard]] FeedbackPlays plays() const { return {plays_, oldest_}; }
  /// Number of kept plays of `name`.
  [[nodiscard]] std::size_t count(std::string_view name) const;
  /// Every play since the engine started (or since clear()), including those no longer kept.
  [[nodiscard]] std::uint64_t total() const { return total_; }
  void clear();

  /// Adds an entry (called by FeedbackPlayer::play); once full, it takes the oldest entry's place.
  void add(std::string_view name, std::uint64_t frame, double time);

 private:
  std::vector<FeedbackPlay> plays_;  // a ring once full: plays_[oldest_] is the oldest
  std::size_t oldest_ = 0;
  std::uint64_t total_ = 0;
};

class FeedbackPlayer : public Component {
  ENGINE_COMPONENT(FeedbackPlayer)
 public:
  FeedbackPlayer() = default;
  explicit FeedbackPlayer(std::vector<std::string> steps, float duration = 0)
      : steps(std::move(steps)), duration(duration) {}
  /// A copy carries the authored steps and duration, not the play state.
  FeedbackPlayer(const FeedbackPlayer& other)
      : Component(other), steps(other.steps), duration(other.duration) {}

  std::vector<std::string> steps;  ///< the authored sequence, in order
  float duration = 0;              ///< seconds of scaled time one play lasts

  /// The front end plays the steps.
  [[nodiscard]] bool draws() const override { return true; }

  /// The name under which the effects registry finds this player: its object's name.
  [[nodiscard]] const std::string& feedback_name() const;
  /// Plays the sequence (see the top comment for when nothing happens).
  void play();
  /// True while the last play lasts.
  [[nodiscard]] bool is_playing() const;
  /// Plays since this player was created.
  [[nodiscard]] int play_count() const { return play_count_; }

 private:
  double started_at_ = 0;
  bool played_ = false;
  int play_count_ = 0;
};

}  // namespace engine
