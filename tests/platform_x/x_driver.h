// Driving this process's SDL window under X with xdotool, for the window
// tests: running the loop while the server and the window manager answer,
// xdotool commands, and the window's id.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace zuk::platform::xtest {

// Runs the loop for a while, so the window manager and the server answer.
inline void Settle(Platform& p, uint32_t ms) { p.loop->RunUntil(p.clock->Now() + ms); }

inline void Xdo(Platform& p, const std::string& args) {
  ASSERT_EQ(std::system(("xdotool " + args).c_str()), 0) << args;
  Settle(p, 400);
}

// The id of this process's visible window ("" when there is none).
inline std::string OwnWindowId() {
  std::string id;
  const std::string command = "xdotool search --onlyvisible --pid " + std::to_string(getpid()) + " | head -n1";
  if (FILE* f = popen(command.c_str(), "r")) {
    char line[64] = {};
    if (fgets(line, sizeof line, f)) id = line;
    pclose(f);
  }
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  return id;
}

}  // namespace zuk::platform::xtest
