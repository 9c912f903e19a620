/*
 * Takes events from the source into one queue and hands them, the timer ticks and the idle pass to
 * handlers one at a time. RunLoop, behind Run and RunUntil, starts over after each event or tick,
 * so quit and deadline are looked at in between and waiting input goes ahead of timers.
 * ProcessMessages and FireDueTimers do part of that work from inside a handler or wait. Handlers
 * may call back in, so an event leaves the queue, and a timer is marked running, before its
 * handler is called.
 */
#include "platform/event_loop.h"

#include <algorithm>

namespace zuk::platform {

EventLoop::EventLoop(Clock& clock, EventSource& source) : clock_(clock), source_(source) {}

void EventLoop::SetIdleHandler(IdleHandler handler) {
  idle_ = handler ? std::make_shared<const IdleHandler>(std::move(handler)) : nullptr;
}

void EventLoop::SetEventHandler(EventHandler handler) {
  handler_ = handler ? std::make_shared<const EventHandler>(std::move(handler)) : nullptr;
}

EventLoop::Timer* EventLoop::Find(TimerId id) {
  for (auto& t : timers_)
    if (t.id == id) return &t;
  return nullptr;
}

const EventLoop::Timer* EventLoop::Find(TimerId id) const {
  for (const auto& t : timers_)
    if (t.id == id) return &t;
  return nullptr;
}

TimerId EventLoop::CreateTimer(std::function<void()> onTick) {
  Timer t;
  t.id = nextTimerId_++;
  if (onTick) t.onTick = std::make_shared<const std::function<void()>>(std::move(onTick));
  timers_.push_back(std::move(t));
  return timers_.back().id;
}

void EventLoop::DestroyTimer(TimerId id) {
  std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

void EventLoop::SetTimerInterval(TimerId id, uint32_t ms) {
  if (Timer* t = Find(id)) {
    t->interval = ms;
    t->due = clock_.Now() + ms;
  }
}

void EventLoop::SetTimerEnabled(TimerId id, bool enabled) {
  if (Timer* t = Find(id)) {
    t->enabled = enabled;
    // The old deadline goes stale while the timer is disabled; a fresh one keeps it from firing at
    // once.
    if (enabled) t->due = clock_.Now() + t->interval;
  }
}

bool EventLoop::IsTimerEnabled(TimerId id) const {
  const Timer* t = Find(id);
  return t && t->enabled;
}

uint32_t EventLoop::TimerInterval(TimerId id) const {
  const Timer* t = Find(id);
  return t ? t->interval : 0;
}

bool EventLoop::FireOneDueTimer(std::vector<TimerId>* skip) {
  const Tick now = clock_.Now();
  Timer* best = nullptr;
  for (auto& t : timers_) {
    if (!t.enabled || t.running || t.interval == 0 || !TickReached(now, t.due)) continue;
    if (skip && std::find(skip->begin(), skip->end(), t.id) != skip->end()) continue;
    // Earliest due first; equal deadlines in the order the timers were made.
    if (!best || TickDiff(t.due, best->due) < 0) best = &t;
  }
  if (!best) return false;
  // Counted from now, not from the missed deadline: interval 100, due at 1000 and fired at 1250
  // gives 1350.
  best->due = now + best->interval;
  best->running = true;
  const TimerId id = best->id;
  if (skip) skip->push_back(id);
  // The handler may create or destroy timers (itself too), which moves the
  // vector: hold the callable, not the slot.
  const auto onTick = best->onTick;
  if (onTick) (*onTick)();
  // Looked up by id because the handler may have destroyed this timer; Find then returns null.
  if (Timer* t = Find(id)) t->running = false;
  return true;
}

bool EventLoop::DispatchOne() {
  if (queue_.empty()) return false;
  const InputEvent e = queue_.front();
  queue_.pop_front();
  // Dropped without reaching the handler, but still true because an event was taken off the queue.
  if (e.kind == EventKind::Char && swallowCharsOf_ != 0 && e.key == swallowCharsOf_) return true;
  if (e.kind == EventKind::KeyDown) swallowCharsOf_ = 0;
  const auto handler = handler_;
  const bool consumed = handler ? (*handler)(e) : false;
  if (e.kind == EventKind::KeyDown && consumed) swallowCharsOf_ = e.key;
  return true;
}

std::optional<uint32_t> EventLoop::MsToNextTimer() {
  const Tick now = clock_.Now();
  std::optional<uint32_t> best;
  for (const auto& t : timers_) {
    if (!t.enabled || t.running || t.interval == 0) continue;
    const int32_t d = TickDiff(t.due, now);
    const uint32_t wait = d > 0 ? static_cast<uint32_t>(d) : 0;
    if (!best || wait < *best) best = wait;
  }
  return best;
}

void EventLoop::Pump() {
  std::deque<InputEvent> fresh;
  source_.Pump(fresh);
  for (const InputEvent& e : fresh) Enqueue(e);
}

void EventLoop::Enqueue(const InputEvent& e) {
  // Pointer moves coalesce, as the window system's do: only the latest
  // position of a run matters, and a long busy wait must not pile them up.
  if (e.kind == EventKind::MouseMove && !queue_.empty() && queue_.back().kind == EventKind::MouseMove &&
      queue_.back().scripted == e.scripted) {
    queue_.back() = e;
    return;
  }
  // Drops the newest event; a pointer move merged above still gets in when the queue is full.
  if (queue_.size() >= kMaxQueuedEvents) return;
  queue_.push_back(e);
}

void EventLoop::ProcessMessages() {
  Pump();
  // Each due timer ticks at most once here: a tick handler slower than its
  // interval must not keep the caller's wait from ever returning.
  std::vector<TimerId> fired;
  // A timer is tried only once the queue is empty. A quit leaves the remaining events queued.
  while (!quit_ && (DispatchOne() || FireOneDueTimer(&fired))) {
  }
}

std::optional<uint32_t> EventLoop::FireDueTimers() {
  std::vector<TimerId> fired;
  while (FireOneDueTimer(&fired)) {
  }
  return MsToNextTimer();
}

void EventLoop::PostEvent(InputEvent e) {
  e.scripted = true;
  Enqueue(e);
}

void EventLoop::PostKeyPress(uint16_t vk) {
  InputEvent e;
  e.kind = EventKind::KeyDown;
  e.key = vk;
  PostEvent(e);
  // The Char keeps the key code, which DispatchOne compares to drop it after a consumed KeyDown.
  if (const uint8_t ch = CharOfKey(vk, false)) {
    e.kind = EventKind::Char;
    e.ch = ch;
    PostEvent(e);
  }
  e.kind = EventKind::KeyUp;
  e.ch = 0;
  PostEvent(e);
}

void EventLoop::Run() { RunLoop(std::nullopt); }

void EventLoop::RunUntil(Tick deadline) { RunLoop(deadline); }

void EventLoop::RunLoop(std::optional<Tick> deadline) {
  while (!quit_) {
    if (deadline && TickReached(clock_.Now(), *deadline)) return;
    Pump();
    // Input before timers, as the window system ranks them.
    if (DispatchOne()) continue;
    if (FireOneDueTimer()) continue;
    // Stays true without an idle handler, so the loop can sleep.
    bool done = true;
    if (const auto idle = idle_) (*idle)(done);
    if (quit_ || !done) continue;
    // Input may have arrived during the idle pass, so look once more before blocking.
    Pump();
    if (!queue_.empty()) continue;
    std::optional<uint32_t> timeout = MsToNextTimer();
    if (deadline) {
      const int32_t left = TickDiff(*deadline, clock_.Now());
      const uint32_t rest = left > 0 ? static_cast<uint32_t>(left) : 0;
      // The nearer of the two bounds the sleep: a timer in 40 ms and a deadline in 25 ms give 25.
      timeout = timeout ? std::min(*timeout, rest) : rest;
    }
    if (timeout && *timeout == 0) continue;
    // With a timeout, false only means the time is up; without one, nothing can arrive any more
    // and the loop ends. A deadline always sets a timeout, so RunUntil does not end here.
    if (!source_.Wait(timeout) && !timeout) return;
  }
}

}  // namespace zuk::platform
