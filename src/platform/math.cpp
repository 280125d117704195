/*
 * Does the vector, quaternion, box and placement arithmetic that is too long for inline
 * definitions. Rotations come from an axis and angle or from a set of basis vectors, and turn
 * vectors through Quat::operator*, which Affine::trs uses to bake rotation and scale into matrix
 * columns. The functions share no state. Several branch on tiny lengths, angles or determinants,
 * where the general formula would divide by almost nothing.
 */
#include "platform/math.hpp"

#include <algorithm>

namespace engine {

Vec3 slerp(Vec3 a, Vec3 b, float t) {
  float la = a.length(), lb = b.length();
  float len = la + (lb - la) * t;
  // A vector of almost no length has no direction to turn, so the blend is linear.
  if (la < 1e-9f || lb < 1e-9f) return lerp(a, b, t);
  Vec3 da = a / la, db = b / lb;
  // Rounding can push the dot product of two unit vectors just past 1, where acos returns NaN.
  float c = std::clamp(dot(da, db), -1.0f, 1.0f);
  float theta = std::acos(c);
  Vec3 dir;
  if (theta < 1e-5f) {
    dir = lerp(da, db, t).normalized();
  } else if (kPi - theta < 1e-4f) {
    // Opposite directions: turn through any axis perpendicular to a.
    Vec3 axis = std::fabs(da.x) < 0.9f ? cross(da, Vec3::right()) : cross(da, Vec3::up());
    // The axis comes from right, or from up when da lies close to the x axis, so that the cross
    // product stays well away from zero.
    dir = Quat::angle_axis(theta * t * kRad2Deg, axis.normalized()) * da;
  } else {
    float s = std::sin(theta);
    // From (2, 0, 0) to (0, 4, 0) at t = 0.5, theta is 90 degrees and both weights are 0.707; with
    // len = 3 the result is about (2.12, 2.12, 0).
    dir = da * (std::sin((1 - t) * theta) / s) + db * (std::sin(t * theta) / s);
  }
  return dir * len;
}

Vec3 move_towards(Vec3 from, Vec3 to, float max_step) {
  Vec3 d = to - from;
  float len = d.length();
  // Returning the target itself avoids overshoot and makes arrival exact, so callers can compare
  // for equality.
  if (len <= max_step || len < 1e-9f) return to;
  return from + d / len * max_step;
}

Vec3 min(Vec3 a, Vec3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
Vec3 max(Vec3 a, Vec3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
bool near(Vec3 a, Vec3 b, float eps) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

Quat Quat::angle_axis(float degrees, Vec3 axis) {
  Vec3 n = axis.normalized();
  // A quaternion stores half the angle: 90 degrees about y gives (0, 0.707, 0, 0.707).
  float h = degrees * kDeg2Rad * 0.5f;
  float s = std::sin(h);
  return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::euler(Vec3 d) {
  // The rightmost factor acts first, so z is applied before x and x before y.
  return angle_axis(d.y, Vec3::up()) * angle_axis(d.x, Vec3::right()) * angle_axis(d.z, Vec3::forward());
}

Quat Quat::look_rotation(Vec3 forward, Vec3 up) {
  Vec3 f = forward.normalized();
  if (f.sqr_length() < 1e-12f) return identity();
  Vec3 r = cross(up, f);
  // When up is parallel to f the cross product vanishes. World forward then stands in for up, and
  // if f lies along that too, right is used directly.
  if (r.sqr_length() < 1e-12f) r = cross(Vec3::forward(), f).sqr_length() > 1e-12f ? cross(Vec3::forward(), f) : Vec3::right();
  r = r.normalized();
  Vec3 u = cross(f, r);
  // Columns r, u, f form the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quat q;
  // Each branch takes its square root for a component that is large enough to divide by; s is four
  // times that component. For the identity matrix tr = 3, so s = 4 and w = 1.
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Vec3 Quat::operator*(Vec3 v) const {
  Vec3 u{x, y, z};
  // Equals q * v * conjugate(q) written with two cross products, which holds only for a unit
  // quaternion.
  Vec3 t = cross(u, v) * 2.0f;
  return v + t * w + cross(u, t);
}

Quat Quat::normalized() const {
  float l = std::sqrt(x * x + y * y + z * z + w * w);
  return l > 1e-12f ? Quat{x / l, y / l, z / l, w / l} : identity();
}

Vec3 Quat::euler_angles() const {
  // Rotation matrix entries of q = qy * qx * qz; m12 = -sin(x).
  float m12 = 2 * (y * z - w * x);
  float sx = std::clamp(-m12, -1.0f, 1.0f);
  float ex, ey, ez;
  // Near a pitch of 90 degrees all four atan2 arguments below shrink towards zero, and y and z can
  // no longer be told apart.
  if (std::fabs(sx) < 0.99999f) {
    ex = std::asin(sx);
    float m02 = 2 * (x * z + w * y), m22 = 1 - 2 * (x * x + y * y);
    float m10 = 2 * (x * y + w * z), m11 = 1 - 2 * (x * x + z * z);
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Gimbal lock: put the whole turn into y.
    ex = sx > 0 ? kPi / 2 : -kPi / 2;
    // With z fixed at 0, m00 is cos(y) and m20 is -sin(y).
    float m00 = 1 - 2 * (y * y + z * z), m20 = 2 * (x * z - w * y);
    ey = std::atan2(-m20, m00);
    ez = 0;
  }
  auto wrap = [](float deg) {
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    // Adding 360 to a tiny negative angle rounds to 360 itself, which would break the half-open
    // range; -90 simply becomes 270.
    return r >= 360.0f ? 0.0f : r;
  };
  return {wrap(ex * kRad2Deg), wrap(ey * kRad2Deg), wrap(ez * kRad2Deg)};
}

float angle(Quat a, Quat b) {
  // q and -q are the same rotation, hence the absolute value. The dot product is the cosine of
  // half the angle, hence the doubling.
  float d = std::fabs(dot(a, b));
  return 2.0f * std::acos(std::min(d, 1.0f)) * kRad2Deg;
}

Quat slerp(Quat a, Quat b, float t) {
  float d = dot(a, b);
  // Negating b keeps its rotation but makes the blend take the shorter way round.
  if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
  // For nearly equal rotations s approaches zero, so a normalised linear blend replaces the
  // division.
  if (d > 0.9995f) {
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}.normalized();
  }
  float theta = std::acos(d), s = std::sin(theta);
  float wa = std::sin((1 - t) * theta) / s, wb = std::sin(t * theta) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

bool near(Quat a, Quat b, float eps) { return std::fabs(dot(a, b)) >= 1.0f - eps; }

// A default box is the point at the origin, not an empty box: growing it by (2, 2, 2) gives centre
// and extents of 1 on each axis.
void Bounds::encapsulate(Vec3 p) { *this = from_min_max(engine::min(min(), p), engine::max(max(), p)); }
void Bounds::encapsulate(const Bounds& o) {
  *this = from_min_max(engine::min(min(), o.min()), engine::max(max(), o.max()));
}
bool Bounds::contains(Vec3 p) const {
  Vec3 lo = min(), hi = max();
  return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}
bool Bounds::intersects(const Bounds& o) const {
  Vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
  // Boxes that merely touch count as intersecting.
  return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

Affine Affine::trs(Vec3 t, Quat r, Vec3 s) {
  Affine a;
  // Each column is a scaled axis after rotation, so a point is scaled first, then rotated, then
  // moved.
  Vec3 cx = r * Vec3{s.x, 0, 0}, cy = r * Vec3{0, s.y, 0}, cz = r * Vec3{0, 0, s.z};
  a.m[0][0] = cx.x; a.m[0][1] = cy.x; a.m[0][2] = cz.x; a.m[0][3] = t.x;
  a.m[1][0] = cx.y; a.m[1][1] = cy.y; a.m[1][2] = cz.y; a.m[1][3] = t.y;
  a.m[2][0] = cx.z; a.m[2][1] = cy.z; a.m[2][2] = cz.z; a.m[2][3] = t.z;
  return a;
}

Vec3 Affine::point(Vec3 p) const {
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

Vec3 Affine::vector(Vec3 v) const {
  return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
          m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Affine Affine::operator*(const Affine& o) const {
  Affine r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 4; ++j) {
      float v = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
      // The unstored fourth row counts as (0, 0, 0, 1), so only the last column picks up this
      // matrix's translation. The product applies o first.
      if (j == 3) v += m[i][3];
      r.m[i][j] = v;
    }
  }
  return r;
}

Affine Affine::inverse() const {
  const float(*a)[4] = m;
  float det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
              a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  Affine r;
  if (std::fabs(det) < 1e-20f) return r;  // degenerate (zero scale): identity keeps callers finite
  float id = 1.0f / det;
  // The 3x3 part is the transposed cofactor matrix divided by the determinant.
  r.m[0][0] = (a[1][1] * a[2][2] - a[1][2] * a[2][1]) * id;
  r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * id;
  r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * id;
  r.m[1][0] = (a[1][2] * a[2][0] - a[1][0] * a[2][2]) * id;
  r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * id;
  r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * id;
  r.m[2][0] = (a[1][0] * a[2][1] - a[1][1] * a[2][0]) * id;
  r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * id;
  r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * id;
  // Undoing p -> M * p + t needs the translation -(inverse M) * t, so this runs after the 3x3 part
  // is filled.
  for (int i = 0; i < 3; ++i)
    r.m[i][3] = -(r.m[i][0] * a[0][3] + r.m[i][1] * a[1][3] + r.m[i][2] * a[2][3]);
  return r;
}

}  // namespace engine
