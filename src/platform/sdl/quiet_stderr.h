// Keeps the libraries that SDL loads (the ALSA and Wayland clients) from
// filling stderr with pages of lines while a device is probed: fd 2 points
// at /dev/null for the scope's life. Used only at start-up, before other
// threads write to stderr; the caller says once in its own words what failed.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace zuk::platform::sdl {

class QuietStderr {
 public:
  QuietStderr() {
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace zuk::platform::sdl
