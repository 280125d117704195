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

/// The library's own builder of values, refusing a container nested deeper than kMaxDepth before it
/// is opened. (The library's callback parser does the same through a call per event, which made it
/// the larger part of reading a big level file.)
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<nlohmann::json> {
  using Builder = nlohmann::detail::json_sax_dom_parser<nlohmann::json>;

 public:
  explicit DepthLimitedBuilder(nlohmann::json& root) : Builder(root, true) {}
  bool start_object(std::size_t size) {
    enter();
    return Builder::start_object(size);
  }
  bool start_array(std::size_t size) {
    enter();
    return Builder::start_array(size);
  }
  bool end_object() {
    --depth_;
    return Builder::end_object();
  }
  bool end_array() {
    --depth_;
    return Builder::end_array();
  }

 private:
  void enter() {
    if (++depth_ > kMaxDepth) throw TooDeep{};
  }
  int depth_ = 0;
};

}  // namespace

std::optional<nlohmann::json> try_parse(std::string_view text, std::string& error) {
  try {
    nlohmann::json value;
    DepthLimitedBuilder builder(value);
    nlohmann::json::sax_parse(text.begin(), text.end(), &builder);
    return value;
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
