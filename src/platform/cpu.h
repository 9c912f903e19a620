// The processor test. The SIMD variants of the pixel routines are chosen
// once from these answers; the plain routines are always there.
#pragma once

namespace zuk::platform {

struct CpuFeatures {
  bool mmx = false;
  bool sse2 = false;
  bool avx2 = false;
  // The answer to the engine's MMX test: the engine's MMX routines are
  // carried out with SSE2 here, so this is true when SSE2 is present.
  bool HasMmxEquivalent() const { return sse2; }
};

// What this processor offers (__builtin_cpu_supports); all false on a
// processor that is not x86.
CpuFeatures DetectCpu();

bool HasSse2();
bool HasAvx2();
// The engine's MMX test (see CpuFeatures::HasMmxEquivalent).
bool HasMmx();

}  // namespace zuk::platform
