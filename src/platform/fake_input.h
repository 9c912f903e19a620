// Scripted input for tests: an EventSource and Input over a FakeClock. Events
// are scheduled at ticks; a wait of the loop moves the fake clock to the next
// scheduled event or to its timeout, whichever comes first.
#pragma once

#include <set>
#include <vector>

#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/input.h"

namespace zuk::platform {

class FakeInput final : public EventSource, public Input {
 public:
  explicit FakeInput(FakeClock& clock) : clock_(clock) {}

  // Delivers `e` at the first pump at or after tick `at` (events with the
  // same tick in the order they were scheduled).
  void ScheduleAt(Tick at, const InputEvent& e);
  // Delivers `e` at the next pump.
  void Push(const InputEvent& e) { ScheduleAt(clock_.Now(), e); }
  // Helpers that push typical sequences at the next pump.
  void PushKey(uint16_t vk, ShiftState shift = 0);  // KeyDown, Char (if any), KeyUp
  void PushClick(Point p, MouseButton button = MouseButton::Left);  // MouseDown, MouseUp
  void PushWheel(Point p, int delta);
  void PushClose();
  size_t scheduled() const { return pending_.size(); }

  // Live state: a delivered KeyDown or MouseDown marks its key held until the
  // matching KeyUp or MouseUp; tests may also hold keys directly.
  void SetKeyDown(uint16_t vk, bool down);
  void SetCursor(Point p) { cursor_ = p; }

  void Pump(std::deque<InputEvent>& out) override;
  bool Wait(std::optional<uint32_t> timeoutMs) override;

  bool IsKeyDown(uint16_t vk) override;
  Point CursorPosition() override { return cursor_; }
  void SetCursorPosition(Point p) override { cursor_ = p; }

 private:
  struct Pending {
    Tick at;
    InputEvent event;
  };
  void Track(const InputEvent& e);

  FakeClock& clock_;
  std::vector<Pending> pending_;
  std::set<uint16_t> down_;
  Point cursor_;
};

}  // namespace zuk::platform
