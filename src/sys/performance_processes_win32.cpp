// The counter names and the performance data come from the system; every
// length and offset in them is checked against the bytes received before use.
#include "sys/performance_processes_win32.h"

#include <windows.h>
#include <winperf.h>

#include <cstdlib>
#include <cstring>

namespace vzn {

namespace {

constexpr char kCounterNamesKey[] = "software\\microsoft\\windows nt\\currentversion\\perflib\\009";
constexpr char kUnconvertibleName[] = "unknown";
constexpr int kNameSize = 260;  // bytes of a converted name, terminator included

// A record of the system's layout at offset, copied out (the data need not be
// aligned); false when it does not lie inside the data.
template <typename Record>
bool ReadRecord(const uint8_t* data, uint32_t size, uint64_t offset, Record& record) {
  if (offset > size || size - offset < sizeof(Record)) return false;
  std::memcpy(&record, data + offset, sizeof(Record));
  return true;
}

// The instance's UTF-16 name in the ANSI code page, or "unknown" when it lies
// outside the data or does not convert into kNameSize bytes.
void InstanceName(const uint8_t* data, uint32_t size, uint64_t instance,
                  const PERF_INSTANCE_DEFINITION& definition, char* out) {
  std::memcpy(out, kUnconvertibleName, sizeof kUnconvertibleName);
  const uint64_t offset = instance + definition.NameOffset;
  const uint32_t characters = definition.NameLength / sizeof(WCHAR);
  if (offset > size || size - offset < characters * sizeof(WCHAR) || characters > kNameSize)
    return;
  WCHAR name[kNameSize];
  std::memcpy(name, data + offset, characters * sizeof(WCHAR));
  int length = 0;
  while (length < static_cast<int>(characters) && name[length] != 0) ++length;
  const int converted =
      WideCharToMultiByte(CP_ACP, 0, name, length, out, kNameSize - 1, nullptr, nullptr);
  if (converted > 0 || length == 0) out[converted] = '\0';
}

// The offset of the instance after the one at instance: past its definition
// and its counter block. False when they do not lie inside the data.
bool NextInstance(const uint8_t* data, uint32_t size, uint64_t& instance,
                  const PERF_INSTANCE_DEFINITION& definition) {
  PERF_COUNTER_BLOCK counters;
  if (definition.ByteLength < sizeof definition) return false;
  const uint64_t counterOffset = instance + definition.ByteLength;
  if (!ReadRecord(data, size, counterOffset, counters) || counters.ByteLength < sizeof counters)
    return false;
  instance = counterOffset + counters.ByteLength;
  return true;
}

bool IsPerformanceData(const uint8_t* data, uint32_t size) {
  static const WCHAR kSignature[4] = {L'P', L'E', L'R', L'F'};
  return size >= sizeof(PERF_DATA_BLOCK) && std::memcmp(data, kSignature, sizeof kSignature) == 0;
}

bool ReadProcessObjectIndex(char* index, size_t capacity) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kCounterNamesKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  bool found = false;
  DWORD size = 0;
  if (RegQueryValueExA(key, "Counters", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS &&
      size > 0) {
    auto* counters = static_cast<char*>(std::malloc(size));
    if (counters != nullptr &&
        RegQueryValueExA(key, "Counters", nullptr, nullptr, reinterpret_cast<BYTE*>(counters),
                         &size) == ERROR_SUCCESS)
      found = FindProcessObjectIndex(counters, size, index, capacity);
    std::free(counters);
  }
  RegCloseKey(key);
  return found;
}

}  // namespace

bool FindProcessObjectIndex(const char* counters, size_t size, char* index, size_t capacity) {
  const char* end = counters + size;
  const char* previous = nullptr;
  size_t previousLength = 0;
  for (const char* text = counters; text < end && *text != '\0';) {
    const size_t length = strnlen(text, static_cast<size_t>(end - text));
    if (previous != nullptr && length == 7 && _strnicmp(text, "process", 7) == 0) {
      if (previousLength >= capacity) return false;
      std::memcpy(index, previous, previousLength);
      index[previousLength] = '\0';
      return true;
    }
    previous = text;
    previousLength = length;
    text += length + 1;
  }
  return false;
}

int VisitPerformanceProcesses(const uint8_t* data, uint32_t size, ProcessNameVisitor visit,
                              void* context) {
  PERF_DATA_BLOCK block;
  PERF_OBJECT_TYPE object;
  if (!IsPerformanceData(data, size) || !ReadRecord(data, size, 0, block) ||
      !ReadRecord(data, size, block.HeaderLength, object) || object.NumInstances <= 0)
    return 0;
  const int limit = object.NumInstances < PERFORMANCE_PROCESS_LIMIT
                        ? static_cast<int>(object.NumInstances)
                        : PERFORMANCE_PROCESS_LIMIT;
  uint64_t instance = static_cast<uint64_t>(block.HeaderLength) + object.DefinitionLength;
  int visited = 0;
  PERF_INSTANCE_DEFINITION definition;
  while (visited < limit && ReadRecord(data, size, instance, definition)) {
    char name[kNameSize];
    InstanceName(data, size, instance, definition, name);
    ++visited;
    if (!visit(name, context) || !NextInstance(data, size, instance, definition)) break;
  }
  return visited;
}

int VisitSystemProcessNames(ProcessNameVisitor visit, void* context) {
  char index[16];
  if (!ReadProcessObjectIndex(index, sizeof index)) return 0;
  auto* data = static_cast<uint8_t*>(std::malloc(PERFORMANCE_DATA_SIZE));
  if (data == nullptr) return 0;
  DWORD size = PERFORMANCE_DATA_SIZE;
  const LONG status = RegQueryValueExA(HKEY_PERFORMANCE_DATA, index, nullptr, nullptr, data, &size);
  RegCloseKey(HKEY_PERFORMANCE_DATA);
  const int visited =
      status == ERROR_SUCCESS ? VisitPerformanceProcesses(data, size, visit, context) : 0;
  std::free(data);
  return visited;
}

}  // namespace vzn
