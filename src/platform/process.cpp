/*
 * Stateless wrappers over Linux calls: the folder functions report failure by an empty string or
 * false, while ReportMoment drops its failures silently.
 */
#include "platform/process.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace zuk::platform {

std::string ExecutableFolder() {
  std::vector<char> buf(PATH_MAX);
  const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
  // readlink cuts a long path without an error, so a completely filled buffer counts as failure.
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return {};
  std::string path(buf.data(), static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // "/opt/game" gives "/opt"; "/game" gives "/", since an empty result would mean failure.
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string CurrentFolder() {
  std::vector<char> buf(PATH_MAX);
  if (!getcwd(buf.data(), buf.size())) return {};
  return buf.data();
}

bool SetCurrentFolder(const std::string& path) { return !path.empty() && chdir(path.c_str()) == 0; }

void ReportMoment(const char* name) {
  const char* fd = std::getenv(kMomentsFdVariable);
  if (!fd || !*fd) return;
  char* end = nullptr;
  const long n = std::strtol(fd, &end, 10);
  // "7x" is refused at the x; an overflowing number saturates at LONG_MAX and fails the range
  // check.
  if (*end != '\0' || n < 0 || n > INT_MAX) return;
  std::string line = std::string(name) + "\n";
  // One write: the reader sees the whole line at once.
  [[maybe_unused]] const ssize_t written = ::write(static_cast<int>(n), line.data(), line.size());
}

}  // namespace zuk::platform
