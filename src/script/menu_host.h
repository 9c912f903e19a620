// The script menus on the window's bar and the variable list, answered by
// the main form.
#pragma once

#include <cstdint>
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
  // After every command: the variable list window shows the variables of
  // `scriptName`. `nameSerial` changes whenever the script is named anew
  // (the name may be the same), so that the name needs comparing only then.
  virtual void RefreshVariableList(std::string_view scriptName, uint32_t nameSerial) = 0;
};

}  // namespace zuk
