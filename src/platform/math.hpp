#pragma once
// Vectors, quaternions, colours and boxes with the engine's conventions:
// left-handed, x right, y up, z forward; quaternions (x, y, z, w); Euler angles in degrees, applied
// z first, then x, then y (q = qy * qx * qz). A positive turn about y takes forward (+z) to right
// (+x); about x takes forward to down (-y); about z takes right to up (+y).
// Not supported: matrices beyond what placements need (see Affine).
#include <cmath>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  constexpr bool operator==(const Vec2&) const = default;
  [[nodiscard]] float length() const { return std::sqrt(x * x + y * y); }
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vec3 zero() { return {0, 0, 0}; }
  static constexpr Vec3 one() { return {1, 1, 1}; }
  static constexpr Vec3 right() { return {1, 0, 0}; }
  static constexpr Vec3 up() { return {0, 1, 0}; }
  static constexpr Vec3 forward() { return {0, 0, 1}; }

  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vec3& operator-=(Vec3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  constexpr bool operator==(const Vec3&) const = default;
  constexpr float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  constexpr float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

  [[nodiscard]] float length() const { return std::sqrt(x * x + y * y + z * z); }
  [[nodiscard]] constexpr float sqr_length() const { return x * x + y * y + z * z; }
  /// Unit vector of the same direction; zero stays zero.
  [[nodiscard]] Vec3 normalized() const {
    float l = length();
    return l > 1e-12f ? *this / l : Vec3{};
  }
};
constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
constexpr Vec3 scale(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
constexpr Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
/// Spherical interpolation of two position vectors: direction and length are interpolated apart.
Vec3 slerp(Vec3 a, Vec3 b, float t);
/// Moves `from` towards `to` by at most `max_step`; lands exactly on `to` when within reach.
Vec3 move_towards(Vec3 from, Vec3 to, float max_step);
Vec3 min(Vec3 a, Vec3 b);
Vec3 max(Vec3 a, Vec3 b);
bool near(Vec3 a, Vec3 b, float eps = 1e-4f);

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quat() = default;
  constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quat identity() { return {}; }
  /// Rotation of `degrees` about `axis` (normalised here).
  static Quat angle_axis(float degrees, Vec3 axis);
  /// Euler angles in degrees, applied z, then x, then y.
  static Quat euler(Vec3 degrees);
  static Quat euler(float x, float y, float z) { return euler(Vec3{x, y, z}); }
  /// Rotation whose forward axis points along `forward` with `up` as near as possible to up.
  static Quat look_rotation(Vec3 forward, Vec3 up = Vec3::up());

  constexpr Quat operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vec3 operator*(Vec3 v) const;
  constexpr bool operator==(const Quat&) const = default;
  [[nodiscard]] constexpr Quat conjugate() const { return {-x, -y, -z, w}; }
  /// Inverse of a unit quaternion.
  [[nodiscard]] constexpr Quat inverse() const { return conjugate(); }
  [[nodiscard]] Quat normalized() const;
  /// Euler angles in degrees, each in [0, 360), such that euler(result) is this rotation.
  [[nodiscard]] Vec3 euler_angles() const;
};
constexpr float dot(Quat a, Quat b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
/// Angle in degrees between two rotations.
float angle(Quat a, Quat b);
Quat slerp(Quat a, Quat b, float t);
bool near(Quat a, Quat b, float eps = 1e-4f);  ///< same rotation (q and -q are equal)

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  constexpr bool operator==(const Color&) const = default;
};
constexpr Color lerp(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

/// Axis-aligned box given by centre and half extents.
struct Bounds {
  Vec3 center;
  Vec3 extents;
  [[nodiscard]] constexpr Vec3 size() const { return extents * 2.0f; }
  [[nodiscard]] constexpr Vec3 min() const { return center - extents; }
  [[nodiscard]] constexpr Vec3 max() const { return center + extents; }
  /// Grows the box to enclose `p` / `other`.
  void encapsulate(Vec3 p);
  void encapsulate(const Bounds& other);
  [[nodiscard]] bool contains(Vec3 p) const;
  [[nodiscard]] bool intersects(const Bounds& o) const;
  static Bounds from_min_max(Vec3 lo, Vec3 hi) { return {(lo + hi) * 0.5f, (hi - lo) * 0.5f}; }
};

/// Translation, rotation and (possibly non-uniform) scale as a 3x4 matrix; composes placements.
struct Affine {
  float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  static Affine trs(Vec3 t, Quat r, Vec3 s);
  [[nodiscard]] Vec3 point(Vec3 p) const;
  [[nodiscard]] Vec3 vector(Vec3 v) const;
  [[nodiscard]] Affine operator*(const Affine& o) const;
  [[nodiscard]] Affine inverse() const;
};

inline float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float lerpf(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace engine
