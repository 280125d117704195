#pragma once
// Internal to the physics service: volumes placed in the world, their bounds, and the exact tests
// between them (separation, ray, sphere). Not a public facility: game code uses physics.hpp.
//
// Every shape is a core (a point, a segment or a box) grown by a radius: a sphere is a point with a
// radius, a capsule a segment with a radius, a box has radius 0. Separations between two cores with
// radii are exact for points and segments, exact for a point or segment against a box (the deepest
// or nearest point of the segment is found by a convex search), and come from separating axes for
// two boxes (exact while they overlap; a lower bound of the gap for boxes apart edge to edge).
#include "platform/math.hpp"
#include "platform/physics.hpp"

namespace engine::physics_detail {

struct WorldShape {
  ShapeKind kind = ShapeKind::Box;
  Vec3 center;                                       // box and sphere centre, capsule midpoint
  Vec3 axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // box: unit, orthogonal axes
  Vec3 half;                                         // box: half extents along the axes
  Vec3 p0, p1;       // sphere and capsule: the core segment (equal for a sphere)
  float radius = 0;  // sphere and capsule
};

/// The collider's shape at the placement `m` (the object's world matrix).
WorldShape make_shape(const Collider& c, const Affine& m);
/// A sphere of world radius `r` at `c`.
WorldShape make_sphere(Vec3 c, float r);
/// World axis-aligned bounds of the shape.
void shape_bounds(const WorldShape& s, Vec3& lo, Vec3& hi);

struct Separation {
  float distance = 0;  // between the surfaces; negative: depth of overlap
  Vec3 normal;         // unit, from b towards a: moving a along it by -distance separates them
  Vec3 point;          // between the surfaces
};
Separation separation(const WorldShape& a, const WorldShape& b);

/// The entry of the ray o + t·d (d unit, 0 ≤ t ≤ max_t) into the shape. False if it misses, or if
/// the origin lies inside the shape.
bool ray_shape(const WorldShape& s, Vec3 o, Vec3 d, float max_t, float& t, Vec3& normal);

/// The ray o + t·d against the box lo..hi: false if it misses within max_t (inside counts as a hit).
bool ray_aabb(Vec3 lo, Vec3 hi, Vec3 o, Vec3 inv_d, float max_t);

}  // namespace engine::physics_detail
