#pragma once
// engine::RewardedAds: rewarded advertisements, behind a small provider interface.
//
// Supported:
// - show(requester, done): asks for an ad; `done(earned)` is called once when it ends, with whether the
//   reward was earned. Results are delivered in the input phase of a frame (before the frame hooks),
//   never from inside show(). The call is dropped if the requester component is destroyed first, or if
//   the request was cancelled (cancel(ticket)); show(done) without a requester relies on cancel() alone.
//   A callback that throws is caught and logged. Requests are independent: several may run at once.
// - The default provider, LocalRewardedAd, stands in for a real network: an ad lasts `duration` seconds
//   of UNSCALED time (default 1 s), so it ends even while the game is paused with time scale 0, and
//   earns the reward when `reward_earned` is true at the moment it is shown (default true).
// - set_provider() puts a real service in its place; requests still in flight are dropped then (their
//   callbacks are not called).
//
// Not supported: interstitial or banner ads, loading state, consent, ad availability, real networks.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine.hpp"

namespace engine {

/// Shows ads. `finished(earned)` must be called once per show(), later, on the frame thread.
class RewardedAdProvider {
 public:
  virtual ~RewardedAdProvider() = default;
  virtual void show(std::function<void(bool earned)> finished) = 0;
  /// Called in every frame's input phase, before results are delivered.
  virtual void poll(const Time& /*time*/) {}
};

/// An ad that ends after a fixed stretch of unscaled time.
class LocalRewardedAd : public RewardedAdProvider {
 public:
  float duration = 1.0f;      ///< seconds of unscaled time an ad lasts
  bool reward_earned = true;  ///< the outcome of the ads shown from now on

  explicit LocalRewardedAd(const Time& clock) : clock_(clock) {}
  void show(std::function<void(bool earned)> finished) override;
  void poll(const Time& time) override;
  /// Ads still running.
  [[nodiscard]] std::size_t running() const { return running_.size(); }

 private:
  struct Running {
    double ends_at = 0;
    bool earned = true;
    std::function<void(bool)> finished;
  };
  const Time& clock_;
  std::vector<Running> running_;
};

class RewardedAds : public Service {
 public:
  static constexpr ServiceOrder kServiceOrder = ServiceOrder::RewardedAds;
 public:
  using Callback = std::function<void(bool earned)>;

  /// Starts with a LocalRewardedAd on the engine's clock.
  explicit RewardedAds(Engine& engine);

  /// Shows an ad for `requester`; returns a ticket for cancel(). `done` is never called once the
  /// requester is destroyed.
  std::uint64_t show(Component& requester, Callback done);
  /// Shows an ad with no requester; cancel the ticket if whatever `done` refers to goes away.
  std::uint64_t show(Callback done);
  /// Drops a request: its callback will not be called. False when it is unknown or already delivered.
  bool cancel(std::uint64_t ticket);
  /// Requests whose result has not been delivered yet.
  [[nodiscard]] std::size_t pending() const { return requests_.size(); }

  /// Replaces the provider (see the top comment). Takes ownership; null is refused.
  void set_provider(std::unique_ptr<RewardedAdProvider> provider);
  [[nodiscard]] RewardedAdProvider& provider() const { return *provider_; }
  /// The default provider while it is in use (to choose the outcome and duration), else null.
  [[nodiscard]] LocalRewardedAd* local() const { return local_; }

  void input_phase() override;

 private:
  struct Request {
    std::uint64_t ticket = 0;
    Ref<Component> requester;
    bool has_requester = false;
    Callback done;
  };
  struct Result {
    std::uint64_t ticket = 0;
    bool earned = false;
  };
  std::uint64_t start(Component* requester, Callback done);

  Engine& engine_;
  std::unique_ptr<RewardedAdProvider> provider_;
  LocalRewardedAd* local_ = nullptr;
  std::vector<Request> requests_;
  std::vector<Result> results_;  // reported by the provider, delivered in the next input phase
  std::vector<Result> delivering_;
  std::uint64_t next_ticket_ = 1;
  std::uint64_t generation_ = 0;  // moves on when the provider is replaced; stale reports are ignored
};

}  // namespace engine
