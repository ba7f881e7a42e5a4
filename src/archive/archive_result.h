#pragma once
// Result codes that the archive reader leaves in the archive object's
// sticky result code.
#include <cstdint>

namespace vzn {

// A read, seek or size query failed, or a block is cut short.
constexpr int32_t ARCHIVE_READ_FAILED = 5;
constexpr int32_t ARCHIVE_NO_MEMORY = 8;
// A callback refused, or a prompt was declined.
constexpr int32_t ARCHIVE_STOPPED_BY_USER = 2926;
// A file's later part met where no volume switch allows one.
constexpr int32_t ARCHIVE_CONTINUATION_NOT_ALLOWED = 9951;
constexpr int32_t ARCHIVE_DAMAGED_HEADER = 9964;
// No archive header in the file.
constexpr int32_t ARCHIVE_NOT_FOUND = 9977;

}  // namespace vzn
