// Process-wide helpers that start-up needs: the program's own folder, the
// current folder, and the report of a moment of the run to a benchmark.
#pragma once

#include <string>

namespace zuk::platform {

// The folder of the running program file (from /proc/self/exe), without a
// trailing '/'; empty when it cannot be read.
std::string ExecutableFolder();
// The current folder; empty when it cannot be read.
std::string CurrentFolder();
// Makes `path` the current folder; false (nothing changed) when it fails.
bool SetCurrentFolder(const std::string& path);

// The environment variable naming an open file descriptor (a pipe a
// benchmark reads) that ReportMoment writes to.
inline constexpr char kMomentsFdVariable[] = "ZUK_MOMENTS_FD";
// Writes `name` and a newline to that descriptor when the variable is set
// (the first present, for one); does nothing otherwise.
void ReportMoment(const char* name);

}  // namespace zuk::platform
