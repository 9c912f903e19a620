// The script menus on the window's bar and the variable list, answered by
// the main form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zuk {

class ScriptMenuHost {
 public:
  virtual ~ScriptMenuHost() = default;
  virtual void RebuildMenuBars() = 0;
  // The texts of script menu n: entry 0 the caption, then the items.
  virtual void SetMenuTexts(int menu, const std::vector<std::string>& texts) = 0;
  // The variable list window shows the variables of `scriptName`.
  virtual void RefreshVariableList(std::string_view scriptName) = 0;
};

}  // namespace zuk
