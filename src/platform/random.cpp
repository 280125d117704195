#include "platform/random.hpp"

namespace engine::random {
namespace {
// xoshiro128** seeded through splitmix64: small, fast, well distributed.
std::uint32_t g_state[4] = {0x9E3779B9u, 0x243F6A88u, 0xB7E15162u, 0x12345678u};

std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void seed(std::uint64_t s) {
  for (auto& word : g_state) {
    s += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    word = static_cast<std::uint32_t>(z ^ (z >> 31));
  }
  if ((g_state[0] | g_state[1] | g_state[2] | g_state[3]) == 0) g_state[0] = 1;
}

std::uint32_t next_u32() {
  std::uint32_t* s = g_state;
  std::uint32_t result = rotl(s[1] * 5, 7) * 9;
  std::uint32_t t = s[1] << 9;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = rotl(s[3], 11);
  return result;
}

float value() { return static_cast<float>(next_u32() >> 8) / static_cast<float>((1u << 24) - 1); }

float range(float min, float max) {
  // The sum may round past an end (0.1 + (0.3 - 0.1) is above 0.3f): the ends bound the result.
  float r = min + (max - min) * value();
  float low = min < max ? min : max, high = min < max ? max : min;
  return r < low ? low : (r > high ? high : r);
}

int range(int min, int max) {
  if (max <= min) return min;
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
  return static_cast<int>(min + static_cast<std::int64_t>((next_u32() * span) >> 32));
}

int range_inclusive(int min, int max) {
  if (max <= min) return min;
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
  return static_cast<int>(min + static_cast<std::int64_t>((next_u32() * span) >> 32));
}

Vec3 inside_unit_sphere() {
  for (;;) {
    Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (p.sqr_length() <= 1.0f) return p;
  }
}

}  // namespace engine::random
