#pragma once
// The twelve slots through which the engine reports progress and asks the
// shell its questions. Every call passes the slot's user value first; 64-bit
// numbers travel as low and high 32-bit halves.
#include <cstdint>

#include "fs/file_info.h"

namespace vzn {

// total: the unpacked bytes of the selected entries of the volume in hand.
using OperationStartFunction = void (*)(void* user, uint32_t totalLow, uint32_t totalHigh,
                                        int32_t operationCode);
// 1 to go on.
using EntryStartFunction = int (*)(void* user, const char* nameInArchive, const char* destinationPath);
// Non-zero: passwordBuffer (PATH_BUFFER_SIZE bytes) holds the password; 0 declines.
using FilePasswordFunction = int (*)(void* user, const char* previousPassword, char* passwordBuffer,
                                     const char* entryFileName);
using DirectoryPasswordFunction = int (*)(void* user, const char* previousPassword,
                                          char* passwordBuffer, const char* archiveFileName);
// 1 to go on.
using ProgressFunction = int (*)(void* user, int32_t percent, int32_t bytesSinceLastReport);
// 0 overwrite, 1 skip, 2 stop, 3 use the name written into existing.fileName.
using OverwriteFunction = int (*)(void* user, FindData* existing, const FindData* incoming);
// 1: pathBuffer now names a folder to look in. zero is always 0.
using NextVolumeFunction = int (*)(void* user, char* pathBuffer, int32_t zero, int32_t volumeNumber,
                                   int32_t volumeNumberAgain);
// 1 to go on.
using EntryDoneFunction = int (*)(void* user, const char* nameInArchive, const char* destinationPath,
                                  int32_t operationCode, uint32_t unpackedLow, uint32_t unpackedHigh,
                                  uint32_t packedLow, uint32_t packedHigh, int32_t entryResult);
// The slots that the engine never calls.
using UnusedFunction = void (*)(void* user);

// An empty slot has a null function.
template <typename Function>
struct CallbackSlot {
  Function function;
  void* user;
};

struct ExtractCallbacks {
  CallbackSlot<OperationStartFunction> onOperationStart;        // 0
  CallbackSlot<UnusedFunction> unused1;                         // 1
  CallbackSlot<EntryStartFunction> onEntryStart;                // 2
  CallbackSlot<UnusedFunction> unused3;                         // 3
  CallbackSlot<FilePasswordFunction> onFilePassword;            // 4
  CallbackSlot<DirectoryPasswordFunction> onDirectoryPassword;  // 5
  CallbackSlot<ProgressFunction> onProgress;                    // 6
  CallbackSlot<OverwriteFunction> onOverwrite;                  // 7
  CallbackSlot<NextVolumeFunction> onNextVolume;                // 8
  CallbackSlot<EntryDoneFunction> onEntryDone;                  // 9
  CallbackSlot<UnusedFunction> unused10;                        // 10
  CallbackSlot<UnusedFunction> unused11;                        // 11
};
static_assert(sizeof(ExtractCallbacks) == 12 * 2 * sizeof(void*), "twelve slots of a function and a user value");

}  // namespace vzn
