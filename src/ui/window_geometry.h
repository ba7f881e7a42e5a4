#pragma once
// Arithmetic of window placement and of the progress bar's fill, kept apart
// from the window system so that it is checked on every platform.
#include <cstdint>

namespace vzn {

// One axis of centring a window over a reference rectangle: the window's
// start, kept on the screen where it fits. Divisions truncate toward zero.
int32_t CentredStart(int32_t referenceStart, int32_t referenceExtent, int32_t windowExtent,
                     int32_t screenExtent);

// Where the bar's filled part ends: percent of the inner rectangle's right
// coordinate (not of its width), truncated toward zero.
int32_t ProgressSplit(int32_t percent, int32_t innerRight);

}  // namespace vzn
