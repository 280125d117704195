/*
 * Keeps one flat list of named callbacks that can be read, set or run by name. The three add
 * functions each fill an Option and hand it to put(), which drops options whose owner is gone and
 * keeps names unique. Reading, setting and running first go through find(), which checks name and
 * kind and logs a refusal; a callback that exists is then copied and called inside guarded(),
 * which turns an exception into a log line. Options with a dead owner can stay stored until the
 * next put(), so lookups and listings test live() themselves.
 */
#include "platform/debug_console.hpp"

#include <algorithm>
#include <exception>

#include "platform/log.hpp"

namespace engine {

namespace {
// The article is part of the text, so that find() can log "it is a boolean option, not an integer
// one".
const char* kind_text(DebugConsole::Kind kind) {
  switch (kind) {
    case DebugConsole::Kind::Int:
      return "an integer";
    case DebugConsole::Kind::Bool:
      return "a boolean";
    case DebugConsole::Kind::Action:
      return "an action";
  }
  return "?";
}
}  // namespace

void DebugConsole::initialize() {
  if (initialized_) return;
  initialized_ = true;
  log::info("debug console initialised");
}

// --- adding -----------------------------------------------------------------------------------

void DebugConsole::put(Option option) {
  // Options whose owner is gone are dropped here, so that the list does not grow over scene loads.
  options_.erase(std::remove_if(options_.begin(), options_.end(), [](const Option& o) { return !o.live(); }),
                 options_.end());
  // The category is not compared: the same name under another category replaces the option and
  // keeps its place in the order. A name whose owner was already gone has just been erased, so it
  // goes to the end instead.
  auto it = std::find_if(options_.begin(), options_.end(),
                         [&option](const Option& o) { return o.info.name == option.info.name; });
  if (it != options_.end())
    *it = std::move(option);
  else
    options_.push_back(std::move(option));
}

void DebugConsole::add_int(std::string category, std::string name, std::function<int()> get,
                           std::function<void(int)> set, Component* owner) {
  // Filled by position, in the order of Option's fields; the empty braces are the boolean pair and
  // the action. The last value records that an owner was given, so live() can tell an option
  // without an owner from one whose owner is gone.
  Option o{{std::move(category), std::move(name), Kind::Int},
           std::move(get),
           std::move(set),
           {},
           {},
           {},
           owner,
           owner != nullptr};
  put(std::move(o));
}

void DebugConsole::add_bool(std::string category, std::string name, std::function<bool()> get,
                            std::function<void(bool)> set, Component* owner) {
  Option o{{std::move(category), std::move(name), Kind::Bool},
           {},
           {},
           std::move(get),
           std::move(set),
           {},
           owner,
           owner != nullptr};
  put(std::move(o));
}

void DebugConsole::add_action(std::string category, std::string name, std::function<void()> run,
                              Component* owner) {
  Option o{{std::move(category), std::move(name), Kind::Action},
           {},
           {},
           {},
           {},
           std::move(run),
           owner,
           owner != nullptr};
  put(std::move(o));
}

bool DebugConsole::remove(std::string_view name) {
  auto it =
      std::find_if(options_.begin(), options_.end(), [name](const Option& o) { return o.info.name == name; });
  if (it == options_.end()) return false;
  options_.erase(it);
  return true;
}

// --- listing ----------------------------------------------------------------------------------

std::vector<DebugConsole::OptionInfo> DebugConsole::options() const {
  std::vector<OptionInfo> out;
  for (auto& o : options_)
    if (o.live()) out.push_back(o.info);
  return out;
}

std::vector<std::string> DebugConsole::categories() const {
  std::vector<std::string> out;
  for (auto& o : options_)
    if (o.live() && std::find(out.begin(), out.end(), o.info.category) == out.end())
      out.push_back(o.info.category);
  return out;
}

bool DebugConsole::has(std::string_view name) const {
  return std::any_of(options_.begin(), options_.end(),
                     [name](const Option& o) { return o.live() && o.info.name == name; });
}

// --- using ------------------------------------------------------------------------------------

DebugConsole::Option* DebugConsole::find(std::string_view name, Kind kind, const char* use) {
  // An option whose owner is gone is passed over, and so is reported as unknown.
  auto it = std::find_if(options_.begin(), options_.end(),
                         [name](const Option& o) { return o.live() && o.info.name == name; });
  if (it == options_.end()) {
    log::warning(std::string("debug console: cannot ") + use + " '" + std::string(name) +
                 "': no such option");
    return nullptr;
  }
  if (it->info.kind != kind) {
    log::warning(std::string("debug console: cannot ") + use + " '" + std::string(name) + "': it is " +
                 kind_text(it->info.kind) + " option, not " + kind_text(kind) + " one");
    return nullptr;
  }
  // Points into options_, so it holds only until the list next changes; callers copy the callback
  // before calling it.
  return &*it;
}

template <class F>
bool DebugConsole::guarded(std::string_view name, F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    log::error("debug console option '" + std::string(name) + "' failed: " + e.what());
  } catch (...) {
    // Reached by thrown values that do not derive from std::exception, which carry no text to log.
    log::error("debug console option '" + std::string(name) + "' failed: unknown exception");
  }
  return false;
}

std::optional<int> DebugConsole::get_int(std::string_view name) {
  Option* o = find(name, Kind::Int, "read");
  if (!o || !o->get_int) return std::nullopt;
  auto get = o->get_int;  // the callback may add or remove options
  std::optional<int> out;
  // When the getter throws, the assignment never happens and the result stays empty.
  guarded(name, [&] { out = get(); });
  return out;
}

std::optional<bool> DebugConsole::get_bool(std::string_view name) {
  Option* o = find(name, Kind::Bool, "read");
  if (!o || !o->get_bool) return std::nullopt;
  auto get = o->get_bool;
  std::optional<bool> out;
  guarded(name, [&] { out = get(); });
  return out;
}

bool DebugConsole::set_int(std::string_view name, int value) {
  Option* o = find(name, Kind::Int, "set");
  if (!o) return false;
  auto set = o->set_int;
  // An option added without a setter counts as set: the result is true and nothing is called or
  // logged.
  return !set || guarded(name, [&] { set(value); });
}

bool DebugConsole::set_bool(std::string_view name, bool value) {
  Option* o = find(name, Kind::Bool, "set");
  if (!o) return false;
  auto set = o->set_bool;
  return !set || guarded(name, [&] { set(value); });
}

bool DebugConsole::run(std::string_view name) {
  Option* o = find(name, Kind::Action, "run");
  if (!o) return false;
  auto action = o->run;
  return !action || guarded(name, [&] { action(); });
}

}  // namespace engine
