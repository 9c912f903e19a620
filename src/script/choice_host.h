// The choice window's part in the interpreter, answered by the choice window.
#pragma once

namespace zuk {

class ScriptChoiceHost {
 public:
  virtual ~ScriptChoiceHost() = default;
  // Closes the choice window (a scenario loaded over it).
  virtual void CloseChoiceWindow() = 0;
  // Whether the Menu Pict Chip state has glyphs (picture-chip choices can
  // only be switched on then).
  virtual bool ChipStateHasGlyphs() = 0;
};

}  // namespace zuk
