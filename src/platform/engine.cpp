#include "platform/engine.hpp"

#include <algorithm>
#include <atomic>
#include <string>
#include <unordered_map>

#include "platform/assert.hpp"
#include "platform/random.hpp"

namespace engine {

// The longest stretch of time one tick hands to physics: a stalled frame does not turn into a
// burst of hundreds of steps.
constexpr int kMaxPhysicsStepsPerTick = 10;
// Due times are sums of float frame durations: compare them with a tolerance far below a frame.
constexpr double kTimeEpsilon = 1e-6;

namespace {
thread_local Engine* t_current = nullptr;
std::atomic<std::size_t> g_next_local_index{0};
}  // namespace

std::size_t detail::next_local_index() { return g_next_local_index.fetch_add(1, std::memory_order_relaxed); }

Engine::Engine(EngineConfig config)
    : config_(std::move(config)), random_(config_.seed), resources_(config_.assets_dir) {
  running_routines_.reserve(16);
  make_current();
}

Engine* Engine::current() { return t_current; }

void Engine::make_current() {
  t_current = this;
  random::make_current(&random_);
  detail::set_template_pool(&slots_);
}

Engine::~Engine() {
  // The teardown's hooks draw from this engine's source; afterwards the engine that was current
  // before stays so.
  Engine* before = t_current;
  make_current();
  unload_scene();
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  invocations_.clear();
  graveyard_.clear();
  component_graveyard_.clear();
  // Services last, newest first: components may have used them until now. One that is gone is no
  // longer found, whatever the others' destructors ask for.
  for (auto& phase : phases_) {
    phase.services.clear();
    phase.joining.clear();
  }
  while (!services_.empty()) {
    ServiceEntry last = std::move(services_.back());
    services_.pop_back();
    service_index_.erase(last.type);
    last.service.reset();
  }
  graveyard_.clear();
  component_graveyard_.clear();
  if (before && before != this) {
    before->make_current();
  } else {
    t_current = nullptr;
    random::make_current(nullptr);
    detail::set_template_pool(nullptr);
  }
}

// --- services ---------------------------------------------------------------------------------

void Engine::add_service(std::type_index type, std::unique_ptr<Service> s, ServiceOrder order,
                         std::uint8_t phases) {
  Service* ptr = s.get();
  service_index_.emplace(type, ptr);
  services_.push_back({type, std::move(s)});
  for (std::size_t p = 0; p < kServicePhaseCount; ++p) {
    if (!(phases & (1u << p))) continue;
    PhaseList& list = phases_[p];
    if (list.running > 0) {
      list.joining.emplace_back(order, ptr);
      continue;
    }
    auto at = std::upper_bound(list.services.begin(), list.services.end(), order,
                               [](ServiceOrder o, const auto& e) { return o < e.first; });
    list.services.insert(at, {order, ptr});
  }
}

// Runs `call` on every service of the phase, in the table's order. A service made while the phase
// runs takes part from its next run.
template <class F>
void Engine::run_phase(ServicePhase phase, F&& call) {
  PhaseList& list = phases_[static_cast<std::size_t>(phase)];
  ++list.running;
  for (std::size_t i = 0; i < list.services.size(); ++i) call(*list.services[i].second);
  if (--list.running > 0 || list.joining.empty()) return;
  auto joining = std::move(list.joining);
  list.joining.clear();
  for (auto& [order, ptr] : joining) {
    auto at = std::upper_bound(list.services.begin(), list.services.end(), order,
                               [](ServiceOrder o, const auto& e) { return o < e.first; });
    list.services.insert(at, {order, ptr});
  }
}

// --- frame hook lists -------------------------------------------------------------------------

// Calls `call` on the listed components that are started and enabled. The count is taken first:
// components listed by a hook wait for their start (next frame).
template <class F>
void Engine::visit(FrameHook hook, const char* name, F&& call) {
  HookList& list = hook_lists_[static_cast<std::size_t>(hook)];
  ++list.visiting;
  const std::size_t n = list.entries.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = list.entries[i].component;
    if (c && c->started_ && c->live_enabled_) call_hook(*c, name, [&] { call(*c); });
  }
  if (--list.visiting > 0 || list.joining.empty()) return;
  auto joining = std::move(list.joining);
  list.joining.clear();
  for (auto& r : joining)
    if (Component* c = r.get(); c && (c->frame_hooks_ & frame_hook_bit(hook))) list_component(*c, hook);
}

void Engine::list_component(Component& c, FrameHook hook) {
  const std::size_t h = static_cast<std::size_t>(hook);
  if (c.hook_slot_[h] != kNotListed || c.torn_down_) return;
  HookList& list = hook_lists_[h];
  auto& entries = list.entries;
  // The newest component goes at the end, even during a visit (whose count was taken first).
  if (entries.empty() || entries.back().serial < c.serial_) {
    c.hook_slot_[h] = static_cast<std::uint32_t>(entries.size());
    entries.push_back({&c, c.serial_});
    return;
  }
  if (list.visiting > 0) {
    list.joining.emplace_back(c);
    return;
  }
  // A late join: into its place by creation order; the entries behind it move up one.
  auto at = std::upper_bound(entries.begin(), entries.end(), c.serial_,
                             [](std::uint64_t serial, const HookEntry& e) { return serial < e.serial; });
  const auto index = static_cast<std::size_t>(at - entries.begin());
  entries.insert(at, {&c, c.serial_});
  for (std::size_t i = index; i < entries.size(); ++i)
    if (entries[i].component) entries[i].component->hook_slot_[h] = static_cast<std::uint32_t>(i);
}

void Engine::unlist_component(Component& c, FrameHook hook) {
  const std::size_t h = static_cast<std::size_t>(hook);
  const std::uint32_t slot = c.hook_slot_[h];
  if (slot == kNotListed) return;
  HookList& list = hook_lists_[h];
  list.entries[slot].component = nullptr;
  list.has_holes = true;
  c.hook_slot_[h] = kNotListed;
}

void Engine::set_frame_hook(Component& c, FrameHook hook, bool wanted) {
  const std::uint8_t bit = frame_hook_bit(hook);
  if (!(c.declared_frame_hooks() & bit)) return;  // nothing to call
  c.frame_hooks_ = static_cast<std::uint8_t>(wanted ? (c.frame_hooks_ | bit) : (c.frame_hooks_ & ~bit));
  if (wanted)
    list_component(c, hook);
  else
    unlist_component(c, hook);
}

void Engine::compact_hook_lists() {
  for (std::size_t h = 0; h < kFrameHookCount; ++h) {
    HookList& list = hook_lists_[h];
    if (!list.has_holes || list.visiting > 0) continue;
    std::size_t w = 0;
    for (std::size_t r = 0; r < list.entries.size(); ++r) {
      Component* c = list.entries[r].component;
      if (!c) continue;
      c->hook_slot_[h] = static_cast<std::uint32_t>(w);
      list.entries[w++] = list.entries[r];
    }
    list.entries.resize(w);
    list.has_holes = false;
  }
}

void Engine::set_drawn(Component& c, bool drawn) {
  if (!c.draws_ || c.in_drawn_list_ == drawn) return;
  c.in_drawn_list_ = drawn;
  if (drawn)
    drawn_.join(c, c.serial_);
  else
    drawn_.leave(c, c.serial_);
}

// --- frame loop -------------------------------------------------------------------------------

void Engine::tick(float dt) {
  ENGINE_ASSERT(!ticking_, "tick() called from inside a tick");
  make_current();
  ticking_ = true;
  ++time_.frame_count;
  time_.unscaled_delta_time = dt;
  time_.unscaled_time += dt;
  time_.delta_time = dt * time_.time_scale;
  time_.time += time_.delta_time;

  // 1. Before-first-frame: everything enabled since the last tick, including what the last scene
  //    load built, so that set-up finishes before anything moves.
  run_starts();

  // 2. Physics on scaled time, in fixed steps: game hooks first, then the world integrates and
  //    reports overlaps, so the notifications see this step's positions.
  if (time_.fixed_delta_time > 0) {
    physics_accumulator_ += time_.delta_time;
    int steps = 0;
    float frame_dt = time_.delta_time;
    while (physics_accumulator_ + 1e-7 >= time_.fixed_delta_time && steps < kMaxPhysicsStepsPerTick) {
      float fixed = time_.fixed_delta_time;
      physics_accumulator_ -= fixed;
      ++steps;
      time_.in_physics_step = true;
      time_.delta_time = fixed;
      visit(FrameHook::PhysicsStep, "on_physics_step", [](Component& c) { c.on_physics_step(); });
      run_phase(ServicePhase::PhysicsStep, [fixed](Service& s) { s.physics_step(fixed); });
      time_.in_physics_step = false;
      time_.delta_time = frame_dt;
    }
    if (steps == kMaxPhysicsStepsPerTick) physics_accumulator_ = 0;
  }

  // 3. Input: the frame's pointer state and finger events, before the game reads them.
  run_phase(ServicePhase::Input, [](Service& s) { s.input_phase(); });

  // 4. Frame hooks, in creation order.
  visit(FrameHook::Update, "on_update", [](Component& c) { c.on_update(); });

  // 5. Routines and delayed calls that are due.
  run_routines();

  // 6-7. Animation (its events call game receivers), then tweens, which may override what
  //      animation and game code wrote this frame.
  const float dt_scaled = time_.delta_time;
  run_phase(ServicePhase::Animation, [dt_scaled](Service& s) { s.animation_phase(dt_scaled); });
  run_phase(ServicePhase::Tween, [dt_scaled](Service& s) { s.tween_phase(dt_scaled); });

  // 8. After-frame hooks: cameras and followers see the frame's final placements.
  visit(FrameHook::LateUpdate, "on_late_update", [](Component& c) { c.on_late_update(); });

  // 9. Last, because code earlier in the frame may still expect the objects to exist.
  end_frame();
  ticking_ = false;
}

void Engine::run_starts() {
  while (!start_queue_.empty()) {
    auto batch = std::move(start_queue_);
    start_queue_.clear();
    for (auto& ref : batch) {
      Component* c = ref.get();
      if (!c) continue;
      c->start_queued_ = false;
      // Disabled again before its start: it is queued anew when it is enabled.
      if (c->started_ || !c->live_enabled_) continue;
      c->started_ = true;
      call_hook(*c, "on_start", [c] { c->on_start(); });
    }
  }
}

bool Engine::step_routine(RoutineEntry& e) {
  // Returns false when the routine has ended.
  auto handle = e.handle;
  handle.promise().wait = Routine::promise_type::Wait::None;
  handle.resume();
  auto& p = handle.promise();
  if (p.error) {
    try {
      std::rethrow_exception(p.error);
    } catch (const std::exception& ex) {
      if (auto* c = e.owner.get())
        log_hook_error(*c, "routine", ex.what());
      else
        log::error(std::string("routine failed: ") + ex.what());
    } catch (...) {
      log::error("routine failed: unknown exception");
    }
    return false;
  }
  if (handle.done()) return false;
  if (p.wait == Routine::promise_type::Wait::Seconds)
    e.resume_at = time_.time + p.seconds;
  else
    e.resume_at = 0;
  e.after_frame = time_.frame_count;
  return true;
}

std::uint64_t Engine::start_routine(Component& owner, Routine r) {
  auto handle = r.release();
  if (!handle) return 0;
  const std::uint64_t id = next_routine_id_++;
  routines_.push_back({Ref<Component>(owner), handle, 0, 0, id});
  std::size_t index = routines_.size() - 1;
  RoutineEntry entry = routines_[index];
  running_routines_.push_back(handle.address());
  bool alive = step_routine(entry);
  running_routines_.pop_back();
  // The routine may have started others (the vector may have moved), or its component may have been
  // stopped or destroyed while it ran (which only cleared the owner).
  RoutineEntry& slot = routines_[index];
  if (!alive || !slot.owner.alive()) {
    handle.destroy();
    slot.handle = {};
    return id;
  }
  slot.resume_at = entry.resume_at;
  slot.after_frame = entry.after_frame;
  return id;
}

bool Engine::routine_running(std::uint64_t id) const {
  if (id == 0) return false;
  for (const auto& r : routines_)
    if (r.id == id) return r.handle && r.owner.alive();
  return false;
}

bool RoutineHandle::running() const { return engine_ && engine_->routine_running(id_); }

bool Engine::is_running(const RoutineEntry& e) const {
  return std::find(running_routines_.begin(), running_routines_.end(), e.handle.address()) !=
         running_routines_.end();
}

void Engine::stop_routines(const Component& owner) {
  for (auto& r : routines_) {
    if (r.handle && r.owner.id() == owner.handle_id()) {
      // A routine whose code is running right now is destroyed once it suspends (see start_routine
      // and run_routines): destroying its frame here would pull it from under its own feet.
      if (is_running(r)) {
        r.owner.reset();
        continue;
      }
      r.handle.destroy();
      r.handle = {};
    }
  }
}

void Engine::cancel_invokes(const Component& owner) {
  for (auto& inv : invocations_)
    if (inv.owner.id() == owner.handle_id()) inv.owner.reset();
}

void Engine::run_routines() {
  std::size_t n = routines_.size();
  for (std::size_t i = 0; i < n; ++i) {
    RoutineEntry entry = routines_[i];
    if (!entry.handle) continue;
    if (!entry.owner.alive()) {
      entry.handle.destroy();
      routines_[i].handle = {};
      continue;
    }
    if (entry.after_frame >= time_.frame_count || time_.time + kTimeEpsilon < entry.resume_at) continue;
    running_routines_.push_back(entry.handle.address());
    bool alive = step_routine(entry);
    running_routines_.pop_back();
    RoutineEntry& slot = routines_[i];
    if (!alive || !slot.owner.alive() || !slot.handle) {
      entry.handle.destroy();
      slot.handle = {};
      continue;
    }
    slot.resume_at = entry.resume_at;
    slot.after_frame = entry.after_frame;
  }
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](auto& r) { return !r.handle; }),
                  routines_.end());

  // Delayed calls: those due now, in the order they were made; calls made by them wait for their
  // own time (at the earliest the next frame's pass).
  n = invocations_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!invocations_[i].owner.alive() || invocations_[i].due > time_.time + kTimeEpsilon) continue;
    auto inv = std::move(invocations_[i]);
    invocations_[i].owner.reset();
    if (Component* c = inv.owner.get()) call_hook(*c, "delayed call", inv.fn);
  }
  invocations_.erase(
      std::remove_if(invocations_.begin(), invocations_.end(), [](auto& inv) { return !inv.owner.alive(); }),
      invocations_.end());
}

void Engine::end_frame() {
  // Deferred destructions that are due; destructions asked for by on_destroy hooks join in.
  for (int round = 0; round < 16; ++round) {
    bool any = false;
    std::size_t n = pending_destroys_.size();
    for (std::size_t i = 0; i < n; ++i) {
      auto& p = pending_destroys_[i];
      if (p.due > time_.time + kTimeEpsilon) continue;
      Ref<Object> obj = p.object;
      Ref<Component> comp = p.component;
      p.object.reset();
      p.component.reset();
      p.due = -1;  // done
      any = true;
      if (Object* o = obj.get()) {
        teardown(*o);
        bury(*o);
      } else if (Component* c = comp.get()) {
        destroy_immediate(*c);
      }
    }
    pending_destroys_.erase(
        std::remove_if(pending_destroys_.begin(), pending_destroys_.end(), [](auto& p) { return p.due < 0; }),
        pending_destroys_.end());
    if (!any) break;
  }

  if (requested_scene_) {
    int index = *requested_scene_;
    requested_scene_.reset();
    load_scene_now(index);
  }

  run_phase(ServicePhase::EndOfFrame, [](Service& s) { s.end_of_frame(); });

  compact_hook_lists();
  drawn_.compact();
  graveyard_.clear();
  component_graveyard_.clear();
}

// --- lifecycle plumbing -----------------------------------------------------------------------

void Engine::log_hook_error(Component& c, const char* hook, const char* what) {
  std::string name = c.object_ ? c.object_->name() : std::string("?");
  log::error(std::string(hook) + " of " + std::string(c.type_name()) + " on '" + name + "' failed: " + what);
}

void Engine::register_component(Component& c) {
  c.serial_ = next_component_serial_++;
  c.draws_ = c.draws();
  ++structure_version_;
  c.frame_hooks_ = c.declared_frame_hooks();
  for (std::size_t h = 0; h < kFrameHookCount; ++h)
    if (c.frame_hooks_ & (1u << h)) list_component(c, static_cast<FrameHook>(h));
  if (suspended_ > 0)
    awaiting_lifecycle_.push_back(&c);
  else
    refresh(c);
}

void Engine::resume_lifecycle() {
  ENGINE_ASSERT(suspended_ > 0, "unbalanced resume_lifecycle");
  if (--suspended_ > 0) return;
  // Creation steps run after the whole tree exists, in creation order, so that references set up
  // while building resolve.
  auto waiting = std::move(awaiting_lifecycle_);
  awaiting_lifecycle_.clear();
  std::vector<Ref<Component>> refs(waiting.begin(), waiting.end());
  for (auto& r : refs)
    if (Component* c = r.get()) refresh(*c);
}

void Engine::refresh(Component& c) {
  if (c.torn_down_ || c.destroy_called_) return;
  if (suspended_ > 0 && !c.created_) return;  // handled by resume_lifecycle
  Object& o = *c.object_;
  if (o.active_in_hierarchy_ && !c.created_) {
    c.created_ = true;
    call_hook(c, "on_create", [&c] { c.on_create(); });
    if (c.torn_down_) return;
  }
  bool want = c.enabled_ && o.active_in_hierarchy_ && c.created_;
  if (want == c.live_enabled_) return;
  c.live_enabled_ = want;
  set_drawn(c, want);
  if (want) {
    if (!c.started_ && !c.start_queued_) {
      c.start_queued_ = true;
      start_queue_.emplace_back(c);
    }
    call_hook(c, "on_enable", [&c] { c.on_enable(); });
  } else {
    call_hook(c, "on_disable", [&c] { c.on_disable(); });
  }
}

void Engine::teardown(Component& c) {
  if (c.torn_down_) return;
  if (c.live_enabled_) {
    c.live_enabled_ = false;
    call_hook(c, "on_disable", [&c] { c.on_disable(); });
  }
  if (c.created_ && !c.destroy_called_) {
    c.destroy_called_ = true;  // before the hook: a destroy from inside on_destroy does not recurse
    call_hook(c, "on_destroy", [&c] { c.on_destroy(); });
  }
  forget(c);
}

void Engine::forget(Component& c) {
  if (c.torn_down_) return;
  c.torn_down_ = true;
  c.live_enabled_ = false;
  set_drawn(c, false);
  ++structure_version_;
  stop_routines(c);
  detail::release(c.id_);
  for (std::size_t h = 0; h < kFrameHookCount; ++h) unlist_component(c, static_cast<FrameHook>(h));
}

void Engine::teardown(Object& root) {
  if (root.torn_down_) return;
  // Disable hooks for the whole subtree, then destroy hooks, then forget everything, including
  // what those hooks may have added to the subtree.
  std::vector<Ref<Component>> comps;
  auto gather = [&comps](auto& self, Object& o) -> void {
    for (auto& c : o.components_) comps.emplace_back(c.get());
    for (auto& ch : o.children_) self(self, *ch);
  };
  gather(gather, root);
  for (auto& r : comps)
    if (Component* c = r.get(); c && c->live_enabled_) {
      c->live_enabled_ = false;
      call_hook(*c, "on_disable", [c] { c->on_disable(); });
    }
  for (auto& r : comps)
    if (Component* c = r.get(); c && c->created_ && !c->destroy_called_) {
      c->destroy_called_ = true;
      call_hook(*c, "on_destroy", [c] { c->on_destroy(); });
    }
  auto forget_tree = [this](auto& self, Object& o) -> void {
    o.torn_down_ = true;
    o.active_in_hierarchy_ = false;
    for (auto& c : o.components_) forget(*c);
    for (auto& ch : o.children_) self(self, *ch);
    detail::release(o.id_);
  };
  forget_tree(forget_tree, root);
}

void Engine::bury(Object& o) {
  auto& list = o.parent_ ? o.parent_->children_ : roots_;
  auto it = std::find_if(list.begin(), list.end(), [&o](auto& p) { return p.get() == &o; });
  if (it == list.end()) return;
  graveyard_.push_back(std::move(*it));
  list.erase(it);
}

// --- objects ----------------------------------------------------------------------------------

Object& Engine::create_object(std::string name, Object* parent) {
  if (parent) return parent->create_child(std::move(name));
  auto obj = std::unique_ptr<Object>(new Object(std::move(name), this, nullptr));
  Object& ref = *obj;
  roots_.push_back(std::move(obj));
  return ref;
}

Object* Engine::find(std::string_view name) const {
  auto search = [name](auto& self, const Object& o) -> Object* {
    if (!o.active_in_hierarchy()) return nullptr;
    if (o.name() == name) return const_cast<Object*>(&o);
    for (auto& ch : o.children())
      if (auto* f = self(self, *ch)) return f;
    return nullptr;
  };
  for (auto& r : roots_)
    if (auto* f = search(search, *r)) return f;
  return nullptr;
}

namespace {
/// Remaps handles of the original tree to those of its copy.
class RemapVisitor final : public RefVisitor {
 public:
  std::unordered_map<std::uint64_t, std::pair<HandleId, HandleId>> map;
  static std::uint64_t key(HandleId id) { return (std::uint64_t{id.world} << 32) | id.index; }
  void add(HandleId from, HandleId to) { map.emplace(key(from), std::make_pair(from, to)); }
  void visit(HandleId& id) override {
    auto it = map.find(key(id));
    if (it != map.end() && it->second.first == id) id = it->second.second;
  }
};

}  // namespace

struct Engine::CopyContext {
  RemapVisitor remap;
  std::vector<Component*> copies;
  const Object* root = nullptr;  // the copy's root, skipped if it lies inside the original
};

Object& Engine::copy_tree(const Object& original, Object* parent) {
  CopyContext ctx;
  Object& root = create_object(original.name() + "(Clone)", parent);
  ctx.root = &root;
  copy_into(root, original, ctx);
  for (Component* c : ctx.copies) c->visit_refs(ctx.remap);
  return root;
}

void Engine::copy_into(Object& dst, const Object& src, CopyContext& ctx) {
  ctx.remap.add(src.handle_id(), dst.handle_id());
  dst.set_tag(src.tag());
  dst.set_layer(src.layer());
  dst.set_local_position(src.local_position());
  dst.set_local_rotation(src.local_rotation());
  dst.set_local_scale(src.local_scale());
  dst.set_active(src.active_self());
  for (auto& c : src.components()) {
    auto copy = c->clone();
    Component* made = copy.get();
    dst.attach(std::move(copy));  // the copy takes its handle in the copy's world here
    ctx.remap.add(c->handle_id(), made->handle_id());
    ctx.copies.push_back(made);
  }
  // By index over the count taken first, skipping the copy's own root: a copy made under the original
  // (or one of its descendants) copies the original as it was before the call.
  const std::size_t n = src.child_count();
  for (std::size_t i = 0; i < n; ++i) {
    const Object& ch = src.child(i);
    if (&ch == ctx.root) continue;
    copy_into(dst.create_child(ch.name()), ch, ctx);
  }
}

Object& Engine::instantiate(const Object& original, Object* parent) {
  suspend_lifecycle();
  Object& copy = copy_tree(original, parent);
  resume_lifecycle();
  return copy;
}

Object& Engine::instantiate(const Object& original, Vec3 position, Quat rotation, Object* parent) {
  suspend_lifecycle();
  Object& copy = copy_tree(original, parent);
  copy.set_position_and_rotation(position, rotation);
  resume_lifecycle();
  return copy;
}

void Engine::destroy(Object& object, float delay) {
  pending_destroys_.push_back({Ref<Object>(object), {}, time_.time + std::max(0.0f, delay)});
}

void Engine::destroy(Component& component, float delay) {
  pending_destroys_.push_back({{}, Ref<Component>(component), time_.time + std::max(0.0f, delay)});
}

void Engine::destroy_immediate(Object& object) {
  if (object.torn_down_) return;
  teardown(object);
  bury(object);
}

void Engine::destroy_immediate(Component& component) {
  teardown(component);
  Object& o = *component.object_;
  auto it = std::find_if(o.components_.begin(), o.components_.end(),
                         [&component](auto& p) { return p.get() == &component; });
  if (it == o.components_.end()) return;
  component_graveyard_.push_back(std::move(*it));
  o.components_.erase(it);
  o.volume_hooks_ = 0;
  for (auto& c : o.components_) o.volume_hooks_ |= c->volume_hooks_;
}

// --- scenes -----------------------------------------------------------------------------------

void Engine::register_scene(int index, SceneBuilder build) { scenes_[index] = std::move(build); }

void Engine::load_scene(int index) {
  ENGINE_ASSERT(scenes_.count(index), "load_scene: no scene registered under this index");
  requested_scene_ = index;
}

void Engine::unload_scene() {
  run_phase(ServicePhase::BeforeSceneUnload, [](Service& s) { s.before_scene_unload(); });
  // Hooks of the dying scene may make new objects; they die with it (rounds until none is left).
  while (!roots_.empty()) {
    std::vector<Ref<Object>> roots;
    for (auto& r : roots_) roots.emplace_back(r.get());
    for (auto& r : roots)
      if (Object* o = r.get()) teardown(*o);
    std::vector<std::unique_ptr<Object>> dead;
    for (auto& r : roots_) {
      if (r->torn_down_) dead.push_back(std::move(r));
    }
    std::erase_if(roots_, [](auto& r) { return !r; });
    graveyard_.insert(graveyard_.end(), std::make_move_iterator(dead.begin()),
                      std::make_move_iterator(dead.end()));
  }
  start_queue_.clear();
  pending_destroys_.clear();
}

void Engine::load_scene_now(int index) {
  auto it = scenes_.find(index);
  ENGINE_ASSERT(it != scenes_.end(), "load_scene_now: no scene registered under this index");
  make_current();
  unload_scene();
  scene_index_ = index;
  suspend_lifecycle();
  try {
    it->second(*this);
  } catch (const std::exception& e) {
    log::error("building scene " + std::to_string(index) + " failed: " + e.what());
  }
  resume_lifecycle();
}

}  // namespace engine
