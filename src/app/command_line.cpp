#include "app/command_line.h"

#include "base/cp932.h"

namespace zuk {

bool FindCmdLineSwitch(const std::vector<std::string>& params, std::string_view name) {
  for (const std::string& p : params)
    if (p.size() == name.size() + 1 && p[0] == '/' && cp932::EqualsIgnoreCase(std::string_view(p).substr(1), name))
      return true;
  return false;
}

CommandLine ParseCommandLine(const std::vector<std::string>& params) {
  CommandLine out;
  if (params.size() > 1 && FindCmdLineSwitch(params, "D")) {
    for (size_t i = 0; i + 1 < params.size(); ++i)
      if (cp932::EqualsIgnoreCase(params[i], "/d")) out.dataFolder = params[i + 1];
  }
  size_t count = params.size();
  if (count > 1 && !out.dataFolder.empty()) count -= 2;
  if (count > 0) {
    out.archiveSwitch = FindCmdLineSwitch(params, "G");
    out.journalSwitch = FindCmdLineSwitch(params, "J");
    out.materialForced = FindCmdLineSwitch(params, "MF");
    out.materialCheck = out.materialForced || FindCmdLineSwitch(params, "M");
  }
  return out;
}

}  // namespace zuk
