// The variable-list window's model, for game authors on loose files: the
// global variables named by the game folder's "valuetable.vtb" and the
// locals of the running script named by its file's name block, each row with
// the variable's value read at draw time; clicking a row edits the value.
// The backend draws the grids (platform/variable_list_view.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zuk {

class ZUKScript;

inline constexpr size_t kVarListGlobalRows = 512;
inline constexpr size_t kVarListLocalRows = 64;
inline constexpr size_t kValueTableLineLimit = 1023;

// "valuetable.vtb": one name per line (CR LF or LF), each line cut to 1023
// bytes (its rest is lost) and losing its trailing bytes below 32; an empty
// line is a row too. At most 512 rows.
std::vector<std::string> ReadValueTableNames(std::span<const uint8_t> file);

// A compiled script's locals as the window lists them: the count from the
// header (capped at 64) and the names of the name block behind the code,
// up to the first empty one, never read past the file.
struct ScriptLocalNames {
  uint32_t count = 0;
  std::vector<std::string> names;
};
ScriptLocalNames ReadScriptLocalNames(std::span<const uint8_t> file);

// A decimal 32-bit integer ("42", "-7"); anything else is no value.
std::optional<int32_t> ParseVariableValue(std::string_view text);

class VariableListModel {
 public:
  struct Grid {
    bool enabled = false;
    std::vector<std::string> names;  // UTF-8
  };
  enum class Which : uint8_t { Locals, Globals };

  // The global grid from the file's bytes; nothing: the file is missing.
  void ListGlobalVariables(const std::optional<std::vector<uint8_t>>& file);
  // True when `scriptName` is not the one listed: the local grid is to be
  // listed again (then call ListLocals with its file).
  bool ScriptChanged(std::string_view scriptName) const { return scriptName != scriptName_; }
  // Lists the locals of `scriptName` from its file (nothing: it could not
  // be opened, the grid stays empty).
  void ListLocals(std::string_view scriptName, const std::optional<std::vector<uint8_t>>& file);

  const Grid& locals() const { return locals_; }
  const Grid& globals() const { return globals_; }
  const std::string& scriptName() const { return scriptName_; }
  const Grid& grid(Which w) const { return w == Which::Locals ? locals_ : globals_; }

  // The variable reference of a row (a global's number, 0x6000 + a local's),
  // nothing outside the rows or in a disabled grid.
  std::optional<uint16_t> RefOf(Which w, size_t row) const;
  // The row's value now; nothing when the row holds none.
  std::optional<int32_t> ValueOf(ZUKScript& script, Which w, size_t row) const;
  // Sets the row's variable from an edit's text; false (nothing changed)
  // when the text is no decimal 32-bit integer or the row holds no value.
  bool Edit(ZUKScript& script, Which w, size_t row, std::string_view text) const;

 private:
  Grid locals_;
  Grid globals_;
  std::string scriptName_ = "*";  // nothing listed yet: the first refresh lists
};

}  // namespace zuk
