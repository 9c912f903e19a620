/*
 * Picks the vector kernel table on first use and keeps it in atomics, apart from the switch that
 * callers test through MmxAvailable. Kernels makes the choice through UseSimdLevel, which ignores
 * an unsupported level.
 */
#include "raster/cpu.h"

#include <atomic>

#include "raster/simd.h"

namespace zuk {
namespace {

std::atomic<bool> g_mmxAvailable{false};
std::atomic<const SimdKernels*> g_kernels{nullptr};
std::atomic<SimdLevel> g_level{SimdLevel::Sse2};

}  // namespace

bool HasMmx() { return SimdLevelSupported(SimdLevel::Sse2); }

bool MmxAvailable() { return g_mmxAvailable.load(std::memory_order_relaxed); }

void SetMmxAvailable(bool available) { g_mmxAvailable.store(available && HasMmx(), std::memory_order_relaxed); }

bool SimdLevelSupported(SimdLevel level) {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  return level == SimdLevel::Avx2 ? __builtin_cpu_supports("avx2") != 0 : __builtin_cpu_supports("sse2") != 0;
#else
  (void)level;
  return false;
#endif
}

void UseSimdLevel(SimdLevel level) {
  if (!SimdLevelSupported(level)) return;
  // Stored before the table pointer, so a thread that sees the pointer also sees its level.
  g_level.store(level);
  g_kernels.store(level == SimdLevel::Avx2 ? &Avx2Kernels() : &Sse2Kernels());
}

const SimdKernels& Kernels() {
  const SimdKernels* k = g_kernels.load(std::memory_order_acquire);
  if (k == nullptr) {
    UseSimdLevel(SimdLevelSupported(SimdLevel::Avx2) ? SimdLevel::Avx2 : SimdLevel::Sse2);
    k = g_kernels.load(std::memory_order_acquire);
  }
  return *k;
}

SimdLevel CurrentSimdLevel() {
  // Forces the first choice; until then g_level holds only its initial Sse2.
  Kernels();
  return g_level.load();
}

}  // namespace zuk
