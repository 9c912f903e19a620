// The variable-list window for game authors: a window of its own beside the
// game's, with a grid of local and a grid of global variables (name, value)
// and the running script's name. The engine hands over the rows; the values
// are asked for each time the window draws, so they are always current. A
// click on a row and the close button reach the engine through the
// callbacks; keys and clicks in this window never reach the game.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zuk::platform {

struct VariableGridView {
  bool enabled = false;
  std::vector<std::string> names;  // UTF-8
};

class VariableListWindow {
 public:
  virtual ~VariableListWindow() = default;
  // The rows and the script's name (UTF-8); shown from the next draw.
  virtual void SetRows(VariableGridView locals, VariableGridView globals, std::string scriptName) {
    locals_ = std::move(locals);
    globals_ = std::move(globals);
    scriptName_ = std::move(scriptName);
  }
  virtual void Show() { shown_ = true; }
  virtual void Hide() { shown_ = false; }
  // The values changed (a command ran): draw again when it is time to.
  virtual void Refresh() {}

  bool shown() const { return shown_; }
  const VariableGridView& locals() const { return locals_; }
  const VariableGridView& globals() const { return globals_; }
  const std::string& scriptName() const { return scriptName_; }

  // Set by the engine: a row's value text at draw time, a click on a row,
  // and the close button.
  std::function<std::string(bool local, size_t row)> valueOf;
  std::function<void(bool local, size_t row)> rowClicked;
  std::function<void()> closed;

 private:
  VariableGridView locals_, globals_;
  std::string scriptName_;
  bool shown_ = false;
};

}  // namespace zuk::platform
