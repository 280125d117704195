/*
 * Keeps plays in a ring of fixed size and tells from the engine's clock whether a player is still
 * playing. play() stores the start time that is_playing() measures from, then adds an entry to the
 * engine's FeedbackRecord.
 */
#include "platform/feedback.hpp"

#include <algorithm>

#include "platform/object.hpp"

namespace engine {

// --- FeedbackRecord ---------------------------------------------------------------------------

std::size_t FeedbackRecord::count(std::string_view name) const {
  return static_cast<std::size_t>(
      std::count_if(plays_.begin(), plays_.end(), [name](const FeedbackPlay& p) { return p.name == name; }));
}

void FeedbackRecord::clear() {
  plays_.clear();
  oldest_ = 0;
  total_ = 0;
}

void FeedbackRecord::add(std::string_view name, std::uint64_t frame, double time) {
  ++total_;
  if (plays_.size() < kCapacity) {
    plays_.push_back({std::string(name), frame, time});
    return;
  }
  // Once full, the oldest entry is reused in place and oldest_ moves on one: after index 4095 it
  // wraps to 0.
  FeedbackPlay& oldest = plays_[oldest_];
  oldest.name.assign(name);
  oldest.frame = frame;
  oldest.time = time;
  oldest_ = (oldest_ + 1) % kCapacity;
}

// --- FeedbackPlayer ---------------------------------------------------------------------------

const std::string& FeedbackPlayer::feedback_name() const { return object().name(); }

void FeedbackPlayer::play() {
  Engine* e = engine();
  if (!e || !is_active_and_enabled()) return;
  const Time& t = e->time();
  started_at_ = t.time;
  played_ = true;
  ++play_count_;
  e->service<FeedbackRecord>().add(feedback_name(), t.frame_count, t.time);
}

bool FeedbackPlayer::is_playing() const {
  const Engine* e = engine();
  // The 1e-9 keeps a tiny rounding error from stretching a play by a frame. With duration 0 this
  // is false at once.
  return e && played_ && e->time().time < started_at_ + static_cast<double>(duration) - 1e-9;
}

}  // namespace engine
