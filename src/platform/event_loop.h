// The engine's message loop: OS events, the idle pass and the timers, all on
// the window thread. The loop knows nothing of SDL; it takes events from an
// EventSource (the SDL backend, or the scripted fake in tests).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/input.h"

namespace zuk::platform {

// Where the loop's events come from.
class EventSource {
 public:
  virtual ~EventSource() = default;
  // Appends the OS events that arrived since the last call to `out`, in
  // order, and does the backend's own housekeeping (repainting an exposed
  // window, updating the live key state). Never blocks.
  virtual void Pump(std::deque<InputEvent>& out) = 0;
  // Blocks until an event may be ready or `timeoutMs` has passed (no limit
  // when empty). True when an event may be ready; false after the timeout,
  // or, without a limit, when no event can ever arrive (a fake with nothing
  // left to deliver), so that a loop with no timers can stop.
  virtual bool Wait(std::optional<uint32_t> timeoutMs) = 0;
};

using TimerId = uint32_t;

class EventLoop {
 public:
  // The idle pass: called whenever the queue is empty; leaving `done` true
  // lets the loop sleep until the next event or timer, false calls it again.
  using IdleHandler = std::function<void(bool& done)>;
  // An event for the engine; returns true when the engine consumed it. A
  // consumed KeyDown swallows the Char events that the same key typed.
  using EventHandler = std::function<bool(const InputEvent&)>;

  EventLoop(Clock& clock, EventSource& source);
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;

  // Either may be replaced at any time, also from inside the handler that is
  // being replaced (the first idle pass installs the next one); the running
  // call finishes with the old one.
  void SetIdleHandler(IdleHandler handler);
  void SetEventHandler(EventHandler handler);

  // Timers, like the form timers of the engine: each has an interval and an
  // enabled flag and ticks every interval while enabled, on the window thread,
  // only while the loop runs or ProcessMessages is called. A new timer is
  // disabled with an interval of 1000 ms. Enabling a timer (also one that is
  // already enabled) or setting its interval restarts its period, so a
  // repeated start pushes the tick back. An interval of 0 never ticks. A tick that comes late is not caught up:
  // the next one is due one interval after it. A timer whose tick handler is
  // still running (it pumps messages) does not tick again inside itself.
  // Unknown ids are ignored.
  TimerId CreateTimer(std::function<void()> onTick);
  void DestroyTimer(TimerId id);
  void SetTimerInterval(TimerId id, uint32_t ms);
  void SetTimerEnabled(TimerId id, bool enabled);
  bool IsTimerEnabled(TimerId id) const;
  uint32_t TimerInterval(TimerId id) const;

  // Runs until Quit (or until the source says no event can ever arrive and
  // no timer is enabled).
  void Run();
  // The same, but returns at the latest when the clock reaches `deadline`;
  // for tests and bounded runs.
  void RunUntil(Tick deadline);
  // Makes Run return after the current handler; sticky until ClearQuit.
  void Quit() { quit_ = true; }
  bool QuitRequested() const { return quit_; }
  void ClearQuit() { quit_ = false; }

  // For busy waits that must not hand events to the engine: takes the OS
  // events into the queue (so the window stays responsive and the key state
  // is current) and leaves them there for later. Consecutive pointer moves
  // are merged into the latest one.
  void Pump();
  // For the places where the engine processes messages inside a wait: hands
  // every queued event and every due timer (each at most once) to the
  // engine, then returns without calling the idle pass.
  void ProcessMessages();
  // For modal views (a message box) that take the OS events themselves:
  // fires every due timer once, dispatches no event. Returns the time in ms
  // to the next timer's tick (empty when none is enabled), for the view's
  // wait.
  std::optional<uint32_t> FireDueTimers();

  // Queues an event made by the engine itself; it reaches only this loop's
  // handler, never another program. Marked `scripted`.
  void PostEvent(InputEvent e);
  // A script's key press: KeyDown, the Char the key types without Shift (if
  // any, see CharOfKey), KeyUp.
  void PostKeyPress(uint16_t vk);

  size_t pendingEvents() const { return queue_.size(); }

  // A queue that is this full (the engine has not processed messages for a
  // very long time) takes no more events, like the window system's.
  static constexpr size_t kMaxQueuedEvents = 10000;

 private:
  struct Timer {
    TimerId id = 0;
    std::shared_ptr<const std::function<void()>> onTick;
    uint32_t interval = 1000;
    bool enabled = false;
    bool running = false;
    Tick due = 0;
  };
  Timer* Find(TimerId id);
  const Timer* Find(TimerId id) const;
  // Fires the earliest due timer that is not in `skip` and adds it there;
  // false when none was due.
  bool FireOneDueTimer(std::vector<TimerId>* skip = nullptr);
  // Dispatches the first queued event; false when the queue was empty.
  bool DispatchOne();
  std::optional<uint32_t> MsToNextTimer();
  void Enqueue(const InputEvent& e);
  void RunLoop(std::optional<Tick> deadline);

  Clock& clock_;
  EventSource& source_;
  // Shared so that a call keeps its handler alive while it is replaced.
  std::shared_ptr<const IdleHandler> idle_;
  std::shared_ptr<const EventHandler> handler_;
  std::deque<InputEvent> queue_;
  std::vector<Timer> timers_;
  TimerId nextTimerId_ = 1;
  bool quit_ = false;
  // Set when a KeyDown was consumed: the Char events of that key are dropped.
  uint16_t swallowCharsOf_ = 0;
};

}  // namespace zuk::platform
