#pragma once
// JSON records: a record lists its fields once, in declaration order, and gets from that list an
// indented JSON writer and a reader that overwrites only the members present. Built on nlohmann-json.
//
// Sections: declaring a record; the writer and the reader; field types; adding a type.
//
// Declaring a record. Inside the struct, either name its members (JSON names = C++ names):
//     struct ParameterData {
//       int gateType = 0;
//       float gateValue = 1;
//       ENGINE_JSON_FIELDS(ParameterData, gateType, gateValue)
//     };
// or write the list by hand, which also allows other JSON names:
//     static constexpr auto json_fields() {
//       return std::make_tuple(engine::json::field("gateType", &ParameterData::gateType),
//                              engine::json::field("value", &ParameterData::gateValue));
//     }
// Two fields with the same JSON name are rejected at compile time. The macro adds only a static member
// function: an aggregate stays an aggregate.
//
// Writing. write() gives the record as one JSON object, indented by 4 spaces, one member per field in
// declaration order, no trailing newline. Strings that are not valid UTF-8 are written with U+FFFD in
// place of the bad bytes.
//
// Reading. read() overwrites the members present in the text and leaves the others at their current
// values; unknown members are ignored; any whitespace and member order are accepted (a member given
// twice: the last one counts). Errors throw engine::DataError:
//   - text that is not valid JSON (as platform/json_parse.hpp reads it, nesting limit included), or
//     whose top level is not an object: the error says so (no field);
//   - a member of the wrong type or out of range: its field is left at its previous value, the other
//     members present are still applied, and after all of them were tried the error names the first bad
//     member in declaration order by its path ("RootTransfrom.LocalPosition", "levelObjects[3].ActiveSelf");
//     the message says what was expected and what was found ("expected a number, got \"abc\"").
// Nested records follow the same rule member by member (their good members are applied). Lists
// (std::vector, std::array) are all or nothing: one bad element leaves the whole list unchanged.
// A std::vector takes the JSON array's length and its elements start from T{}; a std::array needs
// exactly N elements and its elements are overwritten in place (a record element keeps the members
// that its JSON object lacks).
//
// Field types. bool (true/false); integers (JSON integers, or numbers with no fractional part, in the
// type's range); float and double (any JSON number; a double beyond float's range is an error; a float
// is written in the shortest text that reads back to the same float, 0.1f as 0.1, whole values without
// a fraction, 1.0f as 1; NaN and infinities have no JSON form and are written as null, which reads back
// as an error); enums (their underlying integer, any value of the underlying type accepted);
// std::string; std::vector<T> and std::array<T, N> of any supported T; records.
// Not supported: pointers, maps, std::optional, long double, const members.
//
// Adding a type. Specialize engine::json::Value after including this header:
//     template <> struct engine::json::Value<Vec3> {
//       static nlohmann::ordered_json write(const Vec3& v) { return to_json_value(std::array{v.x, v.y, v.z});
//       } static void read(Vec3& v, const nlohmann::json& j) {
//         std::array<float, 3> a{};
//         read_value(a, j);  // throws DataError "expected an array of 3 numbers, got ..."
//         v = {a[0], a[1], a[2]};
//       }
//     };
// read() must throw DataError on a bad value (field path relative to the value, usually empty) and
// should then leave the value unchanged.
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/error.hpp"

namespace engine::json {

// ---- Declaring a record -----------------------------------------------------------------------------

/// One field of record R: its JSON name and its member. Made by field().
template <class R, class M>
struct Field {
  std::string_view name;
  M R::*member;
};

/// A field entry for a record's json_fields() list; `name` must outlive the program (a literal).
template <class R, class M>
constexpr Field<R, M> field(std::string_view name, M R::*member) {
  return {name, member};
}

/// A record: a type with `static constexpr auto json_fields()` returning a tuple of Field entries.
template <class R>
concept Record = requires {
  R::json_fields();
};

/// The JSON form of T. Specialized below for the supported types; specialize it to add a type.
template <class T>
struct Value;

// ---- Writing and reading ------------------------------------------------------------------------------

/// The JSON value of `value` (a record gives an object with members in declaration order).
template <class T>
nlohmann::ordered_json to_json_value(const T& value) {
  return Value<T>::write(value);
}

/// Overwrites `value` from `json` as described at the top; throws DataError naming the bad member.
template <class T>
void read_value(T& value, const nlohmann::json& json) {
  Value<T>::read(value, json);
}

/// Same, from an ordered value (for example one made by to_json_value).
template <class T>
void read_value(T& value, const nlohmann::ordered_json& json) {
  Value<T>::read(value, nlohmann::json(json));
}

namespace detail {
/// The text of `value` with 4-space indentation.
std::string dump_indented(const nlohmann::ordered_json& value);
/// Parses `text` (json::parse) as a JSON object; throws DataError when it is not valid JSON or not an object.
nlohmann::json parse_object(std::string_view text);
}  // namespace detail

/// The record as indented JSON text (see the top of this header).
template <Record R>
std::string write(const R& record) {
  return detail::dump_indented(to_json_value(record));
}

/// Overwrites the members of `record` present in `text` (see the top of this header for errors).
template <Record R>
void read(R& record, std::string_view text) {
  read_value(record, detail::parse_object(text));
}

// ---- Implementation ---------------------------------------------------------------------------------

namespace detail {

template <class T>
inline constexpr bool kAlwaysFalse = false;

/// Throws DataError "expected <expected>, got <short text of got>".
[[noreturn]] void fail(std::string_view expected, const nlohmann::json& got);

std::int64_t read_signed(const nlohmann::json& json, std::int64_t min, std::int64_t max);
std::uint64_t read_unsigned(const nlohmann::json& json, std::uint64_t max);
float read_float(const nlohmann::json& json);
double read_double(const nlohmann::json& json);
bool read_bool(const nlohmann::json& json);
std::string read_string(const nlohmann::json& json);
void require_object(const nlohmann::json& json);
/// Checks that `json` is an array (of `size` elements when size >= 0), else fails with `expected`.
void require_array(const nlohmann::json& json, std::ptrdiff_t size, std::string_view expected);

/// The double whose shortest text is the float's shortest round-trip text (0.1f -> 0.1).
double float_to_shortest_double(float value);
/// A JSON number for `value`: an integer when it is whole and of ordinary size, else a float.
nlohmann::ordered_json number_value(double value);

/// "integers", "numbers", ... for the messages about arrays of T.
template <class T>
constexpr std::string_view plural_noun() {
  if constexpr (std::is_same_v<T, bool>)
    return "booleans";
  else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
    return "integers";
  else if constexpr (std::is_floating_point_v<T>)
    return "numbers";
  else if constexpr (std::is_same_v<T, std::string>)
    return "strings";
  else if constexpr (Record<T>)
    return "objects";
  else
    return "elements";
}

template <class Tuple, std::size_t... I>
constexpr bool names_unique(const Tuple& fields, std::index_sequence<I...>) {
  std::array<std::string_view, sizeof...(I)> names{std::get<I>(fields).name...};
  for (std::size_t i = 0; i < names.size(); ++i)
    for (std::size_t j = i + 1; j < names.size(); ++j)
      if (names[i] == names[j]) return false;
  return true;
}

}  // namespace detail

template <class T>
struct Value {
  static_assert(
      detail::kAlwaysFalse<T>,
      "engine::json: this type has no JSON form; make it a record or specialize engine::json::Value");
};

template <>
struct Value<bool> {
  static nlohmann::ordered_json write(bool v) { return v; }
  static void read(bool& v, const nlohmann::json& j) { v = detail::read_bool(j); }
};

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) struct Value<T> {
  static nlohmann::ordered_json write(T v) { return v; }
  static void read(T& v, const nlohmann::json& j) {
    if constexpr (std::is_signed_v<T>) {
      v = static_cast<T>(
          detail::read_signed(j, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    } else {
      v = static_cast<T>(detail::read_unsigned(j, std::numeric_limits<T>::max()));
    }
  }
};

template <>
struct Value<float> {
  static nlohmann::ordered_json write(float v) {
    return detail::number_value(detail::float_to_shortest_double(v));
  }
  static void read(float& v, const nlohmann::json& j) { v = detail::read_float(j); }
};

template <>
struct Value<double> {
  static nlohmann::ordered_json write(double v) { return detail::number_value(v); }
  static void read(double& v, const nlohmann::json& j) { v = detail::read_double(j); }
};

template <class T>
requires std::is_enum_v<T>
struct Value<T> {
  using Underlying = std::underlying_type_t<T>;
  static nlohmann::ordered_json write(T v) { return Value<Underlying>::write(static_cast<Underlying>(v)); }
  static void read(T& v, const nlohmann::json& j) {
    auto u = static_cast<Underlying>(v);
    Value<Underlying>::read(u, j);
    v = static_cast<T>(u);
  }
};

template <>
struct Value<std::string> {
  static nlohmann::ordered_json write(const std::string& v) { return v; }
  static void read(std::string& v, const nlohmann::json& j) { v = detail::read_string(j); }
};

template <class T, class A>
struct Value<std::vector<T, A>> {
  static nlohmann::ordered_json write(const std::vector<T, A>& v) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& element : v) array.push_back(Value<T>::write(element));
    return array;
  }
  static void read(std::vector<T, A>& v, const nlohmann::json& j) {
    detail::require_array(j, -1, "an array");
    std::vector<T, A> result;
    result.reserve(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) {
      T element{};
      try {
        Value<T>::read(element, j[i]);
      } catch (const DataError& e) {
        throw e.in_index(i);
      }
      result.push_back(std::move(element));
    }
    v = std::move(result);
  }
};

template <class T, std::size_t N>
struct Value<std::array<T, N>> {
  static nlohmann::ordered_json write(const std::array<T, N>& v) {
    nlohmann::ordered_json array = nlohmann::ordered_json::array();
    for (const auto& element : v) array.push_back(Value<T>::write(element));
    return array;
  }
  static void read(std::array<T, N>& v, const nlohmann::json& j) {
    static const std::string expected =
        "an array of " + std::to_string(N) + " " + std::string(detail::plural_noun<T>());
    detail::require_array(j, static_cast<std::ptrdiff_t>(N), expected);
    std::array<T, N> result = v;
    for (std::size_t i = 0; i < N; ++i) {
      try {
        Value<T>::read(result[i], j[i]);
      } catch (const DataError& e) {
        throw e.in_index(i);
      }
    }
    v = std::move(result);
  }
};

template <Record R>
struct Value<R> {
  static constexpr auto kFields = R::json_fields();
  static_assert(detail::names_unique(kFields,
                                     std::make_index_sequence<std::tuple_size_v<decltype(kFields)>>{}),
                "engine::json: two fields of this record have the same JSON name");

  static nlohmann::ordered_json write(const R& record) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    std::apply([&](const auto&... f) { (write_field(object, record, f), ...); }, kFields);
    return object;
  }

  static void read(R& record, const nlohmann::json& j) {
    detail::require_object(j);
    std::optional<DataError> first_error;
    std::apply([&](const auto&... f) { (read_field(record, j, f, first_error), ...); }, kFields);
    if (first_error) throw *first_error;
  }

 private:
  template <class Owner, class M>
  static void write_field(nlohmann::ordered_json& object, const R& record, const Field<Owner, M>& f) {
    object.emplace(std::string(f.name), Value<M>::write(record.*f.member));
  }

  template <class Owner, class M>
  static void read_field(R& record, const nlohmann::json& j, const Field<Owner, M>& f,
                         std::optional<DataError>& first_error) {
    auto it = j.find(f.name);
    if (it == j.end()) return;
    try {
      Value<M>::read(record.*f.member, *it);
    } catch (const DataError& e) {
      if (!first_error) first_error = e.in_field(f.name);
    }
  }
};

}  // namespace engine::json

// ---- The field-list macro ---------------------------------------------------------------------------

// ENGINE_JSON_FIELDS(Type, a, b, ...): inside struct Type, declares json_fields() with the members a, b,
// ... under their own names, in that order (up to 256 members).
#define ENGINE_JSON_FIELDS(Type, ...)                                                                 \
  static constexpr auto json_fields() {                                                               \
    return std::make_tuple(ENGINE_JSON_DETAIL_FOR_EACH(ENGINE_JSON_DETAIL_FIELD, Type, __VA_ARGS__)); \
  }

#define ENGINE_JSON_DETAIL_FIELD(Type, member) ::engine::json::field(#member, &Type::member)

// A recursive macro map: each rescan of ENGINE_JSON_DETAIL_EXPAND lets the helper expand once more.
#define ENGINE_JSON_DETAIL_PARENS ()
#define ENGINE_JSON_DETAIL_EXPAND(...) \
  ENGINE_JSON_DETAIL_EXPAND4(          \
      ENGINE_JSON_DETAIL_EXPAND4(ENGINE_JSON_DETAIL_EXPAND4(ENGINE_JSON_DETAIL_EXPAND4(__VA_ARGS__))))
#define ENGINE_JSON_DETAIL_EXPAND4(...) \
  ENGINE_JSON_DETAIL_EXPAND3(           \
      ENGINE_JSON_DETAIL_EXPAND3(ENGINE_JSON_DETAIL_EXPAND3(ENGINE_JSON_DETAIL_EXPAND3(__VA_ARGS__))))
#define ENGINE_JSON_DETAIL_EXPAND3(...) \
  ENGINE_JSON_DETAIL_EXPAND2(           \
      ENGINE_JSON_DETAIL_EXPAND2(ENGINE_JSON_DETAIL_EXPAND2(ENGINE_JSON_DETAIL_EXPAND2(__VA_ARGS__))))
#define ENGINE_JSON_DETAIL_EXPAND2(...) \
  ENGINE_JSON_DETAIL_EXPAND1(           \
      ENGINE_JSON_DETAIL_EXPAND1(ENGINE_JSON_DETAIL_EXPAND1(ENGINE_JSON_DETAIL_EXPAND1(__VA_ARGS__))))
#define ENGINE_JSON_DETAIL_EXPAND1(...) __VA_ARGS__
#define ENGINE_JSON_DETAIL_FOR_EACH(macro, Type, ...) \
  __VA_OPT__(ENGINE_JSON_DETAIL_EXPAND(ENGINE_JSON_DETAIL_FOR_EACH_HELPER(macro, Type, __VA_ARGS__)))
#define ENGINE_JSON_DETAIL_FOR_EACH_HELPER(macro, Type, a1, ...) \
  macro(Type, a1)                                                \
      __VA_OPT__(, ENGINE_JSON_DETAIL_FOR_EACH_AGAIN ENGINE_JSON_DETAIL_PARENS(macro, Type, __VA_ARGS__))
#define ENGINE_JSON_DETAIL_FOR_EACH_AGAIN() ENGINE_JSON_DETAIL_FOR_EACH_HELPER
