/*
 * Turns colliders into world-space shapes and answers geometric questions about them: bounds,
 * signed separation and ray entry. make_shape bakes the object's matrix into a WorldShape, and the
 * tests read only that struct, so they need neither collider nor matrix again. separation chooses
 * by the two kinds: separating axes for two boxes, a search along the core segment for a round
 * shape against a box, and closest segment points for two round shapes. ray_shape dispatches by
 * kind in the same way. No state is kept between calls.
 */
#include "platform/physics_shapes.hpp"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

namespace {

// Against a squared length this means a length of 1e-6; against a plain length, as in make_shape's
// column tests, it catches little besides zero.
constexpr float kTiny = 1e-12f;

Vec3 column(const Affine& m, int k) { return {m.m[0][k], m.m[1][k], m.m[2][k]}; }

/// Any unit vector perpendicular to `n` (unit).
Vec3 perpendicular(Vec3 n) {
  // The helper axis must not be nearly parallel to n, or the cross product would vanish. With the
  // switch at 0.9 its length stays above about 0.43, so normalizing is well conditioned.
  Vec3 a = std::fabs(n.x) < 0.9f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
  return cross(n, a).normalized();
}

/// Closest points of the segments p1-q1 and p2-q2 (Ericson, Real-Time Collision Detection 5.1.9).
void closest_segments(Vec3 p1, Vec3 q1, Vec3 p2, Vec3 q2, Vec3& c1, Vec3& c2) {
  Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = dot(d1, d1), e = dot(d2, d2), f = dot(d2, r);
  float s = 0, t = 0;
  if (a <= kTiny && e <= kTiny) {
    c1 = p1;
    c2 = p2;
    return;
  }
  // The first segment is a point, so s stays 0 and only t is solved. ray_capsule relies on this by
  // passing its origin as both ends.
  if (a <= kTiny) {
    t = clamp01(f / e);
  } else {
    float c = dot(d1, r);
    if (e <= kTiny) {
      s = clamp01(-c / a);
    } else {
      float b = dot(d1, d2);
      float denom = a * e - b * b;
      // Parallel segments make denom vanish; any s is then a valid start, so 0 is taken and t
      // follows from it.
      s = denom > kTiny ? clamp01((b * f - c * e) / denom) : 0.0f;
      t = (b * s + f) / e;
      // When t leaves its range it is pinned to that end and s is solved again for it, since the
      // old s belonged to the unclamped t. For (0,0,0)-(2,0,0) and (3,1,0)-(3,5,0), t comes out as
      // -0.25, becomes 0, and s is clamp01(6/4) = 1.
      if (t < 0) {
        t = 0;
        s = clamp01(-c / a);
      } else if (t > 1) {
        t = 1;
        s = clamp01((b - c) / a);
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
}

/// Signed distance of `p` to the box; `normal` points out of the box at the nearest surface point.
float box_distance(const WorldShape& b, Vec3 p, Vec3& normal, Vec3& surface) {
  Vec3 d = p - b.center;
  float q[3], e[3];
  bool outside = false;
  for (int k = 0; k < 3; ++k) {
    q[k] = dot(d, b.axis[k]);
    // Per axis, how far p lies beyond the face: positive outside, negative inside. One positive
    // value is enough to put p outside the box.
    e[k] = std::fabs(q[k]) - b.half[k];
    if (e[k] > 0) outside = true;
  }
  if (outside) {
    Vec3 diff, clamped = b.center;
    for (int k = 0; k < 3; ++k) {
      float c = clampf(q[k], -b.half[k], b.half[k]);
      clamped += b.axis[k] * c;
      diff += b.axis[k] * (q[k] - c);
    }
    float dist = diff.length();
    normal = dist > kTiny ? diff / dist : b.axis[0];
    surface = clamped;
    return dist;
  }
  // Inside, the nearest face is the one with the largest (least negative) e. With half extents of
  // 1 and p at 0.9 on the first axis, e is -0.1, -1, -1, so the result is -0.1 and the surface
  // point lies at 1.
  int k = 0;
  if (e[1] > e[k]) k = 1;
  if (e[2] > e[k]) k = 2;
  normal = b.axis[k] * (q[k] < 0 ? -1.0f : 1.0f);
  surface = p - normal * e[k];
  return e[k];
}

/// The point of the segment p0-p1 with the smallest signed distance to the box (the distance is
/// convex along the segment: golden-section search).
float segment_box(const WorldShape& b, Vec3 p0, Vec3 p1, Vec3& at, Vec3& normal, Vec3& surface) {
  if ((p1 - p0).sqr_length() <= kTiny) {
    at = p0;
    return box_distance(b, p0, normal, surface);
  }
  auto f = [&](float t) {
    Vec3 n, s;
    return box_distance(b, lerp(p0, p1, t), n, s);
  };
  constexpr float kPhi = 0.6180339887f;
  float lo = 0, hi = 1;
  float x1 = hi - kPhi * (hi - lo), x2 = lo + kPhi * (hi - lo);
  float f1 = f(x1), f2 = f(x2);
  // Each pass keeps one of the two samples and evaluates one new one, shrinking the bracket by
  // 0.618. After 36 passes it is about 3e-8 wide, near the resolution of a float.
  for (int i = 0; i < 36; ++i) {
    if (f1 <= f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - kPhi * (hi - lo);
      f1 = f(x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + kPhi * (hi - lo);
      f2 = f(x2);
    }
  }
  float best = 0.5f * (lo + hi);
  // The ends are candidates too (the minimum of a monotonic stretch lies there).
  float fb = f(best), f0 = f(0), f1e = f(1);
  if (f0 < fb) {
    best = 0;
    fb = f0;
  }
  if (f1e < fb) {
    best = 1;
  }
  at = lerp(p0, p1, best);
  // Evaluated once more because the search discards the normal and surface point of its samples.
  return box_distance(b, at, normal, surface);
}

// Half the width of the box's shadow on the axis. The axis must be unit length for the result to
// be a distance.
float project_box(const WorldShape& b, Vec3 axis) {
  return b.half.x * std::fabs(dot(b.axis[0], axis)) + b.half.y * std::fabs(dot(b.axis[1], axis)) +
         b.half.z * std::fabs(dot(b.axis[2], axis));
}

Vec3 clamp_to_box(const WorldShape& b, Vec3 p) {
  Vec3 d = p - b.center, out = b.center;
  for (int k = 0; k < 3; ++k) out += b.axis[k] * clampf(dot(d, b.axis[k]), -b.half[k], b.half[k]);
  return out;
}

// Keeps the largest gap over up to 15 axes. A positive gap proves the boxes apart; if all are
// negative, the largest is the shallowest overlap. Boxes of half extent 1 with centres 1.5 apart
// along x give 1.5 - 1 - 1 = -0.5.
Separation box_box(const WorldShape& a, const WorldShape& b) {
  Vec3 t = a.center - b.center;
  float best = -1e30f;
  Vec3 best_axis = a.axis[0];
  auto test = [&](Vec3 axis) {
    float len2 = axis.sqr_length();
    if (len2 < 1e-10f) return;  // parallel edges: covered by the face axes
    axis = axis / std::sqrt(len2);
    float gap = std::fabs(dot(t, axis)) - project_box(a, axis) - project_box(b, axis);
    // Face axes first win ties, which keeps resting contacts on faces.
    if (gap > best + 1e-6f) {
      best = gap;
      // t runs from b to a, so the flip makes the normal point towards a, as Separation promises.
      best_axis = dot(t, axis) < 0 ? -axis : axis;
    }
  };
  for (int i = 0; i < 3; ++i) test(a.axis[i]);
  for (int i = 0; i < 3; ++i) test(b.axis[i]);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) test(cross(a.axis[i], b.axis[j]));
  Separation s;
  s.distance = best;
  s.normal = best_axis;
  // A representative point: between the nearest points of each box to the other's centre.
  Vec3 on_b = clamp_to_box(b, a.center), on_a = clamp_to_box(a, b.center);
  s.point = (on_a + on_b) * 0.5f;
  return s;
}

}  // namespace

WorldShape make_sphere(Vec3 c, float r) {
  WorldShape s;
  s.kind = ShapeKind::Sphere;
  s.center = s.p0 = s.p1 = c;
  s.radius = r;
  return s;
}

WorldShape make_shape(const Collider& c, const Affine& m) {
  WorldShape s;
  s.kind = c.shape();
  s.center = m.point(c.center());
  Vec3 col[3] = {column(m, 0), column(m, 1), column(m, 2)};
  float len[3] = {col[0].length(), col[1].length(), col[2].length()};
  switch (s.kind) {
    case ShapeKind::Box: {
      Vec3 size = static_cast<const BoxCollider&>(c).size();
      // Orthonormal axes from the placement (Gram-Schmidt; a degenerate axis is rebuilt).
      Vec3 u = len[0] > kTiny ? col[0] / len[0] : Vec3{1, 0, 0};
      // Removing the part along u keeps the axes orthogonal under shear, which the projections and
      // clamps on the box axes depend on.
      Vec3 v = col[1] - u * dot(col[1], u);
      v = v.sqr_length() > kTiny ? v.normalized() : perpendicular(u);
      Vec3 w = cross(u, v);
      if (dot(w, col[2]) < 0) w = -w;  // mirrored placements keep their handedness of extents
      s.axis[0] = u;
      s.axis[1] = v;
      s.axis[2] = w;
      s.half = {std::fabs(size.x) * len[0] * 0.5f, std::fabs(size.y) * len[1] * 0.5f,
                std::fabs(size.z) * len[2] * 0.5f};
      break;
    }
    case ShapeKind::Sphere: {
      float r = static_cast<const SphereCollider&>(c).radius();
      // A sphere stays a sphere under uneven scale, so the largest scale is used.
      s.radius = std::fabs(r) * std::max({len[0], len[1], len[2]});
      s.p0 = s.p1 = s.center;
      break;
    }
    case ShapeKind::Capsule: {
      auto& cap = static_cast<const CapsuleCollider&>(c);
      // The direction indexes the matrix columns, so it is forced into 0 to 2.
      int d = std::clamp(cap.direction(), 0, 2);
      int o1 = (d + 1) % 3, o2 = (d + 2) % 3;
      s.radius = std::fabs(cap.radius()) * std::max(len[o1], len[o2]);
      // The height includes both caps: height 2 with radius 0.5 at unit scale leaves a half
      // segment of 0.5. A height below the diameter gives 0, and the capsule becomes a sphere.
      float half_len = std::max(0.0f, std::fabs(cap.height()) * len[d] * 0.5f - s.radius);
      Vec3 u = len[d] > kTiny ? col[d] / len[d] : Vec3{0, 1, 0};
      s.p0 = s.center - u * half_len;
      s.p1 = s.center + u * half_len;
      break;
    }
  }
  return s;
}

void shape_bounds(const WorldShape& s, Vec3& lo, Vec3& hi) {
  if (s.kind == ShapeKind::Box) {
    // Each world axis collects the absolute contributions of all three box axes. A box with half
    // extents of 1, turned 45 degrees about z, reaches 0.707 + 0.707 = 1.414 in x and y.
    Vec3 e;
    for (int i = 0; i < 3; ++i)
      e[i] = std::fabs(s.axis[0][i]) * s.half.x + std::fabs(s.axis[1][i]) * s.half.y +
             std::fabs(s.axis[2][i]) * s.half.z;
    lo = s.center - e;
    hi = s.center + e;
    return;
  }
  Vec3 r{s.radius, s.radius, s.radius};
  lo = min(s.p0, s.p1) - r;
  hi = max(s.p0, s.p1) + r;
}

Separation separation(const WorldShape& a, const WorldShape& b) {
  bool a_box = a.kind == ShapeKind::Box, b_box = b.kind == ShapeKind::Box;
  if (a_box && b_box) return box_box(a, b);
  // Swapped so that the box comes second; this recurses once at most. Only the normal depends on
  // the order, so only it is negated.
  if (a_box) {
    Separation s = separation(b, a);
    s.normal = -s.normal;
    return s;
  }
  Separation s;
  if (b_box) {
    Vec3 at, n, surf;
    float d = segment_box(b, a.p0, a.p1, at, n, surf);
    s.distance = d - a.radius;
    s.normal = n;
    s.point = (surf + (at - n * a.radius)) * 0.5f;
    return s;
  }
  Vec3 ca, cb;
  closest_segments(a.p0, a.p1, b.p0, b.p1, ca, cb);
  Vec3 d = ca - cb;
  float dist = d.length();
  // Cores that meet give no direction, so up is used, or a perpendicular to a's segment when it
  // has length.
  s.normal = dist > 1e-6f ? d / dist : Vec3{0, 1, 0};
  if (dist <= 1e-6f && (a.p1 - a.p0).sqr_length() > kTiny)
    s.normal = perpendicular((a.p1 - a.p0).normalized());
  s.distance = dist - a.radius - b.radius;
  s.point = ((ca - s.normal * a.radius) + (cb + s.normal * b.radius)) * 0.5f;
  return s;
}

namespace {

// Solves t² + 2bt + cc = 0 for its smaller root, which requires d to be unit length. From 3 units
// away towards a sphere of radius 1, cc = 8, b = -3 and disc = 1, so the hit is at 2.
bool ray_sphere(Vec3 c, float r, Vec3 o, Vec3 d, float max_t, float& t, Vec3& normal) {
  Vec3 m = o - c;
  float cc = dot(m, m) - r * r;
  if (cc < 0) return false;  // starts inside
  float b = dot(m, d);
  // Outside the sphere and heading away, so both roots would lie behind the origin.
  if (cc > 0 && b > 0) return false;
  float disc = b * b - cc;
  if (disc < 0) return false;
  float hit = -b - std::sqrt(disc);
  if (hit < 0) hit = 0;
  if (hit > max_t) return false;
  t = hit;
  Vec3 n = o + d * hit - c;
  normal = n.sqr_length() > kTiny ? n.normalized() : -d;
  return true;
}

// Clips the ray against three pairs of faces: lo is the latest entry, hi the earliest exit, and
// the ray misses once lo passes hi. With half extent 1 and a start at -3 heading along +x, the
// entry is at 2 through the negative face.
bool ray_box(const WorldShape& b, Vec3 o, Vec3 d, float max_t, float& t, Vec3& normal) {
  Vec3 rel = o - b.center;
  float lo = 0, hi = max_t;
  int enter_axis = -1;
  float enter_sign = 1;
  bool inside = true;
  for (int k = 0; k < 3; ++k) {
    float ok = dot(rel, b.axis[k]), dk = dot(d, b.axis[k]);
    if (std::fabs(ok) >= b.half[k]) inside = false;
    // Running parallel to these faces, the ray can never cross them, so the origin must already
    // lie between them; this also avoids dividing by almost zero.
    if (std::fabs(dk) < 1e-9f) {
      if (std::fabs(ok) > b.half[k]) return false;
      continue;
    }
    float t1 = (-b.half[k] - ok) / dk, t2 = (b.half[k] - ok) / dk;
    float sign = -1;  // entering through the negative face
    if (t1 > t2) {
      std::swap(t1, t2);
      sign = 1;
    }
    if (t1 > lo) {
      lo = t1;
      enter_axis = k;
      enter_sign = sign;
    }
    if (t2 < hi) hi = t2;
    if (lo > hi) return false;
  }
  if (inside) return false;
  if (enter_axis < 0) {
    // Starts on the surface, heading in: a hit at distance 0 on the face it touches.
    Vec3 n, surf;
    box_distance(b, o, n, surf);
    t = 0;
    normal = n;
    return true;
  }
  t = lo;
  normal = b.axis[enter_axis] * enter_sign;
  return true;
}

// Takes the earliest entry among the two end spheres and the cylinder between them. Since the
// origin is known to be outside, that is where the ray enters the whole capsule.
bool ray_capsule(const WorldShape& s, Vec3 o, Vec3 d, float max_t, float& t, Vec3& normal) {
  Vec3 c1, c2;
  closest_segments(o, o, s.p0, s.p1, c1, c2);
  if ((c1 - c2).sqr_length() < s.radius * s.radius) return false;  // starts inside
  bool found = false;
  float best = max_t;
  Vec3 best_n;
  float th;
  Vec3 nh;
  if (ray_sphere(s.p0, s.radius, o, d, best, th, nh)) {
    found = true;
    best = th;
    best_n = nh;
  }
  if (ray_sphere(s.p1, s.radius, o, d, best, th, nh) && (!found || th < best)) {
    found = true;
    best = th;
    best_n = nh;
  }
  Vec3 ab = s.p1 - s.p0;
  float len = ab.length();
  if (len > 1e-6f) {
    Vec3 u = ab / len, m = o - s.p0;
    // Dropping the parts along the axis reduces the cylinder to a circle in a plane. dp is
    // generally not unit length, so the quadratic keeps its leading coefficient a.
    Vec3 dp = d - u * dot(d, u), mp = m - u * dot(m, u);
    float a = dot(dp, dp), b = dot(mp, dp), c = dot(mp, mp) - s.radius * s.radius;
    // A ray parallel to the axis cannot enter through the side, so only the end spheres count.
    if (a > 1e-12f) {
      float disc = b * b - a * c;
      if (disc >= 0) {
        float hit = (-b - std::sqrt(disc)) / a;
        if (hit >= 0 && hit <= best) {
          float along = dot(m + d * hit, u);
          // The quadratic describes an endless cylinder; hits beyond the segment's ends are left
          // to the spheres.
          if (along >= 0 && along <= len) {
            found = true;
            best = hit;
            best_n = (mp + dp * hit).normalized();
          }
        }
      }
    }
  }
  if (!found) return false;
  t = best;
  normal = best_n;
  return true;
}

}  // namespace

// t and normal are written only on a hit; on a miss the caller's values stay as they were.
bool ray_shape(const WorldShape& s, Vec3 o, Vec3 d, float max_t, float& t, Vec3& normal) {
  switch (s.kind) {
    case ShapeKind::Box:
      return ray_box(s, o, d, max_t, t, normal);
    case ShapeKind::Sphere:
      return ray_sphere(s.center, s.radius, o, d, max_t, t, normal);
    case ShapeKind::Capsule:
      return ray_capsule(s, o, d, max_t, t, normal);
  }
  return false;
}

bool ray_aabb(Vec3 lo, Vec3 hi, Vec3 o, Vec3 inv_d, float max_t) {
  float t0 = 0, t1 = max_t;
  for (int k = 0; k < 3; ++k) {
    // inv_d holds the reciprocals of the direction. A zero component gives infinities: opposite
    // signs between the faces, which leave the interval alone, or equal signs outside them, which
    // empty it.
    float a = (lo[k] - o[k]) * inv_d[k], b = (hi[k] - o[k]) * inv_d[k];
    if (a > b) std::swap(a, b);
    // NaN (0 × inf, a ray in the slab's plane) keeps the interval as it is.
    if (a > t0) t0 = a;
    if (b < t1) t1 = b;
    if (t0 > t1) return false;
  }
  return true;
}

}  // namespace engine::physics_detail
