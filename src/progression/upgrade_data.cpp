/*
 * Supplies the price and value columns of an upgrade and loads the default table behind them from
 * JSON. Each column read copies the default rows, looks up the remote text under that column's key
 * and lets one shared helper choose between the two. The default row count is the least length a
 * remote list may have, so an index below LevelCount() fits whichever source wins. Loading checks
 * for the required keys, fills the record and validates it, all before the caller gets the object.
 */
#include "progression/upgrade_data.hpp"

#include <cmath>

#include "platform/data_file.hpp"
#include "platform/error.hpp"
#include "platform/json_parse.hpp"
#include "platform/log.hpp"
#include "platform/remote_config.hpp"
#include "platform/text_format.hpp"

namespace Ravelio::Tools::UpgradeSystem {

namespace {

template <class T, class Parse>
std::optional<std::vector<T>> parse_list(const std::string& text, Parse parse) {
  std::vector<T> out;
  for (const std::string& piece : engine::text::split(text, '*')) {
    std::optional<T> value = parse(piece);
    // The negated comparison also refuses NaN, for which both "> 0" and "<= 0" are false. One bad
    // piece drops the whole list: skipping it would turn "100*x*500" into two entries and move 500
    // to the wrong level.
    if (!value || !(*value > 0)) return std::nullopt;
    out.push_back(*value);
  }
  return out;
}

// The remote list under `key` if it is whole and long enough, else `fallback`.
template <class T>
std::vector<T> remote_or_default(const engine::RemoteConfig& remote, const std::string& key,
                                 std::size_t needed,
                                 std::optional<std::vector<T>> (*parse)(const std::string&),
                                 std::vector<T> fallback, std::string& reported) {
  std::optional<std::string> text = remote.find_string(key);
  if (!text) return fallback;
  std::optional<std::vector<T>> list = parse(*text);
  if (!list) return fallback;
  if (list->size() < needed) {
    // Only the latest short text is remembered, so going from text A to B and back to A logs three
    // times.
    if (reported != *text) {
      reported = *text;
      engine::log::warning("remote list \"" + key + "\" has " + std::to_string(list->size()) + " entries, " +
                           std::to_string(needed) + " needed; the default table is used");
    }
    return fallback;
  }
  // A longer list comes back uncut: with 3 default rows and 5 remote numbers the caller gets 5
  // entries, while LevelCount() stays 3.
  return *list;
}

}  // namespace

std::optional<std::vector<int>> ParseRemotePrices(const std::string& text) {
  return parse_list<int>(text, [](const std::string& p) { return engine::text::parse_int(p); });
}

std::optional<std::vector<float>> ParseRemoteValues(const std::string& text) {
  return parse_list<float>(text, [](const std::string& p) { return engine::text::parse_float(p, '.'); });
}

std::vector<int> UpgradeData::PricesPerLevel(const engine::RemoteConfig& remote) const {
  std::vector<int> prices;
  for (const UpgradeLevel& row : defaultUpgradeData) prices.push_back(row.Price);
  // Slot 0 belongs to prices and slot 1 to values. With one shared slot, two short texts would
  // overwrite each other and be logged again at each alternating read.
  return remote_or_default<int>(remote, pricesRemoteKey, defaultUpgradeData.size(), &ParseRemotePrices,
                                std::move(prices), reported_short_[0]);
}

// Chosen independently of the prices, so remote prices can stand beside default values.
std::vector<float> UpgradeData::ValuesPerLevel(const engine::RemoteConfig& remote) const {
  std::vector<float> values;
  for (const UpgradeLevel& row : defaultUpgradeData) values.push_back(row.Value);
  return remote_or_default<float>(remote, valuesRemoteKey, defaultUpgradeData.size(), &ParseRemoteValues,
                                  std::move(values), reported_short_[1]);
}

void UpgradeData::Validate() const {
  if (UpgradeName.empty()) throw engine::DataError("the upgrade needs a name", "UpgradeName");
  for (std::size_t i = 0; i < defaultUpgradeData.size(); ++i) {
    const UpgradeLevel& row = defaultUpgradeData[i];
    std::string at = "defaultUpgradeData[" + std::to_string(i) + "]";
    if (row.Price <= 0)
      throw engine::DataError("a price must be above 0, got " + std::to_string(row.Price), at + ".Price");
    // Infinity is above 0, so it needs the separate isfinite test.
    if (!(row.Value > 0) || !std::isfinite(row.Value))
      throw engine::DataError("a value must be above 0, got " + engine::text::float_text(row.Value),
                              at + ".Value");
  }
}

std::shared_ptr<UpgradeData> ReadUpgradeData(const std::filesystem::path& file) {
  const std::string where = file.generic_string();
  // Read outside the try block, so an error thrown here leaves without passing through in_file.
  const std::string text = engine::read_data_file(file);

  auto data = std::make_shared<UpgradeData>();
  try {
    const nlohmann::json json = engine::json::parse(text);
    if (!json.is_object()) throw engine::DataError("not a JSON object");
    // Validate cannot notice an absent name, because the record's own default name is not empty.
    for (const char* required : {"UpgradeName", "defaultUpgradeData"})
      if (!json.contains(required)) throw engine::DataError("missing", required);
    // On a const json, operator[] requires the key to exist, which the loop above has just
    // established.
    const nlohmann::json& rows = json["defaultUpgradeData"];
    if (rows.is_array())
      for (std::size_t i = 0; i < rows.size(); ++i)
        for (const char* required : {"Price", "Value"})
          if (rows[i].is_object() && !rows[i].contains(required))
            throw engine::DataError("missing", "defaultUpgradeData[" + std::to_string(i) + "]." + required);
    engine::json::read_value(*data, json);
    // Inside the try block, so that a bad row is reported with the file's name too.
    data->Validate();
  } catch (const engine::DataError& e) {
    throw e.in_file(where);
  }
  return data;
}

}  // namespace Ravelio::Tools::UpgradeSystem
