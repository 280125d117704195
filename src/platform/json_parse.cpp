#include "platform/json_parse.hpp"

#include "platform/error.hpp"

namespace engine::json {
namespace {

struct TooDeep {};

// nlohmann's messages start with "[json.exception.parse_error.101] "; the reader needs no tag.
std::string without_tag(const char* what) {
  std::string_view text(what);
  if (!text.empty() && text.front() == '[') {
    auto end = text.find("] ");
    if (end != std::string_view::npos) text.remove_prefix(end + 2);
  }
  return std::string(text);
}

}  // namespace

std::optional<nlohmann::json> try_parse(std::string_view text, std::string& error) {
  // The callback sees each container start with the number of containers already open around it.
  const nlohmann::json::parser_callback_t limit = [](int depth, nlohmann::json::parse_event_t event,
                                                     nlohmann::json&) {
    if ((event == nlohmann::json::parse_event_t::object_start ||
         event == nlohmann::json::parse_event_t::array_start) &&
        depth >= kMaxDepth)
      throw TooDeep{};
    return true;
  };
  try {
    return nlohmann::json::parse(text.begin(), text.end(), limit);
  } catch (const TooDeep&) {
    error = "not valid JSON: nested deeper than " + std::to_string(kMaxDepth) + " levels";
  } catch (const nlohmann::json::exception& e) {
    // Syntax errors, and numbers out of a double's range (out_of_range.406).
    error = "not valid JSON: " + without_tag(e.what());
  }
  return std::nullopt;
}

nlohmann::json parse(std::string_view text) {
  std::string error;
  auto value = try_parse(text, error);
  if (!value) throw DataError(error);
  return std::move(*value);
}

}  // namespace engine::json
