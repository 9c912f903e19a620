// A game data file opened for reading by a command group (pattern files,
// stream-line strips): the data-file API in the engine, memory in tests.
#pragma once

#include <cstdint>

namespace zuk {

class DataFileReader {
 public:
  virtual ~DataFileReader() = default;
  // The file's size in bytes.
  virtual int64_t Size() = 0;
  // Up to `count` bytes from the current position; the number read.
  virtual int64_t Read(uint8_t* out, int64_t count) = 0;
};

}  // namespace zuk
