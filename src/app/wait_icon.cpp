/*
 * Advances a due icon by one cell pair, moving its start time on by the interval instead of to
 * now, so that small delays don't add up.
 */
#include "app/wait_icon.h"

namespace zuk {

int32_t StepWaitIcon(ImageButton& icon, uint32_t now, uint32_t firstInterval, uint32_t laterInterval) {
  if (!icon.image || icon.startTime == 0) return -1;
  const int32_t pair = icon.cell & ~1;
  const uint32_t interval = pair == 0 ? firstInterval : laterInterval;
  const uint32_t elapsed = now - icon.startTime;
  if (elapsed < interval) return -1;
  if (uint64_t{elapsed} > uint64_t{interval} * 32) icon.startTime = now;
  else icon.startTime += interval;
  int32_t next = pair + 2;
  // With 6 cells, cell 5 wraps to cell 1.
  if (next >= icon.cellCount) next = icon.cell & 1;
  icon.cell = next;
  return next;
}

}  // namespace zuk
