#pragma once
// engine::json::parse: the one way the game reads JSON text (store, remote config, level files,
// parameter records, designer tables).
//
// Supported: one JSON value (RFC 8259, no comments) with at most kMaxDepth nested objects and arrays;
// the depth is checked while parsing, so a file nested thousands of levels deep is refused before it
// is built (a deep value would overflow the stack later, when copied, compared or written out).
// Numbers beyond a double's range ("1e400") are refused like any other bad text.
// Not supported: comments, several values in one text, streaming.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine::json {

/// The deepest nesting of objects and arrays accepted: "{}" is 1, "[{}]" is 2. Far above what the
/// game writes (a level file nests 4 deep).
inline constexpr int kMaxDepth = 128;

/// The value of `text`. Throws DataError "not valid JSON: <what and where>" or
/// "not valid JSON: nested deeper than 128 levels".
[[nodiscard]] nlohmann::json parse(std::string_view text);

/// The same without throwing: the value, or nothing with `error` set to the text that parse() throws.
[[nodiscard]] std::optional<nlohmann::json> try_parse(std::string_view text, std::string& error);

}  // namespace engine::json
