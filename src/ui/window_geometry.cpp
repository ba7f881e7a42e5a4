/*
 * Stateless integer arithmetic on pixel coordinates.
 */
#include "ui/window_geometry.h"

namespace vzn {

int32_t CentredStart(int32_t referenceStart, int32_t referenceExtent, int32_t windowExtent,
                     int32_t screenExtent) {
  int32_t start = referenceStart + (referenceExtent - windowExtent) / 2;
  // The lower bound is applied last, so a window larger than the screen starts at 0.
  if (start > screenExtent - windowExtent) start = screenExtent - windowExtent;
  return start < 0 ? 0 : start;
}

// Multiplying first keeps the precision: 33 percent of 202 is 6666 / 100, so 66.
int32_t ProgressSplit(int32_t percent, int32_t innerRight) { return percent * innerRight / 100; }

}  // namespace vzn
