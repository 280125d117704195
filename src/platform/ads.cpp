/*
 * Turns each ad request into a ticket and calls its callback once, in a later input phase. start()
 * hands the provider a closure that only queues a result under that ticket; input_phase() polls
 * the provider, then matches queued results to the stored requests. The local provider ends ads by
 * comparing their end times with unscaled time in poll(), so they end only while input_phase()
 * keeps running.
 */
#include "platform/ads.hpp"

#include <algorithm>
#include <exception>

#include "platform/assert.hpp"
#include "platform/log.hpp"

namespace engine {

// --- LocalRewardedAd --------------------------------------------------------------------------

void LocalRewardedAd::show(std::function<void(bool earned)> finished) {
  // The end time and outcome are fixed here, so later changes to the settings leave this ad alone.
  // Shown at 10.0 with a duration of 1, it ends at the first poll from 11.0 on. A negative
  // duration counts as 0.
  running_.push_back({clock_.unscaled_time + static_cast<double>(std::max(0.0f, duration)), reward_earned,
                      std::move(finished)});
}

void LocalRewardedAd::poll(const Time& time) {
  // Ads end in the order they were shown; an ad shown by a finishing one waits for its own time.
  const std::size_t n = running_.size();
  std::size_t ended = 0;
  // Entries are reached by index because a callback may call show(), which can reallocate
  // running_.
  for (std::size_t i = 0; i < n; ++i) {
    if (running_[i].ends_at > time.unscaled_time + 1e-9) continue;
    auto finished = std::move(running_[i].finished);
    // A moved-from std::function has an unspecified value, so it is nulled explicitly: null marks
    // the entry for removal below.
    running_[i].finished = nullptr;
    ++ended;
    if (finished) finished(running_[i].earned);
  }
  if (ended)
    running_.erase(
        std::remove_if(running_.begin(), running_.end(), [](const Running& r) { return !r.finished; }),
        running_.end());
}

// --- RewardedAds ------------------------------------------------------------------------------

RewardedAds::RewardedAds(Engine& engine) : engine_(engine) {
  auto local = std::make_unique<LocalRewardedAd>(engine.time());
  local_ = local.get();
  provider_ = std::move(local);
}

void RewardedAds::set_provider(std::unique_ptr<RewardedAdProvider> provider) {
  ENGINE_ASSERT(provider != nullptr, "RewardedAds::set_provider needs a provider");
  local_ = dynamic_cast<LocalRewardedAd*>(provider.get());
  provider_ = std::move(provider);
  // Cleared after the old provider is destroyed, so a report made by its destructor goes too. The
  // new generation makes closures that outlive it do nothing.
  requests_.clear();
  results_.clear();
  ++generation_;
}

std::uint64_t RewardedAds::show(Component& requester, Callback done) {
  return start(&requester, std::move(done));
}

std::uint64_t RewardedAds::show(Callback done) { return start(nullptr, std::move(done)); }

std::uint64_t RewardedAds::start(Component* requester, Callback done) {
  const std::uint64_t ticket = next_ticket_++;
  // has_requester is kept apart because a null Ref alone could mean either no requester or a
  // destroyed one.
  requests_.push_back({ticket, Ref<Component>(requester), requester != nullptr, std::move(done)});
  const std::uint64_t generation = generation_;
  provider_->show([this, ticket, generation](bool earned) {
    if (generation == generation_) results_.push_back({ticket, earned});
  });
  return ticket;
}

bool RewardedAds::cancel(std::uint64_t ticket) {
  auto it = std::find_if(requests_.begin(), requests_.end(),
                         [ticket](const Request& r) { return r.ticket == ticket; });
  // A request leaves the list before its callback runs, so cancelling from inside that callback
  // returns false.
  if (it == requests_.end()) return false;
  requests_.erase(it);
  return true;
}

void RewardedAds::input_phase() {
  // A provider that throws does not hold back results already queued.
  try {
    provider_->poll(engine_.time());
  } catch (const std::exception& e) {
    log::error(std::string("rewarded ads: the provider failed: ") + e.what());
  }
  if (results_.empty()) return;
  // Callbacks may show further ads: their results wait for a later frame.
  delivering_.swap(results_);
  for (const Result& result : delivering_) {
    auto it = std::find_if(requests_.begin(), requests_.end(),
                           [&result](const Request& r) { return r.ticket == result.ticket; });
    if (it == requests_.end()) continue;  // cancelled
    // Taken out before the call, since the callback may change requests_ through show(), cancel()
    // or set_provider() and invalidate the iterator.
    Request request = std::move(*it);
    requests_.erase(it);
    if (!request.done) continue;
    if (request.has_requester) {
      Component* owner = request.requester.get();
      if (!owner) continue;  // the requester is gone: nobody to tell
      engine_.call_hook(*owner, "rewarded ad callback", [&] { request.done(result.earned); });
    } else {
      try {
        request.done(result.earned);
      } catch (const std::exception& e) {
        log::error(std::string("rewarded ad callback failed: ") + e.what());
      } catch (...) {
        log::error("rewarded ad callback failed: unknown exception");
      }
    }
  }
  delivering_.clear();
}

}  // namespace engine
