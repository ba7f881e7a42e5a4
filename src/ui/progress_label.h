#pragma once
// The text of the progress bar: the entry being extracted and the percent.
#include <cstddef>
#include <cstdint>

namespace vzn {

constexpr size_t PROGRESS_LABEL_SIZE = 272;

// "name (42 %)"; without a name (null) "42 %". An empty name keeps the first
// form. Cut to PROGRESS_LABEL_SIZE - 1 characters.
void FormatProgressLabel(char* out, const char* entryName, int32_t percent);

}  // namespace vzn
