#pragma once
// ILevelObjectLimits: an optional third interface of a level object (see level_object.hpp): the
// limits of its parameter record's members as data, for the level editor's fields. The object builds
// them from the same constants and enum names that its own limit checks (LoadParameters, and the
// level check's CheckParameters) use, so the editor offers what the check accepts; and the kinds of
// its members' values, which the JSON text alone does not tell (a float 1 is written as 1).
#include <optional>
#include <tuple>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

namespace Ravelio::Tools::LevelEditor {

/// The limits of one member of a parameter record. A list member's limits hold for each entry.
struct ParameterLimit {
  explicit ParameterLimit(std::string member) : name(std::move(member)) {}

  std::string name;                  ///< the member ("stoneLockLimit")
  std::optional<double> min, max;    ///< inclusive bounds
  std::optional<double> above;       ///< an exclusive lower bound (the value must be above it)
  bool notZero = false;              ///< 0 is refused
  std::vector<std::string> choices;  ///< an enum's names by value from 0; the value must be one of them
  std::string when;                  ///< "" always, else the condition, as "canMove" or "Type == 2"
};

/// A member of a parameter record and the kind of its value: "bool", "int", "float" or "list" (a
/// std::array or std::vector), as the record's C++ types say (the JSON text writes 1.0f as 1).
struct ParameterType {
  std::string name;
  std::string type;
};

/// The members of record type R (see platform/json_record.hpp) with the kinds of their values.
template <class R>
[[nodiscard]] std::vector<ParameterType> ParameterTypesOf() {
  std::vector<ParameterType> out;
  std::apply(
      [&](const auto&... f) {
        auto kind = [](const auto& field) -> const char* {
          using M = std::remove_cvref_t<decltype(std::declval<R&>().*(field.member))>;
          if constexpr (std::is_same_v<M, bool>) return "bool";
          else if constexpr (std::is_integral_v<M> || std::is_enum_v<M>) return "int";
          else if constexpr (std::is_floating_point_v<M>) return "float";
          else return "list";
        };
        (out.push_back({std::string(f.name), kind(f)}), ...);
      },
      R::json_fields());
  return out;
}

class ILevelObjectLimits {
 public:
  virtual ~ILevelObjectLimits() = default;
  /// The limits of the members that have any beyond their types.
  [[nodiscard]] virtual std::vector<ParameterLimit> ParameterLimits() const = 0;
  /// Every member of the parameter record with its kind (ParameterTypesOf the record's type).
  [[nodiscard]] virtual std::vector<ParameterType> ParameterTypes() const = 0;

 protected:
  ILevelObjectLimits() = default;
  ILevelObjectLimits(const ILevelObjectLimits&) = default;
  ILevelObjectLimits& operator=(const ILevelObjectLimits&) = default;
};

}  // namespace Ravelio::Tools::LevelEditor
