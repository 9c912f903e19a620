/*
 * Runs the event loop on a fake platform, where time passes only through the loop's own waits or
 * an explicit Advance, so every expected tick is exact. Handlers append to a log or counter, and
 * the tests compare order and times. They cover timers, the idle pass, the event queue, and
 * handlers that change the loop while it is calling them.
 */
#include "platform/event_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fake_platform.h"

namespace zuk::platform {
namespace {

struct LoopFixture : ::testing::Test {
  FakePlatform fake;
  std::vector<std::string> log;

  // Stamps an entry with the current fake tick. The fixture's clock starts at 1000, so a 30 ms
  // timer enabled at once first logs "a@1030".
  std::string At(const std::string& what) { return what + "@" + std::to_string(fake.clock.Now()); }
};

TEST_F(LoopFixture, TimersFireInOrderOfDueTimeAndCreationOnTies) {
  const TimerId a = fake.loop.CreateTimer([&] { log.push_back(At("a")); });
  const TimerId b = fake.loop.CreateTimer([&] { log.push_back(At("b")); });
  const TimerId c = fake.loop.CreateTimer([&] { log.push_back(At("c")); });
  fake.loop.SetTimerInterval(a, 30);
  fake.loop.SetTimerInterval(b, 20);
  fake.loop.SetTimerInterval(c, 30);
  for (TimerId t : {a, b, c}) fake.loop.SetTimerEnabled(t, true);
  // One tick past 1060, where all three timers fall due together. They fire there in creation
  // order a, b, c, although b was last armed at 1040 and a and c at 1030.
  fake.loop.RunUntil(fake.clock.Now() + 61);
  EXPECT_EQ(log, (std::vector<std::string>{"b@1020", "a@1030", "c@1030", "b@1040", "a@1060",
                                           "b@1060", "c@1060"}));
}

TEST_F(LoopFixture, OneShotTimerDisablesItselfAndRestartsWhenEnabledAgain) {
  // Declared first and captured by reference, because the callback needs the id that CreateTimer
  // returns only after the callback has been built.
  TimerId wait = 0;
  wait = fake.loop.CreateTimer([&] {
    log.push_back(At("wait"));
    fake.loop.SetTimerEnabled(wait, false);
  });
  fake.loop.SetTimerInterval(wait, 100);
  fake.loop.SetTimerEnabled(wait, true);
  // RunUntil takes an absolute tick, not a duration. The timer fired at 1100 and is off while the
  // clock goes on to 1150.
  fake.loop.RunUntil(1150);
  fake.loop.SetTimerEnabled(wait, true);  // the period counts from now: due at 1250
  fake.loop.RunUntil(1400);
  EXPECT_EQ(log, (std::vector<std::string>{"wait@1100", "wait@1250"}));
  EXPECT_FALSE(fake.loop.IsTimerEnabled(wait));
}

TEST_F(LoopFixture, RepeatedStartPushesTheTickBack) {
  // A panel that hides 5000 ms after the last of several reports.
  const TimerId hide = fake.loop.CreateTimer([&] {
    log.push_back(At("hide"));
    fake.loop.SetTimerEnabled(hide, false);
  });
  auto report = [&] {
    fake.loop.SetTimerInterval(hide, 5000);
    fake.loop.SetTimerEnabled(hide, true);
  };
  report();
  fake.loop.RunUntil(4000);
  // The count of 5000 begins again at 4000, which gives 9000; the first start alone would have
  // fired at 6000.
  report();  // already enabled: starts over
  fake.loop.RunUntil(20000);
  EXPECT_EQ(log, (std::vector<std::string>{"hide@9000"}));
}

TEST_F(LoopFixture, LateTickIsNotCaughtUp) {
  const TimerId anim = fake.loop.CreateTimer([&] { log.push_back(At("anim")); });
  fake.loop.SetTimerInterval(anim, 16);
  fake.loop.SetTimerEnabled(anim, true);
  bool stalled = false;
  fake.loop.SetIdleHandler([&](bool&) {
    // The flag limits the stall to a single pass. At 1016 the clock jumps to 1116, past the due
    // times 1032 to 1112. The timer fires once for all of them, and the next tick is counted from
    // that late one: 1116 + 16 = 1132.
    if (!stalled && fake.clock.Now() >= 1016) {
      stalled = true;
      fake.clock.Advance(100);  // a long pass
    }
  });
  fake.loop.RunUntil(1150);
  EXPECT_EQ(log, (std::vector<std::string>{"anim@1016", "anim@1116", "anim@1132", "anim@1148"}));
}

TEST_F(LoopFixture, IdleRunsWhenQueueIsEmptyAndBusyIdleComesStraightBack) {
  int passes = 0;
  fake.loop.SetIdleHandler([&](bool& done) {
    ++passes;
    log.push_back(At("idle"));
    if (passes < 3) {
      done = false;  // still typing: come back at once, no time passes
    } else if (passes == 3) {
      // This pass leaves done alone, so the loop waits instead of calling back at once. The
      // scheduled move is the only thing that can wake it, at 1050, and the idle pass after that
      // event quits.
      fake.input.ScheduleAt(fake.clock.Now() + 50, InputEvent{EventKind::MouseMove});
    } else {
      fake.loop.Quit();
    }
  });
  fake.loop.SetEventHandler([&](const InputEvent&) {
    log.push_back(At("event"));
    return false;
  });
  fake.loop.Run();
  EXPECT_EQ(log, (std::vector<std::string>{"idle@1000", "idle@1000", "idle@1000", "event@1050",
                                           "idle@1050"}));
}

TEST_F(LoopFixture, HandlersMayReplaceThemselvesWhileRunning) {
  // Captures big enough to live on the heap: a replaced handler that were
  // freed mid-call would be caught by the sanitizer build.
  const std::string firstName(64, 'f'), nextName(64, 'n');
  fake.loop.SetIdleHandler([&, name = firstName](bool& done) {
    // Asks for another pass at once, which goes to the new handler. Without it the loop would have
    // nothing left to wake it.
    done = false;
    fake.loop.SetIdleHandler([&, name = nextName](bool&) {
      log.push_back(name.substr(0, 1));
      fake.loop.Quit();
    });
    log.push_back(name.substr(0, 1));  // still the first handler's own capture
  });
  fake.loop.SetEventHandler([&, name = firstName](const InputEvent&) {
    // PushKey queues several events for one key. Those after the first find no handler, so "ef" is
    // logged once.
    fake.loop.SetEventHandler(nullptr);
    log.push_back("e" + name.substr(0, 1));
    return false;
  });
  fake.input.PushKey(VK_A);
  fake.loop.Run();
  EXPECT_EQ(log, (std::vector<std::string>{"ef", "f", "n"}));
}

TEST_F(LoopFixture, RunStopsWhenNothingCanEverHappen) {
  int passes = 0;
  fake.loop.SetIdleHandler([&](bool&) { ++passes; });
  fake.loop.Run();  // no timers, nothing scripted: returns instead of hanging
  EXPECT_EQ(passes, 1);
}

TEST_F(LoopFixture, ConsumedKeyDownSwallowsItsCharacter) {
  std::vector<std::string> seen;
  fake.loop.SetEventHandler([&](const InputEvent& e) {
    if (e.kind == EventKind::Char) seen.push_back("char " + std::to_string(e.ch));
    if (e.kind == EventKind::KeyDown) seen.push_back("down " + std::to_string(e.key));
    // True means consumed: "down 13" is seen but no "char 13" follows. The unconsumed A gives key
    // code 65 and then the lower-case character 97.
    return e.kind == EventKind::KeyDown && e.key == VK_RETURN;  // Enter is consumed
  });
  fake.input.PushKey(VK_RETURN);
  fake.input.PushKey(VK_A);
  fake.input.PushKey(VK_SPACE);
  fake.loop.ProcessMessages();
  EXPECT_EQ(seen, (std::vector<std::string>{"down 13", "down 65", "char 97", "down 32", "char 32"}));
}

TEST_F(LoopFixture, PumpKeepsEventsForLaterAndTracksKeyState) {
  int handled = 0;
  fake.loop.SetEventHandler([&](const InputEvent&) {
    ++handled;
    return false;
  });
  InputEvent down{EventKind::MouseDown};
  down.button = MouseButton::Right;
  fake.input.Push(down);
  fake.loop.Pump();  // a busy wait: state is current, nothing handed over
  EXPECT_TRUE(fake.input.IsKeyDown(VK_RBUTTON));
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(fake.loop.pendingEvents(), 1u);
  fake.loop.ProcessMessages();
  EXPECT_EQ(handled, 1);
}

TEST_F(LoopFixture, PointerMovesCoalesceWhileEventsWaitInTheQueue) {
  std::vector<InputEvent> seen;
  fake.loop.SetEventHandler([&](const InputEvent& e) {
    seen.push_back(e);
    return false;
  });
  // Each Pump moves one pointer event into the queue, where it replaces the move already waiting.
  // Otherwise a long wait that never processes messages would fill the bounded queue with stale
  // positions.
  for (int i = 0; i < 500; ++i) {
    InputEvent move{EventKind::MouseMove};
    move.x = i;
    fake.input.Push(move);
    fake.loop.Pump();  // a transition step wait
  }
  // The click splits the moves into two runs. The later move must not merge with x = 499 across
  // it, or the order of pointer position and click would be lost.
  fake.input.PushClick({7, 8});
  InputEvent move{EventKind::MouseMove};
  move.x = 1000;
  fake.input.Push(move);
  fake.loop.Pump();
  fake.loop.ProcessMessages();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].kind, EventKind::MouseMove);
  EXPECT_EQ(seen[0].x, 499);  // only the latest of the run
  EXPECT_EQ(seen[1].kind, EventKind::MouseDown);
  EXPECT_EQ(seen[2].kind, EventKind::MouseUp);
  EXPECT_EQ(seen[3].x, 1000);
}

TEST_F(LoopFixture, QueueIsBoundedWhenNothingProcessesIt) {
  // One key press queues a down, a character and an up, so this goes far beyond the limit.
  for (size_t i = 0; i < EventLoop::kMaxQueuedEvents + 50; ++i) fake.input.PushKey(VK_A);
  fake.loop.Pump();
  EXPECT_EQ(fake.loop.pendingEvents(), EventLoop::kMaxQueuedEvents);
}

TEST(LoopWrap, TimersKeepTheirRhythmAcrossTheTickWrap) {
  // Starts 16 ticks before the wrap: the first tick is at 0xFFFFFFFA, and 10 ms later the counter
  // reads 4.
  FakePlatform fake({64, 48}, 0xFFFFFFF0u);
  std::vector<Tick> ticks;
  const TimerId t = fake.loop.CreateTimer([&] { ticks.push_back(fake.clock.Now()); });
  fake.loop.SetTimerInterval(t, 10);
  fake.loop.SetTimerEnabled(t, true);
  // 25 is smaller than the current tick but 41 ticks ahead of it, so a plain comparison would
  // return at once.
  fake.loop.RunUntil(25);  // a deadline past the wrap
  EXPECT_EQ(ticks, (std::vector<Tick>{0xFFFFFFFAu, 4, 14, 24}));
  EXPECT_EQ(fake.clock.Now(), 25u);
}

TEST_F(LoopFixture, ProcessMessagesFiresDueTimersButNotTheIdlePass) {
  int idle = 0;
  fake.loop.SetIdleHandler([&](bool&) { ++idle; });
  const TimerId t = fake.loop.CreateTimer([&] { log.push_back(At("t")); });
  fake.loop.SetTimerInterval(t, 10);
  fake.loop.SetTimerEnabled(t, true);
  // Moving the clock fires nothing by itself; the timer runs when ProcessMessages next looks at
  // it.
  fake.clock.Advance(10);
  fake.loop.ProcessMessages();
  fake.loop.ProcessMessages();  // not due again yet
  EXPECT_EQ(log, (std::vector<std::string>{"t@1010"}));
  EXPECT_EQ(idle, 0);
}

TEST_F(LoopFixture, ProcessMessagesReturnsEvenWhenATickIsSlowerThanItsInterval) {
  int ticks = 0;
  const TimerId slow = fake.loop.CreateTimer([&] {
    ++ticks;
    // The tick at 1010 ends at 1060, with the timer overdue again. If ProcessMessages went on
    // until nothing was due it would never return, so a timer gets one tick per call, and the
    // second call fires it with no further Advance.
    fake.clock.Advance(50);  // longer than the interval: due again at once
  });
  fake.loop.SetTimerInterval(slow, 10);
  fake.loop.SetTimerEnabled(slow, true);
  fake.clock.Advance(10);
  fake.loop.ProcessMessages();
  EXPECT_EQ(ticks, 1);
  fake.loop.ProcessMessages();
  EXPECT_EQ(ticks, 2);
}

TEST_F(LoopFixture, TimerThatPumpsInsideItsTickDoesNotReenter) {
  int depth = 0, maxDepth = 0, ticks = 0;
  TimerId t = 0;
  t = fake.loop.CreateTimer([&] {
    ++ticks;
    maxDepth = std::max(maxDepth, ++depth);
    // The timer is overdue while its own callback still runs, so the nested ProcessMessages must
    // pass over it; otherwise depth would reach 2.
    fake.clock.Advance(50);  // a long wait inside the handler that processes messages
    fake.loop.ProcessMessages();
    --depth;
    // Reaching a second tick shows that the timer is held back only while its callback runs.
    if (ticks == 2) fake.loop.Quit();
  });
  fake.loop.SetTimerInterval(t, 10);
  fake.loop.SetTimerEnabled(t, true);
  fake.loop.Run();
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(maxDepth, 1);
}

TEST_F(LoopFixture, HandlersMayCreateAndDestroyTimers) {
  TimerId first = 0;
  first = fake.loop.CreateTimer([&] {
    log.push_back(At("first"));
    // The callback destroys its own timer and then goes on using its captures, so the loop must
    // keep the running function alive through both the removal and the growth of the table.
    fake.loop.DestroyTimer(first);
    for (int i = 0; i < 8; ++i) fake.loop.CreateTimer(nullptr);  // grows the table
    const TimerId second = fake.loop.CreateTimer([&] {
      log.push_back(At("second"));
      fake.loop.Quit();
    });
    fake.loop.SetTimerInterval(second, 5);
    fake.loop.SetTimerEnabled(second, true);
  });
  fake.loop.SetTimerInterval(first, 10);
  fake.loop.SetTimerEnabled(first, true);
  fake.loop.Run();
  EXPECT_EQ(log, (std::vector<std::string>{"first@1010", "second@1015"}));
}

TEST_F(LoopFixture, ScriptKeyPressReachesOnlyOurQueue) {
  std::vector<InputEvent> seen;
  fake.loop.SetEventHandler([&](const InputEvent& e) {
    seen.push_back(e);
    return false;
  });
  // One call yields down, character and up, all marked scripted. They bypass the fake input, which
  // is why its key state does not change.
  fake.loop.PostKeyPress(VK_Z);
  fake.loop.ProcessMessages();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].kind, EventKind::KeyDown);
  EXPECT_EQ(seen[1].kind, EventKind::Char);
  EXPECT_EQ(seen[1].ch, 'z');
  EXPECT_EQ(seen[2].kind, EventKind::KeyUp);
  for (const auto& e : seen) EXPECT_TRUE(e.scripted);
  EXPECT_FALSE(fake.input.IsKeyDown(VK_Z));  // the player's keyboard state is untouched
}

}  // namespace
}  // namespace zuk::platform
