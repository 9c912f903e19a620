/*
 * Keeps a time-ordered queue of scripted events and hands them out as the fake clock reaches them.
 * The Push helpers and ScheduleAt fill the queue, Wait moves the clock up to the next event
 * without removing it, and Pump then delivers what is due. Key and cursor state changes at
 * delivery, not at scheduling, so a test sees a key go down only after the pump that carries its
 * event.
 */
#include "platform/fake_input.h"

#include <iterator>

namespace zuk::platform {

namespace {

uint16_t ButtonKey(MouseButton b) {
  switch (b) {
    case MouseButton::Left: return VK_LBUTTON;
    case MouseButton::Right: return VK_RBUTTON;
    case MouseButton::Middle: return VK_MBUTTON;
  }
  return 0;
}

}  // namespace

void FakeInput::ScheduleAt(Tick at, const InputEvent& e) {
  // Keep the earliest first and equal ticks in scheduling order; most events
  // go to the end, so search from the back.
  const Tick now = clock_.Now();
  // Ticks are ordered by their signed distance from now. The search stops at the first entry that
  // is not later than the new one: with entries at 1010 and 1020, a new one at 1010 lands between
  // them.
  const int32_t d = TickDiff(at, now);
  auto pos = pending_.end();
  while (pos != pending_.begin() && TickDiff(std::prev(pos)->at, now) > d) --pos;
  pending_.insert(pos, Pending{at, e});
}

void FakeInput::PushKey(uint16_t vk, ShiftState shift) {
  InputEvent e;
  e.kind = EventKind::KeyDown;
  e.key = vk;
  e.shift = shift;
  Push(e);
  // Keys without a character send only KeyDown and KeyUp. The same event object is reused, so ch
  // must go back to 0 before KeyUp.
  if (const uint8_t ch = CharOfKey(vk, (shift & kShiftKey) != 0)) {
    e.kind = EventKind::Char;
    e.ch = ch;
    Push(e);
  }
  e.kind = EventKind::KeyUp;
  e.ch = 0;
  Push(e);
}

void FakeInput::PushClick(Point p, MouseButton button) {
  InputEvent e;
  e.kind = EventKind::MouseDown;
  e.button = button;
  e.x = p.x;
  e.y = p.y;
  Push(e);
  e.kind = EventKind::MouseUp;
  Push(e);
}

void FakeInput::PushWheel(Point p, int delta) {
  InputEvent e;
  e.kind = EventKind::Wheel;
  e.x = p.x;
  e.y = p.y;
  e.wheelDelta = delta;
  Push(e);
}

void FakeInput::PushClose() {
  InputEvent e;
  e.kind = EventKind::CloseRequest;
  Push(e);
}

void FakeInput::SetKeyDown(uint16_t vk, bool down) {
  if (down)
    down_.insert(vk);
  else
    down_.erase(vk);
}

void FakeInput::Track(const InputEvent& e) {
  switch (e.kind) {
    case EventKind::KeyDown: down_.insert(e.key); break;
    case EventKind::KeyUp: down_.erase(e.key); break;
    // A press also moves the cursor, hence the fall through.
    case EventKind::MouseDown: down_.insert(ButtonKey(e.button)); [[fallthrough]];
    case EventKind::MouseMove:
    case EventKind::Wheel: cursor_ = {e.x, e.y}; break;
    case EventKind::MouseUp:
      down_.erase(ButtonKey(e.button));
      cursor_ = {e.x, e.y};
      break;
    default: break;
  }
}

void FakeInput::Pump(std::deque<InputEvent>& out) {
  const Tick now = clock_.Now();
  // The queue is sorted, so the due events are a prefix and can be erased in one piece.
  size_t n = 0;
  while (n < pending_.size() && TickReached(now, pending_[n].at)) ++n;
  for (size_t i = 0; i < n; ++i) {
    Track(pending_[i].event);
    out.push_back(pending_[i].event);
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(n));
}

bool FakeInput::Wait(std::optional<uint32_t> timeoutMs) {
  const Tick now = clock_.Now();
  if (!pending_.empty()) {
    const int32_t d = TickDiff(pending_.front().at, now);
    const uint32_t toEvent = d > 0 ? static_cast<uint32_t>(d) : 0;
    // An event exactly at the timeout still counts as an event. With one due in 30 ms, a timeout
    // of 30 advances 30 and returns true; a timeout of 20 advances 20 and returns false.
    if (!timeoutMs || toEvent <= *timeoutMs) {
      clock_.Advance(toEvent);
      return true;
    }
  }
  // With no event and no timeout nothing could end the wait, so it returns at once and the clock
  // stays put.
  if (!timeoutMs) return false;
  clock_.Advance(*timeoutMs);
  return false;
}

bool FakeInput::IsKeyDown(uint16_t vk) {
  auto held = [this](uint16_t k) { return down_.count(k) != 0; };
  switch (vk) {
    // The general modifier codes also answer for their left and right variants, but not the other
    // way round.
    case VK_SHIFT: return held(VK_SHIFT) || held(VK_LSHIFT) || held(VK_RSHIFT);
    case VK_CONTROL: return held(VK_CONTROL) || held(VK_LCONTROL) || held(VK_RCONTROL);
    case VK_MENU: return held(VK_MENU) || held(VK_LMENU) || held(VK_RMENU);
    default: return held(vk);
  }
}

}  // namespace zuk::platform
