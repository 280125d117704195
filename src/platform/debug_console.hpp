#pragma once
// engine::DebugConsole: the in-game console for testers, to which the game adds options.
//
// Supported:
// - Options of three kinds, each in a named category: integer (getter and setter), boolean (getter and
//   setter) and action (a function to run). The game adds them with add_int / add_bool / add_action.
//   Names are unique across categories: adding a name that exists replaces that option in place (a new
//   scene's managers add their options again). An option may have an owner component: once the owner
//   is destroyed the option is gone (not listed, not settable, never called).
// - options(): every option in the order added, with its category and kind; categories() in order of
//   first appearance. get_int / get_bool call the option's getter; set_int / set_bool its setter; run()
//   its action. A name that is unknown, or of another kind, logs a warning and does nothing (getters
//   then return nothing). A callback that throws is caught and logged with the option's name.
// - initialize() / is_initialized(): the console is opened on demand (the game asks for it when its
//   remote switch says so); a front end shows it only once initialised. Adding, listing and using
//   options works either way, so that tests and the command line reach them without a front end.
//
// Not supported: drawing the console, text commands, float or text options, option groups in a category.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.hpp"

namespace engine {

class DebugConsole : public Service {
 public:
  enum class Kind { Int, Bool, Action };

  /// One option as listed.
  struct OptionInfo {
    std::string category;
    std::string name;
    Kind kind;
  };

  explicit DebugConsole(Engine& /*engine*/) {}

  /// Opens the console (once; later calls change nothing).
  void initialize();
  [[nodiscard]] bool is_initialized() const { return initialized_; }

  /// Adds (or replaces) an integer option. `owner`, when given, bounds the option's lifetime.
  void add_int(std::string category, std::string name, std::function<int()> get, std::function<void(int)> set,
               Component* owner = nullptr);
  /// Adds (or replaces) a boolean option.
  void add_bool(std::string category, std::string name, std::function<bool()> get,
                std::function<void(bool)> set, Component* owner = nullptr);
  /// Adds (or replaces) an action.
  void add_action(std::string category, std::string name, std::function<void()> run,
                  Component* owner = nullptr);
  /// Removes an option; false when there is none of that name.
  bool remove(std::string_view name);

  /// Every live option in the order added.
  [[nodiscard]] std::vector<OptionInfo> options() const;
  /// The categories of the live options, in order of first appearance.
  [[nodiscard]] std::vector<std::string> categories() const;
  /// True when a live option of that name exists.
  [[nodiscard]] bool has(std::string_view name) const;

  /// The integer option's current value (its getter), or nothing (unknown, other kind, getter threw).
  [[nodiscard]] std::optional<int> get_int(std::string_view name);
  [[nodiscard]] std::optional<bool> get_bool(std::string_view name);
  /// Calls the option's setter / action; false (with a warning) when unknown or of another kind, or when
  /// the callback threw (logged as an error).
  bool set_int(std::string_view name, int value);
  bool set_bool(std::string_view name, bool value);
  bool run(std::string_view name);

 private:
  struct Option {
    OptionInfo info;
    std::function<int()> get_int;
    std::function<void(int)> set_int;
    std::function<bool()> get_bool;
    std::function<void(bool)> set_bool;
    std::function<void()> run;
    Ref<Component> owner;
    bool owned = false;
    [[nodiscard]] bool live() const { return !owned || owner.alive(); }
  };

  void put(Option option);
  /// The live option of that name and kind, or null after logging why not.
  Option* find(std::string_view name, Kind kind, const char* use);
  /// Runs a callback, logging what it throws; false when it threw.
  template <class F>
  bool guarded(std::string_view name, F&& f);

  std::vector<Option> options_;
  bool initialized_ = false;
};

}  // namespace engine
