/*
 * Asks the compiler's processor builtins afresh on every call, with nothing cached; HasMmx answers
 * from the SSE2 flag, not from the mmx one.
 */
#include "platform/cpu.h"

namespace zuk::platform {

CpuFeatures DetectCpu() {
  CpuFeatures f;
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  f.mmx = __builtin_cpu_supports("mmx");
  f.sse2 = __builtin_cpu_supports("sse2");
  f.avx2 = __builtin_cpu_supports("avx2");
#endif
  return f;
}

bool HasSse2() { return DetectCpu().sse2; }
bool HasAvx2() { return DetectCpu().avx2; }
bool HasMmx() { return DetectCpu().HasMmxEquivalent(); }

}  // namespace zuk::platform
