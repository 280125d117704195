#pragma once
// The one seedable source of randomness. Deterministic across compilers and platforms for a given
// seed (own generator and mappings; no std distributions, whose output differs between libraries).
#include <cstdint>

#include "platform/math.hpp"

namespace engine::random {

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
