#pragma once
// Reading a level object's parameter record whose members have limits beyond their types: a member
// out of its limits is refused like a member of the wrong type (the previous value stays), and the
// first fault of either kind is what the load reports.
#include <optional>
#include <string_view>
#include <utility>

#include "platform/error.hpp"
#include "platform/json_record.hpp"

namespace Ravelio::Tools::LevelEditor {

/// Reads `json` into `data` (a member of the wrong type is refused and named), then calls
/// `refuse(before, data)`, which puts back the previous value of each member out of its limits and
/// returns the first such fault. Returns the read's fault if there is one, else refuse's; the caller
/// throws it once the object shows what it now holds.
template <class Data, class Refuse>
[[nodiscard]] std::optional<engine::DataError> ReadWithLimits(Data& data, std::string_view json,
                                                              Refuse&& refuse) {
  const Data before = data;
  std::optional<engine::DataError> error;
  try {
    engine::json::read(data, json);
  } catch (const engine::DataError& e) {
    error = e;
  }
  std::optional<engine::DataError> refused = std::forward<Refuse>(refuse)(before, data);
  if (!error) error = std::move(refused);
  return error;
}

}  // namespace Ravelio::Tools::LevelEditor
