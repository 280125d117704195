#pragma once
// UpgradeData: one upgrade of the hand that the shop sells (its name, icon and table of levels).
// Row k of the table describes the (k + 1)-th purchase: it costs price k and gives value k.
//
// The price and value lists can be replaced by the remote configuration, as texts of numbers split at
// "*" ("100*250*500"), read with '.' as the decimal point whatever the device's number format. A remote
// list is taken whole or not at all: the default table's column is used instead when the key is absent,
// a piece is not a number, a price or value is 0 or below (a free level, or a weapon that no longer
// fires), or the list is shorter than the default table (this last case is logged once per text).
// Nothing is cached: every read looks the remote text up again.
//
// Upgrade files (assets, JSON) carry the fields below by name; "UpgradeName" and "defaultUpgradeData"
// are required, every row needs "Price" and "Value", both above 0. Faults are DataErrors naming the
// file and the field ("defaultUpgradeData[2].Price").
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/json_record.hpp"
#include "platform/resources.hpp"

namespace engine {
class RemoteConfig;
}

namespace Ravelio::Tools::UpgradeSystem {

/// One row of an upgrade's default table.
struct UpgradeLevel {
  int Price = 0;    ///< money this level costs
  float Value = 0;  ///< what the upgrade gives once this level is bought (units of the setting it feeds)
  ENGINE_JSON_FIELDS(UpgradeLevel, Price, Value)
};

class UpgradeData : public engine::Asset {
 public:
  std::string Icon;                             ///< sprite shown on the button; empty for none
  std::string UpgradeName = "NAME_OF_UPGRADE";  ///< shown on the button; also its store key
  std::string pricesRemoteKey = "REMOTE_PRICE";
  std::string valuesRemoteKey = "REMOTE_VALUES";
  std::vector<UpgradeLevel> defaultUpgradeData;  ///< its length is the number of levels to buy
  ENGINE_JSON_FIELDS(UpgradeData, Icon, UpgradeName, pricesRemoteKey, valuesRemoteKey, defaultUpgradeData)

  /// The remote price list, or the default table's prices (see the top of this header).
  [[nodiscard]] std::vector<int> PricesPerLevel(const engine::RemoteConfig& remote) const;
  /// The remote value list, or the default table's values.
  [[nodiscard]] std::vector<float> ValuesPerLevel(const engine::RemoteConfig& remote) const;
  /// N: the number of levels that can be bought.
  [[nodiscard]] int LevelCount() const { return static_cast<int>(defaultUpgradeData.size()); }

  /// Throws a DataError naming the first bad field: an empty name, or a row whose price or value is
  /// not above 0.
  void Validate() const;

 private:
  // The last short remote text reported for each list, so that the frequent re-reads log it once.
  mutable std::string reported_short_[2];
};

/// Reads an upgrade file; throws a DataError naming the file and the field.
std::shared_ptr<UpgradeData> ReadUpgradeData(const std::filesystem::path& file);

/// Splits a remote list at "*" (empty pieces kept) and reads every piece; nothing when a piece is not
/// a number above 0 (prices: 32-bit integers; values: floats with '.' as decimal point).
std::optional<std::vector<int>> ParseRemotePrices(const std::string& text);
std::optional<std::vector<float>> ParseRemoteValues(const std::string& text);

}  // namespace Ravelio::Tools::UpgradeSystem
