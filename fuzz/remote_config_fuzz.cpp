// Remote config: the input is the defaults file, then a NUL byte, then the override file. Every key
// is read as every type, and string values as the game's "*" lists.
#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "core/game_data.hpp"
#include "fuzz_support.hpp"
#include "platform/log.hpp"
#include "platform/remote_config.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto cut = input.find('\0');
  const std::string_view defaults = input.substr(0, cut);
  const std::string_view overrides =
      cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  const auto dir = fuzz::scratch();
  fuzz::write_file(dir / "defaults.json", defaults);
  fuzz::write_file(dir / "override.json", overrides);
  engine::log::Capture log;
  engine::JsonFileRemoteConfig config(dir / "defaults.json", dir / "override.json");
  for (const auto& key : config.keys()) {
    (void)config.read_bool(key);
    (void)config.read_int(key);
    (void)config.read_float(key);
    if (auto text = config.read_string(key)) {
      try {
        (void)Ravelio::Main::ParseRemoteList(*text);
      } catch (const std::invalid_argument&) {
      }
    }
  }
  return 0;
}
