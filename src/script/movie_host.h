// Movies as the interpreter sees them (opcode 58 and the movie wait),
// answered by the movie player.
#pragma once

#include <cstdint>

namespace zuk {

class ScriptMovieHost {
 public:
  virtual ~ScriptMovieHost() = default;
  virtual bool IsMovieOpen() = 0;
  // Starts the wait for the movie's end; gives the wait code.
  virtual int32_t WaitMovieEnd() = 0;
};

}  // namespace zuk
