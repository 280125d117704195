/*
 * Turns raw 32-bit draws from one small generator into floats, integers and points. The drawing
 * functions go through current(), so make_current() redirects the thread's later draws. What a
 * seed replays depends on the order and number of draws.
 */
#include "platform/random.hpp"

namespace engine::random {
namespace {
std::uint32_t rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }

thread_local Source* t_current = nullptr;
}  // namespace

void Source::seed(std::uint64_t s) {
  for (auto& word : state_) {
    s += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = s;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    word = static_cast<std::uint32_t>(z ^ (z >> 31));
  }
  // An all-zero state would yield zero forever, since it is only shifted, rotated and xored.
  if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) state_[0] = 1;
}

std::uint32_t Source::next_u32() {
  std::uint32_t* s = state_;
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

void make_current(Source* source) { t_current = source; }

Source& current() {
  if (t_current) return *t_current;
  // Trivially destructible state, so a draw during teardown at exit still finds it.
  thread_local Source own;
  return own;
}

void seed(std::uint64_t s) { current().seed(s); }

std::uint32_t next_u32() { return current().next_u32(); }

// The top 24 bits convert to float exactly, and dividing by 2^24 - 1 makes 1.0 reachable.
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
  // Multiply and shift scales the draw to the span: in range(0, 10) a draw of 0x80000000 gives 5.
  return static_cast<int>(min + static_cast<std::int64_t>((next_u32() * span) >> 32));
}

int range_inclusive(int min, int max) {
  if (max <= min) return min;
  std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
  return static_cast<int>(min + static_cast<std::int64_t>((next_u32() * span) >> 32));
}

Vec3 inside_unit_sphere() {
  // Points outside the sphere are thrown away and redrawn, so the number of draws varies, in
  // threes.
  for (;;) {
    Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (p.sqr_length() <= 1.0f) return p;
  }
}

}  // namespace engine::random
