#pragma once
// The seedable sources of randomness. Deterministic across compilers and platforms for a given
// seed (own generator and mappings; no std distributions, whose output differs between libraries).
//
// Each engine owns a Source. The free functions draw from the thread's current source: that of the
// engine that was made, ticked or loaded a scene last on this thread (see Engine), else one of the
// thread's own. So engines on different threads draw from their own sources and play alike.
#include <cstdint>

#include "platform/math.hpp"

namespace engine::random {

/// One generator (xoshiro128** seeded through splitmix64).
class Source {
 public:
  Source() = default;
  explicit Source(std::uint64_t seed) { this->seed(seed); }
  void seed(std::uint64_t seed);
  std::uint32_t next_u32();

 private:
  std::uint32_t state_[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x12345678u};
};

/// Makes `source` the thread's current source (null: the thread's own).
void make_current(Source* source);
/// The thread's current source.
[[nodiscard]] Source& current();

void seed(std::uint64_t seed);
/// Uniform float in [min, max], both ends included.
float range(float min, float max);
/// Uniform integer in [min, max); returns min when max <= min.
int range(int min, int max);
/// Uniform integer in [min, max], both ends included ("a random integer from 90 to 149"); returns min
/// when max <= min. Draws exactly as range(min, max + 1) does.
int range_inclusive(int min, int max);
/// Uniform float in [0, 1].
float value();
/// Uniform point inside the unit sphere (radius <= 1).
Vec3 inside_unit_sphere();
/// Raw 32 random bits.
std::uint32_t next_u32();

}  // namespace engine::random
