#pragma once
// Resumable routines on C++20 coroutines.
//
//   engine::Routine blink(Ref<Object> lamp) {
//     while (lamp) { lamp->set_active(!lamp->active_self()); co_await engine::wait_seconds(0.5f); }
//   }
//   component.start_routine(blink(lamp));
//
// A routine runs at once up to its first wait; the engine resumes it in the routine phase of a
// later frame. `wait_frame()` resumes in the next frame; `wait_seconds(s)` once `s` seconds of scaled
// game time have passed (at the earliest in the next frame). A routine ends when its body returns,
// when it throws (the engine logs the error), or when its component is destroyed or stop_all_routines()
// is called, in which case its frame is destroyed without being resumed: locals are released, no code
// after the wait runs. A routine that stops or destroys its own component while its code runs finishes
// that stretch of code and ends at its next wait.
// Deactivating the component's object or disabling the component neither pauses nor ends a routine
// (nor a delayed call, see Component::invoke): only destruction does.
//
// Component::start_routine returns a RoutineHandle. empty() tells whether a routine was ever started
// through it (the "is the handle null" test), running() whether that routine still runs (waiting
// counts as running), so a component can start a routine once and only once:
//   if (spawner.empty()) spawner = start_routine(spawn());
// A handle is small and never dangles. It belongs to the component that started the routine: a copy
// of a handle (as in a template copy of its component) is empty.
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/coroutine.hpp"

namespace engine {

class Routine {
 public:
  struct promise_type {
    enum class Wait { None, Frame, Seconds };
    Wait wait = Wait::None;
    float seconds = 0;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { if (handle_) handle_.destroy(); }

  /// Gives up ownership of the coroutine frame (the engine takes it).
  Handle release() { return std::exchange(handle_, {}); }
  [[nodiscard]] bool valid() const { return static_cast<bool>(handle_); }

 private:
  Handle handle_;
};

class Engine;

/// Answers whether one routine was started and still runs. Empty by default.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  RoutineHandle(Engine* engine, std::uint64_t id) : engine_(engine), id_(id) {}
  /// Copies are empty: the routine belongs to the component that started it.
  RoutineHandle(const RoutineHandle&) {}
  RoutineHandle& operator=(const RoutineHandle& other) {
    if (this != &other) *this = RoutineHandle();
    return *this;
  }
  RoutineHandle(RoutineHandle&& o) noexcept
      : engine_(std::exchange(o.engine_, nullptr)), id_(std::exchange(o.id_, 0)) {}
  RoutineHandle& operator=(RoutineHandle&& o) noexcept {
    engine_ = std::exchange(o.engine_, nullptr);
    id_ = std::exchange(o.id_, 0);
    return *this;
  }

  /// True while the routine has not ended (it runs or waits).
  [[nodiscard]] bool running() const;
  /// True when no routine was started through this handle (an ended routine leaves it set).
  [[nodiscard]] bool empty() const { return id_ == 0; }
  explicit operator bool() const { return !empty(); }
  void reset() { *this = RoutineHandle(); }

 private:
  Engine* engine_ = nullptr;
  std::uint64_t id_ = 0;
};

struct WaitFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = Routine::promise_type::Wait::Frame; }
  void await_resume() const noexcept {}
};

struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept {
    h.promise().wait = Routine::promise_type::Wait::Seconds;
    h.promise().seconds = seconds;
  }
  void await_resume() const noexcept {}
};

/// Waits until the next frame's routine phase.
inline WaitFrame wait_frame() { return {}; }
/// Waits `seconds` of scaled game time.
inline WaitSeconds wait_seconds(float seconds) { return {seconds}; }

}  // namespace engine
