#pragma once
// engine::Audio: the master volume of the game's sound, a per-engine service.
//
// Supported: one master volume, 0 (silent) to 1 (full), default 1; values outside are clamped, NaN reads
// as 0. A front end multiplies every sound by it.
// Not supported: playing sounds, mixer groups, per-sound volumes, fades.
#include "platform/engine.hpp"

namespace engine {

class Audio : public Service {
 public:
  explicit Audio(Engine& /*engine*/) {}

  /// The master volume, 0..1.
  [[nodiscard]] float master_volume() const { return master_volume_; }
  /// Sets the master volume, clamped to 0..1.
  void set_master_volume(float volume);

 private:
  float master_volume_ = 1;
};

}  // namespace engine
