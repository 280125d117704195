#pragma once
// JSON forms of the math types for JSON records: Vec2 [x, y], Vec3 [x, y, z], Quat [x, y, z, w],
// Color [r, g, b, a]. A bad value throws DataError (naming the member) and leaves the value unchanged.
#include <array>

#include "platform/json_record.hpp"
#include "platform/math.hpp"

namespace engine::json::detail {
/// Reads and writes T through its float array form: Form has to_array(T) and from_array(array).
template <class T, std::size_t N, class Form>
struct ArrayForm {
  static nlohmann::ordered_json write(const T& v) { return to_json_value(Form::to_array(v)); }
  static void read(T& v, const nlohmann::json& j) {
    std::array<float, N> a = Form::to_array(v);
    read_value(a, j);
    v = Form::from_array(a);
  }
};

struct Vec2Form {
  static std::array<float, 2> to_array(const Vec2& v) { return {v.x, v.y}; }
  static Vec2 from_array(const std::array<float, 2>& a) { return {a[0], a[1]}; }
};
struct Vec3Form {
  static std::array<float, 3> to_array(const Vec3& v) { return {v.x, v.y, v.z}; }
  static Vec3 from_array(const std::array<float, 3>& a) { return {a[0], a[1], a[2]}; }
};
struct QuatForm {
  static std::array<float, 4> to_array(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
  static Quat from_array(const std::array<float, 4>& a) { return {a[0], a[1], a[2], a[3]}; }
};
struct ColorForm {
  static std::array<float, 4> to_array(const Color& c) { return {c.r, c.g, c.b, c.a}; }
  static Color from_array(const std::array<float, 4>& a) { return {a[0], a[1], a[2], a[3]}; }
};
}  // namespace engine::json::detail

template <>
struct engine::json::Value<engine::Vec2> : engine::json::detail::ArrayForm<engine::Vec2, 2, detail::Vec2Form> {};
template <>
struct engine::json::Value<engine::Vec3> : engine::json::detail::ArrayForm<engine::Vec3, 3, detail::Vec3Form> {};
template <>
struct engine::json::Value<engine::Quat> : engine::json::detail::ArrayForm<engine::Quat, 4, detail::QuatForm> {};
template <>
struct engine::json::Value<engine::Color> : engine::json::detail::ArrayForm<engine::Color, 4, detail::ColorForm> {};
