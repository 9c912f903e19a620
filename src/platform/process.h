// Process-wide helpers that start-up needs: the program's own folder and
// the current folder.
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

}  // namespace zuk::platform
