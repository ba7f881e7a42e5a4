#pragma once
// Windows only: the names of the running processes from the system's
// performance data, where the NT line before version 5 lists them.
#include <cstddef>
#include <cstdint>

namespace vzn {

constexpr uint32_t PERFORMANCE_DATA_SIZE = 76800;  // read in one call, no retry
constexpr int PERFORMANCE_PROCESS_LIMIT = 255;

// Called with each process name in the ANSI code page; false stops.
using ProcessNameVisitor = bool (*)(const char* name, void* context);

// counters: the multi-string of counter indexes and names, size bytes.
// Copies the index text that precedes the name "process" (any case).
bool FindProcessObjectIndex(const char* counters, size_t size, char* index, size_t capacity);

// Visits the instance names of the first object of a performance data block
// (at most PERFORMANCE_PROCESS_LIMIT). Returns how many were visited; 0 when
// data is no performance data block.
int VisitPerformanceProcesses(const uint8_t* data, uint32_t size, ProcessNameVisitor visit,
                              void* context);

// The same for the system's own process object; 0 when it cannot be read.
int VisitSystemProcessNames(ProcessNameVisitor visit, void* context);

}  // namespace vzn
