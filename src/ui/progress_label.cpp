/*
 * Formats the progress text with snprintf, which cuts and terminates it; out must hold
 * PROGRESS_LABEL_SIZE bytes.
 */
#include "ui/progress_label.h"

#include <cstdio>

namespace vzn {

void FormatProgressLabel(char* out, const char* entryName, int32_t percent) {
  const long value = percent;
  if (entryName != nullptr)
    std::snprintf(out, PROGRESS_LABEL_SIZE, "%s (%ld %%)", entryName, value);
  else
    std::snprintf(out, PROGRESS_LABEL_SIZE, "%ld %%", value);
}

}  // namespace vzn
