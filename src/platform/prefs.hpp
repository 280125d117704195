#pragma once
// The engine's key-value store as a service: one KeyValueStore in the data folder, told at the end of
// every frame how long the frame lasted (its write policy counts frames of play, see store.hpp), and
// written when the engine shuts down.
// The data folder is EngineConfig::data_dir, or the per-user default when that is empty:
// $XDG_DATA_HOME/ravelio, else $HOME/.local/share/ravelio, else ./ravelio-data.
#include <filesystem>

#include "platform/engine.hpp"
#include "platform/store.hpp"

namespace engine {

/// The per-user data folder used when no data folder is configured.
std::filesystem::path default_data_dir();
/// The engine's data folder: configured, or the per-user default.
std::filesystem::path data_dir(const Engine& engine);

class Prefs : public Service {
 public:
  static constexpr ServiceOrder kServiceOrder = ServiceOrder::Prefs;
  explicit Prefs(Engine& engine) : engine_(engine), store_(data_dir(engine)) {}
  [[nodiscard]] KeyValueStore& store() { return store_; }
  void end_of_frame() override { store_.frame_ended(engine_.time().unscaled_delta_time); }

 private:
  Engine& engine_;
  KeyValueStore store_;  // flushes in its destructor, at shutdown
};

/// The store of `engine`'s data folder.
inline KeyValueStore& prefs(Engine& engine) { return engine.service<Prefs>().store(); }

}  // namespace engine
