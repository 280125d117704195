/*
 * Chooses the data folder: the configured one, else a per-user folder built from environment
 * variables, else a folder relative to the working directory.
 */
#include "platform/prefs.hpp"

#include <cstdlib>

namespace engine {

std::filesystem::path default_data_dir() {
  // A variable that is set but empty counts as unset.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "ravelio";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "ravelio";
  return std::filesystem::path("ravelio-data");
}

std::filesystem::path data_dir(const Engine& engine) {
  const auto& configured = engine.config().data_dir;
  return configured.empty() ? default_data_dir() : configured;
}

}  // namespace engine
