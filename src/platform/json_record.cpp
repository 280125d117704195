#include "platform/json_record.hpp"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/json_parse.hpp"

namespace engine::json::detail {
namespace {

// The bad value as it would read in the file, shortened for one-line messages.
std::string describe(const nlohmann::json& value) {
  if (value.is_array()) return "an array of " + std::to_string(value.size()) + " elements";
  if (value.is_object()) return "an object";
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  constexpr std::size_t kMax = 40;
  if (text.size() > kMax) text = text.substr(0, kMax - 3) + "...";
  return text;
}

}  // namespace

void fail(std::string_view expected, const nlohmann::json& got) {
  throw DataError("expected " + std::string(expected) + ", got " + describe(got));
}

std::string dump_indented(const nlohmann::ordered_json& value) {
  return value.dump(4, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

nlohmann::json parse_object(std::string_view text) {
  nlohmann::json value = parse(text);
  if (!value.is_object()) throw DataError("expected a JSON object, got " + describe(value));
  return value;
}

std::int64_t read_signed(const nlohmann::json& json, std::int64_t min, std::int64_t max) {
  const std::string range = "an integer from " + std::to_string(min) + " to " + std::to_string(max);
  if (json.is_number_unsigned()) {
    auto v = json.get<std::uint64_t>();
    if (v > static_cast<std::uint64_t>(max)) fail(range, json);
    return static_cast<std::int64_t>(v);
  }
  if (json.is_number_integer()) {
    auto v = json.get<std::int64_t>();
    if (v < min || v > max) fail(range, json);
    return v;
  }
  if (json.is_number_float()) {
    double d = json.get<double>();
    if (d != std::trunc(d)) fail("an integer", json);
    // 2^63 is exact in a double; every whole double below it converts to int64 exactly.
    if (!(d >= -0x1p63 && d < 0x1p63)) fail(range, json);
    auto v = static_cast<std::int64_t>(d);
    if (v < min || v > max) fail(range, json);
    return v;
  }
  fail("an integer", json);
}

std::uint64_t read_unsigned(const nlohmann::json& json, std::uint64_t max) {
  const std::string range = "an integer from 0 to " + std::to_string(max);
  if (json.is_number_unsigned()) {
    auto v = json.get<std::uint64_t>();
    if (v > max) fail(range, json);
    return v;
  }
  if (json.is_number_integer()) fail(range, json);  // a negative integer
  if (json.is_number_float()) {
    double d = json.get<double>();
    if (d != std::trunc(d)) fail("an integer", json);
    if (!(d >= 0 && d < 0x1p64)) fail(range, json);
    auto v = static_cast<std::uint64_t>(d);
    if (v > max) fail(range, json);
    return v;
  }
  fail("an integer", json);
}

double read_double(const nlohmann::json& json) {
  if (!json.is_number()) fail("a number", json);
  return json.get<double>();
}

float read_float(const nlohmann::json& json) {
  double d = read_double(json);
  double magnitude = std::fabs(d);
  if (magnitude <= FLT_MAX) return static_cast<float>(d);
  // Between FLT_MAX and FLT_MAX + half a step, round to nearest still gives FLT_MAX (the shortest
  // text of FLT_MAX, 3.4028235e+38, lies there); from there on the value has no float.
  if (magnitude < 0x1.ffffffp127) return static_cast<float>(std::copysign(FLT_MAX, d));
  fail("a number in the range of a float", json);
}

bool read_bool(const nlohmann::json& json) {
  if (!json.is_boolean()) fail("true or false", json);
  return json.get<bool>();
}

std::string read_string(const nlohmann::json& json) {
  if (!json.is_string()) fail("a string", json);
  return json.get<std::string>();
}

void require_object(const nlohmann::json& json) {
  if (!json.is_object()) fail("an object", json);
}

void require_array(const nlohmann::json& json, std::ptrdiff_t size, std::string_view expected) {
  if (!json.is_array()) fail(expected, json);
  if (size >= 0 && json.size() != static_cast<std::size_t>(size)) fail(expected, json);
}

double float_to_shortest_double(float value) {
  if (!std::isfinite(value)) return value;
  // The shortest %g text that reads back as the same float; 9 significant digits always do.
  char text[32];
  for (int precision = 1; precision <= 9; ++precision) {
    std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
    if (std::strtof(text, nullptr) == value) return std::strtod(text, nullptr);
  }
  return value;
}

nlohmann::ordered_json number_value(double value) {
  // Whole numbers below 1e15 are written without a fraction (1, not 1.0); -0 keeps its sign as -0.0.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15 &&
      !(value == 0 && std::signbit(value))) {
    return static_cast<std::int64_t>(value);
  }
  return value;
}

}  // namespace engine::json::detail
