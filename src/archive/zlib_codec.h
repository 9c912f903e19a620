// Whole-buffer zlib packing and unpacking for the blocks of the engine's
// picture format, with the same calling shape as RunLzss. Data move through
// two 16 KiB staging buffers, so the stream state never points into the
// caller's buffers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zuk {

// Mode 'E' or 'e': packs `size` bytes of plain into packed, which holds at
//   most `size` bytes; length = packed size.
// Any other mode: unpacks `length` bytes of packed into plain, which holds at
//   most `size` bytes; length = plain bytes. Bytes after the end of the zlib
//   stream are ignored.
// False on a zlib error (also a stream that ends before its end code), when
// the output would exceed `size`, or when no staging buffers can be had;
// length then holds what was written so far.
bool RunZlib(char mode, size_t size, uint8_t* plain, uint8_t* packed, size_t& length);

// The staging pair shared by every call once allocated (later calls return
// true); freeing releases it. Not thread-safe: callers run on the window
// thread.
bool AllocZlibBuffers();
void FreeZlibBuffers();

}  // namespace zuk
