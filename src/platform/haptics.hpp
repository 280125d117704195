#pragma once
// engine::Haptics: the global vibration settings, a per-engine service.
//
// Supported: a global on/off switch (default on) and a global amplitude multiplier, 0..1 (default 1;
// values outside are clamped, NaN reads as 0). effective_amplitude() is what a front end gives the
// device for a pulse of a requested amplitude: 0 while switched off, else amplitude × multiplier.
// Not supported: playing patterns, device capabilities, continuous rumble.
#include "platform/engine.hpp"

namespace engine {

class Haptics : public Service {
 public:
  explicit Haptics(Engine& /*engine*/) {}

  [[nodiscard]] bool enabled() const { return enabled_; }
  void set_enabled(bool enabled) { enabled_ = enabled; }

  /// The global amplitude multiplier, 0..1.
  [[nodiscard]] float amplitude_multiplier() const { return amplitude_multiplier_; }
  /// Sets the multiplier, clamped to 0..1.
  void set_amplitude_multiplier(float multiplier);

  /// The amplitude a pulse of `amplitude` (0..1) gets: 0 when switched off, else amplitude × multiplier.
  [[nodiscard]] float effective_amplitude(float amplitude) const;

 private:
  bool enabled_ = true;
  float amplitude_multiplier_ = 1;
};

}  // namespace engine
