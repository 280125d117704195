// JSON forms of vectors, rotations and colours inside records.
#include "platform/json_math.hpp"

#include <gtest/gtest.h>

#include "platform/error.hpp"

namespace {
// The position default is not zero, so a failed read that cleared the field would be noticed.
struct Placed {
  engine::Vec2 tile{1, 2};
  engine::Vec3 position{0, 0, 5};
  engine::Quat rotation;
  engine::Color tint{1, 0.5f, 0, 1};
  ENGINE_JSON_FIELDS(Placed, tile, position, rotation, tint)
};
}  // namespace

TEST(JsonMath, ArraysRoundTripAndBadValuesNameTheMember) {
  Placed p;
  // A turn that differs from the default rotation, so the comparison proves it was really read
  // back.
  p.rotation = engine::Quat::euler(0, 90, 0);
  Placed back;
  engine::json::read(back, engine::json::write(p));
  EXPECT_EQ(back.tile, p.tile);
  EXPECT_EQ(back.position, p.position);
  EXPECT_EQ(back.rotation, p.rotation);
  EXPECT_EQ(back.tint, p.tint);

  Placed q;
  try {
    // Position has two numbers where three are needed. The error is thrown only after the valid
    // tint has been applied.
    engine::json::read(q, R"({"position": [1, 2], "tint": [0, 0, 0, 0]})");
    FAIL() << "expected a DataError";
  } catch (const engine::DataError& e) {
    EXPECT_EQ(e.field(), "position");
  }
  EXPECT_EQ(q.position, (engine::Vec3{0, 0, 5}));  // left as it was
  EXPECT_EQ(q.tint, engine::Color::clear());       // the good member still applied
}
